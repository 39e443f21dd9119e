// The headless GL context: an EGL context on Mesa's surfaceless platform (no display, no GPU
// needed) drawing into a texture-backed framebuffer object of the surface size.

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <mutex>
#include <thread>

#include "engine/desktop/desktop.h"
#include "engine/render/gl_objects.h"

namespace vexel::desktop {

namespace {

void setError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

// Mesa's surfaceless display, initialised (its driver loaded). EGL_NO_DISPLAY when it cannot be.
// EGL keeps one display per platform and native display, and initialising it again is a no-op,
// so the load ahead of use and a context made later share it.
EGLDisplay initialisedDisplay() {
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getPlatformDisplay) return EGL_NO_DISPLAY;
  EGLDisplay dpy = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  EGLint major = 0, minor = 0;
  if (dpy == EGL_NO_DISPLAY || !eglInitialize(dpy, &major, &minor)) return EGL_NO_DISPLAY;
  return dpy;
}

struct DriverLoad {
  std::mutex mutex;
  std::thread thread;
  bool started = false;
};
DriverLoad& driverLoad() {
  static DriverLoad* load = new DriverLoad();  // never destroyed: joined by its users
  return *load;
}

class HeadlessContext : public GLContext {
 public:
  static std::unique_ptr<GLContext> create(int width, int height, std::string* error) {
    std::unique_ptr<HeadlessContext> ctx(new HeadlessContext());
    ctx->setSize(width, height);
    if (!ctx->createContext(error)) return nullptr;
    return ctx;
  }
  ~HeadlessContext() override {
    destroyContext();
    // The display stays initialised: Mesa shares it per process and a later context reuses it.
  }

  bool makeCurrent() override {
    if (!context_) return false;
    if (!eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_)) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, surfaceFramebuffer());
    return true;
  }
  bool isCurrent() const override { return context_ && eglGetCurrentContext() == context_; }
  // Nothing to show: only wait for the GPU work to finish.
  void swap() override { glFinish(); }
  bool isHeadless() const override { return true; }

 protected:
  bool recreate(std::string* error) override {
    destroyContext();
    return createContext(error);
  }

 private:
  HeadlessContext() = default;

  bool createContext(std::string* error) {
    finishLoadingHeadlessDriver();
    if (!eglGetProcAddress("eglGetPlatformDisplayEXT")) {
      setError(error, "EGL: eglGetPlatformDisplayEXT is not available (is Mesa's EGL installed?)");
      return false;
    }
    EGLDisplay dpy = initialisedDisplay();
    if (dpy == EGL_NO_DISPLAY) {
      setError(error, "EGL: the surfaceless platform does not initialise (Mesa EGL missing?)");
      return false;
    }
    display_ = dpy;
    eglBindAPI(EGL_OPENGL_ES_API);
    // No window surfaces here: ask for pbuffer configurations (the default would be window ones).
    const EGLint configAttribs[] = {EGL_SURFACE_TYPE,
                                    EGL_PBUFFER_BIT,
                                    EGL_RENDERABLE_TYPE,
                                    EGL_OPENGL_ES2_BIT,
                                    EGL_RED_SIZE,
                                    8,
                                    EGL_GREEN_SIZE,
                                    8,
                                    EGL_BLUE_SIZE,
                                    8,
                                    EGL_ALPHA_SIZE,
                                    8,
                                    EGL_NONE};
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
    newGeneration();
    return createSurfaceFramebuffer(error);
  }

  bool createSurfaceFramebuffer(std::string* error) {
    GLuint tex = 0, fbo = 0;
    const bool complete = gl::createTextureFramebuffer(width(), height(), GL_NEAREST, tex, fbo);
    fboTexture_ = tex;
    setSurfaceFramebuffer(fbo);
    if (!complete) {
      setError(error, "GL: the surface framebuffer is incomplete");
      return false;
    }
    glViewport(0, 0, width(), height());
    return true;
  }

  void destroyContext() {
    if (display_ && context_) {
      eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_);
      GLuint fbo = surfaceFramebuffer();
      if (fbo) glDeleteFramebuffers(1, &fbo);
      if (fboTexture_) glDeleteTextures(1, &fboTexture_);
      eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
      eglDestroyContext(display_, context_);
    }
    setSurfaceFramebuffer(0);
    fboTexture_ = 0;
    context_ = EGL_NO_CONTEXT;
  }

  EGLDisplay display_ = EGL_NO_DISPLAY;
  EGLContext context_ = EGL_NO_CONTEXT;
  GLuint fboTexture_ = 0;
};

}  // namespace

void startLoadingHeadlessDriver() {
  DriverLoad& load = driverLoad();
  std::lock_guard<std::mutex> lock(load.mutex);
  if (load.started) return;
  load.started = true;
  // What it finds out is found again (at once) by the context made later, failures included.
  load.thread = std::thread([] { initialisedDisplay(); });
}

void finishLoadingHeadlessDriver() {
  DriverLoad& load = driverLoad();
  std::lock_guard<std::mutex> lock(load.mutex);
  if (load.thread.joinable()) load.thread.join();
}

std::unique_ptr<GLContext> createHeadlessContext(int width, int height, std::string* error) {
  if (!GLContext::sizeInRange(width, height)) {
    setError(error, "surface size out of range");
    return nullptr;
  }
  return HeadlessContext::create(width, height, error);
}

}  // namespace vexel::desktop
