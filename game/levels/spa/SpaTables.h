#pragma once
// The data the Spa's pages, tools and steps differ in. The code in the other files of this
// folder reads these tables instead of repeating near-identical branches.

#include <cstdint>
#include <span>

#include "engine/base/geometry.h"
#include "game/levels/spa/Spa_View.h"

namespace vexel {
class RenderTexture;
class Sprite;
}  // namespace vexel

namespace spa {

using SpriteField = vexel::Sprite* Spa_View::*;
using TextureField = vexel::RenderTexture* Spa_View::*;

// --- the girl's picture ----------------------------------------------------------------------
// One part of the girl, or a row of alike parts (brow hairs, pimples, drops), as
// CreateCharacter builds them into the character layer, in building order (parts of equal
// z-order draw in that order). Positions are design units.
using SpriteSlots = std::span<vexel::Sprite*> (*)(Spa_View& view);
// The slot of one sprite field, or of every entry of a sprite array field.
template <vexel::Sprite* Spa_View::*field>
std::span<vexel::Sprite*> one(Spa_View& view) {
  return {&(view.*field), 1};
}
template <auto field>
std::span<vexel::Sprite*> each(Spa_View& view) {
  return view.*field;
}

// What fills the %d of a part's picture name.
enum class Number {
  None,
  Girl,      // the chosen girl's number
  Ordinal,   // the part's place in its row, from 1
  GirlLips,  // the chosen girl's everyday lips variant
};
enum class Scale {
  Squashed,  // (POSX, 0.85 POSY): the girl's pictures
  Plain,     // (POSX, POSY)
  Even,      // M both ways
};
// Moves down from the nominal place after the part is placed.
enum class Shift {
  None,
  Eye,   // Spa_View::kEyeOffset
  Brow,  // Spa_View::kBrowOffset
};
struct FacePart {
  SpriteSlots slots;
  const char* picture;
  Number number;
  vexel::Vec2 at;             // a single part's place
  const vexel::Vec2* places;  // a row's places, part i at places[i] (null: a single part)
  Scale scale;
  int z;
  Shift shift;
  bool visible;
  int opacity;  // set after the part is made; -1 leaves it as made
  bool falls;   // the endless fall of a water drop
};
// The parts made before the rings that mark the spots to treat, and the ones made after.
extern const std::span<const FacePart> kFaceParts;
extern const std::span<const FacePart> kOverlayParts;

// --- the tool panel ------------------------------------------------------------------------
// One slot of the panel: its page, the icon and (if any) the applier drawn over it. Positions
// are design units; rotations degrees clockwise. The slots of a page are consecutive rows, and
// pages follow each other from 1.
struct PanelSlot {
  int page;
  const char* icon;
  vexel::Vec2 iconAt;
  float iconRotation;
  uint8_t iconOpacity;
  const char* applier;  // null: no applier in this slot
  vexel::Vec2 applierAt;
  float applierRotation;
};
extern const std::span<const PanelSlot> kPanelSlots;

// --- touch began: which touch picks which tool ---------------------------------------------
enum class Kind { Reveal, Shower, Towel, PimpleRemover, BudRemover, Cucumber, Tweezer, NoseStrip, Laser };

// What must hold for a row to take the touch (besides the page).
enum class Gate {
  IconVisible,   // the icon is visible
  IconEnabled,   // the icon's opacity is not 150 (towels)
  ApplierReady,  // the applier is visible and runs no action (not jumping)
};

// One row of the pick-up table, tried in order; the first whose conditions hold takes the
// touch. `icon` / `applier`: the touch may lie in the slot's icon box / applier box.
struct PickupRow {
  int tool;
  int page;
  int slot;
  bool icon;
  bool applier;
  Gate gate;
  int cucumber;  // 1 = slice A, 2 = slice B, 0 = not a slice
};
extern const std::span<const PickupRow> kPickupRows;

// --- tools in hand -------------------------------------------------------------------------
// How a held tool follows the finger t on every move: the held sprite at t + held (z heldZ),
// the hit probe at t + probe with scale probeScale·avgScale (no probe when probeScale is 0),
// the eraser brush at brushScale·avgScale (reveal tools), and which applier goes hidden.
struct ToolSpec {
  Kind kind;
  int page;
  int slot;          // the panel slot the tool comes from and goes back to
  int reveal;        // reveal step 0..2 of Reveal and Shower tools of pages 1, 2, 4; else -1
  SpriteField held;  // null: the cucumber slice, chosen by heldCucumber
  vexel::Vec2 heldAt;
  int heldZ;
  vexel::Vec2 probeAt;
  float probeScale;
  float brushScale;
  bool hidesApplier;  // the slot's applier is hidden while the tool moves
  bool showsApplier;  // the release shows the slot's applier (else its icon)
};
// Indexed by tool id - 1; every tool is one step of the treatment.
extern const std::span<const ToolSpec> kTools;

// The plain tools in hand, built in this order: picture and rotation (degrees clockwise).
struct HandTool {
  SpriteField field;
  const char* picture;
  float rotation;
};
extern const std::span<const HandTool> kHandTools;

// --- the three reveal steps (foam, purple mask, yellow mask) -------------------------------
struct RevealStep {
  int index;  // 0 foam, 1 purple, 2 yellow
  int tool, showerTool, towelTool;
  int page;
  int applierSlot, showerSlot, towelSlot;
  SpriteField overlay;
  TextureField texture;
  SpriteField faceRegion;  // the box that must be rubbed; also the dirt layer its shower clears
  int spots;               // 7 or 14
  SpriteField heldApplier;
  vexel::Vec2 strokeAt;  // stroke target from the finger
  const char* rubSound;
  const char* completionVoice;
  bool completionGated;
  const char* towelVoice;
  // The completion sparkle needs the step not yet applied during this visit (the foam).
  bool sparkleOnlyFirstPerVisit;
};
extern const RevealStep kReveals[3];
// The reveal step of a tool id (applier, shower or towel), or null.
const RevealStep* revealOfTool(int tool);

// --- the cucumber mask (page 5) --------------------------------------------------------------
// Two slices laid on the eyes, washed off by the page's shower, then the drops towelled dry.
struct CucumberStep {
  int tool, showerTool, towelTool;
  int page;
  int sliceSlots[2];  // the panel slots whose appliers are slice A and slice B
  int showerSlot, towelSlot;
};
extern const CucumberStep kCucumbers;

// --- the tables the level plays by -------------------------------------------------------------
// The panel, the pick-up rows and the tools, as one set the level reads through. The level
// plays by defaultTables(); Spa_View::createWith() hands it another set (a test adding a
// tool), which must outlive the level. Page and step counts come from the rows.
struct Tables {
  std::span<const PanelSlot> slots;
  std::span<const PickupRow> pickups;
  std::span<const ToolSpec> tools;  // tool id i is tools[i - 1]

  int steps() const { return int(tools.size()); }
  // The highest page of any slot (0 without slots).
  int pages() const;
  // First and last slot of a page; an empty range (0, -1) for a page without slots.
  int firstSlot(int page) const;
  int lastSlot(int page) const;
  bool hasTool(int id) const { return id >= 1 && id <= steps(); }
  const ToolSpec& tool(int id) const { return tools[size_t(id - 1)]; }
};
const Tables& defaultTables();

// --- fixed places ----------------------------------------------------------------------------
extern const vexel::Vec2 kPimplePlaces[Spa_View::kPimples];
extern const vexel::Vec2 kDropPlaces[Spa_View::kDrops];
extern const vexel::Vec2 kLeftBrowPlaces[3];
extern const vexel::Vec2 kRightBrowPlaces[3];
extern const vexel::Vec2 kLeftEyePoint;
extern const vexel::Vec2 kRightEyePoint;
extern const vexel::Vec2 kNosePoint;
// The eye region of the page-5 shower (design units).
extern const vexel::Rect kEyeRegion;

}  // namespace spa
