#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "document/map_document.h"

namespace quarrix::test {

using Bytes = std::vector<std::uint8_t>;

// A fresh directory under the system's temporary directory, removed with its contents.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quarrix-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
      std::abort();
    path_ = pattern;
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    std::error_code ec;
    restore_permissions(path_);
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  static void restore_permissions(const std::filesystem::path& dir) {
    std::error_code ec;
    ::chmod(dir.c_str(), 0700);
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
      if (entry.is_directory(ec) && !entry.is_symlink(ec))
        restore_permissions(entry.path());
  }
  std::filesystem::path path_;
};

inline void write_bytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

inline Bytes read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline RecordFile open_record_file(const std::string& path, int flags = O_RDWR) {
  return RecordFile(::open(path.c_str(), flags | O_CLOEXEC));
}

// Runs the map maker: `make_map("sample", path)`, `make_map("walls 120", path)`.
inline bool make_map(const std::string& what, const std::string& path) {
  const std::string command =
      std::string("'") + QUARRIX_MAKE_MAPS + "' " + what + " '" + path + "'";
  return std::system(command.c_str()) == 0;
}

inline void put_le(Bytes& bytes, std::size_t offset, std::int64_t value, int width) {
  for (int i = 0; i < width; ++i)
    bytes[offset + static_cast<std::size_t>(i)] =
        static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF);
}

}  // namespace quarrix::test
