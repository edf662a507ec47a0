#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "document/change_history.h"
#include "document/field_catalogue.h"
#include "document/journal.h"
#include "document/one_based_array.h"
#include "platform/result.h"

namespace quarrix {

class TagIndex;

// An unexpected failure of the file services; it ends the program through the fatal
// error path.
struct IoError : std::runtime_error {
  IoError(const std::string& what, int error_number_in)
      : std::runtime_error(what), error_number(error_number_in) {}
  int error_number;
};

// A file reached by positioned reads and writes of whole blocks. After a failed access
// through the record operations it is marked unusable, and every later access fails.
class RecordFile {
 public:
  RecordFile() = default;
  explicit RecordFile(int fd) : fd_(fd) {}
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  RecordFile(RecordFile&& other) noexcept;
  RecordFile& operator=(RecordFile&& other) noexcept;
  ~RecordFile();

  bool is_open() const { return fd_ >= 0; }
  bool usable() const { return fd_ >= 0 && !unusable_; }
  void mark_unusable() { unusable_ = true; }
  int fd() const { return fd_; }
  // errno of the latest read_at or write_at that stopped short; 0 when it reached the
  // end of the file or transferred everything.
  int last_error() const { return last_error_; }
  void close();

  // Positions count from 1. Returns the bytes transferred; fewer than asked means the
  // end of the file or a failure.
  std::size_t read_at(std::int64_t position, void* buffer, std::size_t count);
  std::size_t write_at(std::int64_t position, const void* buffer, std::size_t count);

 private:
  int fd_ = -1;
  bool unusable_ = false;
  int last_error_ = 0;
};

// The nine header values, numbered 1..9.
using MapHeader = OneBasedArray<std::int32_t, k_header_entries>;
// The fields of one object, by field number 1..23.
using ObjectFields = OneBasedArray<std::int32_t, k_max_fields>;

// numsectors, numwalls or numsprites: header entry 6 + type.
inline int object_count(const MapHeader& header, ObjectType type) {
  return header[6 + type_number(type)];
}
// Byte position (counted from 1) of the start of object n of a type.
std::int64_t object_position(const MapHeader& header, ObjectType type, int n);

// The record operations on one value of `width` bytes (1 to 4). They fail for another
// width, a value the width cannot hold, or a read or write that stopped short.
Result<std::int32_t> read_field_value(RecordFile& file,
                                      std::int64_t position,
                                      int width,
                                      bool is_signed);
Result<> write_field_value(RecordFile& file, std::int64_t position, int width, std::int64_t value);
void read_map_header(RecordFile& file, MapHeader& header);
void read_object(RecordFile& file,
                 const MapHeader& header,
                 ObjectType type,
                 int n,
                 ObjectFields& fields);
void write_object(RecordFile& file,
                  const MapHeader& header,
                  ObjectType type,
                  int n,
                  const ObjectFields& fields);
// An object's record from its bytes (`got` of them there); false when they end before
// its last field, whose slots become 0.
bool decode_record(ObjectType type,
                   const unsigned char* bytes,
                   std::size_t got,
                   ObjectFields& fields);
// The record's bytes of the fields, from the first, up to one that does not fit its
// width; returns how many bytes that is (the record's size when every field fits).
std::size_t encode_record(ObjectType type, const ObjectFields& fields, unsigned char* bytes);
// The first `present` fields of object n (the rest become 0): an object that the end of
// the map cuts. A short read marks the file unusable.
void read_object_start(RecordFile& file,
                       const MapHeader& header,
                       ObjectType type,
                       int n,
                       int present,
                       ObjectFields& fields);
// Copies every byte of the source to the same place in the destination; false when a
// write failed.
// `hash`, when given, takes every byte copied, in order.
bool copy_file_blocks(RecordFile& source, RecordFile& destination, ContentHash* hash = nullptr);

// Where a sector's walls lie: its wallptr and wallnum.
struct SectorWalls {
  std::int32_t first = 0;
  std::int32_t count = 0;
};
// The walls of every sector; `in_order` when each sector's walls begin where the
// previous sector's end or later, as a map maker writes them.
struct SectorWallTable {
  std::vector<SectorWalls> sectors;
  bool in_order = true;
};

// A journal left beside the working copy by an earlier run that ended without cleaning
// up, as it stands against the map just opened.
struct LeftEdits {
  enum class Verdict {
    recoverable,         // for this map as it is: `values` fields would change
    nothing_to_recover,  // for this map, but it changes no value of it
    damaged,             // cannot be read whole (it may belong to any map)
    map_changed,         // for this map's path, but the map is not as it was
  };
  Verdict verdict = Verdict::damaged;
  std::string name;  // its file name, beside the working copy
  std::size_t values = 0;
  std::int64_t first_time = 0;  // when the first and the latest of its edits were made
  std::int64_t last_time = 0;
  std::string problem;  // why, when damaged

  LeftJournal journal;
  std::size_t base = 0;  // the event at which the map on disk stands
};

// The open map: header, true header, and the working copy that receives every edit.
// Objects are read into and written from fields the caller holds (the object on screen
// is the screens' own, `ProgramState::object_fields`). The map file itself is read when
// opened and written only by `save_as`. The change history and the journal live here
// too, below every screen.
class MapDocument {
 public:
  MapDocument() = default;
  MapDocument(const MapDocument&) = delete;
  MapDocument& operator=(const MapDocument&) = delete;
  ~MapDocument();

  MapHeader map_header{};
  std::array<std::uint8_t, 22> true_header{};
  std::string map_path;  // absolute path of the current map (changes with a save)

  // Opens the map read-only and reads its header (header entries that cannot be read
  // follow the rules of `read_map_header`, starting from a header of zeros). Throws IoError when it
  // cannot be opened or is not a regular file. Once it is open, the previous map is closed as by
  // `close_map`.
  void open_map(const std::string& path);
  // Makes the working copy of the open map and its journal, and closes the map file.
  // Throws IoError.
  void make_working_copy();
  enum class JournalFate { remove, keep_if_unsaved };
  // Closes every file and deletes the working copy this program made, if any, and its
  // journal: always, or only when it holds nothing that is not saved (an end by a
  // signal, where the edits are to be recovered by the next run).
  void close_map(JournalFate fate = JournalFate::remove);

  // What ends the program when a write of the working copy or of its journal has failed
  // (the working copy is unusable from then on): called where the failure shows, it does
  // not return. A failure found while the program is already on its way out (an
  // exception passing) leaves that way to go on. Without one (a document on its own),
  // the failure shows only in `copy_usable`.
  void set_failed_write_end(std::function<void()> end) { failed_write_end_ = std::move(end); }

  // Direct access to the working copy: a held-back object is written first, and objects
  // are read from the file again afterwards.
  RecordFile& working_copy();
  bool copy_usable() const { return working_copy_.usable(); }
  const std::string& working_copy_path() const { return working_copy_path_; }
  bool has_working_copy() const { return !working_copy_path_.empty(); }

  // Writes the working copy with the true header in front to `target`, under the rules
  // of `write_file_safely` (a file the user may not write is never replaced; owner,
  // group, mode and links are kept). A failure's reason is the message for the user
  // ("Cannot save: ..."), and nothing on disk has changed.
  Result<> save_as(const std::string& target);
  // The refusal `save_as` would give `target` before writing anything ("Cannot save:
  // permission denied"); it succeeds when the save would be tried.
  Result<> save_refusal(const std::string& target) const;

  // Record operations on the working copy for the current map. An object that the end
  // of the map cuts is read as far as it goes and is never written: nothing is added
  // past the map's end. A working copy that failed before is not read again: IoError.
  // Object n of the type is read into `fields`, or written from them.
  void read_object(ObjectType type, int n, ObjectFields& fields);
  // As read_object, and a read that fails throws IoError at once (a search run cannot
  // go on from an object it could not read).
  void read_whole_object(ObjectType type, int n, ObjectFields& fields);
  void write_object(ObjectType type, int n, const ObjectFields& fields);

  // The map may end before its header's counts say. These count from the size the map
  // had when it was opened, so a working copy cut short behind the program's back still
  // fails at the next read.
  std::int64_t map_size() const { return map_size_; }
  // How many of object n's fields, from the first, lie wholly inside the map.
  int fields_present(ObjectType type, int n) const;
  bool object_complete(ObjectType type, int n) const {
    return fields_present(type, n) == field_count(type);
  }
  // Objects of the type that the end of the map cuts, in part or whole.
  int objects_cut_off(ObjectType type) const;
  // The first four bytes of the map as an unsigned number, when it has them.
  std::optional<std::uint32_t> stored_version() const { return stored_version_; }

  // Sets a field of `fields`, which must hold object n of the type as read, and writes
  // the object: the change goes into the history and the journal (written before this
  // returns, unless a step of several changes is open). A journal that cannot be written
  // is a failed write of the working copy.
  void commit_field(ObjectType type, int n, ObjectFields& fields, int field, std::int32_t value) {
    if (!commit_in_place(type, n, fields, field, value))
      commit_field_anyhow(type, n, fields, field, value);
  }
  // Sets a header entry with a stored place (cursectnum) in `map_header` and
  // `true_header`, with the history and the journal as commit_field does.
  void commit_header(int entry, std::int32_t value);
  // The changes between these two form one step (a search run); the journal is written
  // as it ends.
  void begin_step(StepKind kind);
  void end_step();
  // The latest step undone (or the latest undone step redone) through the working
  // copy, and the journal told first. Returns the step, or nothing when there is none.
  std::optional<ChangeHistory::Step> undo();
  std::optional<ChangeHistory::Step> redo();
  const ChangeHistory& history() const { return history_; }
  // The working copy differs from the map as last saved or opened.
  bool has_unsaved_changes() const { return !history_.at_clean(); }
  // Gathered journal records to the file; called before anything is shown.
  void write_journal();
  // The journal brought to the disk itself, for a power loss; called when the program
  // is idle, waiting for a key.
  void sync_journal();
  const std::string& journal_path() const { return journal_.path(); }
  // The map as opened, as the journal identifies it.
  const journal::MapIdentity& identity() const { return identity_; }

  // Journals of earlier runs beside the working copy that concern this map (or cannot
  // be read), each held locked until it is recovered, deleted or kept aside.
  std::vector<LeftEdits> find_left_edits();
  // Replays a recoverable journal into the working copy as unsaved changes; its
  // history becomes this map's and it becomes this map's journal. Throws IoError.
  void recover(LeftEdits& left);
  void delete_left_edits(LeftEdits& left);
  // Renames it aside; the new name, or "" when it had to stay where it was.
  std::string keep_left_edits_aside(LeftEdits& left);

  // While writes are held, objects are read from pieces of the working copy kept in
  // memory, and written there: changed objects reach the file together, when
  // `flush_writes` is called (a search run: before each frame and each key wait, and as
  // it ends), when the changed objects held reach the bound, when the file is reached
  // directly, and when holding ends. The object last read or written stays decoded: a
  // run that changes every field of an object decodes and encodes it once.
  void hold_writes(bool hold);
  // Writes every held object.
  void flush_writes();
  bool has_held_changes() const { return last_object_.unwritten || held_changed_ > 0; }
  // The object last written joins the held objects, which are written when they reach
  // the bound.
  void object_done();
  // Bytes of changed objects held before they are written without waiting for a flush.
  static constexpr std::size_t k_held_bound = 256 * 1024;
  void set_held_bound(std::size_t bytes) { held_bound_ = bytes; }

  // The walls of every sector, from the working copy: read once, and again after the
  // file is reached directly; a sector written through the document (held or not)
  // changes its own entry. A sector that cannot be read holds no walls.
  const SectorWallTable& sector_walls();

  // The tags of every object (document/tag_index.h), from the working copy: read when
  // first asked, and again after any object has been written or the file reached
  // directly.
  const TagIndex& tag_index();

 private:
  void discard_working_copy(JournalFate fate = JournalFate::remove);
  // read_object without its check, for the document's own replays.
  void load_object(ObjectType type, int n, ObjectFields& fields);
  // Every held object written; false when the working copy is (now) unusable.
  bool write_held_object();
  bool write_journal_records();
  // A failed write ends the program here (`set_failed_write_end`). Inline: a run's every
  // hit comes here.
  void end_if_unusable() {
    if (!working_copy_.usable())
      end_after_failure();
  }
  void end_after_failure();
  void forget_object() { last_object_ = RememberedObject{}; }
  // Sector n is being written from `fields`: its walls in the table.
  void sector_written(int n, const ObjectFields& fields);
  journal::MapIdentity read_identity(const std::string& path);
  void note_saved();
  void journal_failed();
  // A run's hit, inline and without a call: writes held, the object the one last read or
  // written (so whole), no sector (its walls' entry changes too), no tag index to forget,
  // a new value, room for it in the open step and the journal's batch not due, the
  // working copy usable. Then the object and the history are as commit_field_anyhow
  // leaves them; otherwise false, and nothing is done.
  bool commit_in_place(ObjectType type,
                       int n,
                       ObjectFields& fields,
                       int field,
                       std::int32_t value) {
    RememberedObject& last = last_object_;
    const std::int32_t old_value = fields[field];
    if (!hold_writes_ || !last.valid || last.type != type || last.n != n ||
        type == ObjectType::sector || tag_index_ || old_value == value || !step_open_ ||
        !history_.has_room() ||
        history_.change_count() + 1 - journaled_changes_ >= k_journal_batch ||
        !working_copy_.usable())
      return false;
    // Copied before the new value is stored, so that the copy does not wait for that store.
    last.fields = fields;
    last.fields[field] = value;
    last.unwritten = true;
    fields[field] = value;
    history_.add_to_started_step(
        FieldChange{FieldChange::place_of(type, n, field), old_value, value});
    return true;
  }
  void commit_field_anyhow(ObjectType type,
                           int n,
                           ObjectFields& fields,
                           int field,
                           std::int32_t value);
  // Puts a change into the history and the journal. Inline for a run's change (a step
  // open and begun, room in the history's chunk, the journal's batch not due), which
  // every hit of a run makes; by value, so that the change stays in registers.
  void record_change(FieldChange change) {
    if (step_open_ && history_.add_to_started_step(change)) [[likely]] {
      if (history_.change_count() - journaled_changes_ >= k_journal_batch) [[unlikely]]
        write_journal();
      return;
    }
    record_other_change(change);
  }
  // Any other change: an edit of its own, a step's first change, one that needs a new
  // chunk of the history.
  void record_other_change(const FieldChange& change);
  // A long search run sends its changes to the journal's file in pieces of about this
  // many (one chunk of the history) even when nothing is shown in between (headless), so
  // the records in memory stay few.
  static constexpr std::size_t k_journal_batch = 4096;
  // The header entry in `map_header` and in the bytes of `true_header`.
  void set_header_value(int entry, std::int32_t value);
  void apply_step(const ChangeHistory::Step& step, bool backwards);
  void analyse(LeftEdits& left);

  struct RememberedObject {
    bool valid = false;
    bool unwritten = false;
    ObjectType type = ObjectType::sector;
    int n = -1;
    ObjectFields fields{};
  };
  RememberedObject last_object_;
  bool hold_writes_ = false;

  // A piece of the working copy held in memory, and which of its bytes were changed.
  struct HeldBlock {
    std::vector<unsigned char> bytes;  // as far as the working copy went
    std::size_t changed_from = 0;
    std::size_t changed_to = 0;  // nothing changed while equal
  };
  void read_held_object(ObjectType type, int n, ObjectFields& fields);
  // The object last written, encoded into its held piece.
  void settle_object();
  HeldBlock* held_block(std::size_t number);
  bool read_held(std::int64_t position, unsigned char* out, std::size_t size);
  bool write_held(std::int64_t position, const unsigned char* in, std::size_t size);
  bool write_held_blocks();
  void drop_held_blocks();
  std::vector<std::unique_ptr<HeldBlock>> held_blocks_;  // by position / block size
  std::vector<std::size_t> held_numbers_;                // of those in memory
  std::size_t held_changed_ = 0;  // bytes of objects changed since the last write
  std::size_t held_bound_ = k_held_bound;
  SectorWallTable sector_walls_;
  bool sector_walls_known_ = false;
  std::shared_ptr<TagIndex>
      tag_index_;                       // null when not known (shared: TagIndex is incomplete here)
  std::size_t pairs_out_of_order_ = 0;  // of neighbouring sectors in the table

  std::int64_t map_size_ = -1;
  std::optional<std::uint32_t> stored_version_;
  RecordFile map_file_;
  RecordFile working_copy_;
  std::string working_copy_path_;

  ChangeHistory history_;
  Journal journal_;
  std::size_t journaled_changes_ = 0;  // the history's changes before this are in the journal
  journal::MapIdentity identity_;
  bool step_open_ = false;
  std::function<void()> failed_write_end_;
};

}  // namespace quarrix
