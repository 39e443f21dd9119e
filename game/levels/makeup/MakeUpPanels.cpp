// The make-up level's category buttons (three pages of them), the seven item panels and their
// paging arrows.

#include <algorithm>

#include "engine/actions/action.h"
#include "engine/audio/audio_engine.h"
#include "engine/base/log.h"
#include "engine/scene/layer.h"
#include "engine/scene/menu.h"
#include "engine/scene/sprite.h"
#include "game/app/Controls.h"
#include "game/app/globals.h"
#include "game/levels/makeup/MakeUpLayout.h"
#include "game/levels/makeup/P3_MakeUp_View.h"

using namespace vexel;
using makeup::Category;

namespace {

void playEffect(const char* file) { AudioEngine::getInstance()->playEffect(file); }

// The hair panel shows three items a page and has its own arrow layout.
bool threePerPage(Category c) { return c == Category::Hair; }

// Used both when an arrow is built and as the end of its press, so a tapped arrow returns to the
// size it started with.
float arrowRestScale(Category c) { return threePerPage(c) ? M() : 0.9f * M(); }

// The press of a panel arrow: squeezed to (POSX, 0.7·POSY) and back to its resting scale.
Action* arrowPress(float rest) {
  // The two scalings take 0.6 s together. panelArrow refuses a press while the arrow has running
  // actions, so this animation is also the pause between two page turns.
  return Sequence::create(ScaleTo::create(0.3f, POSX(), 0.7f * POSY()), ScaleTo::create(0.3f, rest),
                          MoveBy::create(0.0f, Vec2(0, 0)));
}

// The press of a category page arrow.
Action* pageArrowPress() { return Sequence::create(ScaleTo::create(0.2f, 0.8f * M()), ScaleTo::create(0.2f, M())); }

// A category page sliding in from `fromX`.
Action* pageSlide(float fromX) {
  // The zero-time move puts the page at its starting side first. Without it the slide would begin
  // wherever the page was parked, x = 10000, and rush across in the same 0.3 s.
  return Sequence::create(MoveTo::create(0.0f, designPoint(fromX, 0)), MoveTo::create(0.3f, designPoint(0, 0)));
}

}  // namespace

// Creates all three pages at once and hides the later two far off to the side; Next and Previous
// then only move layers. The buttons and their holders are stored through the row's member
// pointers, which is how selectCategory finds them again.
void P3_MakeUp_View::buildCategoryPages() {
  for (int p = 0; p < 3; ++p) {
    categoryPages[p] = Layer::create();
    addChild(categoryPages[p], 21);
  }
  // Buttons in the order of the bottom panel's pages: hair, eye lens, lipstick; eyelash, eye
  // shadow, earrings; blush.
  for (Category c : kButtonOrder) {
    const makeup::CategorySpec& row = makeup::spec(c);
    // The lambda keeps its own copy of the member pointer, so each button calls its own category's
    // select method after the loop has moved on.
    auto select = row.select;
    const Button b = addButton(
        categoryPages[row.page], 0, row.buttonPicture, "", [this, select](Ref*) { (this->*select)(); },
        designPoint(row.buttonX, row.buttonY), makeup::plainScale());
    this->*row.button = b.item;
    this->*row.buttonMenu = b.holder;
  }
  categoryPages[1]->setPosition(designPoint(10000, 0));
  categoryPages[2]->setPosition(designPoint(10000, 0));
}

// Builds a category's panel with its first page in the rows and the other items waiting below.
// Items get tags 1000·k + n, so the third earring is 4003, and the arrows 100·k and 100·k + 1,
// which panelArrow uses to tell up from down.
void P3_MakeUp_View::buildPanel(Category c) {
  const makeup::CategorySpec& row = makeup::spec(c);
  ItemPanel& panel = panelOf(c);
  panel.layer = Layer::create();
  addChild(panel.layer, 0);

  panel.background = addSprite(panel.layer, makeup::kSidePanel, designPoint(685, 553), 0, makeup::plainScale());

  const int below = row.pageSize + 1;
  for (int n = 1; n <= row.itemCount; ++n) {
    Sprite* item = Sprite::create(makeup::formatName(row.itemPicture, n));
    item->setScale(threePerPage(c) ? POSY() : M());
    panel.layer->addChild(item, 0);
    item->setTag(1000 * row.k + n);
    // Must come before placeItem, which looks the sprite up in this array and quietly does nothing
    // when the entry is null.
    panel.items[n] = item;
    placeItem(c, n, below);
  }
  for (int n = 1; n <= std::min(row.pageSize, row.itemCount); ++n) placeItem(c, n, n);

  auto arrow = row.arrow;
  auto callback = [this, arrow](Ref* sender) { (this->*arrow)(sender); };
  const int arrowZ = threePerPage(c) ? 20 : 2;
  const Button up =
      addButton(panel.layer, arrowZ, makeup::kItemsUp, "", callback, designPoint(715, 839), arrowRestScale(c));
  const Button down = addButton(panel.layer, arrowZ, makeup::kItemsDown, "", callback,
                                threePerPage(c) ? designPoint(705, 245) : designPoint(715, 262), arrowRestScale(c));
  panel.upArrow = up.item;
  panel.upMenu = up.holder;
  panel.downArrow = down.item;
  panel.downMenu = down.holder;
  panel.upArrow->setTag(100 * row.k);
  panel.downArrow->setTag(100 * row.k + 1);
  for (MenuItemImage* a : {panel.upArrow, panel.downArrow}) a->setRotation(-90);
  // A fresh panel shows page one, so there is nothing to page up to. The opacity is more than a
  // look: panelArrow reads it to decide whether the arrow works.
  panel.upArrow->setOpacity(makeup::kDimmed);
}

void P3_MakeUp_View::placeItem(Category c, int n, int slot) {
  const makeup::CategorySpec& row = makeup::spec(c);
  // Numbers outside 1..itemCount are ignored on purpose: panelArrow asks for full pages even where
  // the last one is short. The slot is not checked and must lie in 0..pageSize + 1.
  Sprite* item = n >= 1 && n <= row.itemCount ? panelOf(c).items[n] : nullptr;
  if (!item) return;
  // Slot 0 is above the panel, 1..pageSize the rows, pageSize + 1 below the panel.
  item->setPosition(threePerPage(c) ? panelSlots3[slot] : panelSlots4[slot]);
}

void P3_MakeUp_View::showFirstPage(Category c) {
  const makeup::CategorySpec& row = makeup::spec(c);
  // Clears the rows first, because the panel may have been left on a later page whose items would
  // otherwise overlap the first page's.
  for (int n = 1; n <= row.itemCount; ++n) placeItem(c, n, row.pageSize + 1);
  for (int n = 1; n <= std::min(row.pageSize, row.itemCount); ++n) placeItem(c, n, n);
}

// --- category buttons -----------------------------------------------------------------------

void P3_MakeUp_View::selectHair() { selectCategory(Category::Hair); }
// The rows store these as member functions without arguments, so each category needs its own entry
// that fixes which one selectCategory opens.
void P3_MakeUp_View::selectEyeBall() { selectCategory(Category::EyeBall); }
void P3_MakeUp_View::selectLipstick() { selectCategory(Category::Lips); }
void P3_MakeUp_View::selectEyeLash() { selectCategory(Category::EyeLash); }
void P3_MakeUp_View::selectEyeShadow() { selectCategory(Category::EyeShadow); }
// The earrings row uses the EyeBrow members throughout: this method, eyeBrowAction, eyeBrowTag and
// eyeBrowPrevTag.
void P3_MakeUp_View::selectEyeBrow() { selectCategory(Category::EarRing); }
void P3_MakeUp_View::selectBlush() { selectCategory(Category::Blush); }

// Opens a category: it slides that panel in, sends the others off screen, sets the category's
// flag, returns the panel to page one and moves the pulse to the pressed button.
void P3_MakeUp_View::selectCategory(Category c) {
  if (!categoriesEnabled) return;
  const makeup::CategorySpec& row = makeup::spec(c);
  playEffect("Tap button.mp3");
  // vocalBusy also guarantees that at most one "vocal_true" timer is pending from here. The line
  // is tested for null because the earrings have none.
  if (!vocalBusy) {
    vocalBusy = true;
    if (row.voiceLine) playEffect(row.voiceLine);
    scheduleOnce([this](float) { vocal_true(); }, makeup::kVoiceLock, "vocal_true");
  }

  MenuItemImage* button = this->*row.button;
  button->runAction(Sequence::create(RotateTo::create(0.1f, -5), RotateTo::create(0.1f, 5), RotateTo::create(0.1f, 0)));

  // All panels stop before any is placed. A panel still in its 0.8 s slide would otherwise carry
  // on moving and undo the setPosition that sends it away.
  for (const makeup::CategorySpec& other : makeup::rows()) panelOf(other.category).layer->stopAllActions();
  for (const makeup::CategorySpec& other : makeup::rows()) {
    Layer* layer = panelOf(other.category).layer;
    if (other.category == c)
      layer->runAction(EaseBackOut::create(MoveTo::create(0.8f, designPoint(10, 1))));
    else
      layer->setPosition(designPoint(1000, 0));
  }

  // Clearing everything first leaves exactly one of these flags at 1. Hair needs the else branch
  // because isHair is a global, which a pointer to member cannot name.
  isBlush = isEyeBall = isEyeLash = isEarRing = isEyeShadow = isLips = 0;
  isHair = 0;
  if (row.flag)
    this->*row.flag = 1;
  else
    isHair = 1;
  // countUp is the number of the first item in the rows. It has to be reset together with
  // showFirstPage, since panelArrow works out from it which items to move.
  countUp = 1;

  showFirstPage(c);
  ItemPanel& panel = panelOf(c);
  panel.upArrow->setOpacity(makeup::kDimmed);
  panel.downArrow->setOpacity(makeup::kUsable);

  // The open category's button is disabled, so it cannot be tapped again and gather a second
  // endless pulse; choosing another category enables it again.
  for (const makeup::CategorySpec& other : makeup::rows()) (this->*other.button)->setEnabled(other.category != c);
  button->runAction(makeup::categoryPulse());
  // The pulse repeats forever, so the button chosen before keeps throbbing unless it is stopped
  // here.
  for (const makeup::CategorySpec& other : makeup::rows())
    if (other.category != c) (this->*other.button)->stopAllActions();
}

// --- panel arrows ---------------------------------------------------------------------------

void P3_MakeUp_View::blushAction(Ref* sender) { panelArrow(Category::Blush, sender); }
// As with the select methods, each arrow callback only adds its category; up and down share one
// callback and are told apart by the sender's tag.
void P3_MakeUp_View::eyeBallAction(Ref* sender) { panelArrow(Category::EyeBall, sender); }
void P3_MakeUp_View::eyeShadowAction(Ref* sender) { panelArrow(Category::EyeShadow, sender); }
void P3_MakeUp_View::eyeBrowAction(Ref* sender) { panelArrow(Category::EarRing, sender); }
void P3_MakeUp_View::eyeLashAction(Ref* sender) { panelArrow(Category::EyeLash, sender); }
void P3_MakeUp_View::hairAction(Ref* sender) { panelArrow(Category::Hair, sender); }
void P3_MakeUp_View::lipsAction(Ref* sender) { panelArrow(Category::Lips, sender); }

// Turns a panel's page by moving sprites between slots: the current page leaves the rows, then its
// neighbour fills them. With 10 items and 4 a page, countUp goes 1, 5, 9 downwards and back the
// same way.
void P3_MakeUp_View::panelArrow(Category c, Ref* sender) {
  auto* pressed = dynamic_cast<Node*>(sender);
  if (!pressed) return;
  const int tag = pressed->getTag();
  vexel::log("Tag %d ", tag);
  const makeup::CategorySpec& row = makeup::spec(c);
  ItemPanel& panel = panelOf(c);
  const int P = row.pageSize, last = row.itemCount;
  const int below = P + 1;
  // A reference, so the changes below reach countUp itself. All panels share the one counter,
  // which works because selectCategory resets it whenever a panel opens.
  int& c0 = countUp;

  if (tag == 100 * row.k) {
    MenuItemImage* up = panel.upArrow;
    // A dimmed arrow still receives taps; this test is what makes it inactive.
    if (up->getOpacity() != makeup::kUsable || up->getNumberOfRunningActions() > 0) return;
    playEffect("Other button.mp3");
    up->runAction(arrowPress(arrowRestScale(c)));
    panel.downArrow->setOpacity(makeup::kUsable);
    vexel::log("cound Up =%d", c0);
    // The limit matters on a short last page: from countUp 9 with 10 items, only 9 and 10 go
    // below, then 5 to 8 take rows 1 to 4.
    for (int n = c0; n <= std::min(c0 + P - 1, last); ++n) placeItem(c, n, below);
    for (int i = 1; i <= P; ++i) placeItem(c, c0 - P + i - 1, i);
    // Tested before the counter changes, so c0 - P is the page now showing: from 5 with 4 a page
    // it is 1, and the arrow dims.
    if (c0 - P <= 1) up->setOpacity(makeup::kDimmed);  // the first page is shown
    c0 -= P;
  } else if (tag == 100 * row.k + 1) {
    MenuItemImage* down = panel.downArrow;
    if (down->getOpacity() != makeup::kUsable || down->getNumberOfRunningActions() > 0) return;
    playEffect("Other button.mp3");
    down->runAction(arrowPress(arrowRestScale(c)));
    panel.upArrow->setOpacity(makeup::kUsable);
    vexel::log("cound Up =%d", c0);
    for (int n = c0; n <= std::min(c0 + P - 1, last); ++n) placeItem(c, n, 0);
    // May run past the last item: from 5 with 4 a page it asks for 9 to 12, and placeItem skips 11
    // and 12, leaving those rows empty.
    for (int i = 1; i <= P; ++i) placeItem(c, c0 + P + i - 1, i);
    // c0 + 2P would be the first item of the page after the new one. For hair, 9 items by 3, from
    // 1 it is 7 and the arrow stays usable; from 4 it is 10, past the end, and the arrow dims.
    if (c0 + 2 * P > last) down->setOpacity(makeup::kDimmed);  // the last page is shown
    c0 += P;
  }
}

// --- category pages -------------------------------------------------------------------------

void P3_MakeUp_View::Next() {
  // The opacity is kept on the menu holder but the press animation runs on the item, so both are
  // asked.
  if (categoryNextMenu->getOpacity() != makeup::kUsable || categoryNextItem->getNumberOfRunningActions() > 0) return;
  categoriesEnabled = false;
  // Each page change holds the category buttons for the full second.
  unschedule("Select_Item_true");
  scheduleOnce([this](float) { Select_Item_true(); }, makeup::kPageLock, "Select_Item_true");
  categoryNextItem->runAction(pageArrowPress());
  // From here categoryPage is the page being opened. Reaching 2 dims this arrow, which stops the
  // count from going further.
  ++categoryPage;
  vexel::log("tap %d", categoryPage);
  if (categoryPage == 1) {
    playEffect("Other button.mp3");
    categoryPages[1]->runAction(pageSlide(2000));
    categoryPages[0]->setPosition(designPoint(10000, 0));
    categoryPrevMenu->setOpacity(makeup::kUsable);
  } else if (categoryPage == 2) {
    playEffect("Other button.mp3");
    categoryNextMenu->setOpacity(makeup::kDimmed);
    categoryPages[2]->runAction(pageSlide(2000));
    categoryPages[1]->setPosition(designPoint(10000, 0));
  }
}

void P3_MakeUp_View::Previous() {
  if (categoryPrevMenu->getOpacity() != makeup::kUsable || categoryPrevItem->getNumberOfRunningActions() > 0) return;
  categoriesEnabled = false;
  unschedule("Select_Item_true");
  scheduleOnce([this](float) { Select_Item_true(); }, makeup::kPageLock, "Select_Item_true");
  categoryPrevItem->runAction(pageArrowPress());
  --categoryPage;
  vexel::log("tap %d", categoryPage);
  if (categoryPage == 0 && categoryPages[0]->getNumberOfRunningActions() == 0) {
    playEffect("Other button.mp3");
    categoryPrevMenu->setOpacity(makeup::kDimmed);
    // Pages come back from the left here, whereas Next brings them in from x = 2000 on the right.
    categoryPages[0]->runAction(pageSlide(-1000));
    categoryPages[1]->setPosition(designPoint(10000, 0));
  } else if (categoryPage == 1 && categoryPages[1]->getNumberOfRunningActions() == 0) {
    playEffect("Other button.mp3");
    categoryPages[1]->runAction(pageSlide(-1000));
    categoryPages[2]->setPosition(designPoint(10000, 0));
    // Next dimmed its own arrow on reaching page 2, so stepping back to page 1 has to make it
    // usable again.
    categoryNextMenu->setOpacity(makeup::kUsable);
  }
}
