#include "host/velmora/window.h"

#include "engine/director/director.h"

#ifdef VELMORA_HAVE_GRAPHICS
#include <SDL2/SDL.h>
#endif

namespace velmora {

#ifdef VELMORA_HAVE_GRAPHICS

bool runWindowLoop(Graphics& graphics, HostSide& host, int surfaceWidth, int surfaceHeight) {
  auto* window = static_cast<SDL_Window*>(graphics.sdlWindow());
  if (!window) return false;
  vexel::Director* d = vexel::Director::getInstance();
  d->setClock(std::make_unique<vexel::RealClock>());
  bool mouseDown = false, inBackground = false;
  vexel::Vec2 lastFinger;
  // Window pixels to surface pixels (the window manager may give another size).
  auto toSurface = [&](int x, int y) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    const float sx = w > 0 ? float(surfaceWidth) / float(w) : 1, sy = h > 0 ? float(surfaceHeight) / float(h) : 1;
    return vexel::Vec2(float(x) * sx, float(y) * sy);
  };
  for (bool quit = false; !quit;) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT: quit = true; break;
        case SDL_MOUSEBUTTONDOWN:
          if (e.button.button == SDL_BUTTON_LEFT && !mouseDown) {
            mouseDown = true;
            lastFinger = toSurface(e.button.x, e.button.y);
            d->handleTouchesBegin({{0, lastFinger}});
          }
          break;
        case SDL_MOUSEMOTION:
          if (mouseDown) {
            lastFinger = toSurface(e.motion.x, e.motion.y);
            d->handleTouchesMove({{0, lastFinger}});
          }
          break;
        case SDL_MOUSEBUTTONUP:
          if (e.button.button == SDL_BUTTON_LEFT && mouseDown) {
            mouseDown = false;
            d->handleTouchesEnd({{0, toSurface(e.button.x, e.button.y)}});
          }
          break;
        case SDL_KEYDOWN:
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
        default: break;
      }
    }
    d->mainLoop();
    graphics.afterFrame();  // shows the frame and paces the loop to about 60 a second
  }
  return true;
}

#else

bool runWindowLoop(Graphics&, HostSide&, int, int) { return false; }

#endif

}  // namespace velmora
