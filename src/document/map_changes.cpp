#include <ctime>

#include "document/map_document.h"

namespace quarrix {

namespace {

std::int64_t now() {
  return static_cast<std::int64_t>(std::time(nullptr));
}

}  // namespace

void MapDocument::journal_failed() {
  // Every later access to the working copy fails, so the program ends the way a failed
  // write of the working copy ends it.
  working_copy_.mark_unusable();
}

bool MapDocument::write_journal_records() {
  if (!journal_.is_open())
    return true;
  // The changes of the history not yet in the journal, as records straight from it.
  for (std::span<const FieldChange> piece;
       !(piece = history_.contiguous_changes(journaled_changes_)).empty();) {
    journal_.add_changes(piece);
    journaled_changes_ += piece.size();
  }
  if (!journal_.has_unwritten() || journal_.write())
    return true;
  journal_failed();
  return false;
}

void MapDocument::write_journal() {
  if (!write_journal_records())
    end_if_unusable();
}

void MapDocument::sync_journal() {
  if (!journal_.is_open())
    return;
  if (write_journal_records() && !journal_.sync())
    journal_failed();
  end_if_unusable();
}

void MapDocument::record_other_change(const FieldChange& change) {
  const bool own_step = !step_open_;
  if (own_step) {
    const std::int64_t time = now();
    history_.begin_step(StepKind::edit, time);
    journal_.start_step(StepKind::edit, time);
  }
  if (history_.open_step_empty()) {
    // Every change before this step's first is in the journal; the redo part the
    // first change drops was in it too, and what follows is the new step's.
    history_.add_change(change);
    journaled_changes_ = history_.change_count() - 1;
  } else {
    history_.add_change(change);
  }
  if (own_step) {
    history_.end_step();
    write_journal();
  } else if (history_.change_count() - journaled_changes_ >= k_journal_batch) {
    write_journal();
  }
}

void MapDocument::commit_field_anyhow(ObjectType type,
                                      int n,
                                      ObjectFields& fields,
                                      int field,
                                      std::int32_t value) {
  auto& slot = fields[field];
  const std::int32_t old_value = slot;
  RememberedObject& last = last_object_;
  if (hold_writes_ && last.valid && last.type == type && last.n == n) [[likely]] {
    // A run's hit: the object last read or written (so whole), written as write_object
    // writes it. Copied before the new value is stored into `fields`, so that the copy
    // does not wait for that store.
    last.fields = fields;
    last.fields[field] = value;
    last.unwritten = true;
    slot = value;
    if (type == ObjectType::sector)
      sector_written(n, fields);
    if (tag_index_)
      tag_index_.reset();
    // After the object: a journal's batch that fails here ends the program with the
    // change in the history, as it would before the object.
    if (old_value != value)
      record_change(FieldChange{FieldChange::place_of(type, n, field), old_value, value});
  } else {
    if (old_value != value) {
      slot = value;
      record_change(FieldChange{FieldChange::place_of(type, n, field), old_value, value});
    }
    write_object(type, n, fields);
  }
  end_if_unusable();
}

void MapDocument::commit_header(int entry, std::int32_t value) {
  if (map_header[entry] == value)
    return;
  record_change(FieldChange{FieldChange::header_place(entry), map_header[entry], value});
  set_header_value(entry, value);
  end_if_unusable();
}

void MapDocument::set_header_value(int entry, std::int32_t value) {
  map_header[entry] = value;
  const HeaderEntryInfo& info = header_info(entry);
  for (int i = 0; i < info.width && info.position > 0; ++i)
    true_header[static_cast<std::size_t>(info.position - 1 + i)] =
        static_cast<std::uint8_t>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xFF);
}

void MapDocument::begin_step(StepKind kind) {
  if (step_open_)
    end_step();
  const std::int64_t time = now();
  history_.begin_step(kind, time);
  journal_.start_step(kind, time);
  step_open_ = true;
}

void MapDocument::end_step() {
  history_.end_step();
  step_open_ = false;
  write_journal();
}

void MapDocument::apply_step(const ChangeHistory::Step& step, bool backwards) {
  const bool was_holding = hold_writes_;
  hold_writes_ = true;  // each object of the step is read and written once
  ObjectFields fields{};
  for (std::size_t k = 0; k < step.count && working_copy_.usable(); ++k) {
    const FieldChange& c =
        history_.change(backwards ? step.first + step.count - 1 - k : step.first + k);
    if (c.is_header()) {
      set_header_value(c.field(), backwards ? c.old_value : c.new_value);
      continue;
    }
    load_object(c.type(), c.object(), fields);
    if (!working_copy_.usable())
      break;
    fields[c.field()] = backwards ? c.old_value : c.new_value;
    write_object(c.type(), c.object(), fields);
  }
  if (!was_holding)
    hold_writes(false);
}

std::optional<ChangeHistory::Step> MapDocument::undo() {
  if (step_open_ || !history_.can_undo())
    return std::nullopt;
  const ChangeHistory::Step step = history_.next_undo();
  journal_.add_record(journal::RecordKind::undo, journal::time_payload(now()));
  write_journal();
  history_.undo();
  if (working_copy_.usable())
    apply_step(step, true);
  end_if_unusable();
  return step;
}

std::optional<ChangeHistory::Step> MapDocument::redo() {
  if (step_open_ || !history_.can_redo())
    return std::nullopt;
  const ChangeHistory::Step step = history_.next_redo();
  journal_.add_record(journal::RecordKind::redo, journal::time_payload(now()));
  write_journal();
  history_.redo();
  if (working_copy_.usable())
    apply_step(step, false);
  end_if_unusable();
  return step;
}

journal::MapIdentity MapDocument::read_identity(const std::string& path) {
  ContentHash hash;
  hash.add(true_header);
  std::vector<std::uint8_t> block(64 * 1024);
  std::int64_t position = 1 + static_cast<std::int64_t>(true_header.size());
  for (;;) {
    const std::size_t n = working_copy_.read_at(position, block.data(), block.size());
    if (working_copy_.last_error() != 0)
      throw IoError("cannot read the working copy " + working_copy_path_,
                    working_copy_.last_error());
    hash.add(std::span(block).first(n));
    if (n < block.size())
      break;
    position += static_cast<std::int64_t>(n);
  }
  return journal::MapIdentity{path, hash.size(), hash.value()};
}

void MapDocument::note_saved() {
  history_.mark_clean();
  if (!journal_.is_open())
    return;
  try {
    journal_.add_record(journal::RecordKind::saved,
                        journal::identity_payload(now(), read_identity(map_path)));
  } catch (const IoError&) {
    journal_failed();
    return;
  }
  write_journal();
}

}  // namespace quarrix
