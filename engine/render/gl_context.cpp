/*
 * Keeps a GL context's surface, framebuffer and generation number in step when the surface is lost
 * and made again, and reads back its pixels. Owned contexts go through recreateSurface(); a host
 * that owns the context calls hostWillLoseSurface() and later hostRecreatedSurface(), which send
 * the same two notices around adoptBinding().
 */
#include "engine/render/gl_context.h"

#include <GLES2/gl2.h>

#include <atomic>
#include <string>

#include "engine/base/log.h"

namespace vexel {

namespace {
// Shared by all contexts, so no two calls to newGeneration() give the same number; the first gives
// 1.
std::atomic<uint64_t> g_generation{0};
}  // namespace

void GLContext::newGeneration() { generation_ = ++g_generation; }

bool GLContext::readPixels(Image& out, bool topRowFirst) {
  if (!isCurrent()) return false;
  // Drains errors left by earlier calls, so the check at the end reports only this read.
  while (glGetError() != GL_NO_ERROR) {
  }
  GLint previous = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  out.width = width_;
  out.height = height_;
  out.content.reset();
  // glReadPixels writes every byte: a buffer of the right size is not cleared first.
  const size_t bytes = size_t(width_) * size_t(height_) * 4;
  if (out.rgba.size() != bytes) out.rgba.assign(bytes, 0);
  // Packs rows without padding; under an alignment of 8, a row 3 pixels wide would take 16 bytes
  // instead of 12 and overrun the buffer.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
  glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
  // GL delivers the bottom row first.
  if (topRowFirst) vexel::flipRows(out);
  return glGetError() == GL_NO_ERROR;
}

bool GLContext::recreateSurface() {
  notifyBeforeLoss();
  std::string error;
  if (!recreate(&error)) {
    warn("surface recreation failed: %s", error.c_str());
    return false;
  }
  notifyAfterRestore();
  return true;
}

std::unique_ptr<GLContext> GLContext::adoptCurrent(int width, int height, std::string* error) {
  std::unique_ptr<HostGLContext> ctx(new HostGLContext());
  if (!ctx->adoptBinding(width, height, error)) return nullptr;
  return ctx;
}

bool HostGLContext::isCurrent() const {
  // Without a current context GL calls do nothing and strings come back null.
  return glGetString(GL_VERSION) != nullptr;
}

bool HostGLContext::adoptBinding(int width, int height, std::string* error) {
  if (!sizeInRange(width, height)) {
    if (error) *error = "surface size " + std::to_string(width) + "x" + std::to_string(height) + " out of range";
    return false;
  }
  if (!isCurrent()) {
    if (error) *error = "no GL context is current on this thread";
    return false;
  }
  // The host's surface need not be framebuffer 0, so whatever it has bound now is taken as the
  // surface.
  GLint bound = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  setSurfaceFramebuffer(uint32_t(bound));
  setSize(width, height);
  newGeneration();
  return true;
}

bool HostGLContext::hostWillLoseSurface() {
  notifyBeforeLoss();
  return true;
}

bool HostGLContext::hostRecreatedSurface(int width, int height) {
  std::string error;
  if (!adoptBinding(width, height, &error)) {
    warn("adopted surface: %s", error.c_str());
    return false;
  }
  notifyAfterRestore();
  return true;
}

bool HostGLContext::recreate(std::string* error) { return adoptBinding(width(), height(), error); }

}  // namespace vexel
