#pragma once
// The game as a host sees it: the shared library's exported entry points. start() calls
// JNI_OnLoad and the renderer start hook; the host callbacks go through the Java exports when a
// Java VM runs (--java-host), else through the library's plain entry points.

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
// The script the runner plays with --headless and no --script when the game is there.
std::string gameDemoScript();

}  // namespace velmora
