/*
 * Answers the dress-up level's per-category questions from one constant table and turns category
 * and item numbers into asset names. category is the way into that table, and lastOnPage reads its
 * counts through it, while the picture and voice names pass their numbers to numbered unchecked.
 */
#include "game/levels/dressup/DressUpCategories.h"

#include <algorithm>
#include <cstdio>

#include "engine/base/log.h"
#include "game/app/globals.h"

namespace dressup {

namespace {

// Index 0 is unused so that a row is looked up by its category number.
const CategorySpec kRows[kCategories + 1] = {
    {"", 0, 0, {0, 0}, nullptr},
    {"handbags", 10, 6, {513, 509}, nullptr},
    {"bracelets", 10, 6, {505, 574}, nullptr},
    {"gowns", 9, 2, {404, 414}, &def_dress},
    {"earrings", 10, 4, {367, 817}, &select_earRing},
    {"belts", 10, 5, {385, 615}, nullptr},
    {"hair styles", 9, 3, {367.5f, 808.5f}, &selectedHair},
    {"head pieces", 10, 6, {337, 902}, nullptr},
    {"necklaces", 10, 3, {364, 772}, nullptr},
    {"shoes", 9, 1, {369, 109}, nullptr},
};

// Indexed by r & 7.
const char* const kCompliments[8] = {"SUPERB.mp3", "GREAT CHOICE.mp3", "IT'S BEAUTIFUL .mp3", "THAT'S AWESOME .mp3",
                                     "SUPERB.mp3", "BEAUTIFUL .mp3",   "IT'S BEAUTIFUL .mp3", "VERY STYLISH .mp3"};

}  // namespace

std::string numbered(const char* fmt, int a) {
  char name[64];
  std::snprintf(name, sizeof name, fmt, a);
  return name;
}

std::string numbered(const char* fmt, int a, int b) {
  char name[64];
  std::snprintf(name, sizeof name, fmt, a, b);
  return name;
}

// Number 0 also falls back to row 1, so the empty placeholder row is never handed out.
const CategorySpec& category(int c) {
  if (c < 1 || c > kCategories) {
    vexel::warn("dress-up: no category %d", c);
    return kRows[1];
  }
  return kRows[c];
}

std::string thumbPicture(int c) { return numbered("P4_Thumb_%d.png", c); }
std::string panelPicture(int c, int item) { return numbered("P4_CharDressup_Panel_%d_%d.png", c, item); }
std::string wornPicture(int c, int item) { return numbered("CharDressup_Use_%d_%d.png", c, item); }
std::string voiceOver(int c) { return numbered("DressUpVocal_%d.mp3", c); }

// A page past the end yields a last item below its first, so a first-to-last loop runs zero times:
// page 3 starts at 10 but ends at min(12, 10, 9) = 9.
int lastOnPage(int c, int page) {
  return std::min({firstOnPage(page) + kItemsPerPage - 1, category(c).itemCount, kOfferedItems});
}

const char* compliment(uint32_t r) { return kCompliments[r & 7u]; }

}  // namespace dressup
