#include "engine/render/gl_context.h"

#include <GLES2/gl2.h>

#include <atomic>

#include "engine/base/log.h"

namespace vexel {

namespace {
std::atomic<uint64_t> g_generation{0};
}  // namespace

void GLContext::newGeneration() { generation_ = ++g_generation; }

bool GLContext::readPixels(Image& out) {
  if (!isCurrent()) return false;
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
  notifyBeforeLoss();
  std::string error;
  if (!recreate(&error)) {
    warn("surface recreation failed: %s", error.c_str());
    return false;
  }
  notifyAfterRestore();
  return true;
}

std::unique_ptr<HostGLContext> HostGLContext::create(int width, int height, std::string* error) {
  if (!sizeInRange(width, height)) {
    if (error) *error = "surface size out of range";
    return nullptr;
  }
  std::unique_ptr<HostGLContext> ctx(new HostGLContext());
  ctx->setSize(width, height);
  ctx->newGeneration();
  return ctx;
}

void HostGLContext::setSurfaceSize(int width, int height) {
  if (!sizeInRange(width, height)) {
    warn("host surface size %dx%d ignored (out of range)", width, height);
    return;
  }
  setSize(width, height);
}

void HostGLContext::contextRecreated() { recreateSurface(); }

bool HostGLContext::recreate(std::string*) {
  newGeneration();
  return true;
}

}  // namespace vexel
