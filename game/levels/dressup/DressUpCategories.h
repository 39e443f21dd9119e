#pragma once
// The nine dress-up categories as data. The level's code handles "category c" and reads its
// row; what differs between categories (item count, where and how deep the worn picture sits
// on the girl, which make-up global the choice is shared with) is only here, and the picture
// and voice names are formatted from the category number in one place.
//
// Category numbers: 1 handbags, 2 bracelets, 3 gowns, 4 earrings, 5 belts, 6 hair styles,
// 7 head pieces, 8 necklaces, 9 shoes. Item 0 of every category is "nothing worn" (a
// transparent picture); items run from 1 to the item count. The side panel pages through
// three pages of three items, so a tenth item is built but never offered.

#include <cstdint>
#include <string>

#include "engine/base/geometry.h"

namespace dressup {

constexpr int kCategories = 9;
constexpr int kMaxItems = 10;
constexpr int kItemsPerPage = 3;
constexpr int kPages = 3;
// Items 1..kOfferedItems can be reached through the side panel's pages.
constexpr int kOfferedItems = kItemsPerPage * kPages;

struct CategorySpec {
  const char* name;    // what the category holds (for people reading logs and tests)
  int itemCount;       // items 1..itemCount (plus item 0, nothing worn)
  int wornZ;           // z-order of the worn picture among the girl's children
  vexel::Vec2 wornAt;  // the worn picture's place in the body picture's own coordinates
  int* tiedGlobal;     // make-up global that shares this category's choice, or null
};

// Row of category c (1..9). Any other c is a programming error: the row of category 1 is
// returned and a warning written.
const CategorySpec& category(int c);

// A picture or sound name: `fmt` with its one or two %d filled with the numbers given (names
// of the level's assets are short; a longer one is cut at 63 characters).
std::string numbered(const char* fmt, int a);
std::string numbered(const char* fmt, int a, int b);

// Pictures and sounds named after the category (and item).
std::string thumbPicture(int c);            // "P4_Thumb_%d.png"
std::string panelPicture(int c, int item);  // "P4_CharDressup_Panel_%d_%d.png"
std::string wornPicture(int c, int item);   // "CharDressup_Use_%d_%d.png"
std::string voiceOver(int c);               // "DressUpVocal_%d.mp3"

// The side-panel page (0..2) an item or the thumbnail page a category belongs to.
inline int pageOf(int number) { return (number - 1) / kItemsPerPage; }
// First and last item shown on panel page `page` of category c.
inline int firstOnPage(int page) { return page * kItemsPerPage + 1; }
int lastOnPage(int c, int page);

// The compliment for a 32-bit random number (only its low three bits count).
const char* compliment(uint32_t r);

}  // namespace dressup
