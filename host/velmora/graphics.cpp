#include "host/velmora/graphics.h"

#include "engine/base/log.h"
#include "engine/director/director.h"

#ifdef VELMORA_HAVE_GRAPHICS
#include "engine/render/gles2_renderer.h"
#include "engine/render/image_io.h"
#include <SDL2/SDL.h>
#endif

namespace velmora {

#ifdef VELMORA_HAVE_GRAPHICS

struct Graphics::Impl {
  std::unique_ptr<vexel::GLContext> context;
  std::unique_ptr<vexel::GLES2Renderer> renderer;
  uint64_t lastShown = 0;  // performance-counter time of the last swap (windows)
};

bool Graphics::available() { return true; }

std::unique_ptr<Graphics> Graphics::create(bool headless, int width, int height, std::string* error) {
  auto impl = std::make_unique<Impl>();
  impl->context = headless ? vexel::GLContext::createHeadless(width, height, error)
                           : vexel::GLContext::createWindow("Velmora", width, height, error);
  if (!impl->context) return nullptr;
  impl->renderer = std::make_unique<vexel::GLES2Renderer>(impl->context.get());
  vexel::Director::getInstance()->setRenderer(impl->renderer.get());
  return std::unique_ptr<Graphics>(new Graphics(std::move(impl)));
}

// The owner detaches the renderer from the director (or destroys the director) first.
Graphics::~Graphics() = default;

bool Graphics::readFrame(vexel::Image& out) {
  vexel::GLContext& ctx = *impl_->context;
  if (!ctx.isHeadless()) {
    // A window's back buffer is undefined after the swap: draw the current state again
    // (time does not move) and read it before anything is shown.
    vexel::Director::getInstance()->drawScene();
  }
  if (!ctx.readPixels(out)) return false;
  // The screen shows no transparency: whatever alpha the blending left, the picture is opaque.
  for (std::size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
  return true;
}

void Graphics::afterFrame() {
  vexel::GLContext& ctx = *impl_->context;
  // Headless, swap() only waits for the GPU: a frame that drew nothing onto the surface need not
  // wait for the work it left for render textures (reading pixels waits for that anyway).
  if (ctx.isHeadless() && !vexel::Director::getInstance()->lastFrameDrewScene()) return;
  ctx.swap();
  if (ctx.isHeadless()) return;
  // A window shows about 60 frames a second even when the swap does not wait for the display,
  // so a script played in a window can be watched; the game clock is not affected.
  SDL_PumpEvents();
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

void* Graphics::sdlWindow() const { return impl_->context->sdlWindow(); }

bool writePng(const std::string& path, const vexel::Image& image) { return vexel::savePNG(path, image); }

#else

struct Graphics::Impl {};

bool Graphics::available() { return false; }

std::unique_ptr<Graphics> Graphics::create(bool, int, int, std::string* error) {
  if (error) *error = "this build has no GLES2 drawing (engine/render is not built)";
  return nullptr;
}

Graphics::~Graphics() = default;
bool Graphics::readFrame(vexel::Image&) { return false; }
void Graphics::afterFrame() {}
void Graphics::recreateSurface() {}
void* Graphics::sdlWindow() const { return nullptr; }
bool writePng(const std::string&, const vexel::Image&) { return false; }

#endif

Graphics::Graphics(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

}  // namespace velmora
