#pragma once
// The game as a host sees it.
//
// makeGameHost(): the game linked into this program. start() calls JNI_OnLoad and the renderer
// start hook; the host callbacks go through the plain C++ entry points.
//
// makeJavaHost() (--java-host): the game as an Android app runs it. The embedded JVM loads
// libvelmora.so (System.load from org.vexel.lib.DesktopHost, host/java), whose engine is its
// own and hidden: the settings (asset and writable folders, language, seed, fixed clock, trace
// file) reach it through the natives of org.vexel.lib.VexelEngine, the surface's lifecycle
// through a VexelRenderer (onSurfaceCreated / onSurfaceChanged / onDrawFrame /
// onSurfaceDestroyed, on this program's GL context, which the library adopts), and every
// frame, touch, back key, pause, resume, callback and the `stats` line through natives too.
// This program's own engine stays idle; pictures are read from the shared GL surface.

#include <cstdint>
#include <memory>
#include <string>

#include "host/velmora/player.h"

namespace velmora {

// True when this runner was built with the game library.
bool haveGame();
// The game host, or null when the build has no game.
std::unique_ptr<HostSide> makeGameHost();
// Hands --analytics-endpoint to the game. False when the build has no game.
bool setGameAnalyticsEndpoint(const std::string& url);
// What the engine inside the library needs before the start hook.
struct JavaHostSettings {
  std::string library;  // path of libvelmora.so
  std::string assets, writable, language;
  std::string trace;  // empty: no trace
  bool verbose = false;
  uint64_t seed = 0;
  double fixedStep = 1.0 / 60.0;
};
// The build's libvelmora.so ("" when this runner cannot play through a Java host).
std::string gameLibraryPath();
// Loads the library into the running JVM and sets its engine up. Null with *error on failure.
std::unique_ptr<HostSide> makeJavaHost(const JavaHostSettings& settings, std::string* error);

// The script the runner plays with --headless and no --script when the game is there.
std::string gameDemoScript();

}  // namespace velmora
