#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "document/change_history.h"
#include "document/field_catalogue.h"

namespace quarrix {
namespace {

FieldChange change(int object, std::int32_t from, std::int32_t to) {
  return FieldChange{FieldChange::place_of(ObjectType::wall, object, 7), from, to};
}

// Plays a tiny language over a history: "e" one edit, "r5" a run of five changes,
// "0" a run that changes nothing, "u" undo, "R" redo, "s" mark clean (a save).
void play(ChangeHistory& h, const std::string& ops) {
  int next = 0;
  for (std::size_t i = 0; i < ops.size(); ++i) {
    switch (ops[i]) {
      case 'e':
        h.begin_step(StepKind::edit, next);
        h.add_change(change(next, next, next + 1));
        ++next;
        h.end_step();
        break;
      case 'r': {
        int n = 0;
        while (i + 1 < ops.size() && ops[i + 1] >= '0' && ops[i + 1] <= '9')
          n = n * 10 + (ops[++i] - '0');
        h.begin_step(StepKind::search_run, next);
        for (int k = 0; k < n; ++k, ++next)
          h.add_change(change(next, next, next + 1));
        h.end_step();
        break;
      }
      case '0':
        h.begin_step(StepKind::search_run, 0);
        h.end_step();
        break;
      case 'u':
        ASSERT_TRUE(h.can_undo()) << ops;
        h.undo();
        break;
      case 'R':
        ASSERT_TRUE(h.can_redo()) << ops;
        h.redo();
        break;
      case 's':
        h.mark_clean();
        break;
    }
  }
}

// Where the history stands after each sequence: steps kept, steps in effect, changes
// kept, and whether the working copy is as last saved (or opened).
TEST(ChangeHistory, StepsUndoRedoAndTheSavedStateFollowEachSequence) {
  const struct {
    const char* ops;
    std::size_t steps, applied, changes;
    bool clean;
  } cases[] = {
      {"", 0, 0, 0, true},
      {"e", 1, 1, 1, false},
      {"eu", 1, 0, 1, true},
      {"euR", 1, 1, 1, false},
      {"eeu", 2, 1, 2, false},
      {"eeuue", 1, 1, 1, false},  // a new change drops both undone steps
      {"r3r4u", 2, 1, 7, false},
      {"r3r4ur2", 2, 2, 5, false},  // the run of four is gone with its changes
      {"eu0", 1, 0, 1, true},       // a run that changes nothing keeps the redo part
      {"es", 1, 1, 1, true},
      {"esu", 1, 0, 1, false},    // undone past the save
      {"esuR", 1, 1, 1, true},    // back at the save
      {"eseu", 2, 1, 2, true},    // undone back to the save
      {"eseuR", 2, 2, 2, false},  // redone past it
      {"esue", 1, 1, 1, false},   // the saved state was dropped: never clean again
      {"esueu", 1, 0, 1, false},
      {"esueuR", 1, 1, 1, false},
      {"eeusR", 2, 2, 2, false},  // saved with a redo part: redo leaves the save
      {"eeusRu", 2, 1, 2, true},
  };
  for (const auto& c : cases) {
    ChangeHistory h;
    play(h, c.ops);
    EXPECT_EQ(h.step_count(), c.steps) << c.ops;
    EXPECT_EQ(h.applied(), c.applied) << c.ops;
    EXPECT_EQ(h.change_count(), c.changes) << c.ops;
    EXPECT_EQ(h.at_clean(), c.clean) << c.ops;
    EXPECT_EQ(h.can_undo(), c.applied > 0) << c.ops;
    EXPECT_EQ(h.can_redo(), c.applied < c.steps) << c.ops;
  }
}

// A run's changes as the undo message counts them: by the fields whose value it leaves
// changed, as the recovery of left edits counts them.
TEST(ChangeHistory, AStepCountsTheValuesItLeavesChanged) {
  struct Change {
    int object;
    std::int32_t from, to;
  };
  const struct {
    const char* what;
    std::vector<Change> changes;
    std::size_t values;
  } cases[] = {
      {"one field", {{0, 1, 2}}, 1},
      {"three fields", {{0, 1, 2}, {1, 1, 2}, {2, 5, 6}}, 3},
      {"one field changed twice", {{0, 1, 2}, {0, 2, 3}}, 1},
      {"one field changed and put back", {{0, 1, 2}, {0, 2, 1}}, 0},
      {"fields visited again between others",
       {{3, 0, 1}, {1, 0, 1}, {3, 1, 2}, {1, 1, 2}, {2, 4, 5}, {3, 2, 3}},
       3},
  };
  for (const auto& c : cases) {
    ChangeHistory h;
    play(h, "e");
    h.begin_step(StepKind::search_run, 1);
    for (const Change& x : c.changes)
      h.add_change(change(x.object, x.from, x.to));
    h.end_step();
    EXPECT_EQ(h.values_changed(h.next_undo()), c.values) << c.what;
    EXPECT_EQ(h.values_changed(h.step(0)), 1u) << c.what;
  }
  // Runs as long as real ones, where the count takes another way when no field repeats.
  const struct {
    const char* what;
    std::int32_t last_to;  // a last change of wall 0's field, from 1; none when 0
    std::size_t values;
  } long_runs[] = {
      {"each field once", 0, 6000},
      {"the first field again at the end", 2, 6000},
      {"the first field put back at the end", -5, 5999},
  };
  for (const auto& r : long_runs) {
    ChangeHistory h;
    h.begin_step(StepKind::search_run, 1);
    h.add_change(change(0, -5, 1));
    for (int object = 1; object < 6000; ++object)
      h.add_change(change(object, object, object + 1));
    if (r.last_to != 0)
      h.add_change(change(0, 1, r.last_to));
    h.end_step();
    EXPECT_EQ(h.values_changed(h.next_undo()), r.values) << r.what;
  }
}

TEST(ChangeHistory, AnOpenStepWithChangesIsNeitherUndoableNorClean) {
  ChangeHistory h;
  play(h, "e");
  h.begin_step(StepKind::search_run, 5);
  h.add_change(change(1, 1, 2));
  EXPECT_FALSE(h.can_undo());
  EXPECT_FALSE(h.can_redo());
  h.end_step();
  EXPECT_TRUE(h.can_undo());
  play(h, "us");
  h.begin_step(StepKind::search_run, 6);
  EXPECT_TRUE(h.at_clean());
  h.add_change(change(2, 2, 3));
  EXPECT_FALSE(h.at_clean());
  h.end_step();
  EXPECT_EQ(h.next_undo().kind, StepKind::search_run);
  EXPECT_EQ(h.next_undo().time, 6);
}

// A run far longer than one storage chunk keeps every change in order, and a step that
// replaces it gives the storage back.
TEST(ChangeHistory, LongRunsKeepEveryChangeAndDroppedOnesGiveTheirMemoryBack) {
  ChangeHistory h;
  play(h, "e");
  h.begin_step(StepKind::search_run, 1);
  constexpr int k_changes = 257024;
  for (int i = 0; i < k_changes; ++i)
    h.add_change(FieldChange{
        FieldChange::place_of(static_cast<ObjectType>(1 + i % 3), i % 65536, 1 + i % 17), i, -i});
  h.end_step();
  const std::size_t full = h.memory_bytes();
  EXPECT_GE(full, k_changes * sizeof(FieldChange));
  EXPECT_LE(full, k_changes * sizeof(FieldChange) + 128 * 1024) << "a few bytes per change";
  const ChangeHistory::Step& run = h.next_undo();
  ASSERT_EQ(run.count, static_cast<std::size_t>(k_changes));
  for (int i : {0, 4095, 4096, 4097, 100000, k_changes - 1}) {
    const FieldChange& c = h.change(run.first + static_cast<std::size_t>(i));
    EXPECT_EQ(type_number(c.type()), 1 + i % 3) << i;
    EXPECT_EQ(c.object(), i % 65536) << i;
    EXPECT_EQ(c.field(), 1 + i % 17) << i;
    EXPECT_EQ(c.old_value, i) << i;
    EXPECT_EQ(c.new_value, -i) << i;
  }
  h.undo();
  play(h, "e");
  EXPECT_EQ(h.change_count(), 2u);
  EXPECT_LT(h.memory_bytes(), full / 10);
  EXPECT_EQ(h.change(1), change(0, 0, 1)) << "the new edit follows the first one";
}

// A step's changes after its first take a shorter way into the history while the
// current chunk has room. Wherever steps begin and end against the chunks, after undone
// steps are dropped in the middle of a chunk and after the history is moved, every
// change must lie where the general way puts it, and the shorter way must refuse when no
// step with changes is open.
TEST(ChangeHistory, ChangesOfAStepLieWhereverItBeginsAndEndsAgainstTheChunks) {
  enum class Op { run, undo, redo, move };
  struct Act {
    Op op;
    int changes = 0;
  };
  const struct {
    const char* what;
    std::vector<Act> acts;
  } cases[] = {
      {"runs across chunks", {{Op::run, 5000}, {Op::run, 4096}, {Op::run, 3}}},
      {"a run undone and replaced in the middle of a chunk",
       {{Op::run, 5000}, {Op::run, 2000}, {Op::undo}, {Op::run, 6000}}},
      {"steps that end where a chunk ends",
       {{Op::run, 4095}, {Op::run, 1}, {Op::run, 4096}, {Op::run, 1}}},
      {"undone, redone, then a new run after them",
       {{Op::run, 300}, {Op::run, 9000}, {Op::undo}, {Op::redo}, {Op::run, 10}}},
      {"moved between runs and within one's undo",
       {{Op::run, 3000}, {Op::move}, {Op::run, 3000}, {Op::undo}, {Op::move}, {Op::run, 5}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ChangeHistory h;
    std::vector<std::vector<FieldChange>> steps;  // the model: every step kept
    std::size_t applied = 0;
    std::int32_t next = 0;
    for (const Act& act : c.acts) {
      switch (act.op) {
        case Op::run: {
          h.begin_step(StepKind::search_run, 0);
          EXPECT_FALSE(h.add_to_started_step(change(0, -1, -1))) << "no change yet";
          steps.resize(applied);
          steps.emplace_back();
          for (int k = 0; k < act.changes; ++k, ++next) {
            const FieldChange made = change(next % 65536, next, -next);
            h.add_change(made);
            steps.back().push_back(made);
          }
          h.end_step();
          ++applied;
          EXPECT_FALSE(h.add_to_started_step(change(0, -1, -1))) << "no step open";
          break;
        }
        case Op::undo:
          h.undo();
          --applied;
          break;
        case Op::redo:
          h.redo();
          ++applied;
          break;
        case Op::move: {
          ChangeHistory moved(std::move(h));
          EXPECT_EQ(h.change_count(), 0u);
          h.begin_step(StepKind::search_run, 0);
          h.add_change(change(0, 1, 2));
          EXPECT_TRUE(h.add_to_started_step(change(0, 2, 3)));
          EXPECT_EQ(h.change_count(), 2u) << "what was moved from starts again on its own";
          h = std::move(moved);
          break;
        }
      }
    }
    std::vector<FieldChange> expected;
    for (const auto& step : steps)
      expected.insert(expected.end(), step.begin(), step.end());
    ASSERT_EQ(h.change_count(), expected.size());
    ASSERT_EQ(h.step_count(), steps.size());
    EXPECT_EQ(h.applied(), applied);
    for (std::size_t i = 0; i < expected.size(); ++i)
      ASSERT_EQ(h.change(i), expected[i]) << i;
    for (std::size_t s = 0, first = 0; s < steps.size(); first += steps[s].size(), ++s) {
      EXPECT_EQ(h.step(s).first, first) << s;
      EXPECT_EQ(h.step(s).count, steps[s].size()) << s;
    }
  }
}

TEST(FieldChange, PlaceHoldsEveryTypeObjectAndField) {
  for (const ObjectType type : k_object_types)
    for (int object : {0, 1, 255, 256, 65535})
      for (int field = 1; field <= field_count(type); ++field) {
        const FieldChange c{FieldChange::place_of(type, object, field), 0, 0};
        ASSERT_EQ(c.type(), type);
        ASSERT_EQ(c.object(), object);
        ASSERT_EQ(c.field(), field);
      }
}

}  // namespace
}  // namespace quarrix
