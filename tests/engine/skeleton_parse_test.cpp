// Skeleton files with bad entries: each problem is listed once, in file order, and the entry is
// left out or given its default while the rest of the file still reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/skeleton/skeleton_animation.h"

using namespace vexel;

namespace {

// Runs small inline JSON texts through parseSkeleton and compares the return value, the problem
// list and the resulting SkeletonData with what is expected. A table covers the bad entries by
// counting what survives, and a second test follows one mixed document down to single fields. The
// return value only tells whether both texts were JSON objects: a bad entry inside adds a line to
// the problems and leaves the result true. This atlas serves the cases that bring none of their
// own, so "r" is the one region name their slots can resolve.
const char* kAtlas = R"({"format":"vexel-atlas","image":"p.png","regions":{"r":{"x":0,"y":0,"w":4,"h":4}}})";

// The three counts are what is left in the SkeletonData, not what the JSON lists: "bad bones"
// lists six entries and keeps two, "a" and "d". The problems are compared as a whole vector, so a
// changed wording, order or number of messages fails the case.
struct ParseCase {
  const char* what;
  const char* json;
  const char* atlas;  // null: kAtlas
  bool readable;
  std::vector<std::string> problems;
  size_t bones, slots, animations;
};

// Two kinds of fault differ in effect. A broken link to a bone drops the entry (slot "s1"), while
// an unknown region or a wrong field type keeps it, so "bad slots" still ends with one slot, "s2".
// Atlas problems come before skeleton problems, as "wrong formats" shows. Some bad keys go
// unlisted: in animation "Y" the rotate key without a time and the bare 7 among the region keys
// add no message.
const ParseCase kCases[] = {
    {"a clean file",
     R"({"format":"vexel-skeleton","size":[10,20],"bones":[{"name":"a"},{"name":"b","parent":"a"}],
      "slots":[{"name":"s","bone":"b","region":"r"}],"animations":{"A":{"duration":2}}})",
     nullptr,
     true,
     {},
     2,
     1,
     1},
    {"not JSON", "{", nullptr, false, {"skeleton is not a JSON object"}, 0, 0, 0},
    {"an atlas that is not JSON",
     R"({"format":"vexel-skeleton"})",
     "[]",
     false,
     {"atlas is not a JSON object"},
     0,
     0,
     0},
    {"wrong formats",
     R"({"format":"x"})",
     R"({"format":"y"})",
     true,
     {"atlas: \"format\" is not \"vexel-atlas\"", "skeleton: \"format\" is not \"vexel-skeleton\""},
     0,
     0,
     0},
    {"bad bones",
     R"({"format":"vexel-skeleton","bones":[5,{"name":"a"},{"name":"a"},{"x":1},
      {"name":"c","parent":"zz"},{"name":"d","x":"left","scaleY":true}]})",
     nullptr,
     true,
     {"a bone is not an object", "bone without a name or named twice: \"a\"",
      "bone without a name or named twice: \"\"", "bone \"c\": unknown parent bone \"zz\"; left out",
      "d: \"x\" is not a number", "d: \"scaleY\" is not a number"},
     2,
     0,
     0},
    {"bad slots",
     R"({"format":"vexel-skeleton","bones":[{"name":"a"}],
      "slots":["s",{"name":"s1","bone":"zz"},{"name":"s2","bone":"a","region":"nope","rotation":[]}]})",
     nullptr,
     true,
     {"a slot is not an object", "slot \"s1\": unknown bone \"zz\"; left out",
      "slot \"s2\": unknown region \"nope\"; not drawn", "s2: \"rotation\" is not a number"},
     1,
     1,
     0},
    {"bad atlas regions",
     R"({"format":"vexel-skeleton"})",
     R"({"format":"vexel-atlas","regions":{"a":3,"b":{"w":-1,"h":2},"c":{"x":"0","w":1,"h":1}}})",
     true,
     {"atlas region \"a\" is not an object", "atlas region \"b\" has a negative size", "c: \"x\" is not a number"},
     0,
     0,
     0},
    {"bad animations",
     R"({"format":"vexel-skeleton","bones":[{"name":"a"}],"slots":[{"name":"s","bone":"a"}],
      "animations":{"X":1,"Y":{"bones":{"zz":{},"a":{"rotate":[{"time":"t"},{"angle":3},{"time":1.5,"angle":"no"}]}},
                               "slots":{"qq":{},"s":{"region":[{"time":2.5,"name":"r"},7]}}}}})",
     nullptr,
     true,
     {"animation \"X\" is not an object", "animation \"Y\": unknown bone \"zz\"; ignored",
      "Y: \"time\" is not a number", "Y: \"angle\" is not a number", "animation \"Y\": unknown slot \"qq\"; ignored"},
     1,
     1,
     1},
};

TEST(SkeletonParse, BadEntriesAreListedAndLeftOut) {
  for (const ParseCase& c : kCases) {
    SCOPED_TRACE(c.what);
    // A fresh object for each case, so the counts can't include entries from the case before.
    SkeletonData data;
    std::vector<std::string> problems;
    EXPECT_EQ(parseSkeleton(c.json, c.atlas ? c.atlas : kAtlas, data, &problems), c.readable);
    EXPECT_EQ(problems, c.problems);
    EXPECT_EQ(data.bones.size(), c.bones);
    EXPECT_EQ(data.slots.size(), c.slots);
    EXPECT_EQ(data.animations.size(), c.animations);
    // Without a problem list the same file reads the same.
    SkeletonData quiet;
    // The problem list is optional, and passing null must change neither the result nor which
    // bones are kept.
    EXPECT_EQ(parseSkeleton(c.json, c.atlas ? c.atlas : kAtlas, quiet, nullptr), c.readable);
    EXPECT_EQ(quiet.bones.size(), c.bones);
  }
}

TEST(SkeletonParse, FieldsDefaultsAndKeyOrder) {
  SkeletonData d;
  // The keys are out of order on purpose: rotate has times 1, 0.5 and none, and region has 3
  // before 1. The checks below index into the lists, so a failed parse or a wrong size has to stop
  // the test, hence the ASSERTs.
  ASSERT_TRUE(parseSkeleton(R"({"format":"vexel-skeleton","size":[10,20],
    "bones":[{"name":"a","x":1,"y":2,"rotation":30},{"name":"b","parent":"a","x":"bad","scaleX":2}],
    "slots":[{"name":"s","bone":"b","region":"r","y":7,"scaleY":3}],
    "animations":{"A":{"bones":{"b":{"rotate":[{"time":1,"angle":10},{"time":0.5,"angle":5},{"angle":1}],
                                      "scale":[{"time":0}]}},
                       "slots":{"s":{"region":[{"time":3,"name":"r"},{"time":1}]}}},
                  "B":{"duration":-4}}})",
                            kAtlas, d, nullptr));
  EXPECT_EQ(d.size, Size(10, 20));
  EXPECT_EQ(d.image, "p.png");
  // Checked before the lookup, because operator[] on a map would insert an empty region for a
  // missing name.
  ASSERT_EQ(d.regions.count("r"), 1u);
  EXPECT_EQ(d.regions["r"].w, 4);
  ASSERT_EQ(d.bones.size(), 2u);
  // Parents are stored as indexes into bones, with -1 for a root; "b" names "a" and so gets 0.
  EXPECT_EQ(d.bones[0].parent, -1);
  EXPECT_EQ(d.bones[0].rotation, 30);
  EXPECT_EQ(d.bones[1].parent, 0);
  EXPECT_EQ(d.bones[1].x, 0);  // not a number: the default
  EXPECT_EQ(d.bones[1].scaleX, 2);
  EXPECT_EQ(d.bones[1].scaleY, 1);
  ASSERT_EQ(d.slots.size(), 1u);
  // Also an index: the slot names bone "b", which is the second in the list.
  EXPECT_EQ(d.slots[0].bone, 1);
  EXPECT_EQ(d.slots[0].y, 7);
  EXPECT_EQ(d.slots[0].scaleX, 1);
  EXPECT_EQ(d.slots[0].scaleY, 3);
  ASSERT_EQ(d.animations.size(), 2u);
  const auto& a = d.animations[0];
  // The latest time over bone and slot tracks together: rotate reaches 1, scale 0 and region 3.
  // That 3 is listed first in its track, so taking the last listed key would give 1.
  EXPECT_EQ(a.duration, 3);  // no duration: its last key
  ASSERT_EQ(a.bones.size(), 1u);
  ASSERT_EQ(a.bones[0].rotate.size(), 2u);  // sorted by time, the timeless key dropped
  // After sorting, the key at 0.5 leads and the one at 1 with angle 10 follows. 0.5 has an exact
  // float value, so plain equality holds.
  EXPECT_EQ(a.bones[0].rotate[0].time, 0.5f);
  EXPECT_EQ(a.bones[0].rotate[1].a, 10);
  ASSERT_EQ(a.bones[0].scale.size(), 1u);
  EXPECT_EQ(a.bones[0].scale[0].a, 1);  // scale keys default to 1
  ASSERT_EQ(a.slots.size(), 1u);
  ASSERT_EQ(a.slots[0].region.size(), 2u);
  // The key at time 1 has no name; it is kept with an empty region and sorts ahead of the key at
  // 3.
  EXPECT_EQ(a.slots[0].region[0].region, "");
  EXPECT_EQ(a.slots[0].region[1].region, "r");
  EXPECT_EQ(d.animations[1].duration, 0);  // negative: none, and no keys
}

}  // namespace
