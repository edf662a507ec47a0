#include <gtest/gtest.h>

#include <functional>

#include "document/map_document.h"
#include "document_fixture.h"
#include "support/failing_writes.h"

namespace quarrix {
namespace {

struct Ended {};

// A sample map's working copy whose writes fail from now on, with an end that counts
// its calls and leaves as the program's end does.
struct FailingSample {
  TempDir dir;
  MapDocument doc;
  ObjectFields fields{};
  int ends = 0;

  FailingSample() {
    if (!make_map("sample", dir.file("SAMPLE.MAP")))
      std::abort();
    doc.open_map(dir.file("SAMPLE.MAP"));
    doc.make_working_copy();
    doc.read_object(ObjectType::sector, 1, fields);
    doc.commit_field(ObjectType::sector, 1, fields, 3, -1024);  // a step to undo
    if (!make_working_copy_writes_fail(doc))
      std::abort();
    doc.set_failed_write_end([this] {
      ++ends;
      throw Ended{};
    });
  }
};

// A failed write ends the program in the call that finds it, once, and not before: a
// write held back fails only when it reaches the file.
TEST(FailedWriteEnd, TheCallThatFindsTheFailureEndsTheProgram) {
  const struct {
    const char* what;
    std::function<void(FailingSample&)> before;  // may not end
    std::function<void(FailingSample&)> ending;
  } cases[] = {
      {"an edit", nullptr,
       [](FailingSample& s) { s.doc.commit_field(ObjectType::sector, 1, s.fields, 4, 77); }},
      {"an undo", nullptr, [](FailingSample& s) { (void)s.doc.undo(); }},
      {"the flush of a held object",
       [](FailingSample& s) {
         s.doc.hold_writes(true);
         s.doc.commit_field(ObjectType::sector, 1, s.fields, 4, 77);
       },
       [](FailingSample& s) { s.doc.flush_writes(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FailingSample s;
    if (c.before)
      c.before(s);
    EXPECT_EQ(s.ends, 0);
    EXPECT_THROW(c.ending(s), Ended);
    EXPECT_EQ(s.ends, 1);
    EXPECT_FALSE(s.doc.copy_usable());
    // The copy that failed is not read again.
    EXPECT_THROW(s.doc.read_object(ObjectType::sector, 1, s.fields), IoError);
  }
}

// Without an end, the failure shows in copy_usable alone; while an exception passes
// (the program already on its way out) the end is not called again.
TEST(FailedWriteEnd, NoEndOrAnotherWayOutLeavesTheFailureToShowInTheFlag) {
  {
    FailingSample s;
    s.doc.set_failed_write_end(nullptr);
    s.doc.commit_field(ObjectType::sector, 1, s.fields, 4, 77);
    EXPECT_FALSE(s.doc.copy_usable());
  }
  FailingSample s;
  s.doc.hold_writes(true);
  s.doc.commit_field(ObjectType::sector, 1, s.fields, 4, 77);
  struct FlushesWhenLeft {
    MapDocument& doc;
    ~FlushesWhenLeft() { doc.flush_writes(); }
  };
  EXPECT_THROW(
      {
        const FlushesWhenLeft guard{s.doc};
        throw Ended{};
      },
      Ended);
  EXPECT_EQ(s.ends, 0);
  EXPECT_FALSE(s.doc.copy_usable());
}

}  // namespace
}  // namespace quarrix
