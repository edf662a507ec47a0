/*
 * Saves the open map by copying its working copy into a target file. save_as first asks
 * save_refusal, then fills the file through a callback, and changes the document's path and saved
 * state only once the write has succeeded. Failures come back with their reason behind "Cannot
 * save: ".
 */
#include <errno.h>
#include <unistd.h>

#include "document/map_document.h"
#include "platform/file_system.h"
#include "platform/safe_write.h"

namespace quarrix {

namespace {

Failure cannot_save(const std::string& reason) {
  return Failure{"Cannot save: " + reason};
}

}  // namespace

Result<> MapDocument::save_refusal(const std::string& target) const {
  if (leads_to_open_file(working_copy_.fd(), target))
    return cannot_save("that is the working copy");
  if (journal_.is_open() && leads_to_open_file(journal_.fd(), target))
    return cannot_save("that is the journal of the edits");
  if (Result<> allowed = write_refusal(target); !allowed)
    return cannot_save(allowed.reason());
  return {};
}

Result<> MapDocument::save_as(const std::string& target) {
  // The write checks the rights again, on the file it then writes.
  if (Result<> allowed = save_refusal(target); !allowed)
    return allowed;

  const Result<> written = write_file_safely(target, [this](int fd) -> Result<> {
    if (!write_held_object())
      return Failure{"the working copy is not readable"};
    RecordFile out(::dup(fd));
    if (!out.is_open())
      return Failure{error_reason(errno)};
    // EIO stands in when no error was recorded, so the reason is not built from error 0.
    if (!copy_file_blocks(working_copy_, out))
      return Failure{error_reason(out.last_error() != 0 ? out.last_error() : EIO)};
    // Asked even after a copy that reported success, so that a failed read also stops the save.
    if (working_copy_.last_error() != 0)
      return Failure{"the working copy is not readable"};
    // Has to follow the block copy, which would otherwise overwrite these bytes; byte 0 stays as
    // copied.
    if (out.write_at(1, true_header.data(), true_header.size()) != true_header.size())
      return Failure{error_reason(out.last_error() != 0 ? out.last_error() : EIO)};
    return {};
  });
  if (!written)
    return cannot_save(written.reason());
  map_path = absolute_path(target);
  note_saved();
  end_if_unusable();  // the journal could not take the save
  return {};
}

}  // namespace quarrix
