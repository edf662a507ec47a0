#include <gtest/gtest.h>

#include <sstream>

#include "maptext_fixture.h"

namespace quarrix {
namespace {

using GitTextconv = MapTextTest;

// The changed lines of a patch: "-..." and "+..." without the file names.
std::vector<std::string> changed_lines(const std::string& patch) {
  std::vector<std::string> lines;
  std::istringstream in(patch);
  for (std::string line; std::getline(in, line);)
    if ((line.starts_with("-") && !line.starts_with("---")) ||
        (line.starts_with("+") && !line.starts_with("+++")))
      lines.push_back(line);
  return lines;
}

// The two lines README gives, in a scratch repository: git shows a map's one changed
// field as that one line, in `git diff` and in `git log -p`.
TEST_F(GitTextconv, GitShowsAOneFieldChangeAsThatOneLine) {
  if (std::system("git --version >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "git is not installed";
  const fs::path repo = path("repo");
  fs::create_directory(repo);
  fs::copy_file(make("sample"), repo / "e1l1.map");
  const std::string git = "cd " + quote(repo.string()) +
                          " && env -u GIT_DIR -u GIT_WORK_TREE HOME=" + quote(tmp.path().string()) +
                          " GIT_CONFIG_NOSYSTEM=1 git -c user.name=t -c user.email=t@example.com ";
  const auto run = [&](const std::string& args) {
    const std::string cmd = git + args + " >" + quote(path("git.out").string()) + " 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << args << ": " << file_bytes(path("git.out"));
    return file_bytes(path("git.out"));
  };
  run("init -q");
  write_file(repo / ".gitattributes", "*.map diff=quarrix\n");
  run("config diff.quarrix.textconv " + quote(std::string(QUARRIX_PROGRAM) + " --dump"));
  run("add .gitattributes e1l1.map");
  run("commit -q -m sample");

  std::string map = file_bytes(repo / "e1l1.map");
  const std::int32_t ceilingz = -1024;  // sector[1].ceilingz, -20480 in the sample
  for (int i = 0; i < 4; ++i)
    map[22 + 40 + 4 + static_cast<std::size_t>(i)] =
        static_cast<char>(static_cast<std::uint32_t>(ceilingz) >> (8 * i));
  write_file(repo / "e1l1.map", map);

  const std::vector<std::string> expected = {"-sector[1].ceilingz = -20480",
                                             "+sector[1].ceilingz = -1024"};
  EXPECT_EQ(changed_lines(run("diff")), expected);
  run("commit -q -a -m ceiling");
  EXPECT_EQ(changed_lines(run("log -p -1")), expected);
  // Without the attribute git has only "binary files differ" to say.
  EXPECT_NE(run("diff --no-textconv HEAD~1 HEAD").find("Binary files"), std::string::npos);
}

}  // namespace
}  // namespace quarrix
