/*
 * Keeps the make-up categories' differences in one constant table and answers lookups on it. A
 * caller fetches a row through spec or rows and then works through the row's pointers to members
 * of P3_MakeUp_View, so one piece of panel or button code can serve any category. The store and
 * clear lambdas capture nothing, which lets them sit in plain function pointers; they write the
 * globals that carry a choice out of the level. Row order must match the Category enum, because
 * spec indexes by the enum value and categoryOfK by k - 1. The functions after the table form
 * picture names, place the hair and bring stored choices back into range.
 */
#include "game/levels/makeup/MakeUpCategories.h"

#include <cstdio>

#include "engine/base/log.h"
#include "game/app/globals.h"
#include "game/levels/makeup/P3_MakeUp_View.h"

namespace makeup {

namespace {

using V = P3_MakeUp_View;

// Taking an item off also clears the lens, earrings and hair choices (select_EyeBall,
// select_earRing, selectedHair): the dress-up level and the next visit read those, so leaving
// them at the removed item would bring back on the next screen what the player just took off.
const CategorySpec kRows[kCategories] = {
    {
        .category = Category::Blush,
        .k = 1,
        .itemCount = 10,
        .pageSize = 4,
        .itemPicture = "penalmakeup_blush_%d.png",
        .facePicture = "makeup_blush_%d.png",
        .voiceLine = "LET ME APPLY SOME BLUSHER .mp3",
        .oddSound = "SPARKLE 2.mp3",
        .tagLog = "blushTag =%d",
        .hitPoint = HitPoint::Touch,
        .offLook = OffLook::Hide,
        .offPicture = nullptr,
        .changeExtra = ChangeExtra::Show,
        .opaqueOnPutOn = false,
        .page = 2,
        .buttonPicture = "makeup_7-blusher.png",
        .buttonX = 415,
        .buttonY = 75,
        .flag = &V::isBlush,
        .done = &V::blushDone,
        .on = &V::blushOn,
        .tag = &V::blushTag,
        .prevTag = &V::blushPrevTag,
        .face = &V::blushSprite,
        .fly = &V::blushFly,
        .sparkleAt = &V::lipsSprite,
        .panel = &V::blushPanel,
        .button = &V::blusherButton,
        .buttonMenu = &V::blusherMenu,
        .select = &V::selectBlush,
        .arrow = &V::blushAction,
        .store = [](int n) { blush = n; },
        .clear = [] { blush = 0; },
    },
    {
        .category = Category::EyeBall,
        .k = 2,
        .itemCount = 9,
        .pageSize = 4,
        .itemPicture = "makeup_eyeBall_penal%d.png",
        .facePicture = "makeup_eyeball_%d.png",
        .voiceLine = "WISH TO CHANGE THE COLOR LENCE .mp3",
        .oddSound = "SPARKLE 2.mp3",
        .tagLog = "eyeBallTag =%d",
        .hitPoint = HitPoint::WorldInPanel,
        .offLook = OffLook::Picture,
        .offPicture = "makeup_eyeball_0.png",
        .changeExtra = ChangeExtra::SelectEyeBall,
        .opaqueOnPutOn = false,
        .page = 0,
        .buttonPicture = "makeup_2-Eye.png",
        .buttonX = 410,
        .buttonY = 70,
        .flag = &V::isEyeBall,
        .done = &V::eyeBallDone,
        .on = &V::eyeBallOn,
        .tag = &V::eyeBallTag,
        .prevTag = &V::eyeBallPrevTag,
        .face = &V::eyeballSprite,
        .fly = &V::eyeballFly,
        .sparkleAt = &V::eyeLashSprite,
        .panel = &V::eyeBallPanel,
        .button = &V::eyeButton,
        .buttonMenu = &V::eyeMenu,
        .select = &V::selectEyeBall,
        .arrow = &V::eyeBallAction,
        // The lens is stored at the touch as well as when the face changes: a level left
        // within the 0.5 s flight (its timers stop) keeps the choice the player made.
        .store =
            [](int n) {
              // Both globals take the same number here and clear zeroes both, so a reader of
              // either one sees the current lens.
              eyeBall = n;
              select_EyeBall = n;
            },
        .clear =
            [] {
              // Zero fits the row's off look: facePicture formatted with 0 gives
              // makeup_eyeball_0.png, the same name as offPicture, so a face rebuilt from the
              // stored 0 looks like one whose lens was just taken off.
              eyeBall = 0;
              select_EyeBall = 0;
            },
    },
    {
        .category = Category::EyeShadow,
        .k = 3,
        .itemCount = 10,
        .pageSize = 4,
        .itemPicture = "makeup_EyeShadow_penal%d.png",
        .facePicture = "makeup_eyeshadow_%d.png",
        .voiceLine = "TIME TO DO THE EYE SHADOW .mp3",
        .oddSound = "SPARKLE 4.mp3",
        .tagLog = "eyeShadowTag =%d",
        .hitPoint = HitPoint::Touch,
        .offLook = OffLook::Hide,
        .offPicture = nullptr,
        .changeExtra = ChangeExtra::Show,
        .opaqueOnPutOn = false,
        .page = 1,
        .buttonPicture = "makeup_5-eyeshadow.png",
        .buttonX = 365,
        .buttonY = 90,
        .flag = &V::isEyeShadow,
        .done = &V::eyeShadowDone,
        .on = &V::eyeShadowOn,
        .tag = &V::eyeShadowTag,
        .prevTag = &V::eyeShadowPrevTag,
        .face = &V::eyeShadowSprite,
        .fly = &V::eyeShadowFly,
        .sparkleAt = &V::eyeLashSprite,
        .panel = &V::eyeShadowPanel,
        .button = &V::eyeshadowButton,
        .buttonMenu = &V::eyeshadowMenu,
        .select = &V::selectEyeShadow,
        .arrow = &V::eyeShadowAction,
        .store = [](int n) { eye_shadow = n; },
        .clear = [] { eye_shadow = 0; },
    },
    {
        .category = Category::EarRing,
        .k = 4,
        .itemCount = 10,
        .pageSize = 4,
        .itemPicture = "makeup_Earing_penal%d.png",
        .facePicture = "makeup_earing_%d.png",
        .voiceLine = nullptr,
        .oddSound = "SPARKLE 5.mp3",
        .tagLog = "eyeBrowTag =%d",
        .hitPoint = HitPoint::WorldInPanel,
        .offLook = OffLook::Hide,
        .offPicture = nullptr,
        .changeExtra = ChangeExtra::Show,
        .opaqueOnPutOn = true,
        .page = 1,
        .buttonPicture = "makeup_6-ear-rings.png",
        .buttonX = 596,
        .buttonY = 134,
        .flag = &V::isEarRing,
        .done = &V::earRingDone,
        .on = &V::earRingOn,
        .tag = &V::eyeBrowTag,
        .prevTag = &V::eyeBrowPrevTag,
        .face = &V::earRingSprite,
        .fly = &V::earRingFly,
        .sparkleAt = &V::earRingSprite,
        .panel = &V::earRingPanel,
        .button = &V::earRingsButton,
        .buttonMenu = &V::earRingsMenu,
        .select = &V::selectEyeBrow,
        .arrow = &V::eyeBrowAction,
        .store =
            [](int n) {
              // Slot 4 and select_earRing are two records of one earring choice. They have to be
              // written together, here and in clear, or the screens reading them would disagree.
              selectedItam[4] = n;
              select_earRing = n;
            },
        .clear =
            [] {
              selectedItam[4] = 0;
              select_earRing = 0;
            },
    },
    {
        .category = Category::EyeLash,
        .k = 5,
        .itemCount = 10,
        .pageSize = 4,
        .itemPicture = "makeup_EyeLash_penal%d.png",
        .facePicture = "makeup_eyelash_%d.png",
        .voiceLine = "I WISH TO DO THE MASCARA .mp3",
        .oddSound = "SPARKLE 3.mp3",
        .tagLog = "eyeLashTag =%d",
        .hitPoint = HitPoint::Touch,
        .offLook = OffLook::Picture,
        .offPicture = "makeUp_eyelash_Default.png",
        .changeExtra = ChangeExtra::None,
        .opaqueOnPutOn = true,
        .page = 1,
        .buttonPicture = "makeup_4-eyelash.png",
        .buttonX = 150,
        .buttonY = 124,
        .flag = &V::isEyeLash,
        .done = &V::eyeLashDone,
        .on = &V::eyeLashOn,
        .tag = &V::eyeLashTag,
        .prevTag = &V::eyeLashPrevTag,
        .face = &V::eyeLashSprite,
        .fly = &V::eyeLashFly,
        .sparkleAt = &V::eyeLashSprite,
        .panel = &V::eyeLashPanel,
        .button = &V::eyelashButton,
        .buttonMenu = &V::eyelashMenu,
        .select = &V::selectEyeLash,
        .arrow = &V::eyeLashAction,
        .store = [](int n) { eye_lashes = n; },
        .clear = [] { eye_lashes = 0; },
    },
    {
        .category = Category::Hair,
        .k = 6,
        .itemCount = 9,
        .pageSize = 3,
        .itemPicture = "makeup_hair_penal%d.png",
        .facePicture = "makeup_Hair%d.png",
        .voiceLine = "TIME TO DO SOME NICE HAIR STYLE.mp3",
        .oddSound = "SPARKLE 3.mp3",
        .tagLog = "hairTag =%d",
        .hitPoint = HitPoint::Touch,
        .offLook = OffLook::Picture,
        .offPicture = "makeup_Hair0.png",
        .changeExtra = ChangeExtra::MoveHair,
        .opaqueOnPutOn = false,
        .page = 0,
        .buttonPicture = "makeup_1-Comb.png",
        .buttonX = 185,
        .buttonY = 84,
        .flag = nullptr,
        .done = &V::hairDone,
        .on = &V::hairOn,
        .tag = &V::hairTag,
        .prevTag = &V::hairPrevTag,
        .face = &V::hairSprite,
        .fly = &V::hairFly,
        .sparkleAt = &V::earRingSprite,
        .panel = &V::hairPanel,
        .button = &V::combButton,
        .buttonMenu = &V::combMenu,
        .select = &V::selectHair,
        .arrow = &V::hairAction,
        .store =
            [](int n) {
              selectedItam[3] = n;
              selectedHair = n;
            },
        .clear =
            [] {
              selectedItam[3] = 0;
              selectedHair = 0;
            },
    },
    // Taking the lipstick off shows the girl's everyday lips, the picture a visit with no
    // lipstick chosen starts with (and the dress-up level shows for lips 0).
    {
        .category = Category::Lips,
        .k = 7,
        .itemCount = 9,
        .pageSize = 4,
        .itemPicture = "makeup_lips_penal%d.png",
        .facePicture = "makeup_lips_%d.png",
        .voiceLine = "SELECT THE NICE SHADE OF LIPSSTICK.mp3",
        .oddSound = "SPARKLE 1.mp3",
        .tagLog = "lipsTag =%d",
        .hitPoint = HitPoint::Touch,
        .offLook = OffLook::EverydayLips,
        .offPicture = nullptr,
        .changeExtra = ChangeExtra::None,
        .opaqueOnPutOn = false,
        .page = 0,
        .buttonPicture = "makeup_3-lips.png",
        .buttonX = 616,
        .buttonY = 130,
        .flag = &V::isLips,
        .done = &V::lipsDone,
        .on = &V::lipsOn,
        .tag = &V::lipsTag,
        .prevTag = &V::lipsPrevTag,
        .face = &V::lipsSprite,
        .fly = &V::lipsFly,
        .sparkleAt = &V::lipsSprite,
        .panel = &V::lipsPanel,
        .button = &V::lipsButton,
        .buttonMenu = &V::lipsMenu,
        .select = &V::selectLipstick,
        .arrow = &V::lipsAction,
        .store = [](int n) { lips = n; },
        .clear = [] { lips = 0; },
    },
};

}  // namespace

// The enum value is the index, with no range check: Category::Hair is 5 and finds the sixth row,
// whose k is 6. Category::None is -1 and would read before the table, so callers must rule it out
// first.
const CategorySpec& spec(Category c) { return kRows[int(c)]; }
// The span looks straight into the static table, so it copies nothing and stays valid for the
// whole run of the program.
std::span<const CategorySpec> rows() { return kRows; }

// Turns the 1-based k into the 0-based row. An item tag of 4003 divided by 1000 gives k = 4 and so
// kRows[3], the earrings; 0 or 8 falls outside and gives None, which must not be handed on to
// spec.
Category categoryOfK(int k) { return k >= 1 && k <= kCategories ? kRows[k - 1].category : Category::None; }

// The format must hold a single int conversion, since n is the one argument passed. snprintf cuts
// the result at 95 characters plus the terminator, so a longer picture name would lose its end.
// Returning std::string copies the text out of the local buffer before it goes away.
std::string formatName(const char* format, int n) {
  char name[96];
  std::snprintf(name, sizeof name, format, n);
  return name;
}

// n is not checked against itemCount. Item 0 gives the off picture's name for hair
// (makeup_Hair0.png) and lens, but not for the eyelashes, whose off picture has a name of its own
// outside the numbered pattern.
std::string facePicture(Category c, int n) { return formatName(spec(c).facePicture, n); }

// Uses the same name pattern as the Lips row, but the number is the girl's variant and not an item
// number, so it is not limited by that row's itemCount.
std::string everydayLips(int variant) { return formatName("makeup_lips_%d.png", variant); }

// Styles 4 to 9 have their own cases. Styles 1 to 3, the bare style 0 and any other number share
// the default place (386, 430), so a style added to the table without a case here stands there
// too. The differences are small: style 4 is 1 off in x and 3.5 in y.
HairPlace hairPosition(int n) {
  switch (n) {
    case 4:
      return {385, 426.5f};
    case 5:
      return {385, 430};
    case 6:
      return {386, 427.5f};
    case 7:
      return {387, 429};
    case 8:
    case 9:
      return {385, 428};
    default:
      return {386, 430};
  }
}

// Both ends of the range are valid: 0 means nothing chosen and itemCount is the last item. For
// hair, with 9 items, 9 stays 9 while 10 and -1 become 0.
int storedChoiceQuietly(Category c, int value) { return value >= 0 && value <= spec(c).itemCount ? value : 0; }

// Must accept the same range as storedChoiceQuietly, otherwise what is read ahead would differ
// from what the level then shows. globalName serves the log line alone and has no effect on the
// result.
int storedChoice(Category c, int value, const char* globalName) {
  if (value >= 0 && value <= spec(c).itemCount) return value;
  vexel::log("make-up: %s = %d names no item (0..%d), showing none", globalName, value, spec(c).itemCount);
  return 0;
}

}  // namespace makeup
