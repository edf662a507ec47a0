#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "document/change_history.h"
#include "document/journal_format.h"

namespace quarrix {

// Owns one open descriptor.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }
  int get() const { return fd_; }
  int release();
  void reset();

 private:
  int fd_ = -1;
};

// The journal of the open map: a file beside the working copy that receives every
// committed change, every undo and redo and every save, so that the edits of a run that
// ended without cleaning up can be recovered. It is made with the working copy's safe
// forms: mode 0600, never through a symbolic link, locked while open, under
// "quarrix.jnl" or the first free "quarrix-N.jnl". Records are gathered in memory and
// reach the file with `write`, which the document calls before a change can be shown;
// the document hands over a run's changes in pieces, from its history.
class Journal {
 public:
  Journal() = default;
  Journal(Journal&&) = default;
  Journal& operator=(Journal&&) = default;

  // A new journal in `directory` that begins with `first_records`; the file appears
  // under its name only once they are in it. Throws IoError.
  static Journal create(const std::string& directory, std::span<const std::uint8_t> first_records);
  // Continues a journal left by an earlier run, already open and locked, cut back to
  // `length` (the end of its last whole record). Throws IoError.
  static Journal adopt(UniqueFd fd, std::string path, std::uint64_t length);

  bool is_open() const { return fd_.get() >= 0; }
  int fd() const { return fd_.get(); }
  const std::string& path() const { return path_; }

  // The next changes begin a step record.
  void start_step(StepKind kind, std::int64_t time);
  // Changes of the open step, as one record: the step's first record, or more of it.
  void add_changes(std::span<const FieldChange> changes);
  void add_record(journal::RecordKind kind, std::span<const std::uint8_t> payload);
  bool has_unwritten() const { return !buffer_.empty(); }
  // Everything gathered so far to the file. False when it could not be written whole
  // (errno in `last_error`); the journal then writes nothing more.
  bool write();
  int last_error() const { return last_error_; }
  bool failed() const { return failed_; }
  // What was written brought to the disk itself (power loss), if anything is not there
  // yet. False when the system says it could not be.
  bool sync();

  // Deletes the file, if its name still leads to it, and closes it.
  void remove();
  // Closes it and leaves it where it is, unlocked.
  void close();

 private:
  UniqueFd fd_;
  std::string path_;
  std::uint64_t length_ = 0;
  std::vector<std::uint8_t> buffer_;
  std::vector<std::uint8_t> step_prefix_;  // a step's time and kind, before its first change
  bool step_due_ = false;
  StepKind due_kind_ = StepKind::edit;
  std::int64_t due_time_ = 0;
  bool failed_ = false;
  bool unsynced_ = false;
  bool name_synced_ = false;
  int last_error_ = 0;
};

// A journal of an earlier run that nobody holds, found beside a working copy. It stays
// locked by this program while it is looked at.
struct LeftJournal {
  UniqueFd fd;
  std::string path;
  std::string name;  // the last part of the path
  journal::ParsedJournal parsed;
};

// The unlocked journals in `directory` ("quarrix.jnl", "quarrix-N.jnl"), never through a
// symbolic link, only plain files of this user with one name; sorted by name.
std::vector<LeftJournal> find_left_journals(const std::string& directory);
// Deletes a left journal (if its name still leads to it) and lets it go.
void remove_left_journal(LeftJournal& left);
// Renames a left journal to the first free "quarrix-kept-N.jnl" beside it, never over
// another file, and lets it go. Returns the new name, or "" when it stays where it was.
std::string keep_left_journal_aside(LeftJournal& left);

}  // namespace quarrix
