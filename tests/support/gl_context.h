#pragma once
// One headless GL context (768 x 1024, Mesa's surfaceless EGL) for a whole test program:
// created on first use, kept to the end. Null, with the reason in `error`, where it cannot be
// created. Programs using it link vexel_desktop.

#include <memory>
#include <string>

#include "engine/desktop/desktop.h"
#include "engine/render/gles2_renderer.h"

namespace vexel::test {

inline GLContext* sharedContext(std::string* error) {
  static std::unique_ptr<GLContext> ctx;
  static std::string failure;
  static bool tried = false;
  if (!tried) {
    tried = true;
    ctx = desktop::createHeadlessContext(768, 1024, &failure);
  }
  if (!ctx && error) *error = failure;
  return ctx.get();
}

}  // namespace vexel::test
