/*
 * Draws a node tree into an off-screen texture of the window's size, writes it to a file and opens
 * the share sheet for it. Both early exits come before the hidden nodes or the level are altered,
 * and the screen is put back before the file is written, so a failed save also leaves it restored.
 */
#include "game/panel/PhotoCapture.h"

#include "engine/base/file_utils.h"
#include "engine/base/log.h"
#include "engine/director/director.h"
#include "engine/render/render_texture.h"
#include "engine/scene/layer.h"
#include "engine/texture/texture.h"
#include "game/app/SceneLayer.h"
#include "game/app/globals.h"
#include "game/bridge/demoClass.h"

using namespace vexel;

bool CapturePhotoAndShare(Node* subject, GameLayer* level, const std::vector<Node*>& hidden) {
  if (!subject) {
    log("Photo: nothing to draw; no photo taken");
    return false;
  }
  const Size win = Director::getInstance()->getWinSize();
  TextureCache::instance().removeAllTextures();

  RefPtr<RenderTexture> rt(RenderTexture::create(int(win.width), int(win.height)));
  if (!rt) {
    log("Photo: no render texture of %dx%d; no photo taken", int(win.width), int(win.height));
    return false;
  }
  rt->setPosition(Vec2(win.width / 2, win.height / 2));

  // Null entries are skipped here and in the loop that shows the nodes again, so a caller may pass
  // holders that were not made.
  for (Node* n : hidden)
    if (n) n->setVisible(false);
  IsScaleWithAnimation = false;
  if (level) level->setScaleY(1.0f);

  rt->begin();
  subject->visit();
  rt->end();

  IsScaleWithAnimation = true;
  // Back to the banner squeeze as it stood (ScaleMyView_Init clears IsScaleWithAnimation).
  if (level) level->ScaleMyView_Init();
  IsScaleWithAnimation = false;
  for (Node* n : hidden)
    if (n) n->setVisible(true);

  if (!rt->saveToFile(demoClass::kShareFileName)) {
    log("Photo: could not write \"%s\" in \"%s\"; nothing to share", demoClass::kShareFileName,
        FileUtils::instance().getWritablePath().c_str());
    return false;
  }
  log("Image Captured Successfully");
  demoClass::Open_Share_Sheet();
  return true;
}
