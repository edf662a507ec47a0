#include <algorithm>

#include "document/map_document.h"
#include "platform/file_system.h"

namespace quarrix {

namespace {

using journal::Event;
using journal::RecordKind;

bool is_identity(const Event& e) {
  return e.kind == RecordKind::opened || e.kind == RecordKind::saved;
}

// The latest identity of the journal that names `path`.
std::optional<std::size_t> latest_identity(const journal::ParsedJournal& p,
                                           const std::string& path) {
  std::optional<std::size_t> found;
  for (std::size_t i = 0; i < p.events.size(); ++i)
    if (is_identity(p.events[i]) && p.events[i].identity.path == path)
      found = i;
  return found;
}

// A value a replay writes into a field, in the order of the replay.
struct Write {
  std::uint32_t key;  // object by object, then field
  std::uint32_t order;
  std::int32_t from;
  std::int32_t to;
};

std::uint32_t object_major_key(const FieldChange& c) {
  return static_cast<std::uint32_t>(c.type_bits()) << 21 |
         static_cast<std::uint32_t>(c.object()) << 5 | static_cast<std::uint32_t>(c.field());
}

// Walks a journal's events as the history saw them: which changes each step holds, and
// which values are written when, from the event after `base` on.
template <class OnWrite>
void walk_writes(const journal::ParsedJournal& p, std::size_t base, OnWrite on_write) {
  struct Span {
    std::size_t first, count;
  };
  std::vector<Span> steps;
  std::size_t applied = 0;
  auto write_changes = [&](std::size_t first, std::size_t count, bool backwards) {
    for (std::size_t k = 0; k < count; ++k) {
      const FieldChange& c = p.changes[backwards ? first + count - 1 - k : first + k];
      on_write(c, backwards ? c.new_value : c.old_value, backwards ? c.old_value : c.new_value);
    }
  };
  for (std::size_t i = 0; i < p.events.size(); ++i) {
    const Event& e = p.events[i];
    const bool applies = i > base;
    switch (e.kind) {
      case RecordKind::step:
        steps.resize(applied);
        steps.push_back({e.first, e.count});
        ++applied;
        if (applies)
          write_changes(e.first, e.count, false);
        break;
      case RecordKind::more:
        steps.back().count += e.count;
        if (applies)
          write_changes(e.first, e.count, false);
        break;
      case RecordKind::undo:
        --applied;
        if (applies)
          write_changes(steps[applied].first, steps[applied].count, true);
        break;
      case RecordKind::redo:
        if (applies)
          write_changes(steps[applied].first, steps[applied].count, false);
        ++applied;
        break;
      default:
        break;
    }
  }
}

}  // namespace

void MapDocument::analyse(LeftEdits& left) {
  const journal::ParsedJournal& p = left.journal.parsed;
  left.name = left.journal.name;
  const std::optional<std::size_t> base = latest_identity(p, map_path);
  if (p.state == journal::JournalState::damaged) {
    left.verdict = LeftEdits::Verdict::damaged;
    left.problem = p.problem;
    return;
  }
  left.base = base.value_or(0);
  const journal::MapIdentity& known = p.events[left.base].identity;
  if (known.size != identity_.size || known.hash != identity_.hash) {
    left.verdict = LeftEdits::Verdict::map_changed;
    return;
  }
  for (std::size_t i = left.base + 1; i < p.events.size(); ++i) {
    const Event& e = p.events[i];
    if (e.kind == RecordKind::step || e.kind == RecordKind::undo || e.kind == RecordKind::redo) {
      left.first_time = left.first_time == 0 ? e.time : std::min(left.first_time, e.time);
      left.last_time = std::max(left.last_time, e.time);
    }
  }

  std::vector<Write> writes;
  bool fits = true;
  walk_writes(p, left.base, [&](const FieldChange& c, std::int32_t from, std::int32_t to) {
    // An object the map does not have, or a field its end cuts off, which no edit of
    // this map can have reached.
    if (!c.is_header() && (c.object() >= object_count(map_header, c.type()) ||
                           c.field() > fields_present(c.type(), c.object())))
      fits = false;
    writes.push_back({object_major_key(c), static_cast<std::uint32_t>(writes.size()), from, to});
  });
  if (!fits) {
    left.verdict = LeftEdits::Verdict::map_changed;
    return;
  }
  std::sort(writes.begin(), writes.end(), [](const Write& a, const Write& b) {
    return a.key != b.key ? a.key < b.key : a.order < b.order;
  });
  // Each field's writes must follow on from each other, and the first must start from
  // the value the map holds: otherwise the journal is not about this map as it is.
  std::size_t values = 0;
  ObjectType read_type = ObjectType::sector;
  int read_n = -1;
  ObjectFields fields{};
  for (std::size_t i = 0; i < writes.size();) {
    const std::uint32_t key = writes[i].key;
    const auto type = static_cast<ObjectType>(key >> 21);
    const int n = static_cast<int>((key >> 5) & 0xFFFF);
    const int field = static_cast<int>(key & 0x1F);
    const bool header = (key >> 21) == 0;
    if (!header && (type != read_type || n != read_n)) {
      load_object(type, n, fields);
      if (!working_copy_.usable())
        throw IoError("cannot read the working copy " + working_copy_path_, EIO);
      read_type = type;
      read_n = n;
    }
    if (writes[i].from != (header ? map_header[field] : fields[field])) {
      left.verdict = LeftEdits::Verdict::map_changed;
      return;
    }
    std::size_t j = i + 1;
    for (; j < writes.size() && writes[j].key == key; ++j) {
      if (writes[j].from != writes[j - 1].to) {
        left.verdict = LeftEdits::Verdict::damaged;
        left.problem = "its changes do not follow on from each other";
        return;
      }
    }
    if (writes[j - 1].to != writes[i].from)
      ++values;
    i = j;
  }
  left.values = values;
  left.verdict =
      values > 0 ? LeftEdits::Verdict::recoverable : LeftEdits::Verdict::nothing_to_recover;
}

std::vector<LeftEdits> MapDocument::find_left_edits() {
  std::vector<LeftEdits> found;
  if (!has_working_copy())
    return found;
  for (LeftJournal& j : find_left_journals(parent_directory(working_copy_path_))) {
    const journal::ParsedJournal& p = j.parsed;
    // A journal that names other maps only is theirs; one that names none cannot be
    // read far enough to tell, and is reported to whoever finds it.
    const bool names_a_map = std::any_of(p.events.begin(), p.events.end(), is_identity);
    if (names_a_map && !latest_identity(p, map_path))
      continue;
    LeftEdits left;
    left.journal = std::move(j);
    analyse(left);
    found.push_back(std::move(left));
  }
  return found;
}

void MapDocument::recover(LeftEdits& left) {
  const journal::ParsedJournal& p = left.journal.parsed;
  // The journal left behind carries on as this map's journal, cut back to its whole
  // records; the one made at opening goes.
  Journal adopted = Journal::adopt(std::move(left.journal.fd), left.journal.path, p.whole_length);
  journal_.remove();
  journal_ = std::move(adopted);

  history_ = ChangeHistory{};
  const bool was_holding = hold_writes_;
  hold_writes_ = true;
  ObjectFields fields{};
  bool in_step = false;
  auto end_open_step = [&] {
    if (in_step)
      history_.end_step();
    in_step = false;
  };
  for (std::size_t i = 0; i < p.events.size() && working_copy_.usable(); ++i) {
    const Event& e = p.events[i];
    const bool applies = i > left.base;
    switch (e.kind) {
      case RecordKind::step:
        end_open_step();
        history_.begin_step(e.step_kind, e.time);
        in_step = true;
        [[fallthrough]];
      case RecordKind::more:
        for (std::size_t k = e.first; k < e.first + e.count; ++k) {
          const FieldChange& c = p.changes[k];
          history_.add_change(c);
          if (!applies)
            continue;
          if (c.is_header()) {
            set_header_value(c.field(), c.new_value);
            continue;
          }
          load_object(c.type(), c.object(), fields);
          fields[c.field()] = c.new_value;
          write_object(c.type(), c.object(), fields);
        }
        break;
      case RecordKind::undo:
      case RecordKind::redo: {
        end_open_step();
        const bool undoing = e.kind == RecordKind::undo;
        const ChangeHistory::Step step = undoing ? history_.next_undo() : history_.next_redo();
        if (undoing)
          history_.undo();
        else
          history_.redo();
        if (applies)
          apply_step(step, undoing);
        break;
      }
      default:
        end_open_step();
        if (i == left.base)
          history_.mark_clean();
        break;
    }
  }
  end_open_step();
  journaled_changes_ = history_.change_count();  // all of them are in the adopted journal
  if (!was_holding)
    hold_writes(false);
  if (!working_copy_.usable())
    throw IoError("cannot write the working copy " + working_copy_path_, EIO);
}

void MapDocument::delete_left_edits(LeftEdits& left) {
  remove_left_journal(left.journal);
}

std::string MapDocument::keep_left_edits_aside(LeftEdits& left) {
  return keep_left_journal_aside(left.journal);
}

}  // namespace quarrix
