// The desktop's folders and font files, and the set of every desktop backend.

#include <cstdlib>

#include "engine/desktop/desktop.h"
#include "engine/desktop/sdl_audio_device.h"
#include "engine/desktop/sdl_window.h"

namespace vexel::desktop {

// With appName "Me", an xdgDataHome of "/data" gives "/data/Me"; without it, a home of "/home/u"
// gives "/home/u/.local/share/Me". The path is only put together, no folder is created, and an
// empty name yields "" so that the shared parent folder is not handed out as a program's own.
std::string XdgFolders::folderFor(const std::string& appName, const char* xdgDataHome, const char* home) {
  if (appName.empty()) return std::string();
  // Looking at the first character also rules out a variable that is set but empty, since the
  // terminator is found there.
  if (xdgDataHome && *xdgDataHome == '/') return std::string(xdgDataHome) + "/" + appName;
  if (home && *home == '/') return std::string(home) + "/.local/share/" + appName;
  return std::string();
}

std::string XdgFolders::writableFolder(const std::string& appName) const {
  return folderFor(appName, std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

std::vector<std::string> DebianFontFiles::fontFilesFor(platform::FontScript script) const {
  switch (script) {
    case platform::FontScript::Latin:
      return {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
    case platform::FontScript::Devanagari:
      return {"/usr/share/fonts/truetype/lohit-devanagari/Lohit-Devanagari.ttf"};
    case platform::FontScript::Han:
      return {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"};
  }
  return {};
}

platform::Backends backends(const Choice& choice) {
  platform::Backends b;
  if (choice.surface == Surface::Window) {
    // The title is copied into the function, which is kept in the returned set and can run after
    // `choice` (by default a temporary) is gone.
    b.glSurface = [title = choice.windowTitle](int width, int height,
                                               std::string* error) -> std::unique_ptr<GLContext> {
      return WindowContext::create(title, width, height, error);
    };
    b.audio = &createSdlAudioDevice;
  } else {
    b.glSurface = [](int width, int height, std::string* error) { return createHeadlessContext(width, height, error); };
  }
  b.http = std::make_shared<CurlTransport>();
  b.folders = std::make_shared<XdgFolders>();
  b.fonts = std::make_shared<DebianFontFiles>();
  return b;
}

void registerBackends(const Choice& choice) { platform::setBackends(backends(choice)); }

}  // namespace vexel::desktop
