#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/base/log.h"
#include "engine/render/gles2_renderer.h"

namespace vexel {

namespace {
uint64_t g_generation = 0;

void setError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

}  // namespace

std::unique_ptr<GLContext> GLContext::createHeadless(int width, int height, std::string* error) {
  if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
    setError(error, "surface size out of range");
    return nullptr;
  }
  std::unique_ptr<GLContext> ctx(new GLContext());
  ctx->headless_ = true;
  ctx->width_ = width;
  ctx->height_ = height;
  if (!ctx->createHeadlessContext(error)) return nullptr;
  return ctx;
}

std::unique_ptr<GLContext> GLContext::createWindow(const std::string& title, int width, int height,
                                                   std::string* error) {
  if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
    setError(error, "surface size out of range");
    return nullptr;
  }
  if (!std::getenv("SDL_VIDEODRIVER")) {
    const char* driver = std::getenv("DISPLAY") ? "x11" : std::getenv("WAYLAND_DISPLAY") ? "wayland" : "offscreen";
    SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    setError(error, std::string("SDL video: ") + SDL_GetError());
    return nullptr;
  }
  std::unique_ptr<GLContext> ctx(new GLContext());
  ctx->headless_ = false;
  ctx->width_ = width;
  ctx->height_ = height;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
  if (!window) {
    setError(error, std::string("SDL window: ") + SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  ctx->window_ = window;
  if (!ctx->createWindowContext(error)) return nullptr;
  return ctx;
}

std::unique_ptr<GLContext> GLContext::adoptCurrent(int width, int height, std::string* error) {
  std::unique_ptr<GLContext> ctx(new GLContext());
  ctx->headless_ = false;
  ctx->adopted_ = true;
  if (!ctx->adoptCurrentBinding(width, height, error)) return nullptr;
  return ctx;
}

bool GLContext::adoptCurrentBinding(int width, int height, std::string* error) {
  if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
    setError(error, "surface size " + std::to_string(width) + "x" + std::to_string(height) + " out of range");
    return false;
  }
  // Without a current context GL calls do nothing and strings come back null.
  if (!glGetString(GL_VERSION)) {
    setError(error, "no GL context is current on this thread");
    return false;
  }
  GLint bound = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  fbo_ = uint32_t(bound);
  width_ = width;
  height_ = height;
  generation_ = ++g_generation;
  return true;
}

bool GLContext::hostWillLoseSurface() {
  if (!adopted_) return false;
  if (listener_.beforeLoss) listener_.beforeLoss();
  return true;
}

bool GLContext::hostRecreatedSurface(int width, int height) {
  if (!adopted_) return false;
  std::string error;
  if (!adoptCurrentBinding(width, height, &error)) {
    warn("adopted surface: %s", error.c_str());
    return false;
  }
  if (listener_.afterRestore) listener_.afterRestore();
  return true;
}

bool GLContext::createHeadlessContext(std::string* error) {
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getPlatformDisplay) {
    setError(error, "EGL: eglGetPlatformDisplayEXT is not available (is Mesa's EGL installed?)");
    return false;
  }
  EGLDisplay dpy = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  EGLint major = 0, minor = 0;
  if (dpy == EGL_NO_DISPLAY || !eglInitialize(dpy, &major, &minor)) {
    setError(error, "EGL: the surfaceless platform does not initialise (Mesa EGL missing?)");
    return false;
  }
  display_ = dpy;
  eglBindAPI(EGL_OPENGL_ES_API);
  // No window surfaces here: ask for pbuffer configurations (the default would be window ones).
  const EGLint configAttribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                                  EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  if (!eglChooseConfig(dpy, configAttribs, &config, 1, &count) || count < 1) {
    const EGLint anyES2[] = {EGL_SURFACE_TYPE, 0, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_NONE};
    if (!eglChooseConfig(dpy, anyES2, &config, 1, &count) || count < 1) {
      setError(error, "EGL: no GLES2 configuration");
      return false;
    }
  }
  const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
  EGLContext ctx = eglCreateContext(dpy, config, EGL_NO_CONTEXT, contextAttribs);
  if (ctx == EGL_NO_CONTEXT) {
    setError(error, "EGL: cannot create a GLES2 context");
    return false;
  }
  context_ = ctx;
  if (!eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, ctx)) {
    setError(error, "EGL: cannot make the surfaceless context current");
    return false;
  }
  generation_ = ++g_generation;
  return createSurfaceFramebuffer(error);
}

bool GLContext::createSurfaceFramebuffer(std::string* error) {
  GLuint tex = 0, fbo = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  glBindTexture(GL_TEXTURE_2D, 0);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    setError(error, "GL: the surface framebuffer is incomplete");
    return false;
  }
  fbo_ = fbo;
  fboTexture_ = tex;
  glViewport(0, 0, width_, height_);
  return true;
}

bool GLContext::createWindowContext(std::string* error) {
  auto* window = static_cast<SDL_Window*>(window_);
  SDL_GLContext gl = SDL_GL_CreateContext(window);
  if (!gl) {
    setError(error, std::string("SDL GLES2 context: ") + SDL_GetError());
    return false;
  }
  context_ = gl;
  SDL_GL_MakeCurrent(window, gl);
  SDL_GL_SetSwapInterval(0);
  int w = width_, h = height_;
  SDL_GL_GetDrawableSize(window, &w, &h);
  if (w > 0 && h > 0) {
    width_ = w;
    height_ = h;
  }
  generation_ = ++g_generation;
  fbo_ = 0;
  glViewport(0, 0, width_, height_);
  return true;
}

void GLContext::destroyContext() {
  if (adopted_) {  // the host owns the context and its framebuffer
    fbo_ = 0;
    return;
  }
  if (headless_) {
    if (display_ && context_) {
      eglMakeCurrent(static_cast<EGLDisplay>(display_), EGL_NO_SURFACE, EGL_NO_SURFACE, static_cast<EGLContext>(context_));
      if (fbo_) glDeleteFramebuffers(1, &fbo_);
      if (fboTexture_) glDeleteTextures(1, &fboTexture_);
      eglMakeCurrent(static_cast<EGLDisplay>(display_), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
      eglDestroyContext(static_cast<EGLDisplay>(display_), static_cast<EGLContext>(context_));
    }
  } else if (context_) {
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  }
  fbo_ = fboTexture_ = 0;
  context_ = nullptr;
}

GLContext::~GLContext() {
  destroyContext();
  if (headless_) {
    // The display stays initialised: Mesa shares it per process and a later context reuses it.
  } else if (window_) {
    SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
}

bool GLContext::makeCurrent() {
  if (adopted_) return isCurrent();
  if (!context_) return false;
  if (headless_) {
    if (!eglMakeCurrent(static_cast<EGLDisplay>(display_), EGL_NO_SURFACE, EGL_NO_SURFACE,
                        static_cast<EGLContext>(context_)))
      return false;
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    return true;
  }
  return SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), static_cast<SDL_GLContext>(context_)) == 0;
}

bool GLContext::isCurrent() const {
  if (adopted_) return glGetString(GL_VERSION) != nullptr;
  if (!context_) return false;
  if (headless_) return eglGetCurrentContext() == static_cast<EGLContext>(context_);
  return SDL_GL_GetCurrentContext() == static_cast<SDL_GLContext>(context_);
}

void GLContext::swap() {
  if (adopted_) return;  // the host shows its frames
  if (headless_) {
    glFinish();
  } else if (window_) {
    SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_));
  }
}

bool GLContext::readPixels(Image& out) {
  if (!context_ && !adopted_) return false;
  while (glGetError() != GL_NO_ERROR) {
  }
  GLint previous = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  out.width = width_;
  out.height = height_;
  out.rgba.assign(size_t(width_) * size_t(height_) * 4, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
  glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
  vexel::flipRows(out);
  return glGetError() == GL_NO_ERROR;
}

bool GLContext::recreateSurface() {
  if (adopted_) {
    warn("surface recreation: an adopted context is recreated by its host");
    return false;
  }
  if (listener_.beforeLoss) listener_.beforeLoss();
  destroyContext();
  std::string error;
  const bool ok = headless_ ? createHeadlessContext(&error) : createWindowContext(&error);
  if (!ok) {
    warn("surface recreation failed: %s", error.c_str());
    return false;
  }
  if (listener_.afterRestore) listener_.afterRestore();
  return true;
}

}  // namespace vexel
