/*
 * Checks the text that the path helpers and the error wording give for fixed inputs.
 */
#include "platform/file_system.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace quarrix {
namespace {

// Taking out "/a/.." as text could name another file when /a is a symbolic link, so the dots stay.
TEST(AbsolutePath, DropsEmptyAndDotPartsButKeepsDotDot) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"/a/b.map", "/a/b.map"},
      {"//a///b.map", "/a/b.map"},
      {"/a/./b.map", "/a/b.map"},
      {"/a/../b.map", "/a/../b.map"},
      {"/", "/"},
      {"/a/b/", "/a/b"},
      {"/x/ name .map", "/x/ name .map"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(absolute_path(c.in), c.out) << c.in;
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  const std::string here = cwd;
  // With the root as current directory the prefix is empty, which gives "/E1L1.MAP" and not two
  // slashes.
  EXPECT_EQ(absolute_path("E1L1.MAP"), (here == "/" ? "" : here) + "/E1L1.MAP");
  EXPECT_EQ(absolute_path("./maps/E1L1.MAP"), (here == "/" ? "" : here) + "/maps/E1L1.MAP");
}

TEST(ParentDirectory, OfAbsolutePaths) {
  EXPECT_EQ(parent_directory("/a/b/c.map"), "/a/b");
  EXPECT_EQ(parent_directory("/c.map"), "/");
}

TEST(ErrorReason, ShortLowerCaseReasons) {
  EXPECT_EQ(error_reason(EACCES), "permission denied");
  EXPECT_EQ(error_reason(ENOSPC), "disk full");
  EXPECT_EQ(error_reason(EFBIG), "file too large");
  // Only the first letter is checked here, so the wording for other errors stays open.
  const std::string other = error_reason(ETIMEDOUT);
  ASSERT_FALSE(other.empty());
  EXPECT_TRUE(std::islower(static_cast<unsigned char>(other[0]))) << other;
}

}  // namespace
}  // namespace quarrix
