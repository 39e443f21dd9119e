/*
 * Shows a GLES2 surface of fixed size in a resizable SDL2 window. Drawing goes into a
 * texture-backed framebuffer, and swap() draws that texture into a letterboxed part of the window,
 * putting back the GL state it changed. create() opens the window hidden, builds the context and
 * the objects for presenting, then shows the window and fits it to the display; update() repeats
 * the fit when the frame's reported size changes. windowToSurface() takes window positions back to
 * surface coordinates. recreate() replaces the context and its objects while the window stays.
 */
#include "engine/desktop/sdl_window.h"

#include <GLES2/gl2.h>
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>  // last: with X11 it brings Xlib.h and its macros

#include <algorithm>
#include <cstdlib>

#include "engine/base/log.h"
#include "engine/desktop/window_fit.h"
#include "engine/render/gl_objects.h"

namespace vexel::desktop {

namespace {

void setError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

// Positions are already in clip space, so the quad fills whatever viewport swap() has set.
const char* kPresentVertex =
    "attribute vec2 a_pos;\n"
    "attribute vec2 a_uv;\n"
    "varying vec2 v_uv;\n"
    "void main() { v_uv = a_uv; gl_Position = vec4(a_pos, 0.0, 1.0); }\n";
// Alpha is forced to 1: the window's buffer is requested with alpha bits, and a compositor could
// otherwise let the desktop show through translucent parts of the picture.
const char* kPresentFragment =
    "precision mediump float;\n"
    "varying vec2 v_uv;\n"
    "uniform sampler2D u_tex;\n"
    "void main() { gl_FragColor = vec4(texture2D(u_tex, v_uv).rgb, 1.0); }\n";

// One vertex attribute array's state, to put it back after presenting.
struct AttribState {
  GLint enabled = 0, buffer = 0, size = 4, type = GL_FLOAT, normalized = 0, stride = 0;
  void* pointer = nullptr;
  void save(GLuint index) {
    glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
    glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_SIZE, &size);
    glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_TYPE, &type);
    glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &normalized);
    glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
    glGetVertexAttribPointerv(index, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
  }
  // glVertexAttribPointer records the buffer bound at that moment, so the saved buffer is bound
  // first. This leaves GL_ARRAY_BUFFER changed; the caller has to restore that binding afterwards.
  void restore(GLuint index) const {
    glBindBuffer(GL_ARRAY_BUFFER, GLuint(buffer));
    glVertexAttribPointer(index, size, GLenum(type), GLboolean(normalized), stride, pointer);
    if (enabled)
      glEnableVertexAttribArray(index);
    else
      glDisableVertexAttribArray(index);
  }
};

// The window's size as the X server has it; false when the window is not an X11 one.
bool x11WindowSize(SDL_Window* window, int* w, int* h) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  // SDL reads the version field to learn which struct layout the caller was built with, so it must
  // be filled in before the query.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  Window root = 0;
  int x = 0, y = 0;
  unsigned width = 0, height = 0, border = 0, depth = 0;
  // Asks the server itself, so a resize counts even before SDL has handled its event. On failure
  // or an empty size *w and *h stay untouched and the callers fall back to SDL's figures.
  if (!XGetGeometry(info.info.x11.display, info.info.x11.window, &root, &x, &y, &width, &height, &border, &depth) ||
      width == 0 || height == 0)
    return false;
  *w = int(width);
  *h = int(height);
  return true;
#else
  (void)window;
  (void)w;
  (void)h;
  return false;
#endif
}

}  // namespace

std::unique_ptr<WindowContext> WindowContext::create(const std::string& title, int surfaceWidth, int surfaceHeight,
                                                     std::string* error) {
  if (!sizeInRange(surfaceWidth, surfaceHeight)) {
    setError(error, "surface size out of range");
    return nullptr;
  }
  // A driver named in the environment wins. Otherwise X11 is preferred when both DISPLAY and
  // WAYLAND_DISPLAY are set, and without either the window is opened offscreen. The hint has to
  // come before the video subsystem starts.
  if (!std::getenv("SDL_VIDEODRIVER")) {
    const char* driver = std::getenv("DISPLAY") ? "x11" : std::getenv("WAYLAND_DISPLAY") ? "wayland" : "offscreen";
    SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    setError(error, std::string("SDL video: ") + SDL_GetError());
    return nullptr;
  }
  std::unique_ptr<WindowContext> ctx(new WindowContext());
  ctx->setSize(surfaceWidth, surfaceHeight);
  // These attributes must be set before SDL_CreateWindow, because the window's pixel format is
  // chosen from them.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // Opened hidden at the fitted size, shown once placed.
  IntRect usable{0, 0, surfaceWidth, surfaceHeight};
  SDL_Rect bounds;
  // If the display's bounds are unknown, a rectangle of the surface's own size stands in for them.
  if (SDL_GetDisplayUsableBounds(0, &bounds) == 0 && bounds.w > 0 && bounds.h > 0)
    usable = IntRect{bounds.x, bounds.y, bounds.w, bounds.h};
  const IntRect fit = fitAspect(surfaceWidth, surfaceHeight, usable);
  SDL_Window* window =
      SDL_CreateWindow(title.c_str(), fit.x, fit.y, fit.w, fit.h,
                       SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window) {
    setError(error, std::string("SDL window: ") + SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  // From here on the destructor destroys the window and quits the video subsystem, so a later
  // failure only has to return.
  ctx->window_ = window;
  // Small enough for any screen, large enough that the picture stays recognisable.
  SDL_SetWindowMinimumSize(window, 120, 120);
  if (!ctx->createContext(error)) return nullptr;
  SDL_ShowWindow(window);
  // The window manager may report the frame only once the window is shown, hence a second fit
  // here, and more in update() if the report comes later still.
  ctx->fitToDisplay();
  return ctx;
}

// Fits the window, with the frame the window manager has reported so far, into the usable area
// of its display. The position is the window's own (inside the frame): SDL moves the frame so.
void WindowContext::fitToDisplay() {
  auto* window = static_cast<SDL_Window*>(window_);
  // SDL gives a negative index on failure; the first display is used then.
  const int display = std::max(0, SDL_GetWindowDisplayIndex(window));
  SDL_Rect bounds;
  if (SDL_GetDisplayUsableBounds(display, &bounds) != 0 || bounds.w <= 0 || bounds.h <= 0) return;
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
  // A 1920x1080 area at 0,0 with a 30 pixel title bar and 1 pixel on the other sides leaves
  // 1918x1049 at 1,30.
  const IntRect inner{bounds.x + left, bounds.y + top, bounds.w - left - right, bounds.h - top - bottom};
  const IntRect fit = fitAspect(width(), height(), inner);
  int w = 0, h = 0, x = 0, y = 0;
  windowSize(&w, &h);
  SDL_GetWindowPosition(window, &x, &y);
  if (w != fit.w || h != fit.h) SDL_SetWindowSize(window, fit.w, fit.h);
  if (x != fit.x || y != fit.y) SDL_SetWindowPosition(window, fit.x, fit.y);
  fitBorders_[0] = top;
  fitBorders_[1] = left;
  fitBorders_[2] = bottom;
  fitBorders_[3] = right;
  // This is the size asked for, not the one granted: if the window manager settles on another,
  // update() treats it like a size the user chose and leaves it alone.
  fitW_ = fit.w;
  fitH_ = fit.h;
}

void WindowContext::update() {
  auto* window = static_cast<SDL_Window*>(window_);
  if (!window || (SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED))) return;
  int b[4] = {0, 0, 0, 0};
  if (SDL_GetWindowBordersSize(window, &b[0], &b[1], &b[2], &b[3]) != 0) return;
  // Both arrays are in the order top, left, bottom, right. Equal frames mean that the last fit
  // still holds.
  if (std::equal(b, b + 4, fitBorders_)) return;
  int w = 0, h = 0;
  windowSize(&w, &h);
  // A size the user gave the window stays; so do frames reported after that.
  if (w != fitW_ || h != fitH_) return;
  fitToDisplay();
}

bool WindowContext::createContext(std::string* error) {
  auto* window = static_cast<SDL_Window*>(window_);
  SDL_GLContext gl = SDL_GL_CreateContext(window);
  if (!gl) {
    setError(error, std::string("SDL GLES2 context: ") + SDL_GetError());
    return false;
  }
  // Stored before anything else can fail, so that destroyContext() also cleans up a half-built
  // context.
  context_ = gl;
  SDL_GL_MakeCurrent(window, gl);
  // Interval 0: a swap does not wait for the display's refresh, so frame pacing is up to the
  // caller.
  SDL_GL_SetSwapInterval(0);
  newGeneration();
  return createPresentObjects(error);
}

bool WindowContext::createPresentObjects(std::string* error) {
  // The surface: a texture-backed framebuffer of the surface size, scaled smoothly when shown.
  GLuint tex = 0, fbo = 0;
  const bool complete = gl::createTextureFramebuffer(width(), height(), GL_LINEAR, tex, fbo);
  // Both names are kept even when the framebuffer is incomplete, so destroyContext() can delete
  // them.
  fboTexture_ = tex;
  setSurfaceFramebuffer(fbo);
  if (!complete) {
    setError(error, "GL: the surface framebuffer is incomplete");
    return false;
  }

  bool linked = false;
  // swap() feeds the position as attribute 0 and the texture coordinate as attribute 1, so the two
  // names have to end up at those locations.
  program_ = gl::buildProgram(kPresentVertex, kPresentFragment, {"a_pos", "a_uv"}, "window present", &linked);
  if (!linked) {
    setError(error, "GL: the window present program does not link");
    return false;
  }
  GLint previousProgram = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &previousProgram);
  // glUniform1i acts on the program in use. The sampler's unit is stored in the program, so
  // setting it once is enough; swap() binds the texture to the same unit 0.
  glUseProgram(program_);
  glUniform1i(glGetUniformLocation(program_, "u_tex"), 0);
  glUseProgram(GLuint(previousProgram));
  // A quad over the whole viewport: clip-space position, then texture coordinate (the
  // framebuffer's first row is the picture's bottom row, as the default framebuffer's is).
  const float quad[] = {-1, -1, 0, 0, 1, -1, 1, 0, -1, 1, 0, 1, 1, 1, 1, 1};
  GLint previousBuffer = 0;
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previousBuffer);
  glGenBuffers(1, &vbo_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, GLuint(previousBuffer));
  // A new context's viewport starts at the window's size, while drawing goes to the surface.
  glViewport(0, 0, width(), height());
  return true;
}

// Does nothing without a context, so it can run again after a failed recreate(). The context is
// made current first because the glDelete calls act on the current one.
void WindowContext::destroyContext() {
  if (!context_) return;
  SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), static_cast<SDL_GLContext>(context_));
  GLuint fbo = surfaceFramebuffer();
  if (fbo) glDeleteFramebuffers(1, &fbo);
  if (fboTexture_) glDeleteTextures(1, &fboTexture_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (program_) glDeleteProgram(program_);
  setSurfaceFramebuffer(0);
  fboTexture_ = vbo_ = program_ = 0;
  SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  context_ = nullptr;
}

// The context goes before its window. Without a window there is no subsystem to quit here, as
// create() has already done it on that path.
WindowContext::~WindowContext() {
  destroyContext();
  if (window_) {
    SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
}

bool WindowContext::recreate(std::string* error) {
  destroyContext();
  return createContext(error);
}

bool WindowContext::makeCurrent() {
  if (!context_) return false;
  if (SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), static_cast<SDL_GLContext>(context_)) != 0) return false;
  // Framebuffer 0 is the window itself; drawing has to land in the surface for swap() to show it.
  glBindFramebuffer(GL_FRAMEBUFFER, surfaceFramebuffer());
  return true;
}

bool WindowContext::isCurrent() const {
  return context_ && SDL_GL_GetCurrentContext() == static_cast<SDL_GLContext>(context_);
}

void WindowContext::windowSize(int* w, int* h) const {
  auto* window = static_cast<SDL_Window*>(window_);
  if (!x11WindowSize(window, w, h)) SDL_GetWindowSize(window, w, h);
}

// SDL 2 draws X11 windows at their size in points (no high-DPI scaling there).
void WindowContext::drawableSize(int* w, int* h) const {
  // Measured in pixels, which on a high-DPI screen can outnumber the units of windowSize(). swap()
  // needs pixels, pointer positions need window units.
  auto* window = static_cast<SDL_Window*>(window_);
  if (!x11WindowSize(window, w, h)) SDL_GL_GetDrawableSize(window, w, h);
}

bool WindowContext::windowToSurface(int x, int y, Vec2* out) const {
  int w = 0, h = 0;
  windowSize(&w, &h);
  float sx = 0, sy = 0;
  // On false *out is left as it was.
  if (!outputToSurface(width(), height(), w, h, float(x), float(y), &sx, &sy)) return false;
  *out = Vec2(sx, sy);
  return true;
}

bool WindowContext::isFullscreen() const {
  // SDL_WINDOW_FULLSCREEN_DESKTOP contains this bit, so the mode toggleFullscreen() sets is
  // recognised too.
  return (SDL_GetWindowFlags(static_cast<SDL_Window*>(window_)) & SDL_WINDOW_FULLSCREEN) != 0;
}

void WindowContext::toggleFullscreen() {
  auto* window = static_cast<SDL_Window*>(window_);
  if (SDL_SetWindowFullscreen(window, isFullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
    warn("fullscreen switch failed: %s", SDL_GetError());
}

void WindowContext::swap() {
  if (!context_) return;
  int dw = 0, dh = 0;
  drawableSize(&dw, &dh);
  if (dw > 0 && dh > 0) {
    // Save what the renderer expects to find unchanged.
    GLint program = 0, texture = 0, arrayBuffer = 0, framebuffer = 0, activeTexture = 0;
    GLint viewport[4] = {0, 0, 0, 0};
    GLfloat clear[4] = {0, 0, 0, 0};
    GLboolean mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    // The active unit is read before switching to unit 0, whose texture binding is then saved. Any
    // further state changed below needs saving here as well.
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    const GLboolean blend = glIsEnabled(GL_BLEND), scissor = glIsEnabled(GL_SCISSOR_TEST);
    AttribState a0, a1;
    a0.save(0);
    a1.save(1);

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_BLEND);
    // glClear obeys the scissor box and the colour mask, so both are opened up for the bars around
    // the picture to turn black.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glViewport(0, 0, dw, dh);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // In a drawable 1080 high, a box 100 from the top and 800 high starts at 1080 - 100 - 800 =
    // 180 in GL's terms.
    const IntRect box = letterbox(width(), height(), dw, dh);
    // GL's viewport origin is the bottom left; the box is measured from the top.
    glViewport(box.x, dh - box.y - box.h, box.w, box.h);
    glUseProgram(program_);
    glBindTexture(GL_TEXTURE_2D, fboTexture_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // Each vertex is four floats, 16 bytes: the position at byte 0, the texture coordinate at byte
    // 8.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), reinterpret_cast<void*>(2 * sizeof(float)));
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_));

    // The attributes come first, since restoring them changes the array buffer binding that the
    // next line sets. Likewise the texture is bound while unit 0 is still active.
    a1.restore(1);
    a0.restore(0);
    glBindBuffer(GL_ARRAY_BUFFER, GLuint(arrayBuffer));
    glBindTexture(GL_TEXTURE_2D, GLuint(texture));
    glActiveTexture(GLenum(activeTexture));
    glUseProgram(GLuint(program));
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(framebuffer));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    glColorMask(mask[0], mask[1], mask[2], mask[3]);
    // Both were switched off above, so only those that were on need a call.
    if (blend) glEnable(GL_BLEND);
    if (scissor) glEnable(GL_SCISSOR_TEST);
    return;
  }
  SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_));
}

}  // namespace vexel::desktop
