/*
 * Plays one self-contained scene on the engine, with pictures computed in memory, and turns host
 * events into something visible or logged. DemoHost::start() runs the application, whose launch
 * sets the design resolution and then runs a scene holding one EngineDemo layer. That layer
 * registers itself in g_demo, the path by which banner events reach it. Touches and button presses
 * come through the engine instead, and both end in burst().
 */
#include "host/velmora/demo.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "engine/actions/action.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/director/director.h"
#include "engine/director/gl_view.h"
#include "engine/director/notification_center.h"
#include "engine/scene/menu.h"
#include "engine/texture/texture.h"

namespace velmora {

using namespace vexel;

namespace {

// Set by init(). The destructor clears it only if it still names the dying layer, so an older
// layer's end cannot wipe out the registration of a newer one.
EngineDemo* g_demo = nullptr;

// Rounds to nearest, so 127.5 becomes 128. Clamping comes first: the largest sum is then 255.5,
// which still truncates to 255 and fits the byte.
uint8_t clampByte(float v) { return uint8_t(std::clamp(v, 0.0f, 255.0f) + 0.5f); }

// Premultiplied RGBA picture of size w x h whose coverage at each pixel centre comes from `cover`.
template <class F>
Texture2D* generated(const std::string& key, int w, int h, Color3B c, F cover) {
  // A hit returns the cached texture without looking at size, colour or `cover`, so whatever can
  // change the picture has to be part of the key, as the colour is for discs.
  if (Texture2D* t = TextureCache::instance().getTextureForKey(key)) return t;
  Image img;
  img.width = w;
  img.height = h;
  img.rgba.resize(std::size_t(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // `cover` may return any number: negative counts as outside and above 1 as fully inside. A
      // distance to the edge in pixels therefore works directly as coverage.
      const float a = std::clamp(cover(x + 0.5f, y + 0.5f), 0.0f, 1.0f);
      uint8_t* p = &img.rgba[(std::size_t(y) * w + x) * 4];
      // The colour is multiplied by the coverage too, as premultiplied alpha needs: a half covered
      // white pixel is stored as 128, 128, 128, 128.
      p[0] = clampByte(c.r * a);
      p[1] = clampByte(c.g * a);
      p[2] = clampByte(c.b * a);
      p[3] = clampByte(255 * a);
    }
  }
  return Texture2D::createWithImage(std::move(img), key);
}

Texture2D* discTexture(Color3B c) {
  const std::string key = "demo:disc:" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
  return generated(key, 64, 64, c, [](float x, float y) {
    // Full coverage up to 29 pixels from the centre, one half at 29.5 and none from 30 on, which
    // leaves a clear border of 2 pixels in the 64 pixel picture.
    const float d = std::hypot(x - 32, y - 32);
    return 30.0f - d;  // one pixel of soft edge
  });
}

Texture2D* starTexture() {
  return generated("demo:star", 96, 96, Color3B{255, 220, 90}, [](float x, float y) {
    const float dx = x - 48, dy = 48 - y;
    const float r = std::hypot(dx, dy);
    const float a = std::atan2(dy, dx);
    // Five points: the radius swings between 18 and 46 around the circle.
    const float edge = 32 + 14 * std::cos(5 * a);
    // Measured along the radius rather than across the edge, so the soft rim is thinner on the
    // slanted sides than at the tips.
    return edge - r;
  });
}

Texture2D* buttonTexture() {
  return generated("demo:button", 220, 80, Color3B{240, 120, 170}, [](float x, float y) {
    // Distance from a core line running from x 40 to x 180 at y 40. With radius 38 this gives a
    // capsule from x 2 to 218 and y 2 to 78.
    const float rx = std::max(std::fabs(x - 110) - 70, 0.0f), ry = std::max(std::fabs(y - 40) - 0.0f, 0.0f);
    return 38.0f - std::hypot(rx, ry);
  });
}

}  // namespace

EngineDemo* runningDemo() { return g_demo; }

EngineDemo* EngineDemo::create() {
  auto* l = new EngineDemo();
  if (!l->init()) {
    delete l;
    return nullptr;
  }
  l->autorelease();
  return l;
}

Scene* EngineDemo::scene() {
  Scene* s = Scene::create();
  s->addChild(create());
  return s;
}

EngineDemo::~EngineDemo() {
  if (g_demo == this) g_demo = nullptr;
}

bool EngineDemo::init() {
  if (!Layer::init()) return false;
  g_demo = this;
  const Size win = Director::getInstance()->getWinSize();
  addChild(LayerColor::create(Color4B{46, 58, 104, 255}), -10);
  addChild(LayerColor::create(Color4B{70, 96, 160, 255}, win.width, win.height * 0.3f), -9);

  // A row of discs, each jumping and spinning at its own pace; colours from the seeded source.
  for (int i = 0; i < 5; ++i) {
    // One draw feeds all three channels, 7 bits each. Added to 120 they give 120 to 247, so a
    // channel is never dark and never wraps its byte.
    const uint32_t r = random32();
    Color3B c{uint8_t(120 + (r & 0x7f)), uint8_t(120 + ((r >> 8) & 0x7f)), uint8_t(120 + ((r >> 16) & 0x7f))};
    Sprite* disc = Sprite::createWithTexture(discTexture(c));
    // The middle disc lands at 134 + 2 * 125 = 384, the x of the star and the button.
    disc->setPosition(Vec2(134 + 125 * i, 620));
    // A cycle with its pause lasts 1.0 s for the first disc and 1.4 s for the last, so the row
    // falls out of step.
    disc->runAction(RepeatForever::create(
        Sequence::create(JumpBy::create(0.8f + 0.1f * i, Vec2(0, 0), 60 + 10 * i, 1), DelayTime::create(0.2f))));
    addChild(disc, 1);
  }
  Sprite* star = Sprite::createWithTexture(starTexture());
  star->setPosition(Vec2(384, 830));
  star->runAction(RepeatForever::create(RotateBy::create(3.0f, 360)));
  // Runs beside the rotation without conflict, because one action changes only the scale and the
  // other only the angle.
  star->runAction(RepeatForever::create(Sequence::create(EaseSineInOut::create(ScaleTo::create(1.0f, 1.3f)),
                                                         EaseSineInOut::create(ScaleTo::create(1.0f, 1.0f)))));
  addChild(star, 2);

  // The button: an item carrying a generated picture, alone in its menu.
  MenuItem* item = MenuItem::create([this](Ref*) { buttonPressed(); });
  Sprite* face = Sprite::createWithTexture(buttonTexture());
  // The face's lower left corner sits on the item's origin, so sharing its size makes both cover
  // the same rectangle, centred on the point that kDemoScript taps.
  item->setContentSize(face->getContentSize());
  item->setAnchorPoint(Vec2(0.5f, 0.5f));
  face->setAnchorPoint(Vec2(0, 0));
  face->setPosition(Vec2(0, 0));
  item->addChild(face);
  item->setPosition(Vec2(384, 200));
  Menu* menu = Menu::create(item);
  menu->setPosition(Vec2(0, 0));
  addChild(menu, 5);

  finger_ = Sprite::createWithTexture(discTexture(Color3B{255, 255, 255}));
  finger_->setOpacity(160);
  finger_->setVisible(false);
  addChild(finger_, 10);

  setTouchEnabled(true);
  setKeypadEnabled(true);
  return true;
}

// The demo layer is never scaled, so every touch lands in it; the checks only keep a layer
// shrunk to nothing from acting on a point that is not in it.
void EngineDemo::onTouchesBegan(const TouchList& touches, Event*) {
  // Only the first touch of the list is followed. The point is in the layer's own space, so the
  // marker stays under the finger while the layer is squeezed.
  const std::optional<Vec2> p = convertTouchToNodeSpace(touches.front());
  if (!p) return;
  log("demo touch began (%.0f, %.0f)", p->x, p->y);
  finger_->setPosition(*p);
  finger_->setVisible(true);
}

void EngineDemo::onTouchesMoved(const TouchList& touches, Event*) {
  if (const std::optional<Vec2> p = convertTouchToNodeSpace(touches.front())) finger_->setPosition(*p);
}

void EngineDemo::onTouchesEnded(const TouchList& touches, Event*) {
  // Hidden before the point is checked, so the marker goes away even when the conversion gives
  // nothing.
  finger_->setVisible(false);
  const std::optional<Vec2> p = convertTouchToNodeSpace(touches.front());
  if (!p) return;
  log("demo touch ended (%.0f, %.0f)", p->x, p->y);
  burst(*p);
}

void EngineDemo::keyBackClicked() { log("demo back key"); }

void EngineDemo::buttonPressed() {
  ++presses_;
  log("demo button pressed %d", presses_);
  burst(Vec2(384, 260));
}

void EngineDemo::burst(const Vec2& at) {
  // Eight small discs fly out, fade and remove themselves.
  for (int i = 0; i < 8; ++i) {
    Sprite* s = Sprite::createWithTexture(discTexture(Color3B{255, 240, 200}));
    s->setScale(0.3f);
    s->setPosition(at);
    // Steps of 45 degrees: i = 2 flies straight up by 90 units.
    const float a = float(i) * 3.14159265f / 4;
    s->runAction(Sequence::create(
        Spawn::create(MoveBy::create(0.6f, Vec2(90 * std::cos(a), 90 * std::sin(a))), FadeTo::create(0.6f, 0)),
        RemoveSelf::create()));
    addChild(s, 8);
  }
}

void EngineDemo::setBannerSpace(float percent) {
  // The anchor is the point that scaling leaves in place: 90 gives a vertical scale of 0.9 with
  // the top edge fixed, -40 gives 0.4 with the bottom edge fixed.
  const bool keepTop = percent >= 0;
  setAnchorPoint(Vec2(0.5f, keepTop ? 1.0f : 0.0f));
  // Ends a squeeze still under way, so two actions never pull at the scale together; the new one
  // starts from wherever the old one had got to.
  stopActionByTag(77);
  Action* a = ScaleTo::create(0.3f, 1.0f, std::fabs(percent) / 100.0f);
  a->setTag(77);
  runAction(a);
}

// ---- application and host ----

bool DemoApplication::applicationDidFinishLaunching() {
  Director* d = Director::getInstance();
  d->setOpenGLView(d->getOpenGLView());
  // Has to precede the scene, whose layer reads the window size while it is being built.
  d->getOpenGLView()->setDesignResolutionSize(kDesignWidth, kDesignHeight, ResolutionPolicy::EXACT_FIT);
  d->setAnimationInterval(1.0 / 60);
  d->runWithScene(EngineDemo::scene());
  return true;
}

void DemoApplication::applicationDidEnterBackground() {
  Director::getInstance()->stopAnimation();
  log("demo background");
}

void DemoApplication::applicationWillEnterForeground() {
  Director::getInstance()->startAnimation();
  log("demo foreground");
}

DemoHost::~DemoHost() { delete app_; }

void DemoHost::start(int width, int height) {
  Director* d = Director::getInstance();
  d->getOpenGLView()->setFrameSize(float(width), float(height));
  if (!app_) app_ = new DemoApplication();
  app_->run();
}

void DemoHost::surfaceLost() {
  // The same second branch a game's start hook takes: GL state is restored by the frame
  // source; the scene hears about it through the notification.
  NotificationCenter::getInstance().postNotification("event_come_to_foreground");
  log("demo surface recreated");
}

void DemoHost::banner(const std::string& text) {
  // The host sends the percentage of the height to use, less one; a sign picks the edge.
  const long n = std::strtol(text.c_str(), nullptr, 10);
  // Adding one later turns 89 into 90 percent with the top kept, and -41 into -40 with the bottom
  // kept. Text that does not start with a number reads as 0.
  const long clamped = std::clamp(n, -1000L, 1000L);
  log("demo banner %ld", clamped);
  if (g_demo && g_demo->isRunning()) g_demo->setBannerSpace(float(clamped + 1));
}

void DemoHost::adReady() { log("demo ad ready"); }
void DemoHost::adShown() { log("demo ad shown"); }
void DemoHost::shareDone() { log("demo share done"); }

// The 0.3 s wait after the tap catches the burst in mid flight, as it lasts 0.6 s. `banner 89`
// squeezes the layer and `banner 99` brings back the full height.
const char* const kDemoScript = R"(# Built-in demo of the engine: buttons, touches, lifecycle and pictures.
wait 0.5
shot demo-start.png
tap 384 200
wait 0.3
shot demo-button.png
drag 150 400 600 450 0.5
wait 0.2
stats
back
banner 89
wait 0.5
shot demo-banner.png
banner 99
wait 0.5
background
wait 1
foreground
surface-lost
wait 0.5
shot demo-end.png
stats
)";

}  // namespace velmora
