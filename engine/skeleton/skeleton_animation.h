#pragma once
// Skeletal animation in the project's own small format, written by the asset kit
// (skeleton JSON "vexel-skeleton" version 1: size, bones parent before child, slots in draw
// order, animations; atlas JSON "vexel-atlas" version 1: image, regions in pixels from the top
// left). Animation values add to the setup rotation and translation and multiply the setup
// scale, linearly between keys; region keys are steps; tracks apply in ascending order, later
// ones overriding the bones they animate. In short:
// a JSON skeleton of bones, slots showing atlas regions, and named animations with
// rotate / translate / scale keys per bone and region keys per slot; a JSON atlas naming the
// picture and its regions.
//
// A bone's world transform is parent * translate(x, y) * rotate(rotation) * scale(sx, sy),
// angles counter-clockwise in skeleton space (y up); animation values are added to the setup
// rotation and translation and multiply its scale, linearly between keys, the last key
// holding. The skeleton's origin sits at the node's position. Every slot is one quad of the
// atlas picture, so a skeleton draws in one batch.
//
// Bad input never throws: an unreadable skeleton or atlas draws nothing; an unknown bone,
// slot or region is logged and left out; an animation name that does not exist is logged
// and the track shows the setup pose.
//
//   auto* dancer = SkeletonAnimation::createWithFile("dancer.json", "dancer.atlas", 1.0f);
//   dancer->setAnimation(1, "idle", true);

#include <map>
#include <string>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/scene/node.h"
#include "engine/texture/texture.h"

namespace vexel {

struct SkeletonData {
  struct Bone {
    std::string name;
    int parent = -1;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
  };
  struct Slot {
    std::string name;
    int bone = 0;
    std::string region;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
  };
  struct Key {
    float time = 0;
    float a = 0, b = 0;  // angle, or x and y
  };
  struct RegionKey {
    float time = 0;
    std::string region;
  };
  struct BoneTimeline {
    int bone = 0;
    std::vector<Key> rotate, translate, scale;
  };
  struct SlotTimeline {
    int slot = 0;
    std::vector<RegionKey> region;
  };
  struct Animation {
    std::string name;
    float duration = 0;
    std::vector<BoneTimeline> bones;
    std::vector<SlotTimeline> slots;
  };
  struct Region {
    float x = 0, y = 0, w = 0, h = 0;
  };

  Size size;
  std::vector<Bone> bones;
  std::vector<Slot> slots;
  std::vector<Animation> animations;
  std::string image;
  std::map<std::string, Region> regions;

  int findBone(const std::string& name) const;
  int findSlot(const std::string& name) const;
  int findAnimation(const std::string& name) const;
};

// Parses a skeleton and its atlas. False when either is not readable at all (then `out` is
// empty); problems with single entries (unknown names, wrong types) are skipped and listed in
// *problems.
bool parseSkeleton(const std::string& json, const std::string& atlas, SkeletonData& out,
                   std::vector<std::string>* problems);

class SkeletonAnimation : public Node {
 public:
  // Never null: missing or broken files give a `missing` event or a warning and an empty skeleton.
  static SkeletonAnimation* createWithFile(const std::string& json, const std::string& atlas, float scale = 1);
  // Data made or edited in code may hold indices that point at nothing (a removed slot still
  // keyed by an animation, a parent after its child): those entries are logged and left out.
  static SkeletonAnimation* createWithData(const SkeletonData& data, Texture2D* texture, float scale = 1);

  // Plays the named animation on a track (tracks apply in ascending order; a later track
  // overrides the bones it animates). An unknown name is logged and clears the track.
  void setAnimation(int track, const std::string& name, bool loop);
  void clearTrack(int track);
  // Name of the animation on a track ("" when none).
  std::string getAnimationName(int track) const;
  float getTrackTime(int track) const;

  const SkeletonData& data() const { return data_; }
  // World (node-space) transform of a bone in the current pose, for tests and attachments.
  AffineTransform boneTransform(const std::string& bone) const;

  void onEnter() override;
  void update(float dt) override;
  void draw(Renderer* renderer, const AffineTransform& world, uint8_t displayedOpacity) override;

 protected:
  SkeletonAnimation() = default;
  bool initWithData(const SkeletonData& data, Texture2D* texture, float scale);

 private:
  struct Track {
    int animation = -1;
    float time = 0;
    bool loop = false;
  };
  void pose();

  SkeletonData data_;
  RefPtr<Texture2D> texture_;
  float scale_ = 1;
  std::map<int, Track> tracks_;
  std::vector<AffineTransform> boneWorld_;
  std::vector<std::string> slotRegion_;
  std::vector<Quad> quads_;
};

}  // namespace vexel
