#include "host/velmora/graphics.h"

#include <SDL2/SDL.h>

#include "engine/base/log.h"
#include "engine/desktop/desktop.h"
#include "engine/desktop/sdl_window.h"
#include "engine/director/director.h"
#include "engine/platform/platform.h"
#include "engine/render/gles2_renderer.h"

namespace velmora {

struct Graphics::Impl {
  std::unique_ptr<vexel::GLContext> context;
  vexel::desktop::WindowContext* window = nullptr;  // the context, when it is a window
  std::unique_ptr<vexel::GLES2Renderer> renderer;
  uint64_t lastShown = 0;  // performance-counter time of the last swap (windows)
};

std::unique_ptr<Graphics> Graphics::create(int width, int height, std::string* error) {
  // The surface is the registered backend's: headless EGL or a window (desktop::backends()).
  const vexel::platform::GLSurfaceFactory makeSurface = vexel::platform::backends().glSurface;
  if (!makeSurface) {
    if (error) *error = "no GL surface backend is registered";
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  impl->context = makeSurface(width, height, error);
  if (!impl->context) return nullptr;
  impl->window = dynamic_cast<vexel::desktop::WindowContext*>(impl->context.get());
  impl->renderer = std::make_unique<vexel::GLES2Renderer>(impl->context.get());
  vexel::Director::getInstance()->setRenderer(impl->renderer.get());
  return std::unique_ptr<Graphics>(new Graphics(std::move(impl)));
}

// The owner detaches the renderer from the director (or destroys the director) first.
Graphics::~Graphics() = default;

bool Graphics::readFrame(vexel::Image& out) {
  if (!readRawFrame(out)) return false;
  finishReadBack(out);
  return true;
}

bool Graphics::readRawFrame(vexel::Image& out) {
  // Headless or in a window, the frame is in the surface's framebuffer object, at the surface
  // size (a window shows a scaled copy of it). Rows stay bottom first: finishReadBack turns them.
  return impl_->context->readPixels(out, false);
}

void Graphics::afterFrame(bool drewScene) {
  vexel::GLContext& ctx = *impl_->context;
  // Headless, swap() only waits for the GPU: a frame that drew nothing onto the surface need not
  // wait for the work it left for render textures (reading pixels waits for that anyway). A
  // frame that drew is always finished, whichever engine drew it (this program's director or
  // the one inside a library a Java host loaded): unfinished frames pile up in the driver.
  if (ctx.isHeadless() && !drewScene) return;
  ctx.swap();
  if (ctx.isHeadless()) return;
  SDL_PumpEvents();
  impl_->window->update();  // a frame the window manager reported since is fitted in now
}

void Graphics::pace() {
  if (impl_->context->isHeadless()) return;
  // A window shows about 60 frames a second even when the swap does not wait for the display,
  // so a script played in a window can be watched; the game clock is not affected.
  const uint64_t freq = SDL_GetPerformanceFrequency();
  const uint64_t frame = freq / 60;
  uint64_t now = SDL_GetPerformanceCounter();
  if (impl_->lastShown && now - impl_->lastShown < frame) {
    SDL_Delay(uint32_t((frame - (now - impl_->lastShown)) * 1000 / freq));
    now = SDL_GetPerformanceCounter();
  }
  impl_->lastShown = now;
}

void Graphics::recreateSurface() { impl_->context->recreateSurface(); }

vexel::desktop::WindowContext* Graphics::window() const { return impl_->window; }

Graphics::Graphics(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

}  // namespace velmora
