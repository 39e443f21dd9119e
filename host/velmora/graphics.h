#pragma once
// The runner's drawing: the GL surface of the registered backends (platform::Backends::
// glSurface: headless or a window) with the GLES2 renderer attached to the director, and
// read-back of the frame for `shot`. When no surface can be made, create() returns null and
// says why; a headless run then plays without pictures.

#include <memory>
#include <string>

#include "engine/texture/texture.h"
#include "host/velmora/player.h"

namespace vexel::desktop {
class WindowContext;
}

namespace velmora {

class Graphics : public FrameSource {
 public:
  // The registered surface (a headless EGL context of the surface size, or an SDL2 window
  // showing a surface of that size scaled to fit), with a renderer attached to the director. Null with
  // *error set when it cannot be made.
  static std::unique_ptr<Graphics> create(int width, int height, std::string* error);
  ~Graphics() override;

  bool readFrame(vexel::Image& out) override;
  bool readRawFrame(vexel::Image& out) override;
  FrameFinisher rawFrameFinisher() const override { return &finishReadBack; }
  void afterFrame(bool drewScene) override;
  void pace() override;
  void recreateSurface() override;

  // The window (null headless).
  vexel::desktop::WindowContext* window() const;

  struct Impl;

 private:
  explicit Graphics(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace velmora
