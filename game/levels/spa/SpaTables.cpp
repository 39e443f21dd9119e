/*
 * Supplies the fixed data the Spa plays by, plus a few small lookups over it. The tables are tied
 * together by plain numbers: a tool id is its row in kToolRows plus one, and a slot is a row index
 * in kPanelSlotRows, which the pick-up, tool, reveal and cucumber data repeat. A touch finds a
 * pick-up row, that row gives a tool id, and the tool row tells how the tool is held and where it
 * goes back. Inserting or moving a panel or tool row therefore means renumbering the others.
 */
#include "game/levels/spa/SpaTables.h"

using vexel::Rect;
using vexel::Vec2;

namespace spa {

// clang-format off
namespace {
// Row order matters where z is equal: the eye white and the eyeball both have z 1, so the eyeball
// must come later to be drawn on top. Rows built with each<> leave `at` empty and take part i from
// places[i]; the second left brow hair is Spa_View_Left_Eye_Bro_2.png at (300, 716). Blackheads
// and pimples get an explicit 255 because their opacity is the progress state that the laser and
// the removers read.
const FacePart kFacePartRows[] = {
  // slots                               picture                          number            at          places            scale            z  shift        visible opacity falls
  {&one<&Spa_View::bodySprite>,          "P3_character%d.png",            Number::Girl,     {384, 510}, nullptr,          Scale::Squashed, 3, Shift::None, true,  -1,  false},
  {&one<&Spa_View::headTowelSprite>,     "Spa_View_Towel.png",            Number::None,     {379, 753}, nullptr,          Scale::Squashed, 6, Shift::None, true,  -1,  false},
  {&one<&Spa_View::lipsSprite>,          "makeup_lips_%d.png",            Number::GirlLips, {384, 480}, nullptr,          Scale::Plain,    5, Shift::None, true,  -1,  false},
  {&one<&Spa_View::eyeWhiteSprite>,      "P3_eye-WhitePart.png",          Number::None,     {384, 630}, nullptr,          Scale::Squashed, 1, Shift::Eye,  true,  -1,  false},
  {&one<&Spa_View::openEyesSprite>,      "eye-change.png",                Number::None,     {384, 645}, nullptr,          Scale::Squashed, 6, Shift::Eye,  true,  -1,  false},
  {&one<&Spa_View::closedEyesSprite>,    "Spa_View_Eye_Blink_%d.png",     Number::Girl,     {382, 635}, nullptr,          Scale::Squashed, 6, Shift::Eye,  false, -1,  false},
  {&one<&Spa_View::eyeballSprite>,       "makeup_eyeball_0.png",          Number::None,     {384, 633}, nullptr,          Scale::Squashed, 1, Shift::Eye,  true,  -1,  false},
  {&one<&Spa_View::clothSprite>,         "char_Cloth.png",                Number::None,     {382, 180}, nullptr,          Scale::Even,     5, Shift::None, true,  -1,  false},
  {&each<&Spa_View::leftBrowHairs>,      "Spa_View_Left_Eye_Bro_%d.png",  Number::Ordinal,  {},         kLeftBrowPlaces,  Scale::Squashed, 5, Shift::Brow, true,  -1,  false},
  {&each<&Spa_View::rightBrowHairs>,     "Spa_View_Right_Eye_Bro_%d.png", Number::Ordinal,  {},         kRightBrowPlaces, Scale::Squashed, 5, Shift::Brow, true,  -1,  false},
  {&one<&Spa_View::yellowDirtSprite>,    "Spa_View_Dirty_Mask_3.png",     Number::None,     {384, 595}, nullptr,          Scale::Squashed, 5, Shift::None, true,  -1,  false},
  {&one<&Spa_View::purpleDirtSprite>,    "Spa_View_Dirty_Mask_1.png",     Number::None,     {400, 630}, nullptr,          Scale::Squashed, 5, Shift::None, true,  -1,  false},
  {&one<&Spa_View::faceDirtSprite>,      "Spa_View_Dirty_Mask.png",       Number::None,     {388, 578}, nullptr,          Scale::Squashed, 5, Shift::None, true,  -1,  false},
  {&one<&Spa_View::noseDotsSprite>,      "Spa_View_Nose_Dots.png",        Number::None,     {384, 545}, nullptr,          Scale::Squashed, 5, Shift::None, true,  -1,  false},
  {&one<&Spa_View::leftBlackheadSprite>, "Spa_View_Left_BlackDot.png",    Number::None,     {477, 550}, nullptr,          Scale::Squashed, 5, Shift::None, true,  255, false},
  {&one<&Spa_View::rightBlackheadSprite>,"Spa_View_Right_BlackDot.png",   Number::None,     {291, 550}, nullptr,          Scale::Squashed, 5, Shift::None, true,  255, false},
  {&each<&Spa_View::pimpleSprites>,      "Spa_View_Pimple.png",           Number::None,     {},         kPimplePlaces,    Scale::Plain,    5, Shift::None, true,  255, false},
};

// The three masks start at opacity 0, there but unseen, while the drops start invisible and are
// switched on by setVisible. They share z 5 and 6 with face parts and lie over them because they
// are built later.
const FacePart kOverlayPartRows[] = {
  {&one<&Spa_View::foamOverlay>,         "Spa_View_Bubble_Mask.png",      Number::None,     {392, 585}, nullptr,          Scale::Squashed, 5, Shift::None, true,  0,   false},
  {&one<&Spa_View::purpleMaskOverlay>,   "Spa_View_Purple_Mask.png",      Number::None,     {384, 585}, nullptr,          Scale::Squashed, 5, Shift::None, true,  0,   false},
  {&one<&Spa_View::yellowMaskOverlay>,   "Spa_View_Yellow_Mask.png",      Number::None,     {384, 585}, nullptr,          Scale::Squashed, 5, Shift::None, true,  0,   false},
  {&each<&Spa_View::waterDrops>,         "Spa_water-drops.png",           Number::None,     {},         kDropPlaces,      Scale::Plain,    6, Shift::None, false, -1,  true},
};

// The row index is the slot number: page 1 has slots 0 to 2, page 3 has 6 and 7, page 5 has 11 to
// 13. Towels start at opacity 150, the very value Gate::IconEnabled refuses, so a towel cannot be
// picked up until its icon is raised to another opacity. On page 5 both cucumber slices are
// appliers, and the second one sits in the shower's slot.
const PanelSlot kPanelSlotRows[] = {
  // page  icon                                               at          rot  opacity applier                                     at          rot
  {1, "Spa_View_Panel_Cream.png",                            {144, 140},   0, 255, "Spa_View_Panel_Soap_Applier.png",          {215, 75},    0},
  {1, "Spa_View_Panel_Shower.png",                           {384, 65},   20, 255, nullptr,                                    {},           0},
  {1, "Spa_View_Panel_Towel.png",                            {620, 85},    0, 150, nullptr,                                    {},           0},
  {2, "Spa_View_Panel_Purple_Mask_Cream.png",                {130, 93},    0, 255, "Spa_View_Panel_Purple_Mask_Applier.png",   {200, 120},  28},
  {2, "Spa_View_Panel_Shower.png",                           {384, 65},   20, 255, nullptr,                                    {},           0},
  {2, "Spa_View_Panel_Towel.png",                            {620, 85},    0, 150, nullptr,                                    {},           0},
  {3, "Spa_View_Panel_Pimple_Remover.png",                   {217, 120}, -20, 255, nullptr,                                    {},           0},
  {3, "Spa_View_Panel_Pimple_Dots_Remover_Liquid.png",       {500, 125},   0, 255, "Spa_View_Panel_Pimple_Dots_Remover.png",   {550, 110},  50},
  {4, "Spa_View_Panel_Yellow_Cream.png",                     {140, 83},    0, 255, "Spa_View_Panel_Yellow_Cream_applier.png",  {215, 140},  32},
  {4, "Spa_View_Panel_Shower.png",                           {384, 65},   20, 255, nullptr,                                    {},           0},
  {4, "Spa_View_Panel_Towel.png",                            {620, 85},    0, 150, nullptr,                                    {},           0},
  {5, "Spa_View_Panel_Plate.png",                            {175, 68},    0, 255, "Spa_View_Panel_Cucumber.png",              {130, 75},    0},
  {5, "Spa_View_Panel_Shower.png",                           {384, 65},   20, 255, "Spa_View_Panel_Cucumber.png",              {215, 80},    0},
  {5, "Spa_View_Panel_Towel.png",                            {620, 85},    0, 150, nullptr,                                    {},           0},
  {6, "Spa_View_Panel_Tweezer.png",                          {140, 140},  35, 255, nullptr,                                    {},           0},
  {6, "Spa_View_Panel_Nose_Stickers.png",                    {384, 68},    0, 255, nullptr,                                    {},           0},
  {6, "Spa_View_Panel_Laser_Frackle.png",                    {605, 120},  35, 255, nullptr,                                    {},           0},
};

// Tool 12 has two rows, one for each slice. The slice B row shares slot 12 with the shower and
// must stay before the shower's row: a touch in both boxes takes the slice while it is ready, and
// falls through to the shower once the slice is gone.
const PickupRow kPickupRowRows[] = {
  // tool page slot  icon   applier gate                 cucumber
  { 1, 1,  0, true,  true,  Gate::ApplierReady, 0},
  { 2, 1,  1, true,  false, Gate::IconVisible,  0},
  { 3, 1,  2, true,  false, Gate::IconEnabled,  0},
  { 4, 2,  3, true,  true,  Gate::ApplierReady, 0},
  { 5, 2,  4, true,  false, Gate::IconVisible,  0},
  { 6, 2,  5, true,  false, Gate::IconEnabled,  0},
  { 7, 3,  6, true,  false, Gate::IconVisible,  0},
  { 8, 3,  7, true,  true,  Gate::ApplierReady, 0},
  { 9, 4,  8, true,  true,  Gate::ApplierReady, 0},
  {10, 4,  9, true,  false, Gate::IconVisible,  0},
  {11, 4, 10, true,  false, Gate::IconEnabled,  0},
  {12, 5, 11, false, true,  Gate::ApplierReady, 1},
  {12, 5, 12, false, true,  Gate::ApplierReady, 2},
  {13, 5, 12, true,  false, Gate::IconVisible,  0},
  {14, 5, 13, true,  false, Gate::IconEnabled,  0},
  {15, 6, 14, true,  false, Gate::IconVisible,  0},
  {16, 6, 15, true,  false, Gate::IconVisible,  0},
  {17, 6, 16, true,  false, Gate::IconVisible,  0},
};

// Tool id 9 is row 8, the yellow applier. The offsets are from the finger: the sponge is held 10
// to the left and 50 up, and its probe sits 10 further up. Cucumber and nose strip have probe
// scale 0 because their moves test the held sprite's own box. The page 5 shower has reveal -1
// since it washes off slices, not a mask.
const ToolSpec kToolRows[] = {
  // kind               page slot reveal held                              heldAt       z   probeAt      probe brush hidesA showsA
  {Kind::Reveal,        1,  0,  0, &Spa_View::spongeInHand,        {-10, 50},   25, {-10, 60},   0.7f,  0.4f,  true,  true},
  {Kind::Shower,        1,  1,  0, &Spa_View::showerHead,          {290, -500}, 25, {-50, 100},  1.0f,  0,     false, false},
  {Kind::Towel,         1,  2, -1, &Spa_View::towelInHand,         {0, 0},      50, {},          0,     0,     false, false},
  {Kind::Reveal,        2,  3,  1, &Spa_View::purpleApplierInHand, {-40, 80},   25, {-70, 140},  0.85f, 0.25f, true,  true},
  {Kind::Shower,        2,  4,  1, &Spa_View::showerHead,          {290, -500}, 25, {-50, 100},  1.0f,  0,     false, false},
  {Kind::Towel,         2,  5, -1, &Spa_View::towelInHand,         {0, 0},      50, {},          0,     0,     false, false},
  {Kind::PimpleRemover, 3,  6, -1, &Spa_View::pimpleRemoverInHand, {55, 100},   25, {110, 190},  0.2f,  0,     false, false},
  {Kind::BudRemover,    3,  7, -1, &Spa_View::budRemoverInHand,    {-40, 60},   25, {-70, 97},   0.2f,  0,     true,  true},
  {Kind::Reveal,        4,  8,  2, &Spa_View::yellowApplierInHand, {-60, 80},   25, {-90, 140},  0.85f, 0.25f, true,  true},
  {Kind::Shower,        4,  9,  2, &Spa_View::showerHead,          {290, -500}, 25, {-50, 100},  1.0f,  0,     false, false},
  {Kind::Towel,         4, 10, -1, &Spa_View::towelInHand,         {0, 0},      50, {},          0,     0,     false, false},
  {Kind::Cucumber,      5, 11, -1, nullptr,                        {0, 70},     25, {},          0,     0,     true,  true},
  {Kind::Shower,        5, 12, -1, &Spa_View::showerHead,          {290, -500}, 26, {-50, 140},  1.0f,  0,     false, false},
  {Kind::Towel,         5, 13, -1, &Spa_View::towelInHand,         {0, 0},      25, {},          0,     0,     false, false},
  {Kind::Tweezer,       6, 14, -1, &Spa_View::tweezerInHand,       {-50, 120},  25, {-90, 220},  0.2f,  0,     false, false},
  {Kind::NoseStrip,     6, 15, -1, &Spa_View::noseStripInHand,     {10, 50},    25, {},          0,     0,     false, false},
  {Kind::Laser,         6, 16, -1, &Spa_View::laserInHand,         {-50, 70},   25, {-140, 150}, 0.25f, 0,     false, false},
};

// One sprite can serve several tools: showerHead is held by tools 2, 5, 10 and 13, and towelInHand
// by 3, 6, 11 and 14. A change of picture or rotation here shows on all their pages. The laser and
// the cucumber slices have no row here.
const HandTool kHandToolRows[] = {
  {&Spa_View::spongeInHand,        "Spa_View_Use_Spunch.png",               0},
  {&Spa_View::showerHead,          "Spa_View_Use_Shower.png",               0},
  {&Spa_View::towelInHand,         "Spa_View_Use_Towel.png",                0},
  {&Spa_View::purpleApplierInHand, "Spa_View_Use_Purple_Mask_Applier.png",  0},
  {&Spa_View::yellowApplierInHand, "Spa_View_Use_Yellow_Mask_Applier.png",  0},
  {&Spa_View::pimpleRemoverInHand, "Spa_View_Use_Pimple_Remover.png",     -25},
  {&Spa_View::budRemoverInHand,    "Spa_View_Use_Pimple_Bud_Remover.png",  15},
  {&Spa_View::noseStripInHand,     "Spa_View_Nose_Sticker_1.png",           0},
  {&Spa_View::tweezerInHand,       "Spa_View_Use_Open_Tweezer.png",        35},
};

}  // namespace

// The index in each row must equal its position, since it also picks the matching entry of the
// per-step state arrays. The next numbers are three tool ids, the page and three slots; the purple
// mask has tools 4, 5, 6 on page 2 with slots 3, 4, 5. The spot count is how many flags are
// cleared when the page is left, so it must fit the array revealSpots gives for that step.
const RevealStep kReveals[3] = {
  {0, 1, 2, 3,    1, 0, 1, 2,  &Spa_View::foamOverlay, &Spa_View::foamTexture, &Spa_View::faceDirtSprite, 7,
   &Spa_View::spongeInHand, {2, 50}, "soap rub.mp3", "GREAT FACE WASH .mp3", true, "GOOD JOB .mp3", true},
  {1, 4, 5, 6,    2, 3, 4, 5,  &Spa_View::purpleMaskOverlay, &Spa_View::purpleMaskTexture, &Spa_View::purpleDirtSprite, 14,
   &Spa_View::purpleApplierInHand, {-60, 140}, "All mask use.mp3", "LOVE THE MASK.mp3", true, "LOVELY .mp3", false},
  {2, 9, 10, 11,  4, 8, 9, 10, &Spa_View::yellowMaskOverlay, &Spa_View::yellowMaskTexture, &Spa_View::yellowDirtSprite, 14,
   &Spa_View::yellowApplierInHand, {-80, 140}, "All mask use.mp3", "GREAT MASK .mp3", false, "LOVELY .mp3", false},
};

// The array takes its size from Spa_View::kPimples. If that constant grows, the missing places are
// filled with default values without a compile error, so add the places together with it.
const Vec2 kPimplePlaces[Spa_View::kPimples] = {{308, 461}, {447, 446}, {523, 563}, {392, 667},
                                                {314, 731}, {425, 522}, {244, 585}};
// As with the pimples, entry i belongs to sprite i and the length follows the constant in
// Spa_View, now met by nine entries.
const Vec2 kDropPlaces[Spa_View::kDrops] = {{383, 770}, {384, 641}, {436, 547}, {310, 570}, {265, 549},
                                            {263, 734}, {499, 534}, {382, 450}, {471, 735}};
// Three hairs on each side make the six that tweezerMove counts before it ends its step.
const Vec2 kLeftBrowPlaces[3] = {{265, 714}, {300, 716}, {329, 702}};
const Vec2 kRightBrowPlaces[3] = {{448, 705}, {475, 720}, {517, 720}};
// clang-format on

const CucumberStep kCucumbers = {12, 13, 14, 5, {11, 12}, 12, 13};

// The spans own nothing; they view the arrays above, which live as long as the program. Their
// lengths come from the arrays, so a new row needs no count changed.
const std::span<const FacePart> kFaceParts{kFacePartRows};
const std::span<const FacePart> kOverlayParts{kOverlayPartRows};
const std::span<const PanelSlot> kPanelSlots{kPanelSlotRows};
const std::span<const PickupRow> kPickupRows{kPickupRowRows};
const std::span<const ToolSpec> kTools{kToolRows};
const std::span<const HandTool> kHandTools{kHandToolRows};

// Left means the left of the picture here, as it does for the brow hairs; leftBlackheadSprite, by
// contrast, stands on the right at x 477. These are unscaled design units, so callers pass them
// through designPoint.
const Vec2 kLeftEyePoint{279, 620};
const Vec2 kRightEyePoint{487, 620};
const Vec2 kNosePoint{396, 551};
// Spans x 152 to 652 and y 682 to 982. It begins 62 above the eye points, so it is spraying over
// the eyes that washes a slice off, not spraying at their centres.
const Rect kEyeRegion{152, 682, 500, 300};

// Takes the largest page number rather than the last row's, so it does not depend on row order.
// The default rows give 6.
int Tables::pages() const {
  int n = 0;
  for (const PanelSlot& s : slots) n = s.page > n ? s.page : n;
  return n;
}

// Together with lastSlot this bounds a loop from first to last inclusive. Page 5 gives 11 and 13,
// which covers the whole page just because its rows are consecutive; a row of another page in
// between would be included too.
int Tables::firstSlot(int page) const {
  for (size_t i = 0; i < slots.size(); ++i)
    if (slots[i].page == page) return int(i);
  // With lastSlot's -1 this makes a loop over an unknown page run zero times.
  return 0;
}

int Tables::lastSlot(int page) const {
  // The index is unsigned, so it is tested before it is lowered: the body sees size - 1 down to 0
  // and the loop ends without wrapping. An empty table skips the body.
  for (size_t i = slots.size(); i-- > 0;)
    if (slots[i].page == page) return int(i);
  return -1;
}

// The set is built on the first call and the same object is returned afterwards, so the reference
// may be kept. The initialisers follow the member order slots, pickups, tools.
const Tables& defaultTables() {
  static const Tables tables{kPanelSlotRows, kPickupRowRows, kToolRows};
  return tables;
}

// Any of a step's three tools leads to its row: 10, the page 4 shower, gives the yellow mask. Tool
// 13 is a shower too but gives null, as do all tools of pages 3, 5 and 6, so callers must check.
// The result points into kReveals and is not to be freed.
const RevealStep* revealOfTool(int id) {
  for (const RevealStep& r : kReveals)
    if (r.tool == id || r.showerTool == id || r.towelTool == id) return &r;
  return nullptr;
}

}  // namespace spa
