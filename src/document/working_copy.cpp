#include <errno.h>

#include <cstdlib>
#include <ctime>

#include "document/map_document.h"
#include "platform/file_system.h"
#include "platform/private_file.h"

namespace quarrix {

namespace {

constexpr int k_name_attempts = 1000;

struct CreatedFile {
  int fd = -1;
  std::string path;
};

// In the user's words, for the line under the fatal message: "cannot make the working
// copy: disk full".
[[noreturn]] void fail(const std::string& what, int error_number) {
  throw IoError(what + ": " + error_reason(error_number), error_number);
}

// "quarrix.tmp", or "quarrix-N.tmp" while another program holds the earlier names. An
// empty result means the directory is not writable.
CreatedFile create_in_directory(const std::string& directory) {
  // A copy that could not be deleted afterwards does not go there either.
  if (!directory_writable(directory))
    return {};
  const std::string prefix = directory == "/" ? "/" : directory + "/";
  for (int n = 0; n < k_name_attempts; ++n) {
    const std::string path =
        prefix + (n == 0 ? std::string("quarrix.tmp") : "quarrix-" + std::to_string(n) + ".tmp");
    for (int again = 0; again < 5; ++again) {
      int fd = -1;
      int error = 0;
      const PrivateFileAttempt a = open_private_file(directory, path, fd, error);
      if (a == PrivateFileAttempt::taken)
        return {fd, path};
      if (a == PrivateFileAttempt::failed)
        fail("cannot make the working copy", error);
      if (a == PrivateFileAttempt::directory_not_writable)
        return {};
      if (a == PrivateFileAttempt::next_name)
        break;
    }
  }
  return {};
}

CreatedFile create_in_temporary_directory() {
  const char* from_environment = std::getenv("TMPDIR");
  const std::string directory = absolute_path(
      from_environment != nullptr && *from_environment != '\0' ? from_environment : "/tmp");
  std::string pattern = (directory == "/" ? "" : directory) + "/quarrix-XXXXXX.tmp";
  int error = 0;
  const int fd = make_unique_file(pattern, error);
  if (fd < 0)
    fail("cannot make the working copy in " + directory, error);
  return {fd, pattern};
}

}  // namespace

void MapDocument::make_working_copy() {
  if (!map_file_.is_open())
    throw IoError("no map is open", EBADF);
  discard_working_copy();
  const FileSizeSignalGuard size_guard;

  CreatedFile created = create_in_directory(parent_directory(map_path));
  if (created.fd < 0)
    created = create_in_temporary_directory();
  working_copy_ = RecordFile(created.fd);
  working_copy_path_ = created.path;

  // The map's identity for the journal is the hash of its bytes, taken as they are copied.
  ContentHash hash;
  if (!copy_file_blocks(map_file_, working_copy_, &hash)) {
    const int e = working_copy_.last_error() != 0 ? working_copy_.last_error() : EIO;
    discard_working_copy();
    fail("cannot make the working copy", e);
  }
  if (map_file_.last_error() != 0) {
    const int e = map_file_.last_error();
    discard_working_copy();
    fail("cannot read " + map_path, e);
  }
  map_file_.close();

  if (working_copy_.read_at(1, true_header.data(), true_header.size()) != true_header.size()) {
    discard_working_copy();
    // The map is named on the screen already.
    throw IoError("not a map file: it is shorter than a map header", EINVAL);
  }
  std::array<std::uint8_t, 22> letters_f;
  letters_f.fill('F');
  if (working_copy_.write_at(1, letters_f.data(), letters_f.size()) != letters_f.size()) {
    const int e = working_copy_.last_error() != 0 ? working_copy_.last_error() : EIO;
    discard_working_copy();
    fail("cannot make the working copy", e);
  }

  try {
    identity_ = journal::MapIdentity{map_path, hash.size(), hash.value()};
    std::vector<std::uint8_t> opened;
    journal::append_record(
        opened, journal::RecordKind::opened,
        journal::identity_payload(static_cast<std::int64_t>(std::time(nullptr)), identity_));
    journal_ = Journal::create(parent_directory(created.path), opened);
  } catch (const IoError&) {
    discard_working_copy();
    throw;
  }
}

}  // namespace quarrix
