#pragma once
// A desktop window (SDL2) that shows a fixed-size surface.
//
// The game draws into a framebuffer object of the surface size (so pictures read back are the
// same as headless ones, whatever the window's size); swap() presents it scaled into the
// window, aspect kept, with black bars on two sides (letterboxing), then shows the frame.
//
// The window opens at the largest size of the surface's aspect that fits the usable area of
// its display (without panels and the window's decorations), centred in it. It can be resized
// and made fullscreen (toggleFullscreen). On high-DPI displays the picture is drawn at the
// drawable's pixel size (SDL_WINDOW_ALLOW_HIGHDPI), which may exceed the window's size in
// points; windowToSurface() maps window points (mouse events) into surface view coordinates
// through the same letterbox.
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
  // Window size in points, drawable size in pixels.
  void windowSize(int* w, int* h) const;
  void drawableSize(int* w, int* h) const;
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

  void* window_ = nullptr;   // SDL_Window*
  void* context_ = nullptr;  // SDL_GLContext
  uint32_t fboTexture_ = 0;
  uint32_t program_ = 0, vbo_ = 0;
};

}  // namespace vexel::desktop
