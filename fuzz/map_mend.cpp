// Any bytes as a map for the mender: from memory, from a file, and as a working copy
// (22 letters F with the true header beside it). All three plan the same values; every
// value lies in a whole record of the map (nothing past the end of one that ends
// early) and names an object and field that exist; setting them changes those bytes
// only; the map they give has no problem the map did not have, and none of those they
// mend, and mending it again mends nothing; the files keep their bytes.
#include <fcntl.h>

#include <cstddef>
#include <cstdint>
#include <set>
#include <tuple>

#include "document/field_catalogue.h"
#include "document/map_mend.h"
#include "fuzz_support.h"

using namespace quarrix;

namespace {

const fuzz::PrivateDir& private_dir() {
  static const fuzz::PrivateDir dir;
  return dir;
}

// Where the records of each type begin and how many whole ones the bytes hold.
struct Records {
  std::size_t at[4] = {};
  std::int64_t whole[4] = {};
};

Records records_of(const std::string& bytes) {
  Records r;
  std::size_t at = 20;
  for (const ObjectType t : k_object_types) {
    const int n = type_number(t);
    if (at + 2 > bytes.size())
      break;
    const std::int64_t count = fuzz::little_endian(bytes, at, 2);
    const std::size_t size = static_cast<std::size_t>(record_size(t));
    r.at[n] = at + 2;
    r.whole[n] =
        std::min<std::int64_t>(count, static_cast<std::int64_t>((bytes.size() - at - 2) / size));
    at += 2 + size * static_cast<std::size_t>(count);
  }
  return r;
}

std::string values_text(const MapMends& m) {
  std::string out;
  for (const MendValue& v : m.values)
    out += mend_line("M", v) + "\n";
  return out;
}

void check_values(const std::string& bytes, const MapMends& m) {
  const Records r = records_of(bytes);
  for (const MendValue& v : m.values) {
    if (v.place == CheckPlace::header) {
      fuzz::check(v.field == 6 && bytes.size() >= 22, "a header value other than cursectnum");
      continue;
    }
    fuzz::check(v.place == CheckPlace::object, "no such place");
    const int n = type_number(v.type);
    fuzz::check(v.field >= 1 && v.field <= field_count(v.type), "no such field");
    fuzz::check(v.object >= 0 && v.object < r.whole[n], "not a whole record");
    fuzz::check(!mend_reason(v.why).empty(), "a value without a reason");
  }
  fuzz::check(
      m.step_of.size() == m.before.problems.size() && m.refusal.size() == m.before.problems.size(),
      "a problem without its verdict");
}

using Key = std::tuple<CheckRule, CheckPlace, ObjectType, int, int>;
std::set<Key> keys_of(const MapCheck& c) {
  std::set<Key> keys;
  for (const CheckProblem& p : c.problems)
    keys.insert({p.rule, p.place, p.type, p.object, p.field});
  return keys;
}

void check_result(const std::string& bytes, const MapMends& m) {
  std::string mended = bytes;
  set_mend_values(mended, m.values);
  fuzz::check(mended.size() == bytes.size(), "the map's size changed");
  const MapCheck after = check_map_bytes(mended);
  const std::set<Key> before = keys_of(m.before), left = keys_of(after);
  for (const Key& k : left)
    fuzz::check(before.count(k) == 1, "a mend brought up a new problem");
  for (std::size_t i = 0; i < m.before.problems.size(); ++i) {
    const CheckProblem& p = m.before.problems[i];
    if (m.step_of[i] >= 0)
      fuzz::check(left.count({p.rule, p.place, p.type, p.object, p.field}) == 0,
                  "a mended problem is still there");
    else
      fuzz::check(!refusal_reason(m.refusal[i]).empty() || m.refusal[i] == MendRefusal::none,
                  "a problem left without a reason");
  }
  // Only the bytes of the values changed.
  std::string undone = mended;
  std::vector<MendValue> back = m.values;
  for (MendValue& v : back)
    std::swap(v.old_value, v.new_value);
  std::reverse(back.begin(), back.end());
  set_mend_values(undone, back);
  fuzz::check(undone == bytes, "bytes outside the values changed");
  fuzz::check(plan_mends_bytes(mended).values.empty(), "mending again mends more");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const MapMends in_memory = plan_mends_bytes(bytes);
  fuzz::check(in_memory.before.read_error == 0, "memory cannot be read");
  check_values(bytes, in_memory);
  check_result(bytes, in_memory);
  const std::string expected = values_text(in_memory);

  const auto& dir = private_dir().path();
  const auto map = dir / "FUZZ.MAP";
  fuzz::write_bytes(map, data, size);
  {
    RecordFile file(::open(map.c_str(), O_RDONLY | O_CLOEXEC));
    fuzz::check(values_text(plan_mends_file(file)) == expected, "the file plans other values");
  }
  if (size >= 22)
    fuzz::read_as_working_copy(
        dir, bytes, [&](RecordFile& file, const std::array<std::uint8_t, 22>& true_header) {
          fuzz::check(values_text(plan_mends(file, true_header)) == expected,
                      "the working copy plans other values");
        });
  fuzz::check(fuzz::read_bytes(map) == bytes, "the map file changed");
  for (const auto& name : fuzz::entry_names(dir))
    fuzz::check(name == "FUZZ.MAP", "left in the map's directory: " + name);
  return 0;
}
