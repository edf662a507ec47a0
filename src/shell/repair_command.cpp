/*
 * Plans the mends of a map, writes the mended copy when an output path is given, and reports the
 * result. The plan is made once from the opened map; the copy and the report both use it, so the
 * lines printed match the values set. Refusals come first: the output path is checked before the
 * map is opened, and the report is printed only after the copy has succeeded.
 */
#include "shell/repair_command.h"

#include <algorithm>
#include <vector>

#include "document/map_mend.h"
#include "platform/file_system.h"
#include "platform/joined_text.h"
#include "platform/positioned_io.h"
#include "platform/safe_write.h"
#include "platform/stream_io.h"
#include "shell/output_failure.h"
#include "shell/text_modes.h"

namespace quarrix {

namespace {

// The values in the order of the file: the header, then sectors, walls and sprites.
std::vector<MendValue> in_file_order(std::vector<MendValue> values) {
  // Header values rank 0 without a look at their type; the others rank by type number, then by
  // object and field.
  const auto rank = [](const MendValue& v) {
    return v.place == CheckPlace::header ? 0 : type_number(v.type);
  };
  std::stable_sort(values.begin(), values.end(), [&](const MendValue& a, const MendValue& b) {
    if (rank(a) != rank(b))
      return rank(a) < rank(b);
    if (a.object != b.object)
      return a.object < b.object;
    return a.field < b.field;
  });
  return values;
}

std::string report(const std::string& path, const MapMends& mends) {
  std::string text;
  // Sorts a copy, so the plan itself keeps its order.
  for (const MendValue& v : in_file_order(mends.values))
    text += mend_line(path, v) + "\n";
  for (const CheckProblem& p : mends.after.problems)
    text += problem_line(path, p) + "\n";
  text += path + ": " + std::to_string(mends.mendable()) + " mended; " +
          plural(mends.after.errors, "error") + " and " + plural(mends.after.warnings, "warning") +
          " left\n";
  return text;
}

// The map's bytes from `source`, block by block, with the mends set.
Result<> write_mended(int source, int fd, const MapMends& mends) {
  std::vector<std::uint8_t> block(64 * 1024);
  for (std::int64_t at = 0;;) {
    int error = 0;
    // A read may return fewer bytes than the block holds; only `n` bytes are mended, written and
    // stepped over, so a short read leaves no gap.
    const std::size_t n = read_at_offset(source, at, block.data(), block.size(), error);
    if (error != 0)
      return Failure{"cannot read the map: " + error_reason(error)};
    // Reading nothing without an error is the end of the map, the one way to succeed.
    if (n == 0)
      return {};
    set_mend_values_at(mends, at, block.data(), n);
    write_at_offset(fd, at, block.data(), n, error);
    // The caller puts the output path before either failure, so only the read failure above has to
    // say that it concerns the map.
    if (error != 0)
      return Failure{error_reason(error)};
    at += static_cast<std::int64_t>(n);
  }
}

}  // namespace

int run_repair_command(const std::string& map,
                       const std::string& out_path,
                       bool force,
                       std::ostream& out,
                       std::ostream& err) {
  if (!out_path.empty()) {
    if (const Result<> allowed = output_allowed(out_path, force); !allowed) {
      // No ": " is added here, unlike in the other messages, so the reason has to bring its own
      // separator.
      err << "quarrix: " << out_path << allowed.reason() << "\n" << std::flush;
      return 2;
    }
  }
  const ReadOnlyFile opened = open_plain_file_to_read(map);
  if (opened.fd < 0) {
    const int e = refusal_error(opened);
    err << "quarrix: " << map << ": cannot read: " << unreadable_reason(e) << "\n" << std::flush;
    return 2;
  }
  RecordFile file(opened.fd);
  const MapMends mends = plan_mends_file(file);
  // A read that fails while planning is recorded in `before`, so it must be looked at before the
  // plan is used.
  if (mends.before.read_error != 0) {
    err << "quarrix: " << map << ": cannot read: " << unreadable_reason(mends.before.read_error)
        << "\n"
        << std::flush;
    return 2;
  }
  if (!out_path.empty()) {
    // The copy reads through the descriptor already open, not by opening the map's name again.
    const Result<> written =
        write_file_safely(out_path, [&](int fd) { return write_mended(file.fd(), fd, mends); });
    if (!written) {
      err << "quarrix: " << out_path << ": " << written.reason() << "\n" << std::flush;
      return 2;
    }
  }
  // The output file is already in place here; a report that cannot be printed changes the status,
  // not the file.
  if (!written_or_told(out, err, report(map, mends)))
    return 2;
  // Warnings do not count: 0 errors and 3 warnings left give 0, 2 errors give 1.
  return mends.after.errors > 0 ? 1 : 0;
}

}  // namespace quarrix
