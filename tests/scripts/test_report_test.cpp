// The report of scripts/test: ctest's output without the lines of passed tests, and the
// closing line that counts the whole run.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/screen_checks.h"
#include "support/temp_dir.h"
#include "tmux/tmux_session.h"

namespace quarrix {
namespace {

const std::string k_report = std::string(QUARRIX_SOURCE_DIR) + "/scripts/test-report";

// Builds only the attributes the script needs to sum a run. The test case inside carries its own
// tests="99", so a script that took the last or every such attribute would miss the expected
// totals: the first case wants 309 + 3 = 312.
std::string junit(int tests, int failures, int skipped) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuite name=\"(empty)\"\n\ttests=\"" +
         std::to_string(tests) + "\"\n\tfailures=\"" + std::to_string(failures) +
         "\"\n\tdisabled=\"0\"\n\tskipped=\"" + std::to_string(skipped) +
         "\"\n\thostname=\"\"\n\ttime=\"0\"\n\t>\n"
         "\t<testcase name=\"A.B\" status=\"run\" tests=\"99\"/>\n</testsuite>\n";
}

// A log of a build that stopped: no line names a target as passed or failed. The script must count
// that as one failure, hence "4 passed, 1 failed".
const char* const k_fuzz_build_output =
    "-- Configuring done\n[1/9] Building CXX object fuzz_evaluator\n";

struct CountCase {
  const char* what;
  std::string junit;  // empty: ctest wrote none
  std::string fuzz_log;
  // Put into the command unquoted, so "0 1 0" arrives as three arguments and "" as none; each 0
  // adds a pass and each other status a failure.
  const char* statuses;  // the other checks' exit statuses (optimised run, tidy, format), or ""
  const char* line;
};

TEST(TestReport, ClosingLineCountsTestsAndEachFuzzTargetOnce) {
  // Skipped tests count on neither side: 10 tests with 2 failures and 1 skipped give 7, and the
  // fuzz target that passed makes 8; the failed target makes 3 failures. In the last case 4 tests,
  // 1 target and two zero statuses give 7 passed, and the status 1 is the failure.
  const CountCase cases[] = {
      {"all passed", junit(309, 0, 0),
       "fuzz_evaluator: passed (5 s, 1200 runs)\nfuzz_key_decoder: passed (3 s, 99 runs)\n"
       "fuzz_map_document: passed (5 s, 8 runs)\n",
       "", "312 passed, 0 failed"},
      {"failures and a skipped test", junit(10, 2, 1),
       "INFO: Seed: 1\nfuzz_evaluator: passed (5 s, 1 runs)\n#12 DONE cov: 3\n"
       "fuzz_whole_program: failed; see a.log\n",
       "", "8 passed, 3 failed"},
      {"ctest wrote nothing", "", "fuzz_evaluator: passed (5 s, 1 runs)\n", "",
       "1 passed, 1 failed"},
      {"the fuzz targets did not build", junit(4, 0, 0), k_fuzz_build_output, "",
       "4 passed, 1 failed"},
      {"the optimised run passed", junit(4, 0, 0), "fuzz_evaluator: passed (5 s, 1 runs)\n", "0",
       "6 passed, 0 failed"},
      {"the optimised build failed", junit(4, 0, 0), "fuzz_evaluator: passed (5 s, 1 runs)\n", "1",
       "5 passed, 1 failed"},
      {"the format check and the tidy run counted, tidy failed", junit(4, 0, 0),
       "fuzz_evaluator: passed (5 s, 1 runs)\n", "0 1 0", "7 passed, 1 failed"},
  };
  for (const CountCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir tmp;
    const auto xml = tmp.path() / "ctest.xml";
    const auto fuzz = tmp.path() / "fuzz.log";
    // With no text the file is not made, but its path is still passed; the missing file counts as
    // one failure.
    if (!c.junit.empty())
      std::ofstream(xml) << c.junit;
    std::ofstream(fuzz) << c.fuzz_log;
    int status = -1;
    const std::string out =
        run_command("bash " + shell_quote(k_report) + " count " + shell_quote(xml.string()) + " " +
                        shell_quote(fuzz.string()) + " " + c.statuses,
                    &status);
    // The count only reports, so it exits with 0 even when its line names failures.
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, std::string(c.line) + "\n");
  }
}

TEST(TestReport, CtestOutputKeepsWhatFailedAndTheSummary) {
  // Holds lines a loose filter would get wrong. "Expected: Passed 1 sec" is a test's own output
  // and must stay, while the result line of Soak.Seed1 starts with a blank and must still go.
  // Start lines and the skipped test's result line go too; the summary at the end still names the
  // skipped test.
  const std::string log =
      "Test project /work/build-test\n"
      "    Start 150: Dialog.Masks\n"
      "    Start  23: KeyScript.Names\n"
      "1/4 Test #150: Dialog.Masks .......................   Passed    0.03 sec\n"
      "2/4 Test  #23: KeyScript.Names ....................***Failed    0.04 sec\n"
      "tests/console/text_console_test.cpp:140: Failure\n"
      "Expected: Passed 1 sec\n"
      "3/4 Test #152: Dialog.Refused .....................***Skipped   0.03 sec\n"
      " 4/4 Test  #9: Soak.Seed1 .........................   Passed   21.54 sec\n"
      "\n"
      "75% tests passed, 1 tests failed out of 4\n"
      "\n"
      "The following tests did not run:\n"
      "\t152 - Dialog.Refused (Skipped)\n"
      "\n"
      "The following tests FAILED:\n"
      "\t 23 - KeyScript.Names (Failed)\n";
  TempDir tmp;
  const auto path = tmp.path() / "ctest.log";
  std::ofstream(path) << log;
  int status = -1;
  const std::string out = run_command(
      "bash " + shell_quote(k_report) + " ctest " + shell_quote(path.string()), &status);
  EXPECT_EQ(status, 0);
  // Compared as a whole, so the order and the blank lines of the summary count as well.
  EXPECT_EQ(out,
            "Test project /work/build-test\n"
            "2/4 Test  #23: KeyScript.Names ....................***Failed    0.04 sec\n"
            "tests/console/text_console_test.cpp:140: Failure\n"
            "Expected: Passed 1 sec\n"
            "\n"
            "75% tests passed, 1 tests failed out of 4\n"
            "\n"
            "The following tests did not run:\n"
            "\t152 - Dialog.Refused (Skipped)\n"
            "\n"
            "The following tests FAILED:\n"
            "\t 23 - KeyScript.Names (Failed)\n");
}

}  // namespace
}  // namespace quarrix
