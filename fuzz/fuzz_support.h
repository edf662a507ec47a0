// What the fuzz targets share: a private directory for the life of the process, whole
// files in and out, and the shape every map left behind must keep.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "document/map_document.h"

namespace quarrix::fuzz {

namespace fs = std::filesystem;

// Prints what broke and aborts, so that libFuzzer keeps the input.
[[noreturn]] inline void fail(const std::string& what) {
  std::fprintf(stderr, "\n*** fuzz check failed: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

inline void check(bool holds, const std::string& what) {
  if (!holds)
    fail(what);
}

inline std::string read_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  check(in.is_open(), "cannot read " + p.string());
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_bytes(const fs::path& p, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  out.close();
  check(out.good(), "cannot write " + p.string());
}

// Removes everything inside `dir`, keeping `dir` itself.
inline void empty_directory(const fs::path& dir) {
  for (const auto& e : fs::directory_iterator(dir))
    fs::remove_all(e.path());
}

inline std::vector<std::string> entry_names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  return names;
}

// A fresh directory under $TMPDIR (else /tmp), made once per process and removed with
// everything in it when the process ends normally (a crash leaves it for a look).
class PrivateDir {
 public:
  PrivateDir() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/quarrix-fuzz-XXXXXX";
    check(::mkdtemp(pattern.data()) != nullptr, "cannot make a private directory");
    path_ = fs::canonical(pattern);
  }
  PrivateDir(const PrivateDir&) = delete;
  PrivateDir& operator=(const PrivateDir&) = delete;
  ~PrivateDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

inline std::uint32_t little_endian(const std::string& bytes, std::size_t offset, int width) {
  std::uint32_t v = 0;
  for (int i = width - 1; i >= 0; --i)
    v = (v << 8) | static_cast<std::uint8_t>(bytes[offset + static_cast<std::size_t>(i)]);
  return v;
}

// A map the program wrote from `original` (a save of its working copy): edits reach only
// the object records, so the size, the 22 header bytes, the wall and sprite counts and
// everything after the last record are the original's.
inline std::string differs_outside_records(const std::string& original, const std::string& saved) {
  if (saved.size() != original.size())
    return "size " + std::to_string(saved.size()) + " instead of " +
           std::to_string(original.size());
  if (original.size() < 22)
    return saved == original ? "" : "a file shorter than a header changed";
  if (saved.compare(0, 22, original, 0, 22) != 0)
    return "the 22 header bytes changed";
  const auto size = original.size();
  const std::size_t sectors = little_endian(original, 20, 2);
  const std::size_t walls_at = 22 + 40 * sectors;
  if (walls_at + 2 > size)
    return "";
  if (saved.compare(walls_at, 2, original, walls_at, 2) != 0)
    return "numwalls changed";
  const std::size_t sprites_at = walls_at + 2 + 32 * little_endian(original, walls_at, 2);
  if (sprites_at + 2 > size)
    return "";
  if (saved.compare(sprites_at, 2, original, sprites_at, 2) != 0)
    return "numsprites changed";
  const std::size_t end = sprites_at + 2 + 44 * little_endian(original, sprites_at, 2);
  if (end < size && saved.compare(end, std::string::npos, original, end) != 0)
    return "the bytes after the sprites changed";
  return "";
}

// The map's `bytes` (a header or more) as a working copy in `dir`: its header 22 letters
// F, the true header beside it, as the program keeps one. `read(file, true_header)`
// reads it; the copy must keep its bytes, and is removed.
template <typename Read>
void read_as_working_copy(const fs::path& dir, const std::string& bytes, const Read& read) {
  std::array<std::uint8_t, 22> true_header;
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  std::copy(data, data + 22, true_header.begin());
  std::string copy = bytes;
  copy.replace(0, 22, 22, 'F');
  const auto copy_path = dir / "quarrix.tmp";
  write_bytes(copy_path, reinterpret_cast<const std::uint8_t*>(copy.data()), copy.size());
  RecordFile file(::open(copy_path.c_str(), O_RDONLY | O_CLOEXEC));
  read(file, true_header);
  file.close();
  check(read_bytes(copy_path) == copy, "the working copy changed");
  fs::remove(copy_path);
}

inline bool is_working_copy_name(const std::string& name) {
  return name.ends_with(".tmp") && (name.starts_with("quarrix") || name.starts_with(".quarrix"));
}

}  // namespace quarrix::fuzz
