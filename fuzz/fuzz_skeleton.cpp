// Skeleton + atlas from untrusted bytes (split at the first NUL byte): parse, play every
// animation for a while and draw.
#include <cstring>

#include "engine/base/log.h"
#include "engine/skeleton/skeleton_animation.h"
#include "fuzz/fuzz_support.h"

// Splits the input into a skeleton text and an atlas text, then aborts if a skeleton that parsed
// breaks an index rule: each slot must name an existing bone, and a bone's parent index must be
// below its own. What passes is posed over a 4x4 texture, and up to eight animations are stepped
// and drawn through CheckingRenderer, which aborts on NaN texture coordinates.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  const void* nul = std::memchr(data, 0, size);
  const size_t split = nul ? size_t(static_cast<const uint8_t*>(nul) - data) : size;
  const std::string json(text, split);
  // For the five bytes "ab", NUL, "cd", split is 2, so the atlas is the 5 - 2 - 1 = 2 bytes after
  // the NUL.
  const std::string atlas =
      split < size
          ? std::string(text + split + 1, size - split - 1)
          : std::string(R"({"format":"vexel-atlas","image":"a.png","regions":{"r":{"x":0,"y":0,"w":4,"h":4}}})");
  vexel::SkeletonData sk;
  std::vector<std::string> problems;
  if (!vexel::parseSkeleton(json, atlas, sk, &problems)) return 0;
  for (const auto& s : sk.slots)
    if (s.bone < 0 || size_t(s.bone) >= sk.bones.size()) std::abort();
  for (size_t i = 0; i < sk.bones.size(); ++i)
    if (sk.bones[i].parent >= int(i)) std::abort();  // parents come first
  vexel::Image px;
  px.width = px.height = 4;
  px.rgba.assign(64, 255);
  vexel::RefPtr<vexel::Texture2D> tex = vexel::Texture2D::createWithImage(px, "fuzz");
  vexel::RefPtr<vexel::SkeletonAnimation> anim = vexel::SkeletonAnimation::createWithData(sk, tex.get(), 1.0f);
  vexel::fuzz::CheckingRenderer r;
  for (size_t a = 0; a < sk.animations.size() && a < 8; ++a) {
    // Even indexes loop and odd ones play once; 20 steps of 0.05 run each for one second.
    anim->setAnimation(int(a), sk.animations[a].name, a % 2 == 0);
    for (int f = 0; f < 20; ++f) anim->update(0.05f);
    anim->visit(&r, vexel::AffineTransform::identity(), 255);
  }
  anim->setAnimation(0, "no such animation", true);
  // The fuzzer calls this function repeatedly in one process, so autoreleased objects would pile
  // up without this.
  vexel::AutoreleasePool::instance().clear();
  return 0;
}
