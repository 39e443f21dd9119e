// Linked into every test program that has the desktop backends: registers them before main(),
// as the runner does at start, so the web client has its transport and labels find the
// system's fonts.

#include "engine/desktop/desktop.h"

namespace {
const bool kRegistered = [] {
  vexel::desktop::registerBackends();
  return true;
}();
}  // namespace
