#pragma once

#include <sys/stat.h>

#include <functional>
#include <string>

#include "platform/result.h"

namespace quarrix {

// Writes the whole content of a new file into `fd`: an empty regular file open for
// writing, written from offset 0 (positioned writes are fine). Fails with a short reason
// for the user ("disk full") when a byte could not be written.
using FileProducer = std::function<Result<>(int fd)>;

// Writes a file at a path the user gave. Every file QUARRIX writes at a user's path goes
// through here, under these rules:
// - an existing file that the user may not open for writing (the kernel decides: mode,
//   owner, group, ACL, read-only file system) is refused with "permission denied"; one
//   whose mode gives nobody write permission with "the file is read-only", even for root;
// - in a folder with the sticky bit, a file of another user is refused ("permission
//   denied") unless the user owns the folder;
// - a symbolic link stays a link: the file it leads to is the one written;
// - the new bytes are made in full in a temporary file beside the target and flushed to
//   disk first. A new file, or one that the rename keeps as it was (owner, group, mode,
//   one link, no ACL), is replaced by renaming that file over it; any other target is
//   rewritten in place (`rewrite_in_place`), so its owner, group, mode, ACL and links stay.
// On failure the reason is for the user (callers put it behind their own "Cannot save: ")
// and the target is as it was.
Result<> write_file_safely(const std::string& target, const FileProducer& produce);

// The refusal `write_file_safely` would give `target` before writing anything (no file
// name, not a plain file, read-only, permission denied, a folder that cannot take the new
// bytes); it succeeds when the write would be tried: what a question about replacing the
// file waits for.
Result<> write_refusal(const std::string& target);

// The target rewritten in place with the bytes of `source_fd` (read from offset 0 to its
// end): the old bytes are first copied to a backup file made with `backup_prefix` + a
// unique name and flushed, the target is written, cut to the new length and flushed,
// and the backup is removed. On any failure the old bytes are written back. The signals
// that end the program wait until the target is whole again. `expected` is the file the
// checks were made on: a target that is no longer that file is not touched. When even the
// old bytes could not be put back, the backup is kept and the failure's reason names it.
Result<> rewrite_in_place(const std::string& target,
                          const struct stat& expected,
                          int source_fd,
                          const std::string& backup_prefix);

// `path`'s last part is a file name: not empty, "." or "..".
bool names_a_file(const std::string& path);

// True when `target` names an existing plain file (links followed) other than the one
// `current` names: writing there would replace a file the user has not named before.
bool is_another_existing_file(const std::string& target, const std::string& current);

}  // namespace quarrix
