#pragma once

// Maps as text: a map written out one value per line, a map built back from such text,
// and the differences of two maps field by field. No terminal and no working copy: the
// map bytes come from a source read once from start to end.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace quarrix {

// The first line of every map text; the number is the version of the text format.
inline constexpr std::string_view k_map_text_heading = "# quarrix map text 1";
// Longest line the reader takes, not counting its line end.
inline constexpr std::size_t k_map_text_line_limit = 256;
// Bytes of the trailer on one line of text.
inline constexpr std::size_t k_trailer_line_bytes = 32;

// Bytes read from start to end: a file, standard input, a string.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Up to `count` bytes; 0 only at the end. Throws IoError when reading fails.
  virtual std::size_t read(char* buffer, std::size_t count) = 0;
  // A source that can also be read at any offset (a plain file, a string) gives its
  // size before it is read; any other gives -1.
  virtual std::int64_t positioned_size() const { return -1; }
  // Up to `count` bytes from `offset` of the whole source (as it was before any read),
  // fewer only at its end; may be called from several threads at once. Throws IoError.
  virtual std::size_t read_at(char* buffer, std::size_t count, std::uint64_t offset);
};

// Where text goes. Throws IoError when writing fails.
class TextSink {
 public:
  virtual ~TextSink() = default;
  virtual void write(const char* data, std::size_t size) = 0;
};

class StringSource : public ByteSource {
 public:
  explicit StringSource(std::string_view bytes) : bytes_(bytes), whole_(bytes) {}
  std::size_t read(char* buffer, std::size_t count) override;
  std::int64_t positioned_size() const override { return static_cast<std::int64_t>(whole_.size()); }
  std::size_t read_at(char* buffer, std::size_t count, std::uint64_t offset) override;

 private:
  std::string_view bytes_;
  std::string_view whole_;
};

class StringSink : public TextSink {
 public:
  void write(const char* data, std::size_t size) override { text.append(data, size); }
  std::string text;
};

// The map versions whose records the field catalogue describes.
inline bool known_map_version(std::int64_t version) {
  return version >= 7 && version <= 9;
}

// Writes the map as text. Succeeds when the map was whole; otherwise the text holds
// every value that was there and the failure says why it stopped ("the map ends early,
// in sector[3].floorz", "map version 6 is not 7, 8 or 9").
Result<> write_map_text(ByteSource& map, TextSink& out);

struct MapTextResult {
  // The map when `error` is empty, in pieces to be written one after the other (the
  // header with numsectors, the sectors, numwalls, the walls, numsprites, the sprites,
  // the trailer), held by `storage`.
  std::vector<std::span<const std::uint8_t>> pieces;
  std::shared_ptr<const void> storage;
  std::string error;      // what is wrong, without the line
  std::int64_t line = 0;  // the line it is on, 0 when it is on no one line

  std::vector<std::uint8_t> bytes() const;  // the pieces joined
};

// Builds a map from text. On an error there are no pieces. A text that can be read at
// any offset is cut into `parts` pieces read by a few threads at once (0: as many as
// the text's size makes worth it, 1: in one piece); the result is always that of
// reading it in one piece.
MapTextResult read_map_text(ByteSource& text, unsigned parts = 0);

enum class MapDiffEnd { equal, different, error };

// Writes the differences of map `a` against map `b` field by field. An error (a map that
// ends early or is of an unknown version) is found before anything is written; `error`
// then says which map ("first" or "second" in `which`) and why.
struct MapDiffResult {
  MapDiffEnd end = MapDiffEnd::equal;
  int which = 0;  // 1 or 2 for an error
  std::string error;
};
MapDiffResult write_map_diff(ByteSource& a, ByteSource& b, TextSink& out);

}  // namespace quarrix
