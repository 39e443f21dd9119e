// What each touch does in the dress-up level.
//
// A tap is tested in this order: "done", the thumbnail scroll buttons, the side panel's page
// arrows; the first of those that applies ends the tap. Otherwise the category thumbnails and
// then the items of the current category are tested (both may act on one tap).
//
// Only what is on show takes taps: the thumbnails of the thumbnail page shown and the items of
// the side-panel page shown. Thumbnails and items of other pages are shrunk to nothing or
// turned edge-on, but a zero-width box still "contains" the points on its edge, and a
// thumbnail scrolled away keeps its place while it shrinks; without this rule a tap on the
// middle of a worn item would take it off and then put on the invisible item parked behind it.

#include <cstdint>

#include "engine/actions/action.h"
#include "engine/audio/audio_engine.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/scene/touch.h"
#include "game/app/ParticleSetup.h"
#include "game/app/globals.h"
#include "game/levels/dressup/DressUpMotion.h"
#include "game/levels/dressup/P4_DressUp.h"
#include "game/panel/SettingPanel.h"

using namespace vexel;
using dressup::kCategories;

namespace {

constexpr const char* kClick = "Other button.mp3";
constexpr const char* kTap = "Tap button.mp3";

void play(const char* file) { AudioEngine::getInstance()->playEffect(file); }
void play(const std::string& file) { AudioEngine::getInstance()->playEffect(file.c_str()); }

const Touch* firstTouch(const TouchList& touches) {
  for (const Touch* t : touches)
    if (t) return t;
  return nullptr;
}

bool idle(const Node* n) { return n->getNumberOfRunningActions() == 0; }

// Whether a point in a parent's space (nothing: the parent is shrunk to nothing) is inside a
// child's box.
bool inBox(const Node* child, const std::optional<Point>& p) { return p && child->getBoundingBox().containsPoint(*p); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Touch handlers

void P4_DressUp::onTouchesBegan(const TouchList& touches, Event*) {
  const Touch* t = firstTouch(touches);
  if (!t || !updateTouchPoint(touches)) return;
  // The girl's space only places what flies onto her and leans her eyes: where she is shrunk
  // to nothing, the last place serves.
  bodyTouchPoint = touchToNodeSpace(bodySprite, t).value_or(bodyTouchPoint);
  panelTouchPoint = touchToNodeSpace(sidePanel, t);
  log("POSX*%0.0f,POSY*%0.0f", touchPoint.x, touchPoint.y);

  if (tapDone() || tapScrollUp() || tapScrollDown() || tapPanelUp() || tapPanelDown()) return;
  tapCategory();
  tapItem();
}

void P4_DressUp::onTouchesMoved(const TouchList& touches, Event*) {
  const Touch* t = firstTouch(touches);
  if (!t) return;
  updateTouchPoint(touches);
  bodyTouchPoint = touchToNodeSpace(bodySprite, t).value_or(bodyTouchPoint);
  log("POSX*%0.0f,POSY*%0.0f", touchPoint.x, touchPoint.y);
  if (touchPoint.x < sidePanel->getBoundingBox().getMinX())
    DoEyeRotation();
  else
    StopEyeRotation();
}

void P4_DressUp::onTouchesEnded(const TouchList& touches, Event*) {
  const Touch* t = firstTouch(touches);
  if (!t) return;
  updateTouchPoint(touches);
  bodyTouchPoint = touchToNodeSpace(bodySprite, t).value_or(bodyTouchPoint);
  StopEyeRotation();
}

// ---------------------------------------------------------------------------------------------
// The taps

bool P4_DressUp::tapDone() {
  if (!doneButton->getBoundingBox().containsPoint(touchPoint)) return false;
  play(kClick);
  SettingPanel* panel = settingPanel();
  if (panel) panel->DressupDone();
  for (vexel::Menu* holder : {shareHolder, menuHolder}) {
    holder->setEnabled(true);
    holder->setVisible(true);
  }
  touchesOffFor(0.5f);
  if (panel) {
    if (panel->nextItem) panel->nextItem->setScale(0);
    if (panel->prevItem) panel->prevItem->setScale(0);
  }
  menuItem->runAction(dressup::motion::pulse(M() * 0.8f, M(), 0.6f, 0.5f));

  sidePanel->runAction(MoveTo::create(0.5f, Vec2(designPoint(900, 0).x, sidePanel->getPositionY())));
  doneButton->runAction(Spawn::create(MoveTo::create(0.5f, Vec2(designPoint(900, 0).x, doneButton->getPositionY())),
                                      RotateBy::create(0.5f, -360)));
  if (P4_Parti) P4_Parti->ResetParticle(true, designPoint(1, 1), 0);

  const float below = designPoint(0, -500).y;
  thumbUpButton->runAction(MoveTo::create(0.5f, Vec2(thumbUpButton->getPositionX(), below)));
  thumbDownButton->runAction(MoveTo::create(0.5f, Vec2(thumbUpButton->getPositionX(), below)));
  for (int c = 1; c <= kCategories; ++c)
    thumbs[c]->runAction(MoveTo::create(0.5f, Vec2(thumbs[c]->getPositionX(), below)));
  return true;
}

bool P4_DressUp::tapScrollUp() {
  if (!thumbUpButton->getBoundingBox().containsPoint(touchPoint) || thumbUpButton->getOpacity() != kAvailable ||
      !idle(thumbUpButton))
    return false;
  play(kClick);
  --thumbPage;
  log("%d cound", thumbPage);
  thumbUpButton->runAction(dressup::motion::dip(M() * 0.8f, M(), 0.5f, 0.3f));
  if (thumbPage == 1) {
    thumbDownButton->setOpacity(kAvailable);
    for (int c : {7, 8, 9, 1, 2, 3}) hideThumb(c);
    for (int c : {4, 5, 6}) showThumb(c);
  } else if (thumbPage == 0) {
    thumbUpButton->setOpacity(kUnavailableOpacity);
    for (int c : {4, 5, 6}) hideThumb(c);
    for (int c : {1, 2, 3}) showThumb(c);
  }
  return true;
}

bool P4_DressUp::tapScrollDown() {
  if (!thumbDownButton->getBoundingBox().containsPoint(touchPoint) || thumbDownButton->getOpacity() != kAvailable ||
      !idle(thumbDownButton))
    return false;
  play(kClick);
  ++thumbPage;
  log("%d cound", thumbPage);
  thumbUpButton->setOpacity(kAvailable);
  thumbDownButton->runAction(dressup::motion::dip(M() * 0.8f, M(), 0.5f, 0.3f));
  if (thumbPage == 1) {
    for (int c : {1, 2, 3}) hideThumb(c);
    for (int c : {4, 5, 6}) showThumb(c);
  } else if (thumbPage == 2) {
    thumbDownButton->setOpacity(kUnavailableOpacity);
    for (int c : {1, 2, 3, 4, 5, 6}) hideThumb(c);
    for (int c : {7, 8, 9}) showThumb(c);
  }
  return true;
}

bool P4_DressUp::tapPanelUp() {
  if (!inBox(panelUpArrow, panelTouchPoint) || panelUpArrow->getOpacity() != kAvailable) return false;
  play(kClick);
  touchesOffFor(0.8f);
  panelDownArrow->setOpacity(kAvailable);
  --panelPage;
  log("Value increase :: %d", panelPage);
  const int c = currentCategory;
  if (panelPage == 0) {
    panelUpArrow->setOpacity(kUnavailableOpacity);
    for (int j = 4; j <= 6; ++j) hideItem(c, j);
    for (int j = 1; j <= 3; ++j) showItem(c, j);
  } else if (panelPage == 1) {
    for (int j = 7; j <= 9; ++j) hideItem(c, j);
    for (int j = 4; j <= 6; ++j) showItem(c, j);
  }
  return true;
}

bool P4_DressUp::tapPanelDown() {
  if (!inBox(panelDownArrow, panelTouchPoint) || panelDownArrow->getOpacity() != kAvailable) return false;
  play(kClick);
  touchesOffFor(0.8f);
  panelUpArrow->setOpacity(kAvailable);
  ++panelPage;
  log("Value increase :: %d", panelPage);
  const int c = currentCategory;
  if (panelPage == 1) {
    for (int j = 1; j <= 3; ++j) hideItem(c, j);
    for (int j = 4; j <= 6; ++j) showItem(c, j);
  } else if (panelPage == 2) {
    panelDownArrow->setOpacity(kUnavailableOpacity);
    for (int j = 4; j <= 6; ++j) hideItem(c, j);
    for (int j = 7; j <= 9; ++j) showItem(c, j);
  }
  return true;
}

bool P4_DressUp::tapCategory() {
  for (int c = 1; c <= kCategories; ++c) {
    if (dressup::pageOf(c) != thumbPage || c == currentCategory) continue;
    if (!thumbs[c]->getBoundingBox().containsPoint(touchPoint)) continue;

    const int old = currentCategory;
    panelPage = 0;
    sidePanel->runAction(dressup::motion::panelRefresh(designPoint(990, 512), panelRest()));
    play(kTap);
    play(dressup::voiceOver(c));
    touchesOffFor(0.8f);

    // The old category's items on show turn away: page 0 shows 1-3, pages 1 and 2 show some
    // of 4..count (turning the hidden ones too changes nothing).
    if (panelUpArrow->getOpacity() == kAvailable) {
      for (int j = 4; j <= itemCount[old]; ++j) panelItems[old][j]->runAction(dressup::motion::itemFlipOut());
    } else if (panelDownArrow->getOpacity() == kAvailable) {
      for (int j = 1; j <= 3; ++j) panelItems[old][j]->runAction(dressup::motion::itemFlipOut());
    }
    for (int j = 1; j <= 3; ++j) panelItems[c][j]->runAction(dressup::motion::itemFlipIn());
    panelDownArrow->setOpacity(kAvailable);
    panelUpArrow->setOpacity(kUnavailableOpacity);

    // The old thumbnail stops pulsing. One scrolled away is shrinking or gone already (its
    // pulse went with the scroll); stopping it would freeze it half-shrunk in the column.
    if (dressup::pageOf(old) == thumbPage) {
      thumbs[old]->stopAllActions();
      thumbs[old]->setScale(M());
    }
    thumbs[c]->runAction(dressup::motion::pulse(M() * 0.9f, M(), 0.2f, 0.2f));

    currentCategory = c;
    if (!categoryVisited[c]) {
      categoryVisited[c] = 1;
      log("Come ");
    }
    return true;
  }
  return false;
}

void P4_DressUp::tapItem() {
  const int c = currentCategory;
  const int last = dressup::lastOnPage(c, panelPage);
  for (int j = dressup::firstOnPage(panelPage); j <= last; ++j) {
    Sprite* item = panelItems[c][j];
    if (!item || !inBox(item, panelTouchPoint)) continue;

    item->runAction(dressup::motion::dip(0.9f, 1.0f, 0.2f, 0.2f));
    touchesOffFor(0.5f);
    if (j == selectedItam[c]) {
      // The item worn comes off at once, and so does the choice the make-up level shares
      // (gown, earrings, hair): otherwise what was just taken off would be back next visit.
      play(kTap);
      selectedItam[c] = 0;
      if (int* shared = dressup::category(c).tiedGlobal) *shared = 0;
      wornSprites[c]->setTexture(dressup::wornPicture(c, 0));
      continue;
    }
    putOn(c, j);
    return;
  }
}

void P4_DressUp::putOn(int c, int j) {
  // The burst goes off where the item is worn: the worn picture's place in the body picture,
  // taken through the body's transform into the celebration layer.
  if (P4_Parti) {
    const Vec2 onScreen = bodySprite->convertToWorldSpace(wornSprites[c]->getPosition());
    // A celebration layer shrunk to nothing would show no burst anywhere.
    if (const std::optional<Vec2> at = P4_Parti->convertToNodeSpace(onScreen)) P4_Parti->ResetParticle(false, *at, 0);
  }

  ++complimentCounter;
  if (complimentCounter % 2 == 0) play(dressup::compliment(random32()));

  selectedItam[c] = j;
  if (categoryVisited[c] && !categoryChanged[c]) {
    categoryChanged[c] = 1;
    ++changedCount;
    log("tap %d===", changedCount);
    if (changedCount == kCategories) doneButton->runAction(dressup::motion::pulse(M() * 0.8f, M(), 0.5f, 0.5f));
  }
  play("SPARKLE 1.mp3");

  Sprite* fly = flySprites[c];
  fly->stopAllActions();
  fly->setPosition(bodyTouchPoint);
  fly->setTexture(dressup::wornPicture(c, j));
  fly->runAction(dressup::motion::flight(wornSprites[c]->getPosition()));

  scheduleOnce([this](float) { ChangeTexture(); }, 0.5f, "ChangeTexture");
}

void P4_DressUp::ChangeTexture() {
  const int c = currentCategory;
  wornSprites[c]->setTexture(dressup::wornPicture(c, selectedItam[c]));
  for (int k = 1; k <= kCategories; ++k)
    if (int* shared = dressup::category(k).tiedGlobal) *shared = selectedItam[k];
  log("Selected Hair %d ==", selectedHair);
}

// ---------------------------------------------------------------------------------------------
// Thumbnails and items coming and going

void P4_DressUp::showThumb(int c) {
  thumbs[c]->stopAllActions();
  thumbs[c]->setPosition(thumbPoints[c]);
  thumbs[c]->runAction(dressup::motion::thumbIn(M()));
}

void P4_DressUp::hideThumb(int c) {
  thumbs[c]->stopAllActions();
  thumbs[c]->runAction(dressup::motion::thumbOut());
}

void P4_DressUp::showItem(int c, int j) {
  if (j > itemCount[c]) return;
  panelItems[c][j]->stopAllActions();
  panelItems[c][j]->runAction(dressup::motion::itemIn());
}

void P4_DressUp::hideItem(int c, int j) {
  if (j > itemCount[c]) return;
  panelItems[c][j]->stopAllActions();
  panelItems[c][j]->runAction(dressup::motion::itemOut());
}

// ---------------------------------------------------------------------------------------------
// The eyes follow the finger

void P4_DressUp::DoEyeRotation() {
  const Size& screen = My_ScreenSize;
  const Vec2 lean = (bodyTouchPoint - Vec2(screen.width / 2, screen.height / 2 + 80)) * 0.0065f;
  eyeBallSprite->setPosition(eyeRest() + lean);
}

void P4_DressUp::StopEyeRotation() {
  if (idle(eyeBallSprite)) eyeBallSprite->runAction(MoveTo::create(0.2f, eyeRest()));
}
