#pragma once
// A desktop window (SDL2) that shows a fixed-size surface.
//
// The game draws into a framebuffer object of the surface size (so pictures read back are the
// same as headless ones, whatever the window's size); swap() presents it scaled into the
// window, aspect kept, with black bars on two sides (letterboxing), then shows the frame.
//
// The window opens at the largest size of the surface's aspect that fits the usable area of
// its display (without panels and the window's decorations), centred in it. A window manager
// frames a window only once it is shown, so the size of its decorations is not known at the
// first fit; update(), called once a frame, fits the window again when the window manager
// reports them (on X11 its _NET_FRAME_EXTENTS), unless the window was resized in between. It
// can be resized and made fullscreen (toggleFullscreen). On high-DPI displays the picture is
// drawn at the drawable's pixel size (SDL_WINDOW_ALLOW_HIGHDPI), which may exceed the window's
// size in points; windowToSurface() maps window points (mouse events) into surface view
// coordinates through the same letterbox.
//
// The sizes used for drawing and for the mouse are what the window really is. On X11 they are
// asked of the X server: SDL's own record takes the display's size at a fullscreen switch even
// when nothing carries the switch out (no window manager), and keeps it after leaving.
//
// Picks SDL's video driver when SDL_VIDEODRIVER is unset: x11 or wayland when a display is
// there, else "offscreen".

#include <memory>
#include <string>

#include "engine/base/geometry.h"
#include "engine/render/gl_context.h"

namespace vexel::desktop {

class WindowContext : public GLContext {
 public:
  // Null (and *error set) when the window or its GLES2 context cannot be made.
  static std::unique_ptr<WindowContext> create(const std::string& title, int surfaceWidth, int surfaceHeight,
                                               std::string* error = nullptr);
  ~WindowContext() override;

  bool makeCurrent() override;
  bool isCurrent() const override;
  // Presents the surface letterboxed into the window and swaps. GL state the renderer relies
  // on (program, bindings, viewport, blending, attribute arrays) is put back afterwards.
  void swap() override;

  // SDL_Window* for the event loop.
  void* sdlWindow() const { return window_; }
  // Window size in points, drawable size in pixels, as the window really is (see above).
  void windowSize(int* w, int* h) const;
  void drawableSize(int* w, int* h) const;
  // Once a frame, after SDL's events were pumped: fits the window again when the size of the
  // window manager's frame has changed since the last fit and the window is still at the size
  // that fit gave it (not resized by the user, not fullscreen).
  void update();
  // Window point (origin top left) to surface view coordinates; false in the bars.
  bool windowToSurface(int x, int y, Vec2* out) const;
  void toggleFullscreen();
  bool isFullscreen() const;

 protected:
  bool recreate(std::string* error) override;

 private:
  WindowContext() = default;
  bool createContext(std::string* error);
  bool createPresentObjects(std::string* error);
  void destroyContext();
  void fitToDisplay();

  // What the last fit saw and made: the frame's sizes (top, left, bottom, right) and the size.
  int fitBorders_[4] = {0, 0, 0, 0};
  int fitW_ = 0, fitH_ = 0;
  void* window_ = nullptr;   // SDL_Window*
  void* context_ = nullptr;  // SDL_GLContext
  uint32_t fboTexture_ = 0;
  uint32_t program_ = 0, vbo_ = 0;
};

}  // namespace vexel::desktop
