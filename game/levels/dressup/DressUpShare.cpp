// The photo taken with the dress-up level's own share button (shown after "done"): the whole
// scene without the setting panel and without the level's menu and share buttons.

#include <vector>

#include "engine/audio/audio_engine.h"
#include "game/app/globals.h"
#include "game/levels/dressup/DressUpMotion.h"
#include "game/levels/dressup/P4_DressUp.h"
#include "game/panel/PhotoCapture.h"
#include "game/panel/SettingPanel.h"

using namespace vexel;

void P4_DressUp::Share() {
  // No input until the photo is handed over: touchEnable brings touches, the back key and,
  // through reenableMenus, both buttons back after 1.5 s.
  setKeypadEnabled(false);
  menuHolder->setEnabled(false);
  shareHolder->setEnabled(false);
  reenableMenus = 1;
  touchesOffFor(1.5f);

  shareItem->runAction(dressup::motion::pressBounce(buttonScale, M()));
  AudioEngine::getInstance()->playEffect("Other button.mp3");

  std::vector<Node*> hidden;
  if (SettingPanel* panel = settingPanel()) hidden.push_back(panel);
  hidden.push_back(menuHolder);
  hidden.push_back(shareHolder);
  Node* subject = getParent() ? getParent() : static_cast<Node*>(this);
  CapturePhotoAndShare(subject, this, hidden);
}
