/*
 * Keeps the journal file of a map's changes and deals with journals left in a directory. A Journal
 * comes from create or adopt; start_step, add_changes and add_record only gather bytes in the
 * buffer, write appends them to the file, and sync makes them last. The first failed write or sync
 * sets failed_, after which both refuse until close. Left journals are found with their files
 * open, and can then be removed or set aside.
 */
#include "document/journal.h"

#include <errno.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "document/map_document.h"
#include "platform/file_system.h"
#include "platform/positioned_io.h"
#include "platform/private_file.h"

namespace quarrix {

namespace {

constexpr int k_name_attempts = 1000;

[[noreturn]] void fail(const std::string& what, int error_number) {
  throw IoError(what + ": " + error_reason(error_number), error_number);
}

std::string in_directory(const std::string& directory, const std::string& name) {
  // The root already ends in a slash, so none is added.
  return (directory == "/" ? "/" : directory + "/") + name;
}

std::string journal_name(int n) {
  return n == 0 ? std::string("quarrix.jnl") : "quarrix-" + std::to_string(n) + ".jnl";
}

// Must accept what journal_name makes. A journal set aside, such as "quarrix-kept-1.jnl", fails
// the digit test and so is not found again.
bool is_journal_name(const std::string& name) {
  if (name == "quarrix.jnl")
    return true;
  const std::string head = "quarrix-";
  const std::string tail = ".jnl";
  // The length test asks for at least one character between head and tail, which rules out
  // "quarrix-.jnl".
  if (name.size() <= head.size() + tail.size() || name.compare(0, head.size(), head) != 0 ||
      name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
    return false;
  const std::string digits = name.substr(head.size(), name.size() - head.size() - tail.size());
  return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Writes all of `bytes` at `offset`: 0, or the errno of the failure. A write beyond the
// file-size limit fails with EFBIG instead of ending the program.
int write_all(int fd, std::span<const std::uint8_t> bytes, std::uint64_t offset) {
  const FileSizeSignalGuard size_guard;
  int error = 0;
  write_at_offset(fd, static_cast<std::int64_t>(offset), bytes.data(), bytes.size(), error);
  return error;
}

}  // namespace

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  // Without this test, moving a descriptor onto itself would close it.
  if (this != &other) {
    reset();
    fd_ = other.release();
  }
  return *this;
}

// The caller now has to close the descriptor.
int UniqueFd::release() {
  return std::exchange(fd_, -1);
}

void UniqueFd::reset() {
  if (fd_ >= 0)
    close_descriptor(fd_);
  fd_ = -1;
}

// Writes the file under a hidden name, then gives it the first free journal name. Throws IoError
// on failure.
Journal Journal::create(const std::string& directory, std::span<const std::uint8_t> first_records) {
  std::string hidden = in_directory(directory, ".quarrix-journal-XXXXXX.new");
  int error = 0;
  UniqueFd fd(make_unique_file(hidden, error));  // mode 0600, locked
  if (fd.get() < 0)
    fail("cannot make the journal in " + directory, error);
  // Removes the hidden file when a step below throws.
  struct Unnamed {
    std::string path;
    ~Unnamed() {
      if (!path.empty())
        remove_file(path);
    }
  } unnamed{hidden};
  std::vector<std::uint8_t> bytes(journal::k_mark.begin(), journal::k_mark.end());
  bytes.insert(bytes.end(), first_records.begin(), first_records.end());
  if (const int e = write_all(fd.get(), bytes, 0); e != 0)
    fail("cannot write the journal in " + directory, e);
  // It appears under its name only once its first records are in it.
  for (int n = 0; n < k_name_attempts; ++n) {
    const std::string path = in_directory(directory, journal_name(n));
    const int e = name_without_replacing(hidden, path);
    // A taken name belongs to another journal, so the next is tried: quarrix.jnl, quarrix-1.jnl,
    // up to quarrix-999.jnl.
    if (e == EEXIST)
      continue;
    if (e != 0)
      fail("cannot name the journal " + path, e);
    // The journal is to stay from here on, so the clean-up is switched off.
    unnamed.path.clear();
    Journal j;
    j.fd_ = std::move(fd);
    j.path_ = path;
    // The next write starts right behind the mark and the first records.
    j.length_ = bytes.size();
    return j;
  }
  fail("cannot name the journal in " + directory, EEXIST);
}

Journal Journal::adopt(UniqueFd fd, std::string path, std::uint64_t length) {
  // Whatever lies beyond `length` goes, because new records are written from there and an old tail
  // could otherwise remain behind them.
  if (const int e = cut_file(fd.get(), static_cast<std::int64_t>(length)); e != 0)
    fail("cannot take over the journal " + path, e);
  Journal j;
  j.fd_ = std::move(fd);
  j.path_ = std::move(path);
  j.length_ = length;
  return j;
}

// Puts nothing in the buffer yet: the time and kind wait for the first change, so a step without
// changes leaves no record.
void Journal::start_step(StepKind kind, std::int64_t time) {
  step_due_ = true;
  step_prefix_.clear();
  journal::put_u64(step_prefix_, static_cast<std::uint64_t>(time));
  step_prefix_.push_back(static_cast<std::uint8_t>(kind));
}

void Journal::add_changes(std::span<const FieldChange> changes) {
  if (changes.empty())
    return;
  // The first batch of a step carries the time and kind, the others do not: three batches make one
  // `step` record and two `more` records.
  if (step_due_)
    journal::append_change_record(buffer_, journal::RecordKind::step, step_prefix_, changes);
  else
    journal::append_change_record(buffer_, journal::RecordKind::more, {}, changes);
  step_due_ = false;
}

void Journal::add_record(journal::RecordKind kind, std::span<const std::uint8_t> payload) {
  // Changes added after this would become a `more` record, so a new step needs start_step again.
  step_due_ = false;
  journal::append_record(buffer_, kind, payload);
}

bool Journal::write() {
  if (buffer_.empty())
    return !failed_;
  if (failed_ || !is_open()) {
    // Dropped, so that a journal that has failed does not gather records in memory without end.
    buffer_.clear();
    return false;
  }
  const int error = write_all(fd_.get(), buffer_, length_);
  const bool written = error == 0;
  if (!written) {
    last_error_ = error;
    failed_ = true;
  } else {
    // Moves on only after a whole write, so length_ does not count the bytes of a failed one.
    length_ += buffer_.size();
    unsynced_ = true;
  }
  buffer_.clear();
  return written;
}

bool Journal::sync() {
  // With nothing new since the last sync this costs no disk access and reports whether the journal
  // still works.
  if (!unsynced_ || failed_ || !is_open())
    return !failed_;
  unsynced_ = false;
  if (!name_synced_) {
    // The journal's name, too, must survive a power loss; an opening without edits
    // does not wait for it.
    sync_directory(parent_directory(path_));
    name_synced_ = true;
  }
  if (const int e = sync_file_data(fd_.get()); e != 0) {
    last_error_ = e;
    // Not tried again: later calls return false until close.
    failed_ = true;
    return false;
  }
  return true;
}

void Journal::remove() {
  // Needs the open descriptor to check that the path still names this file, hence before close.
  if (is_open() && !path_.empty())
    delete_if_still_ours(fd_.get(), path_);
  close();
}

// Records still in the buffer are dropped, so write comes first where they count. The object is
// then as empty as a new one.
void Journal::close() {
  fd_.reset();
  path_.clear();
  length_ = 0;
  buffer_.clear();
  step_due_ = false;
  failed_ = false;
  unsynced_ = false;
  name_synced_ = false;
  last_error_ = 0;
}

std::vector<LeftJournal> find_left_journals(const std::string& directory) {
  std::vector<std::string> names = directory_names(directory);
  std::erase_if(names, [](const std::string& name) { return !is_journal_name(name); });
  // Sorted as text, not by number: quarrix-10.jnl comes before quarrix-2.jnl, and both before
  // quarrix.jnl.
  std::sort(names.begin(), names.end());
  std::vector<LeftJournal> found;
  for (const std::string& name : names) {
    const std::string path = in_directory(directory, name);
    // A link, another user's file, one another program holds: none of ours to look at.
    UniqueFd fd(open_left_private_file(path));
    if (fd.get() < 0)
      continue;
    std::vector<std::uint8_t> bytes;
    if (!read_whole_file(fd.get(), bytes))
      continue;
    LeftJournal left;
    // Stays open in the result, since removing or setting aside the journal checks the file
    // through it.
    left.fd = std::move(fd);
    left.path = path;
    left.name = name;
    left.parsed = journal::parse_journal(bytes);
    found.push_back(std::move(left));
  }
  return found;
}

void remove_left_journal(LeftJournal& left) {
  if (left.fd.get() >= 0)
    delete_if_still_ours(left.fd.get(), left.path);
  // A second call then does nothing.
  left.fd.reset();
}

// Returns the new name without its directory, or an empty string when the journal was not renamed.
// The descriptor is closed either way.
std::string keep_left_journal_aside(LeftJournal& left) {
  std::string kept;
  if (left.fd.get() >= 0 && still_named(left.fd.get(), left.path)) {
    const std::string directory = parent_directory(left.path);
    for (int n = 1; n < k_name_attempts; ++n) {
      const std::string name = "quarrix-kept-" + std::to_string(n) + ".jnl";
      const int e = name_without_replacing(left.path, in_directory(directory, name));
      if (e == EEXIST)
        continue;
      if (e == 0)
        kept = name;
      // Reached on success and on errors other than a taken name, which another number would not
      // cure.
      break;
    }
  }
  left.fd.reset();
  return kept;
}

}  // namespace quarrix
