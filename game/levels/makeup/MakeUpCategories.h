#pragma once
// The seven make-up categories as data. Everything that differs between categories is one
// row of kCategories (MakeUpCategories.cpp): the level's code handles "a category" and reads
// its row, so a category cannot drift from the others by a forgotten copy.
//
// Category k (1..7, the panels' build order blush, eye lens, eye shadow, earrings, eyelash,
// hair, lipstick) numbers its items 1000·k + n and its panel arrows 100·k (up) and
// 100·k + 1 (down).

#include <span>
#include <string>

namespace vexel {
class Layer;
class Menu;
class MenuItemImage;
class Ref;
class Sprite;
}  // namespace vexel

class P3_MakeUp_View;

namespace makeup {

constexpr int kCategories = 7;
constexpr int kMaxItems = 10;

enum class Category { None = -1, Blush = 0, EyeBall, EyeShadow, EarRing, EyeLash, Hair, Lips };

// One category's item panel: a plain layer moved on and off the screen, holding the panel
// picture, the item sprites (indexed by item number, 1..count) and two arrows.
struct ItemPanel {
  vexel::Layer* layer = nullptr;
  vexel::Sprite* background = nullptr;
  vexel::Sprite* items[kMaxItems + 1] = {};
  vexel::MenuItemImage* upArrow = nullptr;
  vexel::MenuItemImage* downArrow = nullptr;
  vexel::Menu* upMenu = nullptr;
  vexel::Menu* downMenu = nullptr;
};

// Where a touch on an item is tested: the layer's own touch point, or the touch's screen
// point converted into the panel layer's space.
enum class HitPoint { Touch, WorldInPanel };

// What taking an item off shows on the face sprite.
enum class OffLook { Picture, Hide, EverydayLips };

// What change_Texture does besides showing the face picture.
enum class ChangeExtra { None, Show, SelectEyeBall, MoveHair };

struct CategorySpec {
  Category category;
  int k;                    // tag base / 1000
  int itemCount;            // items 1..itemCount
  int pageSize;             // items per panel page
  const char* itemPicture;  // panel item, formatted with n
  const char* facePicture;  // face sprite picture for item n (change_Texture, flying copy)
  const char* voiceLine;    // said when the category opens (null: none)
  const char* oddSound;     // played when an odd-numbered item is put on
  const char* tagLog;       // debug line with the touched tag
  HitPoint hitPoint;
  OffLook offLook;
  const char* offPicture;  // OffLook::Picture
  ChangeExtra changeExtra;
  bool opaqueOnPutOn;  // the face sprite's opacity becomes 255 when an item is put on
  // Category button: page of the bottom panel, picture and menu position (design units).
  int page;
  const char* buttonPicture;
  float buttonX, buttonY;

  // The level's fields for this category (flag is null for the hair, whose flag is the
  // global isHair).
  int P3_MakeUp_View::*flag;
  int P3_MakeUp_View::*done;
  int P3_MakeUp_View::*on;
  int P3_MakeUp_View::*tag;
  int P3_MakeUp_View::*prevTag;
  vexel::Sprite* P3_MakeUp_View::*face;
  vexel::Sprite* P3_MakeUp_View::*fly;
  vexel::Sprite* P3_MakeUp_View::*sparkleAt;
  ItemPanel P3_MakeUp_View::*panel;
  vexel::MenuItemImage* P3_MakeUp_View::*button;
  vexel::Menu* P3_MakeUp_View::*buttonMenu;
  void (P3_MakeUp_View::*select)();
  void (P3_MakeUp_View::*arrow)(vexel::Ref*);

  // The globals the dress-up level and the next visit read: written when item n is put on,
  // cleared when it is taken off.
  void (*store)(int n);
  void (*clear)();
};

// The row of a category (not None), and all rows in Category order.
const CategorySpec& spec(Category c);
std::span<const CategorySpec> rows();

// The category of a tag base k (1..7); None outside.
Category categoryOfK(int k);

// `format` (one %d) formatted with n.
std::string formatName(const char* format, int n);

// The face picture of item n, and the girl's everyday lips of variant girls::Girl::lips
// ("makeup_lips_0.png" for the first girl, "makeup_lips_1.png" for the others).
std::string facePicture(Category c, int n);
std::string everydayLips(int variant);

// Where the hair sprite stands for style n (each style's picture is cut for its own place).
struct HairPlace {
  float x, y;
};
HairPlace hairPosition(int n);

// A stored choice read at the start of a visit: `value` when it names an existing item
// (0..itemCount), otherwise 0 with a log line, so a stray value shows the plain face instead
// of an empty sprite.
int storedChoice(Category c, int value, const char* globalName);
// The same choice without the log line (for reading ahead what the level will show).
int storedChoiceQuietly(Category c, int value);

}  // namespace makeup
