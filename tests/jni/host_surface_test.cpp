// The surface adoption natives of a library that carries the engine (host_engine.cpp) on a
// real headless GL context: a host that repeats nativeSurfaceCreated on the context the engine
// already adopted (created twice, or destroyed then created) leaves the number of GL objects
// where it was and the picture unchanged; a real new context gets everything restored.

#include <GLES2/gl2.h>
#include <gtest/gtest.h>
#include <jni.h>

#include <ostream>
#include <string>

#include "engine/desktop/desktop.h"
#include "engine/director/director.h"
#include "engine/director/gl_view.h"
#include "engine/render/gl_context.h"
#include "engine/render/render_texture.h"
#include "engine/scene/layer.h"
#include "engine/scene/sprite.h"
#include "tests/support/harness.h"

// Mesa's software rasteriser threads synchronise in ways ThreadSanitizer cannot see (the driver
// is not instrumented); only reports with a frame inside it are dropped.
extern "C" const char* __tsan_default_suppressions() { return "race:swrast_dri.so\n"; }

extern "C" {
void Java_org_vexel_lib_VexelRenderer_nativeSurfaceCreated(JNIEnv*, jclass, jint, jint);
void Java_org_vexel_lib_VexelRenderer_nativeSurfaceDestroyed(JNIEnv*, jclass);
void Java_org_vexel_lib_VexelRenderer_nativeRender(JNIEnv*, jclass);
}

namespace {

constexpr int kSide = 64;

// GL objects alive in the current context, by kind, over the names a test can reach.
struct GLObjects {
  int textures = 0, buffers = 0, framebuffers = 0, renderbuffers = 0, programs = 0, shaders = 0;
  bool operator==(const GLObjects&) const = default;
};

GLObjects countGLObjects() {
  GLObjects n;
  for (GLuint name = 1; name <= 4096; ++name) {
    n.textures += glIsTexture(name) == GL_TRUE;
    n.buffers += glIsBuffer(name) == GL_TRUE;
    n.framebuffers += glIsFramebuffer(name) == GL_TRUE;
    n.renderbuffers += glIsRenderbuffer(name) == GL_TRUE;
    n.programs += glIsProgram(name) == GL_TRUE;
    n.shaders += glIsShader(name) == GL_TRUE;
  }
  return n;
}

std::string describe(const GLObjects& n) {
  return "textures " + std::to_string(n.textures) + ", buffers " + std::to_string(n.buffers) + ", framebuffers " +
         std::to_string(n.framebuffers) + ", renderbuffers " + std::to_string(n.renderbuffers) + ", programs " +
         std::to_string(n.programs) + ", shaders " + std::to_string(n.shaders);
}

void PrintTo(const GLObjects& n, std::ostream* os) { *os << describe(n); }

vexel::Texture2D* solid(uint8_t r, uint8_t g, uint8_t b) {
  vexel::Image image;
  image.width = image.height = 16;
  image.rgba.resize(16 * 16 * 4);
  for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
    image.rgba[i] = r;
    image.rgba[i + 1] = g;
    image.rgba[i + 2] = b;
    image.rgba[i + 3] = 255;
  }
  return vexel::Texture2D::createWithImage(std::move(image));
}

class HostSurface : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    context_ = vexel::desktop::createHeadlessContext(kSide, kSide, &error);
    ASSERT_TRUE(context_) << error;
    // The host's screen is the framebuffer bound when the engine adopts the context.
    glBindFramebuffer(GL_FRAMEBUFFER, context_->surfaceFramebuffer());
    vexel::Director::getInstance()->getOpenGLView()->setDesignResolutionSize(kSide, kSide,
                                                                             vexel::ResolutionPolicy::EXACT_FIT);

    // A scene with a picture and a render texture, so there is something of every kind to leak.
    auto* layer = vexel::Layer::create();
    auto* left = vexel::Sprite::createWithTexture(solid(255, 0, 0));
    left->setScale(2);
    left->setPosition(vexel::Vec2(16, 32));
    layer->addChild(left);
    target_ = vexel::RenderTexture::create(16, 16);
    target_->setPosition(vexel::Vec2(48, 32));
    layer->addChild(target_);
    harness_.run(layer);
  }
  void TearDown() override { vexel::Director::getInstance()->setRenderer(nullptr); }

  void created() { Java_org_vexel_lib_VexelRenderer_nativeSurfaceCreated(nullptr, nullptr, kSide, kSide); }
  void destroyed() { Java_org_vexel_lib_VexelRenderer_nativeSurfaceDestroyed(nullptr, nullptr); }
  void frame() {
    Java_org_vexel_lib_VexelRenderer_nativeRender(nullptr, nullptr);
    context_->swap();
  }
  // The picture: (centre of the sprite, centre of the render texture), RGBA each.
  std::string picture() {
    vexel::Image image;
    if (!context_->readPixels(image)) return "<unreadable>";
    auto at = [&](int x, int y) {
      const uint8_t* p = &image.rgba[(std::size_t(y) * image.width + x) * 4];
      return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + "," +
             std::to_string(p[3]);
    };
    return at(16, kSide - 32) + " " + at(48, kSide - 32);
  }
  void paintTarget() {
    target_->beginWithClear(0, 0, 1, 1);
    target_->end();
  }

  vexel::test::Harness harness_{float(kSide), float(kSide)};
  std::unique_ptr<vexel::GLContext> context_;
  vexel::RenderTexture* target_ = nullptr;
};

TEST_F(HostSurface, RepeatedCreationOnTheSameContextLeaksNothingAndKeepsThePicture) {
  created();
  paintTarget();
  for (int i = 0; i < 3; ++i) frame();
  const GLObjects settled = countGLObjects();
  const std::string shown = picture();
  ASSERT_EQ(shown, "255,0,0,255 0,0,255,255") << "the scene draws";

  // Created twice, destroyed then created, churned every frame: nothing is made again.
  for (int i = 0; i < 40; ++i) {
    SCOPED_TRACE("round " + std::to_string(i));
    if (i % 2) destroyed();
    created();
    frame();
    if (i % 10 == 9) {
      ASSERT_EQ(countGLObjects(), settled);
      ASSERT_EQ(picture(), shown);
    }
  }
  // The render texture still takes new drawing.
  target_->beginWithClear(0, 1, 0, 1);
  target_->end();
  frame();
  EXPECT_EQ(picture(), "255,0,0,255 0,255,0,255");
  EXPECT_EQ(countGLObjects(), settled);
}

TEST_F(HostSurface, ANewContextGetsEverythingRestored) {
  created();
  paintTarget();
  frame();
  const std::string shown = picture();
  ASSERT_EQ(shown, "255,0,0,255 0,0,255,255");

  // The host loses its context (told first) and makes a new one: the engine must notice the
  // change even though nothing else tells it apart, and restore pictures and render textures.
  destroyed();
  ASSERT_TRUE(context_->recreateSurface());
  glBindFramebuffer(GL_FRAMEBUFFER, context_->surfaceFramebuffer());
  created();
  frame();
  EXPECT_EQ(picture(), shown);
  const GLObjects restored = countGLObjects();
  // And from then on, repeats on the new context leak nothing either.
  for (int i = 0; i < 10; ++i) {
    created();
    frame();
  }
  EXPECT_EQ(countGLObjects(), restored);
  EXPECT_EQ(picture(), shown);
}

}  // namespace

extern "C" {
void Java_org_vexel_lib_VexelRenderer_nativeSetDrawScene(JNIEnv*, jclass, jboolean);
jboolean Java_org_vexel_lib_VexelRenderer_nativeLastFrameDrewScene(JNIEnv*, jclass);
jboolean Java_org_vexel_lib_VexelRenderer_nativeDrawScene(JNIEnv*, jclass);
jdouble Java_org_vexel_lib_VexelRenderer_nativeGameTime(JNIEnv*, jclass);
}

namespace {

TEST_F(HostSurface, TheDrawSwitchSkipsOnlyThePicture) {
  created();
  paintTarget();
  frame();
  ASSERT_TRUE(Java_org_vexel_lib_VexelRenderer_nativeLastFrameDrewScene(nullptr, nullptr));
  const std::string before = picture();

  // Frames that skip the picture still run time and render textures.
  Java_org_vexel_lib_VexelRenderer_nativeSetDrawScene(nullptr, nullptr, JNI_FALSE);
  const double t0 = Java_org_vexel_lib_VexelRenderer_nativeGameTime(nullptr, nullptr);
  target_->beginWithClear(0, 1, 0, 1);
  target_->end();
  for (int i = 0; i < 6; ++i) frame();
  EXPECT_FALSE(Java_org_vexel_lib_VexelRenderer_nativeLastFrameDrewScene(nullptr, nullptr));
  EXPECT_DOUBLE_EQ(Java_org_vexel_lib_VexelRenderer_nativeGameTime(nullptr, nullptr) - t0, 6.0 / 60.0);
  EXPECT_EQ(picture(), before) << "the surface keeps the last picture drawn";

  // A draw alone shows the current scene without moving time.
  EXPECT_TRUE(Java_org_vexel_lib_VexelRenderer_nativeDrawScene(nullptr, nullptr));
  EXPECT_EQ(picture(), "255,0,0,255 0,255,0,255");
  EXPECT_DOUBLE_EQ(Java_org_vexel_lib_VexelRenderer_nativeGameTime(nullptr, nullptr) - t0, 6.0 / 60.0);

  Java_org_vexel_lib_VexelRenderer_nativeSetDrawScene(nullptr, nullptr, JNI_TRUE);
  frame();
  EXPECT_TRUE(Java_org_vexel_lib_VexelRenderer_nativeLastFrameDrewScene(nullptr, nullptr));
}

}  // namespace
