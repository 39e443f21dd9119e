// The Spa's tool panel: six pages of up to three tools along the bottom of the screen, turned
// with two arrows.

#include "engine/actions/action.h"
#include "engine/scene/sprite.h"
#include "game/app/Controls.h"
#include "game/app/globals.h"
#include "game/levels/spa/SpaTables.h"
#include "game/levels/spa/Spa_View.h"

using namespace vexel;

namespace {
constexpr const char* kPanelBackground = "Down_Panel.png";
constexpr const char* kArrow = "prev_dummy.png";
}  // namespace

// Names the files Create_Panel_Tools builds its sprites from, so a picture added there belongs
// here too. A slot without an applier adds just its icon.
std::vector<std::string> Spa_View::panelPictures() const {
  std::vector<std::string> out = {kPanelBackground, kArrow};
  for (const spa::PanelSlot& s : tables().slots) {
    out.push_back(s.icon);
    if (s.applier) out.push_back(s.applier);
  }
  return out;
}

void Spa_View::Create_Panel_Tools() {
  const float px = POSX(), py = POSY();
  // Set before Prev_Panel runs below, which reads it to pick the slots to show and the arrow to
  // dim.
  panelPage = 1;

  panelBackground = Sprite::create(kPanelBackground);
  panelBackground->setPosition(designPoint(384, 62));
  panelBackground->setScaleX(px);
  panelBackground->setScaleY(py);
  addChild(panelBackground, 0);

  nextArrow = Sprite::create(kArrow);
  nextArrow->setFlipX(true);
  nextArrow->setPosition(designPoint(720, 180));
  prevArrow = Sprite::create(kArrow);
  prevArrow->setPosition(designPoint(48, 180));
  for (Sprite* a : {nextArrow, prevArrow}) {
    a->setScaleX(px);
    a->setScaleY(py);
    addChild(a, 0);
  }

  const auto slots = tables().slots;
  for (size_t slot = 0; slot < slots.size(); ++slot) {
    const spa::PanelSlot& s = slots[slot];
    Sprite* icon = Sprite::create(s.icon);
    icon->setPosition(designPoint(s.iconAt.x, s.iconAt.y));
    icon->setRotation(s.iconRotation);
    icon->setOpacity(s.iconOpacity);
    icon->setScaleX(px);
    icon->setScaleY(py);
    addChild(icon, 0);
    // The index is the slot number that the page ranges and the pick-up rows use, so table order
    // matters.
    panelIcons[slot] = icon;
    if (s.applier) {
      Sprite* applier = Sprite::create(s.applier);
      applier->setPosition(designPoint(s.applierAt.x, s.applierAt.y));
      applier->setRotation(s.applierRotation);
      applier->setScaleX(px);
      applier->setScaleY(py);
      addChild(applier, 0);
      panelApplierIcons[slot] = applier;
    }
  }

  // Everything shrinks to nothing first, so that page 1 then pops in. Prev_Panel doesn't change
  // the page number; with page 1 it dims the back arrow.
  Hide_All_Tools();
  Prev_Panel();
  Create_UseTools();
  restartBlinking();
}

void Spa_View::Hide_All_Tools() {
  for (size_t slot = 0; slot < panelIcons.size(); ++slot)
    for (Sprite* s : {panelIcons[slot], panelApplierIcons[slot]})
      if (s) {
        // A pop-in still running would scale the sprite up again after it is set to 0.
        s->stopAllActions();
        s->setScale(0);
      }
  // A jump stopped in the air (a page turned within 0.3 s of a pick-up) would leave its
  // applier lifted for good: the appliers go back to their places.
  for (size_t slot = 0; slot < panelApplierIcons.size(); ++slot)
    if (Sprite* a = panelApplierIcons[slot]) {
      const Vec2 at = tables().slots[slot].applierAt;
      a->setPosition(designPoint(at.x, at.y));
    }
  setDropsVisible(false);
}

// Grows the page's sprites to the uniform scale M(), which replaces the separate x and y scales
// set at creation. The last slot is included in the range.
void Spa_View::showPage() {
  for (int slot = tables().firstSlot(panelPage); slot <= tables().lastSlot(panelPage); ++slot)
    for (Sprite* s : {panelIcons[slot], panelApplierIcons[slot]})
      if (s) s->runAction(EaseBackOut::create(ScaleTo::create(0.3f, M())));
}

// Expects panelPage to be the new page already. Having moved forward, there is a page to go back
// to, so the back arrow is lit.
void Spa_View::Next_Panel() {
  prevArrow->setOpacity(255);
  if (panelPage == tables().pages()) nextArrow->setOpacity(kUnavailableOpacity);
  showPage();
}

void Spa_View::Prev_Panel() {
  nextArrow->setOpacity(255);
  if (panelPage == 1) prevArrow->setOpacity(kUnavailableOpacity);
  showPage();
}

// The arrow page turn of the touch-began handler. True when the touch was taken.
bool Spa_View::turnPage(Sprite* arrow, int delta) {
  if (!arrow->getBoundingBox().containsPoint(touchPoint)) return false;
  // panelPage isn't clamped below, so its range rests on refusing an unavailable arrow here. On
  // false the touch goes on to the tool icons.
  if (isUnavailable(arrow) || arrow->getNumberOfRunningActions() != 0) return false;
  Tap_Sound();
  // The arrow stays busy for 0.2 + 0.2 + 0.4 = 0.8 s, and taps on it are refused meanwhile.
  arrow->runAction(
      Sequence::create(ScaleTo::create(0.2f, 1.1f * M()), ScaleTo::create(0.2f, M()), DelayTime::create(0.4f)));
  Hide_All_Tools();
  // Must follow the hiding and precede the call below: from page 2 with delta -1 it becomes 1, and
  // Prev_Panel then dims its arrow.
  panelPage += delta;
  if (delta > 0)
    Next_Panel();
  else
    Prev_Panel();
  return true;
}
