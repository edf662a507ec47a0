/*
 * Checks the named maps one by one, keeping the worst outcome so far as the exit status, and stops
 * at once with 2 when the report cannot be written. `out` is flushed before a line goes to `err`,
 * so the two keep their order when both end in one place.
 */
#include "shell/check_command.h"

#include <errno.h>

#include <algorithm>

#include "document/map_check.h"
#include "platform/file_system.h"
#include "shell/output_failure.h"

namespace quarrix {

namespace {

// A report that cannot be written is no report: say so, whatever the maps hold.
bool written(std::ostream& out, std::ostream& err) {
  if (out)
    return true;
  // Another call between the failed write and this line could change errno.
  tell_output_failed(err, errno);
  return false;
}

}  // namespace

int run_check_command(const std::vector<std::string>& paths, std::ostream& out, std::ostream& err) {
  int status = 0;
  std::string text;
  for (const std::string& path : paths) {
    const MapCheck check = check_map_file(path);
    if (check.read_error != 0) {
      if (!written(out.flush(), err))
        return 2;
      err << "quarrix: " << path << ": cannot read: " << unreadable_reason(check.read_error)
          << "\n";
      err.flush();
      status = 2;
      continue;
    }
    text.clear();
    for (const CheckProblem& p : check.problems)
      text += problem_line(path, p) + "\n";
    text += check_summary_line(path, check) + "\n";
    if (!written(out << text, err))
      return 2;
    // The maximum keeps a 2 from an earlier unreadable map.
    if (check.errors > 0)
      status = std::max(status, 1);
  }
  // Buffered text may fail only at this last flush.
  return written(out.flush(), err) ? status : 2;
}

}  // namespace quarrix
