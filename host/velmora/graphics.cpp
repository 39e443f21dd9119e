#include "host/velmora/graphics.h"

#include "engine/base/atomic_file.h"
#include "engine/base/log.h"
#include "engine/director/director.h"

#ifdef VELMORA_HAVE_GRAPHICS
#include <SDL2/SDL.h>

#include "engine/desktop/desktop.h"
#include "engine/desktop/sdl_window.h"
#include "engine/render/gles2_renderer.h"
#include "engine/render/image_io.h"
#endif

namespace velmora {

#ifdef VELMORA_HAVE_GRAPHICS

struct Graphics::Impl {
  std::unique_ptr<vexel::GLContext> context;
  vexel::desktop::WindowContext* window = nullptr;  // the context, when it is a window
  std::unique_ptr<vexel::GLES2Renderer> renderer;
  uint64_t lastShown = 0;  // performance-counter time of the last swap (windows)
};

bool Graphics::available() { return true; }

std::unique_ptr<Graphics> Graphics::create(bool headless, int width, int height, std::string* error) {
  auto impl = std::make_unique<Impl>();
  if (headless) {
    impl->context = vexel::desktop::createHeadlessContext(width, height, error);
  } else {
    auto window = vexel::desktop::WindowContext::create("Velmora", width, height, error);
    impl->window = window.get();
    impl->context = std::move(window);
  }
  if (!impl->context) return nullptr;
  impl->renderer = std::make_unique<vexel::GLES2Renderer>(impl->context.get());
  vexel::Director::getInstance()->setRenderer(impl->renderer.get());
  return std::unique_ptr<Graphics>(new Graphics(std::move(impl)));
}

// The owner detaches the renderer from the director (or destroys the director) first.
Graphics::~Graphics() = default;

bool Graphics::readFrame(vexel::Image& out) {
  // Headless or in a window, the frame is in the surface's framebuffer object, at the surface
  // size (a window shows a scaled copy of it).
  if (!impl_->context->readPixels(out)) return false;
  // The screen shows no transparency: whatever alpha the blending left, the picture is opaque.
  for (std::size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
  return true;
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

// A shot is an output of the run, not saved state: replaced atomically, but not fsynced.
bool writePng(const std::string& path, const vexel::Image& image) {
  std::vector<uint8_t> bytes;
  if (!vexel::encodePNG(image, bytes)) {
    vexel::warn("shot %s: empty or inconsistent picture", path.c_str());
    return false;
  }
  vexel::AtomicWriteOptions options;
  options.durable = false;
  std::string why;
  if (!vexel::writeFileAtomically(path, bytes.data(), bytes.size(), &why, options)) {
    vexel::warn("shot %s: %s", path.c_str(), why.c_str());
    return false;
  }
  return true;
}

#else

struct Graphics::Impl {};

bool Graphics::available() { return false; }

std::unique_ptr<Graphics> Graphics::create(bool, int, int, std::string* error) {
  if (error) *error = "this build has no GLES2 drawing (engine/render is not built)";
  return nullptr;
}

Graphics::~Graphics() = default;
bool Graphics::readFrame(vexel::Image&) { return false; }
void Graphics::afterFrame(bool) {}
void Graphics::pace() {}
void Graphics::recreateSurface() {}
vexel::desktop::WindowContext* Graphics::window() const { return nullptr; }
bool writePng(const std::string&, const vexel::Image&) { return false; }

#endif

Graphics::Graphics(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

}  // namespace velmora
