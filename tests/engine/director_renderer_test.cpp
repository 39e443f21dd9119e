// The director and its renderer: the design size is handed over when a renderer is attached and
// whenever the view's changes, and a renderer destroyed while attached detaches itself.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/director/director.h"
#include "engine/director/gl_view.h"
#include "engine/render/renderer.h"
#include "tests/support/harness.h"

using namespace vexel;
using vexel::test::Harness;

namespace {

// Remembers every design size it is handed.
class SizeRecorder : public Renderer {
 public:
  void drawQuad(Texture2D*, const BlendFunc&, const Quad&) override {}
  void setDesignSize(const Size& s) override { sizes.push_back(s); }
  std::vector<Size> sizes;
};

TEST(DirectorRenderer, AttachedRendererIsHandedEveryDesignSize) {
  Harness h;
  GLView* view = h.director()->getOpenGLView();
  view->setDesignResolutionSize(400, 300, ResolutionPolicy::EXACT_FIT);
  SizeRecorder first, second;
  h.director()->setRenderer(&first);
  ASSERT_EQ(first.sizes.size(), 1u);
  EXPECT_EQ(first.sizes[0], Size(400, 300));  // the size in force when attached
  view->setDesignResolutionSize(768, 1024, ResolutionPolicy::EXACT_FIT);
  ASSERT_EQ(first.sizes.size(), 2u);
  EXPECT_EQ(first.sizes[1], Size(768, 1024));  // and each later change

  h.director()->setRenderer(&second);
  view->setDesignResolutionSize(100, 200, ResolutionPolicy::EXACT_FIT);
  EXPECT_EQ(first.sizes.size(), 2u) << "a detached renderer hears of no more changes";
  ASSERT_EQ(second.sizes.size(), 2u);
  EXPECT_EQ(second.sizes[1], Size(100, 200));
  h.director()->setRenderer(nullptr);
  view->setDesignResolutionSize(50, 50, ResolutionPolicy::EXACT_FIT);
  EXPECT_EQ(second.sizes.size(), 2u);
}

TEST(DirectorRenderer, DestroyedRendererDetachesItselfOnly) {
  Harness h;
  auto attached = std::make_unique<SizeRecorder>();
  auto other = std::make_unique<SizeRecorder>();
  h.director()->setRenderer(other.get());
  h.director()->setRenderer(attached.get());  // `other` was attached once, is not any more
  other.reset();
  EXPECT_EQ(h.director()->getRenderer(), attached.get()) << "another renderer going away detaches nothing";
  attached.reset();
  EXPECT_EQ(h.director()->getRenderer(), nullptr);
  const uint64_t before = h.director()->getFrameCount();
  h.frames(2);  // frames run without a renderer
  EXPECT_EQ(h.director()->getFrameCount(), before + 2);
}

TEST(DirectorRenderer, RendererOutlivingItsDirectorIsForgotten) {
  auto r = std::make_unique<SizeRecorder>();
  {
    Harness h;
    h.director()->setRenderer(r.get());
  }
  Harness h;  // a new director: the old one's renderer is not attached to it
  EXPECT_EQ(h.director()->getRenderer(), nullptr);
  SizeRecorder current;
  h.director()->setRenderer(&current);
  r.reset();  // its hook must not touch the new director's renderer
  EXPECT_EQ(h.director()->getRenderer(), &current);
  h.director()->setRenderer(nullptr);
}

}  // namespace
