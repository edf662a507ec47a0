#include "platform/safe_write.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "document/document_fixture.h"

namespace quarrix {
namespace {

Bytes pattern(std::size_t size, std::uint8_t seed) {
  Bytes b(size);
  for (std::size_t i = 0; i < size; ++i)
    b[i] = static_cast<std::uint8_t>(seed + i * 7);
  return b;
}

// A producer that writes `bytes`, or half of them and then fails with `reason`.
FileProducer writes(const Bytes& bytes, const std::string& reason = "") {
  return [bytes, reason](int fd) -> Result<> {
    const std::size_t count = reason.empty() ? bytes.size() : bytes.size() / 2;
    if (::pwrite(fd, bytes.data(), count, 0) != static_cast<ssize_t>(count))
      return Failure{"short write"};
    if (!reason.empty())
      return Failure{reason};
    return {};
  };
}

struct stat status_of(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st;
}

// The in-place rewrite on its own: the target is a file with a second link, the new
// bytes come from a finished file, and the file-size limit stops the write part way.
TEST(RewriteInPlace, PutsTheOldBytesBackWhenTheWriteStopsPartWay) {
  const struct {
    const char* what;
    std::size_t old_size, new_size;
    rlim_t limit;
    const char* reason;
  } cases[] = {
      {"longer new bytes, all written", 3000, 200000, RLIM_INFINITY, ""},
      {"shorter new bytes: the rest is cut", 200000, 3000, RLIM_INFINITY, ""},
      {"the limit stops the growth", 3000, 200000, 100000, "file too large"},
      {"the limit stops it inside the first block", 3000, 200000, 3500, "file too large"},
      {"the backup cannot be made: nothing is touched", 3000, 200000, 1000, "file too large"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string map = dir.file("MAP.MAP");
    const Bytes old = pattern(c.old_size, 1), fresh = pattern(c.new_size, 2);
    write_bytes(map, old);
    ASSERT_EQ(::link(map.c_str(), dir.file("OTHER.MAP").c_str()), 0);
    write_bytes(dir.file("new"), fresh);
    const struct stat before = status_of(map);
    const std::string report = in_child(false, [&]() -> std::string {
      ::signal(SIGXFSZ, SIG_IGN);
      const int source = ::open(dir.file("new").c_str(), O_RDONLY | O_CLOEXEC);
      const rlimit limit{c.limit, c.limit};
      if (c.limit != RLIM_INFINITY && ::setrlimit(RLIMIT_FSIZE, &limit) != 0)
        return "setrlimit";
      const std::string reason =
          rewrite_in_place(map, before, source, dir.path().string() + "/").reason();
      ::close(source);
      return reason == c.reason ? "" : "reason \"" + reason + "\"";
    });
    EXPECT_EQ(report, "") << c.what;
    const bool written = std::string(c.reason).empty();
    EXPECT_EQ(read_bytes(map), written ? fresh : old) << c.what;
    EXPECT_EQ(read_bytes(dir.file("OTHER.MAP")), written ? fresh : old) << c.what;
    const struct stat after = status_of(map);
    EXPECT_EQ(after.st_ino, before.st_ino) << c.what;
    EXPECT_EQ(after.st_nlink, 2u) << c.what;
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"MAP.MAP", "OTHER.MAP", "new"}))
        << c.what << ": the backup is removed";
  }
}

TEST(RewriteInPlace, LeavesATargetThatIsNoLongerTheCheckedFile) {
  TempDir dir;
  write_bytes(dir.file("MAP.MAP"), {1, 2, 3});
  write_bytes(dir.file("ELSE.MAP"), {4});
  write_bytes(dir.file("new"), {5, 6});
  const int source = ::open(dir.file("new").c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_EQ(rewrite_in_place(dir.file("MAP.MAP"), status_of(dir.file("ELSE.MAP")), source,
                             dir.path().string() + "/")
                .reason(),
            "the file was changed meanwhile");
  ::close(source);
  EXPECT_EQ(read_bytes(dir.file("MAP.MAP")), (Bytes{1, 2, 3}));
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"ELSE.MAP", "MAP.MAP", "new"}));
}

// Whatever way a target is written, bytes that could not be made in full never reach it.
TEST(WriteFileSafely, AProducerThatFailsLeavesEveryKindOfTargetAsItWas) {
  const Bytes fresh = pattern(5000, 3);
  const struct {
    const char* what;
    bool exists;
    bool second_link;  // written in place rather than replaced
  } cases[] = {
      {"new file", false, false},
      {"replaced by a rename", true, false},
      {"written in place", true, true},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string map = dir.file("MAP.MAP");
    std::vector<std::string> names;
    if (c.exists) {
      write_bytes(map, {9, 9, 9});
      names.push_back("MAP.MAP");
    }
    if (c.second_link) {
      ASSERT_EQ(::link(map.c_str(), dir.file("OTHER.MAP").c_str()), 0);
      names.push_back("OTHER.MAP");
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(write_file_safely(map, writes(fresh, "disk full")).reason(), "disk full") << c.what;
    EXPECT_EQ(names_in(dir.path()), names) << c.what;
    if (c.exists) {
      EXPECT_EQ(read_bytes(map), (Bytes{9, 9, 9})) << c.what;
    }

    EXPECT_EQ(write_file_safely(map, writes(fresh)).reason(), "") << c.what;
    EXPECT_EQ(read_bytes(map), fresh) << c.what;
    if (c.second_link) {
      EXPECT_EQ(read_bytes(dir.file("OTHER.MAP")), fresh) << c.what;
    }
    if (!c.exists)
      names.push_back("MAP.MAP");
    EXPECT_EQ(names_in(dir.path()), names) << c.what;
  }
}

// A file system mounted read-only: the kernel refuses the write of an existing file as it
// refuses one the mode forbids; a new name says why it cannot be made.
TEST(WriteFileSafely, ReadOnlyFileSystemIsRefused) {
  TempDir dir;
  const std::string mount_point = dir.file("disk");
  std::filesystem::create_directory(mount_point);
  if (::mount("tmpfs", mount_point.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") != 0)
    GTEST_SKIP() << "no tmpfs can be mounted here";
  write_bytes(mount_point + "/MAP.MAP", {1, 2});
  const bool read_only = ::mount(nullptr, mount_point.c_str(), nullptr,
                                 MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
  if (read_only) {
    EXPECT_EQ(write_refusal(mount_point + "/MAP.MAP").reason(), "permission denied");
    EXPECT_EQ(write_refusal(mount_point + "/NEW.MAP").reason(), "read-only file system");
    EXPECT_EQ(write_file_safely(mount_point + "/MAP.MAP", writes({3})).reason(),
              "permission denied");
    EXPECT_EQ(write_file_safely(mount_point + "/NEW.MAP", writes({3})).reason(),
              "read-only file system");
    EXPECT_EQ(read_bytes(mount_point + "/MAP.MAP"), (Bytes{1, 2}));
    EXPECT_EQ(names_in(mount_point), std::vector<std::string>{"MAP.MAP"});
  }
  ::umount2(mount_point.c_str(), MNT_DETACH);
  if (!read_only)
    GTEST_SKIP() << "the tmpfs cannot be made read-only here";
}

// What a question about replacing a file waits for: the refusal the write would give,
// found without writing anything.
TEST(WriteRefusal, IsTheWritesOwnAndTouchesNothing) {
  const struct {
    const char* name;
    const char* refusal;
  } cases[] = {
      {"NEW.MAP", ""},
      {"MAP.MAP", ""},
      {"READONLY.MAP", "the file is read-only"},
      {"folder", "that name is a directory"},
      {"missing/NEW.MAP", "directory not found"},
      {"folder/", "no file name"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    write_bytes(dir.file("MAP.MAP"), {1, 2});
    write_bytes(dir.file("READONLY.MAP"), {3, 4});
    ::chmod(dir.file("READONLY.MAP").c_str(), 0444);
    std::filesystem::create_directory(dir.file("folder"));
    const auto names = names_in(dir.path());
    EXPECT_EQ(write_refusal(dir.file(c.name)).reason(), c.refusal) << c.name;
    EXPECT_EQ(names_in(dir.path()), names) << c.name;
    EXPECT_EQ(read_bytes(dir.file("MAP.MAP")), (Bytes{1, 2})) << c.name;
    EXPECT_EQ(write_file_safely(dir.file(c.name), writes({9})).reason(), c.refusal) << c.name;
  }
}

// A name that appears while the new file is made is not replaced by it.
TEST(WriteFileSafely, ANewNameIsNeverPutOverAFileThatAppearedMeanwhile) {
  TempDir dir;
  const std::string map = dir.file("NEW.MAP");
  const std::string reason = write_file_safely(map, [&](int fd) -> Result<> {
                               write_bytes(map, {7});
                               return writes({1, 2, 3})(fd);
                             }).reason();
  EXPECT_EQ(reason, "file exists");
  EXPECT_EQ(read_bytes(map), Bytes{7});
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"NEW.MAP"});
}

// Whether a save would replace a file other than the map's own: a file is the same
// through any of its names.
TEST(IsAnotherExistingFile, NamesOfTheSameFileAreNotAnother) {
  TempDir dir;
  write_bytes(dir.file("MAP.MAP"), {1});
  write_bytes(dir.file("OTHER.MAP"), {2});
  ASSERT_EQ(::symlink("MAP.MAP", dir.file("LINK.MAP").c_str()), 0);
  ASSERT_EQ(::link(dir.file("MAP.MAP").c_str(), dir.file("HARD.MAP").c_str()), 0);
  std::filesystem::create_directory(dir.file("FOLDER.MAP"));
  const std::string map = dir.file("MAP.MAP");
  const struct {
    std::string target, current;
    bool another;
  } cases[] = {
      {map, map, false},
      {dir.file("./MAP.MAP"), map, false},
      {dir.file("LINK.MAP"), map, false},
      {dir.file("HARD.MAP"), map, false},
      {map, dir.file("LINK.MAP"), false},
      {dir.file("OTHER.MAP"), map, true},
      {dir.file("MISSING.MAP"), map, false},
      {dir.file("FOLDER.MAP"), map, false},
      // The map's own file is gone: what is there now was not opened or saved.
      {dir.file("OTHER.MAP"), dir.file("GONE.MAP"), true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(is_another_existing_file(c.target, c.current), c.another)
        << c.target << " against " << c.current;
}

}  // namespace
}  // namespace quarrix
