#include "host/velmora/window.h"

#include <SDL2/SDL.h>

#include <chrono>

#include "engine/desktop/sdl_window.h"
#include "engine/director/clock.h"
#include "engine/director/director.h"
#include "host/velmora/frame_times.h"

namespace velmora {

bool runWindowLoop(Graphics& graphics, HostSide& host, int surfaceWidth, int surfaceHeight, FrameTimes* times) {
  vexel::desktop::WindowContext* window = graphics.window();
  if (!window) return false;
  vexel::Director* d = vexel::Director::getInstance();
  d->setClock(std::make_unique<vexel::RealClock>());
  bool mouseDown = false, inBackground = false;
  vexel::Vec2 lastFinger;
  // The mouse in window points goes through the window's letterbox into surface view
  // coordinates; a press in a bar is no touch (and its drag and release are ignored too).
  auto toSurface = [&](int x, int y, vexel::Vec2* out) { return window->windowToSurface(x, y, out); };
  for (bool quit = false; !quit;) {
    const auto start = std::chrono::steady_clock::now();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT:
          quit = true;
          break;
        case SDL_MOUSEBUTTONDOWN:
          if (e.button.button == SDL_BUTTON_LEFT && !mouseDown && toSurface(e.button.x, e.button.y, &lastFinger)) {
            mouseDown = true;
            d->handleTouchesBegin({{0, lastFinger}});
          }
          break;
        case SDL_MOUSEMOTION:
          // A drag out into a bar keeps the finger at its last point inside the picture.
          if (mouseDown && toSurface(e.motion.x, e.motion.y, &lastFinger)) d->handleTouchesMove({{0, lastFinger}});
          break;
        case SDL_MOUSEBUTTONUP:
          if (e.button.button == SDL_BUTTON_LEFT && mouseDown) {
            mouseDown = false;
            toSurface(e.button.x, e.button.y, &lastFinger);
            d->handleTouchesEnd({{0, lastFinger}});
          }
          break;
        case SDL_KEYDOWN:
          if (!e.key.repeat && e.key.keysym.sym == SDLK_F11) window->toggleFullscreen();
          if (!e.key.repeat && (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_BACKSPACE ||
                                e.key.keysym.sym == SDLK_AC_BACK))
            d->handleBackKey();
          break;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && !inBackground) {
            if (mouseDown) {
              mouseDown = false;
              d->handleTouchesCancel({{0, lastFinger}});  // the finger leaves with the focus
            }
            inBackground = true;
            host.background();
          } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && inBackground) {
            inBackground = false;
            host.foreground();
          }
          break;
        default:
          break;
      }
    }
    d->mainLoop();
    graphics.afterFrame(d->lastFrameDrewScene());  // shows the frame
    if (times)
      times->add(d->getTotalTime(),
                 std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    graphics.pace();  // about 60 frames a second
  }
  return true;
}

}  // namespace velmora
