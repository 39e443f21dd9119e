#include "game/start/GameApplication.h"

#include "engine/audio/audio_engine.h"
#include "engine/base/log.h"
#include "engine/director/director.h"
#include "engine/director/gl_view.h"
#include "engine/director/notification_center.h"
#include "game/app/MultiLanguage.h"
#include "game/app/globals.h"
#include "game/bridge/AndroidJNI_exports.h"
#include "game/bridge/demoClass.h"
#include "game/flow/Flow.h"

namespace {
GameApplication* g_game = nullptr;
void (*g_surfaceRestore)() = nullptr;
}  // namespace

GameApplication::GameApplication() { g_game = this; }

GameApplication::~GameApplication() {
  if (g_game == this) g_game = nullptr;
}

GameApplication* GameApplication::getInstance() { return g_game; }

bool GameApplication::applicationDidFinishLaunching() {
  vexel::Director* director = vexel::Director::getInstance();
  vexel::GLView* view = director->getOpenGLView();
  director->setOpenGLView(view);

  My_ScreenSize = vexel::Size(768, 1024);
  view->setDesignResolutionSize(My_ScreenSize.width, My_ScreenSize.height, vexel::ResolutionPolicy::EXACT_FIT);

  auto* audio = vexel::AudioEngine::getInstance();
  audio->playBackgroundMusic("main screen.mp3", true);
  audio->setBackgroundMusicVolume(0.5f);

  settleLanguageID();
  demoClass::My_LanguageCodeIs(LanguageID);

  director->setDisplayStats(false);
  director->setAnimationInterval(1.0 / 60.0);

  director->runWithScene(flow::startScene());

  demoClass::Initialize_AdmobBanner();
  demoClass::LoadOrvPromotion();
  return true;
}

void GameApplication::applicationDidEnterBackground() {
  vexel::Director::getInstance()->stopAnimation();
  auto* audio = vexel::AudioEngine::getInstance();
  audio->pauseBackgroundMusic();
  audio->pauseAllEffects();
}

void GameApplication::applicationWillEnterForeground() {
  vexel::Director::getInstance()->startAnimation();
  auto* audio = vexel::AudioEngine::getInstance();
  audio->resumeBackgroundMusic();
  audio->resumeAllEffects();
}

int GameApplication::getCurrentLanguageID() { return ::getCurrentLanguageID(); }

void GameApplication::ShowFullScreenAd() { demoClass::ShowFullScreenAd(); }

void velmoraSurfaceCreated(int width, int height) {
  vexel::Director* director = vexel::Director::getInstance();
  if (!director->hasOpenGLView()) {
    if (width > 0 && height > 0)
      director->getOpenGLView()->setFrameSize(float(width), float(height));
    else  // garbage from the host: keep the default frame rather than divide by zero later
      vexel::warn("start hook: surface size %dx%d ignored", width, height);
    // One application object for the whole process.
    GameApplication* app = GameApplication::getInstance();
    if (!app) app = new GameApplication();
    app->run();
    return;
  }
  // The surface was recreated: the scene and the globals stay, only GL state is restored.
  if (g_surfaceRestore) g_surfaceRestore();
  vexel::NotificationCenter::getInstance().postNotification("event_come_to_foreground");
}

void setSurfaceRestoreHandler(void (*handler)()) { g_surfaceRestore = handler; }

void destroyGameApplication() { delete g_game; }

// The start hook the host's renderer calls when its drawing surface exists. It lives here, at
// the top of the game, because it creates the application; the other exported entry points are
// in game/bridge/AndroidJNI.cpp.
extern "C" void Java_org_vexel_lib_VexelRenderer_nativeInit(JNIEnv*, jobject, jint width, jint height) {
  velmoraSurfaceCreated(int(width), int(height));
}
