/*
 * Values are held sparsely, by number, and become file bytes only when bytes() or write() is
 * called. The setters return the builder, so calls can be chained before that. Whatever was not
 * set is written as 0, except header entry 1, which starts at 7. Field counts and widths come from
 * the field catalogue.
 */
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "document/field_catalogue.h"

namespace quarrix {

// Builds small version-7 maps field by field for tests: every object starts with all
// fields 0; set() changes one field.
class MapBuilder {
 public:
  MapBuilder(int sectors, int walls, int sprites) {
    objects_[ObjectType::sector].resize(static_cast<std::size_t>(sectors));
    objects_[ObjectType::wall].resize(static_cast<std::size_t>(walls));
    objects_[ObjectType::sprite].resize(static_cast<std::size_t>(sprites));
  }
  MapBuilder& header(int entry, std::int64_t v) {  // entries 1..6
    header_[entry] = v;
    return *this;
  }
  MapBuilder& set(ObjectType type, int n, int field, std::int64_t v) {
    // n counts from 0 and must be below the count given to the constructor; the vector does not
    // check it.
    objects_[type][static_cast<std::size_t>(n)][field] = v;
    return *this;
  }
  MapBuilder& trailer(std::string bytes) {
    trailer_ = std::move(bytes);
    return *this;
  }

  // Header entries 1 to 6 come first, then for each type a 2-byte count and its objects' fields in
  // number order, then the trailer as it stands.
  std::string bytes() const {
    std::string out;
    for (int e = 1; e <= 6; ++e) {
      auto it = header_.find(e);
      put(out, it == header_.end() ? 0 : it->second, header_info(e).width);
    }
    for (const ObjectType type : k_object_types) {
      const auto& list = objects_.at(type);
      put(out, static_cast<std::int64_t>(list.size()), 2);
      for (const auto& obj : list)
        for (int f = 1; f <= field_count(type); ++f) {
          auto it = obj.find(f);
          put(out, it == obj.end() ? 0 : it->second, field_width(type, f));
        }
    }
    return out + trailer_;
  }

  void write(const std::filesystem::path& p) const {
    std::ofstream(p, std::ios::binary) << bytes();
  }

 private:
  // Low byte first, keeping the low `width` bytes of v: -2 in 2 bytes becomes FE FF.
  static void put(std::string& out, std::int64_t v, int width) {
    for (int i = 0; i < width; ++i)
      out += static_cast<char>((static_cast<std::uint64_t>(v) >> (8 * i)) & 0xFF);
  }
  std::map<int, std::int64_t> header_{{1, 7}};
  std::map<ObjectType, std::vector<std::map<int, std::int64_t>>> objects_;
  std::string trailer_;
};

}  // namespace quarrix
