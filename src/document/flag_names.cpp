/*
 * Turns the number in a flag field into text: the list of flags it sets, or the state of one bit.
 * Both ways take the type's table from table_for and read the value with bit_set and choice_of; a
 * bit for which entry_for finds no entry is reserved. The tables are constant and each text is
 * built afresh, so no state is kept between calls.
 */
#include "document/flag_names.h"

#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "document/field_catalogue.h"

namespace quarrix {

namespace {

// One bit, or (when `group` is set) the low bit of a two-bit choice.
struct FlagBit {
  int bit;
  std::string_view name;   // in the bit editor
  std::string_view brief;  // in the list of set flags
  // A group entry leaves both texts empty, since its wording comes from the type's Choice. It
  // covers the next bit too, which must not get an entry of its own.
  bool group = false;
};

struct Choice {
  std::array<std::string_view, 4> names;  // by the two bits' value
};

// Both ceilstat and floorstat use this table. Its order is the order of the names in the list of
// set flags. Bits 9 to 15 are reserved.
constexpr std::array<FlagBit, 8> k_sector_bits = {{
    {0, "parallaxing", "parallaxing"},
    {1, "sloped", "sloped"},
    {2, "swap x and y", "swap x and y"},
    {3, "double smooshiness", "double smooshiness"},
    {4, "x-flip", "x-flip"},
    {5, "y-flip", "y-flip"},
    {6, "align to first wall", "aligned to first wall"},
    {7, "", "", true},
}};
// Bits 7 and 8 choose: 0x80 gives 1, "masked", and 0x100 gives 2, "translucent".
constexpr Choice k_sector_choice{{"normal", "masked", "translucent", "reverse translucent"}};

constexpr std::array<FlagBit, 10> k_wall_bits = {{
    {0, "blocking", "blocking"},
    {1, "swap bottoms of invisible walls", "swap bottoms"},
    {2, "align picture on bottom", "bottom-aligned"},
    {3, "x-flip", "x-flip"},
    {4, "masking wall", "masked"},
    {5, "one-way wall", "one-way"},
    {6, "blocking for hitscan", "hitscan-blocking"},
    {7, "translucent", "translucent"},
    {8, "y-flip", "y-flip"},
    {9, "translucence reversed", "reverse translucent"},
}};

// Bit 5 belongs to the group at 4; bits 10 to 14 are reserved.
constexpr std::array<FlagBit, 10> k_sprite_bits = {{
    {0, "blocking", "blocking"},
    {1, "translucent", "translucent"},
    {2, "x-flip", "x-flip"},
    {3, "y-flip", "y-flip"},
    {4, "", "", true},
    {6, "one-sided", "one-sided"},
    {7, "real centred", "real centred"},
    {8, "blocking for hitscan", "hitscan-blocking"},
    {9, "translucence reversed", "reverse translucent"},
    {15, "invisible", "invisible"},
}};
// The fourth kind has no name of its own; "reserved" would read as the reserved bits.
constexpr Choice k_sprite_choice{{"face sprite", "wall sprite", "floor sprite", "sprite kind 3"}};

// `choice` is null for walls and is followed without a test, so a table with a group entry must
// also bring a Choice.
struct FlagTable {
  std::span<const FlagBit> bits;
  const Choice* choice;
};

FlagTable table_for(ObjectType type) {
  switch (type) {
    case ObjectType::sector:
      return {k_sector_bits, &k_sector_choice};
    case ObjectType::wall:
      return {k_wall_bits, nullptr};
    default:
      return {k_sprite_bits, &k_sprite_choice};
  }
}

// The entry covering `bit`, or null for a reserved bit.
const FlagBit* entry_for(const FlagTable& t, int bit) {
  for (const FlagBit& f : t.bits) {
    // The second test finds the upper bit of a group: a sprite's bit 5 leads to the entry at 4.
    if (f.bit == bit || (f.group && f.bit + 1 == bit))
      return &f;
  }
  return nullptr;
}

// The cast makes the shift fill with zeros. A negative value keeps its low bits: -32768 has bit 15
// set and bits 0 to 14 clear.
bool bit_set(std::int32_t value, int bit) {
  return ((static_cast<std::uint32_t>(value) >> bit) & 1U) != 0;
}

int choice_of(std::int32_t value, int low_bit) {
  return static_cast<int>((static_cast<std::uint32_t>(value) >> low_bit) & 3U);
}

// "reserved 10" or "reserved 10, 12-15": runs of set reserved bits.
std::string reserved_text(const FlagTable& t, std::int32_t value) {
  std::string out;
  // Stops at bit 15, so the sign bits above a negative 16-bit value are not reported as reserved.
  for (int bit = 0; bit < 16; ++bit) {
    if (!bit_set(value, bit) || entry_for(t, bit) != nullptr)
      continue;
    int last = bit;
    // Stretches the run while the next bit is set and reserved too. A wall's 0xF400 has bits 10
    // and 12 to 15 set and gives "reserved 10, 12-15".
    while (last + 1 < 16 && bit_set(value, last + 1) && entry_for(t, last + 1) == nullptr)
      ++last;
    out += out.empty() ? "reserved " : ", ";
    out += std::to_string(bit);
    if (last > bit) {
      out += '-';  // appended apart: GCC 12 -O3 takes "-" + text for an overlapping copy
      out += std::to_string(last);
    }
    // Goes on behind the run; otherwise its later bits would be named again.
    bit = last;
  }
  return out;
}

}  // namespace

bool is_flag_field(ObjectType type, int field) {
  const std::string_view name = field_name(type, field);
  // Told by the catalogue's name, so a renamed field there must be renamed here as well.
  return type == ObjectType::sector ? name == "ceilstat" || name == "floorstat" : name == "cstat";
}

std::string flags_text(ObjectType type, int field, std::int32_t value, int width) {
  const FlagTable t = table_for(type);
  std::vector<std::string_view> names;
  for (const FlagBit& f : t.bits) {
    if (f.group) {
      const int c = choice_of(value, f.bit);
      if (c != 0)  // the usual choice goes without saying
        names.push_back(t.choice->names[static_cast<std::size_t>(c)]);
    } else if (bit_set(value, f.bit)) {
      names.push_back(f.brief);
    }
  }
  const std::string reserved = reserved_text(t, value);
  const std::string head = std::string(field_name(type, field)) + ": ";
  if (names.empty() && reserved.empty())
    return head + "none";
  // Builds the whole line again from the first `count` names, so that the reserved bits come last
  // however many names are dropped.
  const auto join = [&](std::size_t count, bool cut) {
    std::string out = head;
    for (std::size_t i = 0; i < count; ++i)
      out += (i ? ", " : "") + std::string(names[i]);
    if (cut)
      out += count ? ", ..." : "...";
    if (!reserved.empty())
      out += (count || cut ? ", " : "") + reserved;
    return out;
  };
  // `width` must not be negative: cast to std::size_t it would become huge and nothing would be
  // shortened.
  std::string text = join(names.size(), false);
  // Too long: the last names give way to "...", the reserved bits stay.
  for (std::size_t n = names.size(); text.size() > static_cast<std::size_t>(width) && n > 0;)
    text = join(--n, true);
  // May still be wider than `width` when the field name, "..." and the reserved bits alone do not
  // fit.
  return text;
}

std::string flag_bit_text(ObjectType type, int field, std::int32_t value, int bit) {
  (void)field;
  const FlagTable t = table_for(type);
  const std::string state = bit_set(value, bit) ? "on" : "off";
  const FlagBit* f = entry_for(t, bit);
  if (f == nullptr)
    return "bit " + std::to_string(bit) + ": reserved - " + state;
  if (!f->group)
    return "bit " + std::to_string(bit) + ": " + std::string(f->name) + " - " + state;
  // Unlike the list, this names choice 0 too: a sprite's value 0 at bit 5 gives "bits 4-5: face
  // sprite - bit 5 off".
  const int c = choice_of(value, f->bit);
  return "bits " + std::to_string(f->bit) + "-" + std::to_string(f->bit + 1) + ": " +
         std::string(t.choice->names[static_cast<std::size_t>(c)]) + " - bit " +
         std::to_string(bit) + " " + state;
}

}  // namespace quarrix
