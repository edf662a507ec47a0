#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace quarrix {

// The whole file, "" when it cannot be read.
inline std::string file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace quarrix
