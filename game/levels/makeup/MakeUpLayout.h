#pragma once
// Fixed numbers of the make-up level's layout and timing, and the small node helpers its
// files share.

#include <string>

#include "engine/base/geometry.h"

namespace vexel {
class Action;
class Node;
class Sprite;
}  // namespace vexel

namespace makeup {

constexpr float kInputDelay = 2.0f;      // touches and the back key after the scene is built
constexpr float kMainSoundDelay = 1.1f;  // the opening line
constexpr float kFlightTime = 0.5f;      // a put-on item's flight; touches stay off meanwhile
constexpr float kVoiceLock = 3.0f;       // a category voice line blocks the next one
constexpr float kPageLock = 1.0f;        // category buttons wait after a category page change
constexpr float kComplimentDelay = 0.1f;
constexpr float kIrisLean = 0.015f;     // share of the finger's offset the irises follow
constexpr unsigned char kDimmed = 100;  // opacity of an unusable arrow
constexpr unsigned char kUsable = 255;

// The item panels' pictures: the panel and its two page arrows.
constexpr const char* kSidePanel = "side-panel.png";
constexpr const char* kItemsUp = "next_dummy.png";
constexpr const char* kItemsDown = "prev_dummy.png";

constexpr const char* kTouchEnableKey = "touch_Enable";
constexpr const char* kChangeTextureKey = "change_Texture";

// Item slots, design units: above the panel, the rows, below the panel.
struct Slot {
  float x, y;
};
constexpr Slot kSlots4[6] = {{700, 1200}, {700, 746}, {700, 622}, {700, 492}, {700, 362}, {700, -500}};
constexpr Slot kSlots3[5] = {{696, 1200}, {696, 708}, {696, 519}, {696, 335}, {696, -500}};

// The scale of the level's plain pictures: (POSX, POSY).
vexel::Vec2 plainScale();
// A flying copy: a sprite of `picture` at scale 0, added at z.
vexel::Sprite* addFly(vexel::Node* parent, const std::string& picture, int z);
// repeat-forever(sequence(scale-to 1 s to 0.9·(POSX, POSY), scale-to 1 s to (POSX, POSY))):
// the pulse of the current category's button.
vexel::Action* categoryPulse();

}  // namespace makeup
