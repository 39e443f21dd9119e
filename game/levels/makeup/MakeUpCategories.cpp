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
    {Category::Blush, 1, 10, 4, "penalmakeup_blush_%d.png", "makeup_blush_%d.png", "LET ME APPLY SOME BLUSHER .mp3",
     "SPARKLE 2.mp3", "blushTag =%d", HitPoint::Touch, OffLook::Hide, nullptr, ChangeExtra::Show, false, 2,
     "makeup_7-blusher.png", 415, 75, &V::isBlush, &V::blushDone, &V::blushOn, &V::blushTag, &V::blushPrevTag,
     &V::blushSprite, &V::blushFly, &V::lipsSprite, &V::blushPanel, &V::blusherButton, &V::blusherMenu,
     &V::selectBlush, &V::blushAction, [](int n) { blush = n; }, [] { blush = 0; }},
    {Category::EyeBall, 2, 9, 4, "makeup_eyeBall_penal%d.png", "makeup_eyeball_%d.png",
     "WISH TO CHANGE THE COLOR LENCE .mp3", "SPARKLE 2.mp3", "eyeBallTag =%d", HitPoint::WorldInPanel,
     OffLook::Picture, "makeup_eyeball_0.png", ChangeExtra::SelectEyeBall, false, 0, "makeup_2-Eye.png", 410, 70,
     &V::isEyeBall, &V::eyeBallDone, &V::eyeBallOn, &V::eyeBallTag, &V::eyeBallPrevTag, &V::eyeballSprite,
     &V::eyeballFly, &V::eyeLashSprite, &V::eyeBallPanel, &V::eyeButton, &V::eyeMenu, &V::selectEyeBall,
     &V::eyeBallAction,
     // The lens is stored at the touch as well as when the face changes: a level left within
     // the 0.5 s flight (its timers stop) keeps the choice the player made.
     [](int n) {
       eyeBall = n;
       select_EyeBall = n;
     },
     [] {
       eyeBall = 0;
       select_EyeBall = 0;
     }},
    {Category::EyeShadow, 3, 10, 4, "makeup_EyeShadow_penal%d.png", "makeup_eyeshadow_%d.png",
     "TIME TO DO THE EYE SHADOW .mp3", "SPARKLE 4.mp3", "eyeShadowTag =%d", HitPoint::Touch, OffLook::Hide, nullptr,
     ChangeExtra::Show, false, 1, "makeup_5-eyeshadow.png", 365, 90, &V::isEyeShadow, &V::eyeShadowDone,
     &V::eyeShadowOn, &V::eyeShadowTag, &V::eyeShadowPrevTag, &V::eyeShadowSprite, &V::eyeShadowFly,
     &V::eyeLashSprite, &V::eyeShadowPanel, &V::eyeshadowButton, &V::eyeshadowMenu, &V::selectEyeShadow,
     &V::eyeShadowAction, [](int n) { eye_shadow = n; }, [] { eye_shadow = 0; }},
    {Category::EarRing, 4, 10, 4, "makeup_Earing_penal%d.png", "makeup_earing_%d.png", nullptr, "SPARKLE 5.mp3",
     "eyeBrowTag =%d", HitPoint::WorldInPanel, OffLook::Hide, nullptr, ChangeExtra::Show, true, 1,
     "makeup_6-ear-rings.png", 596, 134, &V::isEarRing, &V::earRingDone, &V::earRingOn, &V::eyeBrowTag,
     &V::eyeBrowPrevTag, &V::earRingSprite, &V::earRingFly, &V::earRingSprite, &V::earRingPanel, &V::earRingsButton,
     &V::earRingsMenu, &V::selectEyeBrow, &V::eyeBrowAction,
     [](int n) {
       selectedItam[4] = n;
       select_earRing = n;
     },
     [] {
       selectedItam[4] = 0;
       select_earRing = 0;
     }},
    {Category::EyeLash, 5, 10, 4, "makeup_EyeLash_penal%d.png", "makeup_eyelash_%d.png",
     "I WISH TO DO THE MASCARA .mp3", "SPARKLE 3.mp3", "eyeLashTag =%d", HitPoint::Touch, OffLook::Picture,
     "makeUp_eyelash_Default.png", ChangeExtra::None, true, 1, "makeup_4-eyelash.png", 150, 124, &V::isEyeLash,
     &V::eyeLashDone, &V::eyeLashOn, &V::eyeLashTag, &V::eyeLashPrevTag, &V::eyeLashSprite, &V::eyeLashFly,
     &V::eyeLashSprite, &V::eyeLashPanel, &V::eyelashButton, &V::eyelashMenu, &V::selectEyeLash, &V::eyeLashAction,
     [](int n) { eye_lashes = n; }, [] { eye_lashes = 0; }},
    {Category::Hair, 6, 9, 3, "makeup_hair_penal%d.png", "makeup_Hair%d.png", "TIME TO DO SOME NICE HAIR STYLE.mp3",
     "SPARKLE 3.mp3", "hairTag =%d", HitPoint::Touch, OffLook::Picture, "makeup_Hair0.png", ChangeExtra::MoveHair,
     false, 0, "makeup_1-Comb.png", 185, 84, nullptr, &V::hairDone, &V::hairOn, &V::hairTag, &V::hairPrevTag,
     &V::hairSprite, &V::hairFly, &V::earRingSprite, &V::hairPanel, &V::combButton, &V::combMenu, &V::selectHair,
     &V::hairAction,
     [](int n) {
       selectedItam[3] = n;
       selectedHair = n;
     },
     [] {
       selectedItam[3] = 0;
       selectedHair = 0;
     }},
    // Taking the lipstick off shows the girl's everyday lips, the picture a visit with no
    // lipstick chosen starts with (and the dress-up level shows for lips 0).
    {Category::Lips, 7, 9, 4, "makeup_lips_penal%d.png", "makeup_lips_%d.png", "SELECT THE NICE SHADE OF LIPSSTICK.mp3",
     "SPARKLE 1.mp3", "lipsTag =%d", HitPoint::Touch, OffLook::EverydayLips, nullptr, ChangeExtra::None, false, 0,
     "makeup_3-lips.png", 616, 130, &V::isLips, &V::lipsDone, &V::lipsOn, &V::lipsTag, &V::lipsPrevTag,
     &V::lipsSprite, &V::lipsFly, &V::lipsSprite, &V::lipsPanel, &V::lipsButton, &V::lipsMenu, &V::selectLipstick,
     &V::lipsAction, [](int n) { lips = n; }, [] { lips = 0; }},
};

}  // namespace

const CategorySpec& spec(Category c) { return kRows[int(c)]; }
std::span<const CategorySpec> rows() { return kRows; }

Category categoryOfK(int k) { return k >= 1 && k <= kCategories ? kRows[k - 1].category : Category::None; }

std::string formatName(const char* format, int n) {
  char name[96];
  std::snprintf(name, sizeof name, format, n);
  return name;
}

std::string facePicture(Category c, int n) { return formatName(spec(c).facePicture, n); }

std::string everydayLips() { return WhichCharacter == 1 ? "makeup_lips_0.png" : "makeup_lips_1.png"; }

HairPlace hairPosition(int n) {
  switch (n) {
    case 4: return {385, 426.5f};
    case 5: return {385, 430};
    case 6: return {386, 427.5f};
    case 7: return {387, 429};
    case 8:
    case 9: return {385, 428};
    default: return {386, 430};
  }
}

int storedChoice(Category c, int value, const char* globalName) {
  if (value >= 0 && value <= spec(c).itemCount) return value;
  vexel::log("make-up: %s = %d names no item (0..%d), showing none", globalName, value, spec(c).itemCount);
  return 0;
}

}  // namespace makeup
