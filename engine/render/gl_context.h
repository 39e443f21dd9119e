#pragma once
// The GL surface the renderer draws on: "a current GLES2 context of width x height pixels".
//
// GLContext is what the engine needs of the platform's GL surface; it never creates a context
// itself. Backends derive from it:
//   - HostGLContext (here, made by adoptCurrent): the host made the context and keeps it
//     current on the drawing thread (an Android GLSurfaceView); the engine draws into the
//     framebuffer bound at adoption. The host reports a coming loss (hostWillLoseSurface) and
//     a new context (hostRecreatedSurface).
//   - the desktop backends (engine/desktop, library vexel_desktop): Mesa's surfaceless EGL for
//     headless runs and tests, and the SDL2 window.
//
// surfaceFramebuffer() is the framebuffer object that stands for the surface (0 for the
// default one). generation() changes with every context created, so textures know when their
// GL copy is gone. recreateSurface() asks the backend to throw its context away and make a new
// one (surface loss); the listener (the renderer) is told before the old context goes and after
// the new one is current. swap() and readPixels() are the optional present and read-back hooks.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/texture/texture.h"

namespace vexel {

class GLContext {
 public:
  virtual ~GLContext() = default;
  GLContext(const GLContext&) = delete;
  GLContext& operator=(const GLContext&) = delete;

  virtual bool makeCurrent() = 0;
  virtual bool isCurrent() const = 0;
  // Shows the frame; the default does nothing (the host presents).
  virtual void swap() {}
  // The surface's pixels, rows top first, as drawn (premultiplied). The default reads
  // surfaceFramebuffer() with glReadPixels. `out`'s buffer is reused when it has the size.
  // With `topRowFirst` false the rows stay in GL's order (bottom first), for a caller that
  // reorders them later, off the drawing thread (flipRows).
  virtual bool readPixels(Image& out, bool topRowFirst = true);
  // Destroys and re-creates the GL context (surface loss). Returns false if no new context
  // could be made.
  bool recreateSurface();

  int width() const { return width_; }
  int height() const { return height_; }
  // True for contexts that show nothing (headless runs, tests).
  virtual bool isHeadless() const { return false; }
  // True for a context adopted from its host (adoptCurrent).
  virtual bool isAdopted() const { return false; }
  uint32_t surfaceFramebuffer() const { return fbo_; }
  uint64_t generation() const { return generation_; }

  struct Listener {
    std::function<void()> beforeLoss;
    std::function<void()> afterRestore;
  };
  void setListener(Listener listener) { listener_ = std::move(listener); }

  // The context current on this thread, made by the host (HostGLContext): the surface is the
  // framebuffer bound now, of width x height pixels. Null (and *error) when no context is
  // current or the size is out of range.
  static std::unique_ptr<GLContext> adoptCurrent(int width, int height, std::string* error = nullptr);
  // For an adopted context: the host is about to destroy the surface while the context is still
  // current (render textures keep their pictures), and the host made a new context of that
  // size, current now (the renderer restores its state into it). False for other contexts.
  virtual bool hostWillLoseSurface() { return false; }
  virtual bool hostRecreatedSurface(int width, int height) { return false; }

  // Largest surface side a backend accepts.
  static constexpr int kMaxSide = 8192;
  static bool sizeInRange(int width, int height) {
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide;
  }

 protected:
  GLContext() = default;
  // Backend part of recreateSurface(): drop the old context, make and bind a new one.
  virtual bool recreate(std::string* error) = 0;
  void setSize(int width, int height) {
    width_ = width;
    height_ = height;
  }
  void setSurfaceFramebuffer(uint32_t fbo) { fbo_ = fbo; }
  // Call once a new context is current.
  void newGeneration();
  // Tells the listener a context the backend did not re-create itself was lost / restored.
  void notifyBeforeLoss() {
    if (listener_.beforeLoss) listener_.beforeLoss();
  }
  void notifyAfterRestore() {
    if (listener_.afterRestore) listener_.afterRestore();
  }

 private:
  int width_ = 0, height_ = 0;
  uint32_t fbo_ = 0;
  uint64_t generation_ = 0;
  Listener listener_;
};

// A context owned by the host and current on the drawing thread whenever the engine draws
// (an Android GLSurfaceView): the engine adopts it and draws into the framebuffer that was
// bound when it was adopted (the host's screen).
class HostGLContext : public GLContext {
 public:
  bool makeCurrent() override { return isCurrent(); }
  bool isAdopted() const override { return true; }
  // True while some GL context is current on this thread.
  bool isCurrent() const override;
  bool hostWillLoseSurface() override;
  bool hostRecreatedSurface(int width, int height) override;

 protected:
  // The runner's simulated surface loss: the same context, taken as a new one.
  bool recreate(std::string* error) override;

 private:
  friend class GLContext;
  HostGLContext() = default;
  // Takes the current binding (framebuffer, size) as the surface; a new generation.
  bool adoptBinding(int width, int height, std::string* error);
};

}  // namespace vexel
