#pragma once
// The desktop backends of the platform seam (library vexel_desktop, Linux with SDL2, Mesa's
// EGL and libcurl). The game library never links these: a desktop program (the runner,
// the tests) links vexel_desktop and registers what it needs at start.
//
//   createHeadlessContext   GL context on Mesa's surfaceless EGL platform, drawing into a
//                           framebuffer object (no display needed)
//   WindowContext           SDL2 window with a GLES2 context (sdl_window.h)
//   CurlTransport           platform::HttpTransport over libcurl
//   XdgFolders              $XDG_DATA_HOME/<app>, else $HOME/.local/share/<app>
//   DebianFontFiles         the font files of Debian's fonts-dejavu-core, fonts-lohit-deva and
//                           fonts-wqy-microhei packages
//   createSdlAudioDevice    SDL2's sound output (sdl_audio_device.h)
//
//   vexel::desktop::registerBackends();                         // headless: EGL, no sound
//   vexel::desktop::registerBackends({Surface::Window, "Me"});  // an SDL2 window, SDL2 sound
//   auto ctx = vexel::platform::backends().glSurface(768, 1024, &error);

#include <memory>
#include <string>

#include "engine/platform/platform.h"
#include "engine/render/gl_context.h"

namespace vexel::desktop {

// Null (and *error set) when EGL or the GLES2 context cannot be created or the size is out of
// range.
std::unique_ptr<GLContext> createHeadlessContext(int width, int height, std::string* error = nullptr);

// Loading the headless GL driver (Mesa's, with its code generator: tens of milliseconds) ahead
// of use, on a thread of its own, so that it overlaps other start-up work such as a Java VM
// starting. startLoadingHeadlessDriver() returns at once (a second call does nothing);
// createHeadlessContext() waits for the load, and finishLoadingHeadlessDriver() does too: call
// it before the program exits if no context was made. Nothing else changes: the context is made
// on the calling thread, on the display the load initialised.
void startLoadingHeadlessDriver();
void finishLoadingHeadlessDriver();

class CurlTransport : public platform::HttpTransport {
 public:
  platform::HttpResult perform(const platform::HttpTransfer& transfer, const std::atomic<bool>& cancel) override;
};

class XdgFolders : public platform::Folders {
 public:
  std::string writableFolder(const std::string& appName) const override;
  // The same from given variable values (null: unset). Relative values are ignored, as the
  // XDG rules say; "" when neither gives an absolute folder.
  static std::string folderFor(const std::string& appName, const char* xdgDataHome, const char* home);
};

class DebianFontFiles : public platform::FontFiles {
 public:
  std::vector<std::string> fontFilesFor(platform::FontScript script) const override;
};

enum class Surface { Headless, Window };
struct Choice {
  Surface surface = Surface::Headless;
  std::string windowTitle = "vexel";
};

// Every desktop backend above, for a headless program (surface: createHeadlessContext; no
// sound device, as nobody listens) or a window (surface: WindowContext; sound: SDL2). The log
// is the stderr sink.
platform::Backends backends(const Choice& choice = Choice());
// platform::setBackends(backends(choice)).
void registerBackends(const Choice& choice = Choice());

}  // namespace vexel::desktop
