#pragma once
// The application object: one per process, created by the start hook when the host's drawing
// surface first exists. Its launch fixes the design resolution (768 x 1024, exact fit), starts
// the title music, settles LanguageID (stored choice, else the device language), tells the
// Java side the language and runs the splash scene. Background and foreground pause and
// resume the frame loop and the audio; the running scene and every global survive.
//
// This folder is the top of the game: it starts the flow of screens. The start hook the host
// calls (`Java_org_vexel_lib_VexelRenderer_nativeInit`) is defined in GameApplication.cpp and
// forwards to velmoraSurfaceCreated() below; the other exported entry points (`JNI_OnLoad`,
// the host callbacks) are in game/bridge/AndroidJNI.cpp.

#include "engine/director/application.h"

class GameApplication : public vexel::Application {
 public:
  GameApplication();
  ~GameApplication() override;

  // The one instance (null before the start hook made it).
  static GameApplication* getInstance();

  bool applicationDidFinishLaunching() override;
  void applicationDidEnterBackground() override;
  void applicationWillEnterForeground() override;

  // The device's language (as the host reports it) mapped to a language id; 13 (English)
  // for a code not in the table. No other effect.
  int getCurrentLanguageID();
  // Asks the engine's activity for a full-screen advertisement (Java "showInterstitialAd").
  void ShowFullScreenAd();
};

// The start hook's work, called with the surface size in pixels each time the host's surface
// is created. First surface: set the GL view's frame size, create the application and run it
// (the launch). A recreated surface: restore the GL state, post "event_come_to_foreground" and
// keep the running scene.
void velmoraSurfaceCreated(int width, int height);

// Called by the drawing layer when the GL state must be restored after a recreated surface
// (set by whoever owns the renderer; the runner's GL context does this itself). May be empty.
void setSurfaceRestoreHandler(void (*handler)());

// Forgets the application object (tests that launch more than once in a process).
void destroyGameApplication();
