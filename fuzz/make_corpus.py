#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/.

    fuzz/make_corpus.py BUILD_DIR

BUILD_DIR holds quarrix_make_maps, which makes the maps, and quarrix, whose --dump
writes their texts. The key table of the whole-program target is read from
fuzz/whole_program.cpp, so the seeds follow it.
"""
import curses
import pathlib
import re
import shlex
import subprocess
import sys
import tempfile

root = pathlib.Path(__file__).resolve().parent
make_maps = pathlib.Path(sys.argv[1]) / "quarrix_make_maps"
program = pathlib.Path(sys.argv[1]) / "quarrix"

MAPS = {
    "sample": ["sample"],
    "walls5": ["walls", "5"],
    "noobjects": ["noobjects"],
    "nosectors": ["nosectors"],
    "version6": ["version6"],
    "truncated": ["truncated"],
    "short21": ["short21"],
}


def map_bytes(name):
    with tempfile.TemporaryDirectory() as d:
        out = pathlib.Path(d) / "OUT.MAP"
        subprocess.run([str(make_maps), *MAPS.get(name, [name]), str(out)], check=True)
        return out.read_bytes()


def map_text(name, extra=()):
    with tempfile.TemporaryDirectory() as d:
        out = pathlib.Path(d) / "OUT.MAP"
        subprocess.run([str(make_maps), *(MAPS.get(name) or [name]), *extra, str(out)], check=True)
        return subprocess.run([str(program), "--dump", str(out)], check=True,
                              stdout=subprocess.PIPE).stdout


def write_corpus(target, seeds):
    folder = root / "corpus" / target
    folder.mkdir(parents=True, exist_ok=True)
    for old in folder.iterdir():
        old.unlink()
    for name, data in seeds.items():
        (folder / name).write_bytes(bytes(data))


# map_document: the maps themselves.
write_corpus("map_document", {name: map_bytes(name) for name in MAPS})

# map_check: the same maps, and one damaged map for each kind of link and range.
CHECK_MAPS = {
    name: [name] for name in ["bad-wallptr", "overlap", "orphan-walls", "bad-point2",
                              "open-loop", "bad-nextwall", "half-link", "one-sided",
                              "sides-apart", "two-walls", "sprite-outside", "start-outside",
                              "cut-sprites"]
}
MAPS.update(CHECK_MAPS)
write_corpus("map_check", {name: map_bytes(name) for name in MAPS})

# map_mend: the sample, each kind of damage the mender mends or leaves, and cut maps.
write_corpus("map_mend", {name: map_bytes(name) for name in [
    "sample", "one-sided", "mixed-faults", "sides-apart", "open-loop", "open-loop-two",
    "two-along", "rooms-over-bad-sectnum", "rooms-over-both", "bad-cursectnum",
    "start-outside", "nosectors", "cut-walls", "cut-sprites", "truncated", "white-nextsector",
    "overlap"]})

# map_text: real dumps, a few of them damaged by hand, and maps (the target reads its
# input both as a text and as a map).
sample_text = map_text("sample")
write_corpus("map_text", {
    "sample.txt": sample_text,
    "noobjects.txt": map_text("noobjects"),
    "nosectors.txt": map_text("nosectors"),
    "walls5.txt": map_text("walls5"),
    "trailer.txt": map_text("trailer"),
    "reversed.txt": b"\n".join([sample_text.split(b"\n")[0]]
                               + list(reversed(sample_text.rstrip(b"\n").split(b"\n")[1:]))) + b"\n",
    "crlf_comments.txt": sample_text.replace(b"\n", b"\r\n").replace(b"# numwalls", b"\r\n# numwalls"),
    "gap.txt": sample_text.replace(b"sprite[3].", b"sprite[9]."),
    "missing_field.txt": sample_text.replace(b"wall[2].picnum = 102\n", b""),
    "sample.map": map_bytes("sample"),
    "truncated.map": map_bytes("truncated"),
})

# whole_program: key count, key entries, map.
source = (root / "whole_program.cpp").read_text()
table_text = re.search(r'R"keys\((.*?)\)keys"', source, re.S).group(1)
table = shlex.split(table_text, posix=False)
index = {token: i for i, token in enumerate(table)}


def keys(script):
    out = []
    for token in shlex.split(script, posix=False):
        ahead = token.startswith("!")
        token = token.lstrip("!")
        if token.startswith('"'):
            for ch in token[1:-1]:
                out.append(index['"' + ch + '"'] | (0x80 if ahead else 0))
        else:
            out.append(index[token] | (0x80 if ahead else 0))
    assert len(out) <= 200, script
    return out


# From the first item of the search form to "use Function".
TO_FUNCTION = " ".join(["Down"] * 10)

SCRIPTS = {
    "browse_types_fields": ("sample", 'PgUp "+" "-" Alt+2 "+" Alt+3 "-" Alt+1 Right Down '
                                      'Down Up Left Left F2 Right "q"'),
    "edit_and_save": ("sample", 'Right Right Right Enter Del "1024-" Enter F3 Enter "q"'),
    "edit_quit_yes": ("sample", 'Right Enter "5" Enter "q" "y" Enter'),
    "jump_help": ("sample", '"j" "3" Enter F1 Esc Alt+3 "j" "7" Enter F2 "q"'),
    "search_replace": ("sample",
                       '"+" Down Down Down Down Down Enter Del "100" Enter F5 Space Down Down '
                       'Space Del "100" Enter Down Down Down Down Space Space Enter Up Up Up '
                       'Up Up Up Up Up Space Del "200" Enter F5 Enter Space F3 Enter "q"'),
    "search_function": ("sample", 'F5 Space Down Down Space "5" Enter Down Down Down Down '
                                  'Down Down Down Down Space "object#+1" Enter F5 !"p" Enter'),
    "leave_dialog_reopen": ("sample", 'Esc Tab Tab Enter Down Esc Esc'),
    "leave_dialog_cancel": ("sample", 'Right Enter "5" Enter Esc "n" Esc'),
    "no_objects": ("noobjects", 'Alt+1 Alt+2 F2 F1 Esc Alt+3 Enter Esc Esc'),
    "no_sectors": ("nosectors", 'Alt+1 Alt+2 "+" Enter Right Enter "7" Enter "q" "n"'),
    "wrong_version_open": ("version6", 'Alt+O Down Enter "9" Enter F3 Enter "q"'),
    "truncated_fatal": ("truncated", '"+" "+" "+" "+" Enter'),
    "short_map": ("short21", 'Enter Esc'),
    "walls_bits": ("walls5", 'Alt+2 Down Enter Tab Space Left Space Enter "q" "y" Enter'),
    "walls_of_sector": ("sample", 'Alt+2 F5 ' + TO_FUNCTION + ' Space "walls(1)" Enter Enter F5 '
                                  'Enter Enter Enter Enter Enter'),
    "sprites_of_sector": ("sample", 'Alt+3 F5 ' + TO_FUNCTION + ' Space "sprites(0)" Enter '
                                    'Enter F5 Enter Enter Enter'),
    "select_function_run": ("sample", 'F5 Space Down Down Space "5" Enter ' + TO_FUNCTION +
                                      ' Space "select#*2" Enter F5 !"p" Enter'),
    "check_list": ("bad-point2", 'F4 Down Enter F4 PgDn Home F1 Esc F2 Up End Esc F4 "q"'),
    "found_objects_again": ("sample", 'F5 Down Down Space "0" Enter F5 !"p" Enter F5 ' +
                                      TO_FUNCTION + ' Space "objsrch()" Enter Enter F5 Enter'),
}
write_corpus("whole_program", {
    name: [len(keys(script))] + keys(script) + list(map_bytes(m))
    for name, (m, script) in SCRIPTS.items()
})

# key_decoder: flag byte (bit 0 UTF-8), then (gap << 2 | kind, value) per event.
KEY_MIN = curses.KEY_MIN


def byte(v, gap=1):
    return [gap << 2 | 0, v]


def lib(code, gap=1):
    return [gap << 2 | 2, code - KEY_MIN]


def err(gap):
    return [gap << 2 | 3, 0]


def text(s, gap=1):
    return [b for c in s.encode("latin-1") for b in byte(c, gap)]


ESC = 27
EVENTS = {
    "library_keys": [0] + lib(curses.KEY_UP) + lib(curses.KEY_F0 + 5) + lib(curses.KEY_HOME)
    + lib(curses.KEY_DC) + lib(curses.KEY_NPAGE) + lib(curses.KEY_RESIZE) + lib(curses.KEY_F0 + 12)
    + err(30),
    "lone_esc": [0] + byte(ESC) + err(30) + err(30) + byte(ESC) + byte(ESC, 0) + err(60),
    "alt_keys": [0] + byte(ESC) + byte(ord("1"), 0) + byte(ESC, 5) + byte(ord("o"), 0)
    + byte(ESC, 5) + byte(ord("O"), 0) + err(30) + byte(0xB2) + byte(0xEF),
    "unknown_sequences": [0] + byte(ESC) + text("[200~", 0) + byte(ESC) + text("[1;5A", 0)
    + byte(ESC) + text("OP", 0) + byte(ESC) + text("[", 0) + err(40) + text("x"),
    "terminal_sequences": [0] + byte(ESC) + text("[[B", 0) + byte(ESC) + text("[11~", 0)
    + byte(ESC) + text("[7~", 0) + byte(ESC) + text("OQ", 0) + byte(ESC) + text("[[", 0)
    + byte(ESC) + text("[21~", 0) + err(40),
    "typed_text": [0] + text("q1024-+") + byte(13) + byte(10) + byte(127) + byte(8) + byte(9)
    + byte(0) + byte(3),
    "utf8_text": [1] + byte(0xC3) + byte(0xA9, 0) + byte(0xE2) + byte(0x94, 0) + byte(0x80, 0)
    + byte(0xC3) + err(30) + byte(0xF0) + byte(0x9F, 0) + text("a", 0),
    # Characters that code page 437 lacks, and forms that are no character.
    "utf8_beyond_cp437": [1] + byte(0xC5) + byte(0x82, 0) + byte(0xF0) + byte(0x9F, 0)
    + byte(0x98, 0) + byte(0x80, 0) + byte(0xE0) + byte(0x80, 0) + byte(0xAF, 0) + byte(0xC2)
    + byte(0x85, 0),
}
write_corpus("key_decoder", EVENTS)
