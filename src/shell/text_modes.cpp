/*
 * Turns a map into text, builds a map from text and compares two maps, all without the editor's
 * screens. The mode on the command line picks one function, which opens its inputs as byte sources
 * over descriptors and hands them to the document code. Failures arrive in two ways: as results
 * carrying a reason, and as IoError thrown from a read or write in the middle of the work, which
 * each mode catches. Both end as a message on standard error and an exit status.
 */
#include "shell/text_modes.h"

#include <iostream>
#include <memory>

#include "document/map_document.h"
#include "document/map_text.h"
#include "platform/file_system.h"
#include "platform/positioned_io.h"
#include "platform/safe_write.h"
#include "platform/stream_io.h"

namespace quarrix {

namespace {

constexpr int k_standard_input = 0;
constexpr int k_standard_output = 1;

// Owns its descriptor and closes it on destruction, except standard input, which belongs to the
// process. Copying is deleted because two copies would close the same descriptor twice.
class FdSource : public ByteSource {
 public:
  FdSource(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  FdSource(const FdSource&) = delete;
  FdSource& operator=(const FdSource&) = delete;
  ~FdSource() override {
    if (fd_ != k_standard_input)
      close_descriptor(fd_);
  }
  std::size_t read(char* buffer, std::size_t count) override {
    int error = 0;
    const long n = read_stream(fd_, buffer, count, error);
    if (n < 0)
      throw IoError(name_ + ": cannot read: " + error_reason(error), error);
    return static_cast<std::size_t>(n);
  }
  // Standard input may be a file read from somewhere past its start: read in order.
  std::int64_t positioned_size() const override {
    return fd_ == k_standard_input ? -1 : plain_file_size(fd_);
  }
  std::size_t read_at(char* buffer, std::size_t count, std::uint64_t offset) override {
    int error = 0;
    // Failure is told by the error number and not by the count, so a short count is passed on to
    // the caller as it is.
    const std::size_t n =
        read_at_offset(fd_, static_cast<std::int64_t>(offset), buffer, count, error);
    if (error != 0)
      throw IoError(name_ + ": cannot read: " + error_reason(error), error);
    return n;
  }

 private:
  int fd_;
  std::string name_;
};

class StandardOutput : public TextSink {
 public:
  void write(const char* data, std::size_t size) override {
    int error = 0;
    if (!write_stream(k_standard_output, data, size, error))
      throw IoError("cannot write to standard output: " + error_reason(error), error);
  }
};

// A map or a text to read: for a text "-" is standard input and a pipe will do.
// A failure's reason names the path.
Result<std::unique_ptr<FdSource>> open_input(const std::string& path, bool map_only) {
  // Only a text may come from standard input; for a map, "-" is taken as an ordinary file name.
  if (!map_only && path == "-")
    return std::make_unique<FdSource>(k_standard_input, "(standard input)");
  std::string reason;
  const int fd = open_stream(path, !map_only, reason);
  if (fd < 0)
    return Failure{path + ": " + reason};
  return std::make_unique<FdSource>(fd, path);
}

void tell(const std::string& message) {
  std::cerr << "quarrix: " << message << "\n" << std::flush;
}

int dump(const std::string& path) {
  const auto map = open_input(path, true);
  if (!map) {
    tell(map.reason());
    return 1;
  }
  StandardOutput out;
  try {
    const Result<> written = write_map_text(**map, out);
    if (!written) {
      tell(path + ": " + written.reason());
      return 1;
    }
  } catch (const IoError& e) {
    tell(e.what());
    return 1;
  }
  return 0;
}

// Writes the pieces in order and stops at the first failure, whose reason goes back through
// write_file_safely to undump.
Result<> write_pieces(int fd, const std::vector<std::span<const std::uint8_t>>& pieces) {
  for (const auto piece : pieces) {
    int error = 0;
    if (!write_stream(fd, piece.data(), piece.size(), error))
      return Failure{error_reason(error)};
  }
  return {};
}

int undump(const std::string& text_path, const std::string& out_path, bool force) {
  // Asked before the input is opened, so that a refused name does not first use up what is waiting
  // on standard input.
  if (const Result<> allowed = output_allowed(out_path, force); !allowed) {
    tell(out_path + allowed.reason());
    return 1;
  }
  const auto text = open_input(text_path, false);
  if (!text) {
    tell(text.reason());
    return 1;
  }
  MapTextResult built;
  try {
    built = read_map_text(**text);
  } catch (const IoError& e) {
    tell(e.what());
    return 1;
  }
  if (!built.error.empty()) {
    // As compilers write it, so that editors can go to the line.
    const std::string name = text_path == "-" ? "(standard input)" : text_path;
    std::cerr << name;
    // A line of 0 means that the error belongs to no single line: "map.txt:12: reason" then
    // becomes "map.txt: reason".
    if (built.line > 0)
      std::cerr << ":" << built.line;
    std::cerr << ": " << built.error << "\n" << std::flush;
    return 1;
  }
  // Reading standard input may have taken long: a file that came meanwhile is kept.
  if (const Result<> allowed = output_allowed(out_path, force); !allowed) {
    tell(out_path + allowed.reason());
    return 1;
  }
  // The pieces are spans, which own no bytes, and the lambda holds built by reference, so built
  // must live until this call returns.
  const Result<> written =
      write_file_safely(out_path, [&built](int fd) { return write_pieces(fd, built.pieces); });
  if (!written) {
    tell(out_path + ": " + written.reason());
    return 1;
  }
  return 0;
}

int diff(const std::string& path_a, const std::string& path_b) {
  const auto a = open_input(path_a, true);
  if (!a) {
    tell(a.reason());
    return 2;
  }
  const auto b = open_input(path_b, true);
  if (!b) {
    tell(b.reason());
    return 2;
  }
  StandardOutput out;
  try {
    const MapDiffResult r = write_map_diff(**a, **b, out);
    switch (r.end) {
      case MapDiffEnd::equal:
        return 0;
      case MapDiffEnd::different:
        return 1;
      case MapDiffEnd::error:
        tell((r.which == 1 ? path_a : path_b) + ": " + r.error);
        return 2;
    }
  } catch (const IoError& e) {
    // Goes on to the return of 2 below, since 1 would claim that the maps differ.
    tell(e.what());
  }
  return 2;
}

}  // namespace

// Each reason brings its own separator, a colon or a space, so callers append it directly to the
// name. The directory test comes after the force test because force replaces a file but not a
// directory.
Result<> output_allowed(const std::string& out_path, bool force) {
  if (!names_a_file(out_path))
    return Failure{": no file name"};
  if (!path_exists(out_path))
    return {};
  if (!force)
    return Failure{" exists (--force replaces it)"};
  if (is_directory(out_path))
    return Failure{": that name is a directory"};
  return {};
}

int run_text_mode(const CommandLine& cl) {
  const auto& args = cl.text_operands;
  switch (cl.text_mode) {
    case TextMode::dump:
      // at() throws when an operand is missing, so the command line must already hold one operand
      // for a dump and two for the other modes.
      return dump(args.at(0));
    case TextMode::undump:
      return undump(args.at(0), args.at(1), cl.force);
    case TextMode::diff:
      return diff(args.at(0), args.at(1));
    case TextMode::none:
      break;
  }
  return 2;
}

}  // namespace quarrix
