/*
 * Reads a skeleton and its atlas from JSON into plain data, then animates and draws that data as a
 * node. Parsing resolves names to indices in a fixed order (regions, bones, slots, animations),
 * leaving out entries it cannot resolve and reporting them. The node keeps its own copy of the
 * data, with indices checked once more. Each update advances the track times and calls pose(),
 * which rebuilds the bone transforms and slot regions that draw() turns into one batch of quads.
 * Parents stand before their children in the bone list, and posing depends on that.
 */
#include "engine/skeleton/skeleton_animation.h"

#include <simdjson.h>

#include <algorithm>
#include <cmath>

#include "engine/base/file_utils.h"
#include "engine/base/log.h"
#include "engine/render/renderer.h"

namespace vexel {

namespace {

using simdjson::dom::element;
using simdjson::dom::object;

// A missing key gives the default silently; a value that is present but not a finite number gives
// it with a problem line. Other values are clamped to plus or minus 1e7, so 3e9 becomes 1e7, which
// keeps the conversion to float finite.
float num(const object& o, const char* key, float def, std::vector<std::string>* problems, const std::string& where) {
  element e;
  if (o.at_key(key).get(e) != simdjson::SUCCESS) return def;
  double d = 0;
  if (e.get_double().get(d) != simdjson::SUCCESS || !std::isfinite(d)) {
    if (problems) problems->push_back(where + ": \"" + key + "\" is not a number");
    return def;
  }
  if (d > 1e7) d = 1e7;
  if (d < -1e7) d = -1e7;
  return float(d);
}

// A missing key and a value that is not a string both give an empty string, so callers cannot tell
// them apart. The text is copied because the view points into the parser's memory, which the next
// parse reuses.
std::string str(const object& o, const char* key) {
  std::string_view s;
  if (o.at_key(key).get_string().get(s) != simdjson::SUCCESS) return std::string();
  return std::string(s);
}

// Keys sorted by time; non-finite or negative times are dropped.
template <class K>
void sortKeys(std::vector<K>& keys) {
  // Stable, so keys with equal times keep their order in the file and the later one takes over
  // from that time on.
  std::stable_sort(keys.begin(), keys.end(), [](const K& a, const K& b) { return a.time < b.time; });
}

// Linear interpolation between the two keys around t, on value b when `second` is set, else on a.
// The keys must be sorted by time. Outside their range the first or last value holds. With keys 0
// at time 0 and 10 at time 2, t = 0.5 gives f = 0.25 and the result 2.5.
float sampleKeys(const std::vector<SkeletonData::Key>& keys, float t, bool second, float def) {
  if (keys.empty()) return def;
  auto val = [&](const SkeletonData::Key& k) { return second ? k.b : k.a; };
  if (t <= keys.front().time) return val(keys.front());
  if (t >= keys.back().time) return val(keys.back());
  for (size_t i = 1; i < keys.size(); ++i) {
    if (t < keys[i].time) {
      const SkeletonData::Key& k0 = keys[i - 1];
      const SkeletonData::Key& k1 = keys[i];
      const float span = k1.time - k0.time;
      const float f = span > 0 ? (t - k0.time) / span : 1;
      return val(k0) + (val(k1) - val(k0)) * f;
    }
  }
  return val(keys.back());
}

// Rotation counter-clockwise by `degrees` (skeleton space).
AffineTransform rotationCCW(float degrees) { return AffineTransform::rotationClockwise(-degrees); }

// The rightmost factor acts on a point first: scale, then rotation, then translation. With scale
// 2, rotation 90 and position (10, 0), the point (1, 0) goes to (2, 0), then (0, 2), then (10, 2).
// Rotation and scale are multiplied in only when they change something.
AffineTransform localTransform(float x, float y, float rotation, float sx, float sy) {
  AffineTransform t = AffineTransform::translation(x, y);
  if (rotation != 0) t = t * rotationCCW(rotation);
  if (sx != 1 || sy != 1) t = t * AffineTransform::scaling(sx, sy);
  return t;
}

}  // namespace

// A linear search giving the first match or -1. While the bones are being parsed it sees only
// those accepted so far, which is how parseBones() notices a parent that comes too late.
int SkeletonData::findBone(const std::string& name) const {
  for (size_t i = 0; i < bones.size(); ++i)
    if (bones[i].name == name) return int(i);
  return -1;
}
int SkeletonData::findSlot(const std::string& name) const {
  for (size_t i = 0; i < slots.size(); ++i)
    if (slots[i].name == name) return int(i);
  return -1;
}
int SkeletonData::findAnimation(const std::string& name) const {
  for (size_t i = 0; i < animations.size(); ++i)
    if (animations[i].name == name) return int(i);
  return -1;
}

namespace {

// Parsing, one function per section of the files. Every problem with a single entry is added
// to `problems` (when given) and the entry is skipped or given its default.
using Problems = std::vector<std::string>*;

void note(Problems problems, const std::string& p) {
  if (problems) problems->push_back(p);
}

// Parses `text` into `root`; false when it is not a JSON object. The result lives in `parser`
// until its next parse.
bool parseObject(simdjson::dom::parser& parser, const std::string& text, object& root) {
  element doc;
  // simdjson reads a little past the end of its input, so the text is copied into a padded buffer.
  // The parsed document keeps its own strings, so this buffer may go when the function returns.
  const simdjson::padded_string padded(text);
  return parser.parse(padded).get(doc) == simdjson::SUCCESS && doc.get_object().get(root) == simdjson::SUCCESS;
}

// Calls each(element) for every element of the array `key` of `o` (nothing when it is missing
// or not an array).
template <class F>
void forEachInArray(const object& o, const char* key, F each) {
  simdjson::dom::array arr;
  if (o.at_key(key).get_array().get(arr) != simdjson::SUCCESS) return;
  for (element e : arr) each(e);
}

// Calls each(name, value) for every member of the object `key` of `o` (nothing when it is
// missing or not an object).
template <class F>
void forEachMember(const object& o, const char* key, F each) {
  object members;
  if (o.at_key(key).get_object().get(members) != simdjson::SUCCESS) return;
  for (auto field : members) each(std::string(field.key), field.value);
}

// The setup transform bones and slots share: x, y, rotation, scaleX, scaleY.
template <class T>
void readSetupTransform(const object& o, const std::string& where, Problems problems, T& into) {
  into.x = num(o, "x", 0, problems, where);
  into.y = num(o, "y", 0, problems, where);
  into.rotation = num(o, "rotation", 0, problems, where);
  // Scales default to 1, because a 0 would collapse the bone or slot to nothing.
  into.scaleX = num(o, "scaleX", 1, problems, where);
  into.scaleY = num(o, "scaleY", 1, problems, where);
}

// The key's time, or a negative value when it has none usable (the key is then dropped).
float keyTime(const object& k, const std::string& animation, Problems problems) {
  return num(k, "time", -1, problems, animation);
}

void parseAtlasRegions(const object& root, SkeletonData& out, Problems problems) {
  forEachMember(root, "regions", [&](const std::string& name, element value) {
    object r;
    if (value.get_object().get(r) != simdjson::SUCCESS) {
      note(problems, "atlas region \"" + name + "\" is not an object");
      return;
    }
    SkeletonData::Region reg{num(r, "x", 0, problems, name), num(r, "y", 0, problems, name),
                             num(r, "w", 0, problems, name), num(r, "h", 0, problems, name)};
    // Only negative sizes are refused here. A region of zero width or height is kept, so slots may
    // name it without a problem line, and draw() skips it.
    if (reg.w < 0 || reg.h < 0) {
      note(problems, "atlas region \"" + name + "\" has a negative size");
      return;
    }
    // When a name occurs twice, the later region replaces the earlier one.
    out.regions[name] = reg;
  });
}

bool parseAtlas(simdjson::dom::parser& parser, const std::string& atlas, SkeletonData& out, Problems problems) {
  object root;
  if (!parseObject(parser, atlas, root)) {
    note(problems, "atlas is not a JSON object");
    return false;
  }
  // A wrong format name is only noted, and reading goes on; only a text that is not a JSON object
  // makes the atlas fail.
  if (str(root, "format") != "vexel-atlas") note(problems, "atlas: \"format\" is not \"vexel-atlas\"");
  out.image = str(root, "image");
  parseAtlasRegions(root, out, problems);
  return true;
}

void parseSize(const object& root, SkeletonData& out) {
  simdjson::dom::array size;
  // Without an array of at least two entries the size keeps its default; extra entries are
  // ignored.
  if (root.at_key("size").get_array().get(size) != simdjson::SUCCESS || size.size() < 2) return;
  double w = 0, h = 0;
  if (size.at(0).get_double().get(w) == simdjson::SUCCESS && size.at(1).get_double().get(h) == simdjson::SUCCESS &&
      std::isfinite(w) && std::isfinite(h))
    out.size = Size(float(w), float(h));
}

// Bones come parents first: a parent must be named before its children.
void parseBones(const object& root, SkeletonData& out, Problems problems) {
  forEachInArray(root, "bones", [&](element e) {
    object b;
    if (e.get_object().get(b) != simdjson::SUCCESS) {
      note(problems, "a bone is not an object");
      return;
    }
    SkeletonData::Bone bone;
    bone.name = str(b, "name");
    if (bone.name.empty() || out.findBone(bone.name) >= 0) {
      note(problems, "bone without a name or named twice: \"" + bone.name + "\"");
      return;
    }
    const std::string parent = str(b, "parent");
    if (!parent.empty()) {
      // The search covers only bones already accepted, so a parent's index is lower than its
      // child's. A bone listed before its parent is left out, and so are the bones that name it as
      // their parent, since they no longer find it.
      bone.parent = out.findBone(parent);
      if (bone.parent < 0) {
        note(problems, "bone \"" + bone.name + "\": unknown parent bone \"" + parent + "\"; left out");
        return;
      }
    }
    readSetupTransform(b, bone.name, problems, bone);
    out.bones.push_back(bone);
  });
}

void parseSlots(const object& root, SkeletonData& out, Problems problems) {
  forEachInArray(root, "slots", [&](element e) {
    object s;
    if (e.get_object().get(s) != simdjson::SUCCESS) {
      note(problems, "a slot is not an object");
      return;
    }
    SkeletonData::Slot slot;
    slot.name = str(s, "name");
    const std::string bone = str(s, "bone");
    // A slot without a bone name is left out as well: parseBones() accepts no bone with an empty
    // name, so the search gives -1.
    slot.bone = out.findBone(bone);
    if (slot.bone < 0) {
      note(problems, "slot \"" + slot.name + "\": unknown bone \"" + bone + "\"; left out");
      return;
    }
    slot.region = str(s, "region");
    // The slot stays despite the unknown region, because an animation's region keys can still give
    // it one that exists.
    if (!slot.region.empty() && !out.regions.count(slot.region))
      note(problems, "slot \"" + slot.name + "\": unknown region \"" + slot.region + "\"; not drawn");
    readSetupTransform(s, slot.name, problems, slot);
    out.slots.push_back(slot);
  });
}

// One animation being read: its name for the problem lines and the time of its last key.
struct AnimationReader {
  // A reference to the caller's animation, filled in place, so the reader must not be used once
  // that animation has been moved away.
  SkeletonData::Animation& anim;
  Problems problems;
  // Shared by the bone and slot timelines, so it ends as the latest key time of the whole
  // animation.
  float lastKey = 0;

  // Keys of one kind ("rotate": angle; "translate", "scale": x and y), sorted by time.
  void readKeys(const object& timeline, const char* kind, const char* first, const char* second, float def,
                std::vector<SkeletonData::Key>& keys) {
    forEachInArray(timeline, kind, [&](element e) {
      object k;
      if (e.get_object().get(k) != simdjson::SUCCESS) return;
      SkeletonData::Key key;
      key.time = keyTime(k, anim.name, problems);
      if (key.time < 0) return;
      key.a = num(k, first, def, problems, anim.name);
      // Rotation has a single value and passes null for `second`, which leaves b at 0.
      key.b = second ? num(k, second, def, problems, anim.name) : 0;
      lastKey = std::max(lastKey, key.time);
      keys.push_back(key);
    });
    // sampleKeys() takes the first and last keys as the ends of the time range, so the keys must
    // be in order before use.
    sortKeys(keys);
  }

  void readBoneTimelines(const object& a, const SkeletonData& data) {
    forEachMember(a, "bones", [&](const std::string& boneName, element value) {
      SkeletonData::BoneTimeline tl;
      tl.bone = data.findBone(boneName);
      if (tl.bone < 0) {
        note(problems, "animation \"" + anim.name + "\": unknown bone \"" + boneName + "\"; ignored");
        return;
      }
      object t;
      if (value.get_object().get(t) != simdjson::SUCCESS) return;
      readKeys(t, "rotate", "angle", nullptr, 0, tl.rotate);
      readKeys(t, "translate", "x", "y", 0, tl.translate);
      // Scale keys multiply the setup scale, so a value left out defaults to 1, while the added
      // rotation and translation default to 0.
      readKeys(t, "scale", "x", "y", 1, tl.scale);
      anim.bones.push_back(std::move(tl));
    });
  }

  void readSlotTimelines(const object& a, const SkeletonData& data) {
    forEachMember(a, "slots", [&](const std::string& slotName, element value) {
      SkeletonData::SlotTimeline tl;
      tl.slot = data.findSlot(slotName);
      if (tl.slot < 0) {
        note(problems, "animation \"" + anim.name + "\": unknown slot \"" + slotName + "\"; ignored");
        return;
      }
      object t;
      simdjson::dom::array keys;
      if (value.get_object().get(t) != simdjson::SUCCESS ||
          t.at_key("region").get_array().get(keys) != simdjson::SUCCESS)
        return;
      for (element e : keys) {
        object k;
        if (e.get_object().get(k) != simdjson::SUCCESS) continue;
        SkeletonData::RegionKey key;
        key.time = keyTime(k, anim.name, problems);
        if (key.time < 0) continue;
        key.region = str(k, "name");
        lastKey = std::max(lastKey, key.time);
        tl.region.push_back(key);
      }
      // pose() takes the last key in the list whose time has come, which is the right one only
      // when the list is sorted.
      sortKeys(tl.region);
      anim.slots.push_back(std::move(tl));
    });
  }
};

// Animations refer to bones and slots by name, so they are read last. Without a (positive)
// duration an animation lasts until its last key.
void parseAnimations(const object& root, SkeletonData& out, Problems problems) {
  forEachMember(root, "animations", [&](const std::string& name, element value) {
    SkeletonData::Animation anim;
    anim.name = name;
    object a;
    if (value.get_object().get(a) != simdjson::SUCCESS) {
      note(problems, "animation \"" + anim.name + "\" is not an object");
      return;
    }
    // A negative duration becomes 0 and so counts as not given.
    anim.duration = std::max(0.0f, num(a, "duration", 0, problems, anim.name));
    AnimationReader reader{anim, problems};
    reader.readBoneTimelines(a, out);
    reader.readSlotTimelines(a, out);
    // Needs both timeline readers to have run. With keys at 0, 0.5 and 1.25 and no duration the
    // animation lasts 1.25 seconds; a given duration of 2 stays, and the last key's values hold
    // from 1.25 to 2.
    if (anim.duration <= 0) anim.duration = reader.lastKey;
    out.animations.push_back(std::move(anim));
  });
}

}  // namespace

// Replaces whatever `out` held. Returns false, with `out` left empty, only when one of the two
// texts is not a JSON object; flaws in single entries are listed in `problems`, which may be null,
// and the result is still true.
bool parseSkeleton(const std::string& json, const std::string& atlas, SkeletonData& out,
                   std::vector<std::string>* problems) {
  out = SkeletonData();
  simdjson::dom::parser parser;
  // Atlas first: the skeleton's slots refer to its regions.
  if (!parseAtlas(parser, atlas, out, problems)) return false;
  object root;
  // This parse reuses the parser and ends the life of the atlas document, which is fine because
  // parseAtlas() copied what it needs into `out`.
  if (!parseObject(parser, json, root)) {
    note(problems, "skeleton is not a JSON object");
    // Drops the image name and regions already read from the atlas, so a failure leaves no
    // half-filled data.
    out = SkeletonData();
    return false;
  }
  if (str(root, "format") != "vexel-skeleton") note(problems, "skeleton: \"format\" is not \"vexel-skeleton\"");
  parseSize(root, out);
  // Bones, then slots, then animations: each step looks up names that the one before it stored,
  // and in another order those lookups would fail and the entries would be dropped.
  parseBones(root, out, problems);
  parseSlots(root, out, problems);
  parseAnimations(root, out, problems);
  return true;
}

// Missing or unreadable files still give a node, one with no bones or slots that draws nothing,
// after a trace or a warning. Null comes back only when the node's own initialisation fails.
SkeletonAnimation* SkeletonAnimation::createWithFile(const std::string& json, const std::string& atlas, float scale) {
  SkeletonData data;
  RefPtr<Texture2D> texture;
  std::vector<uint8_t> jsonBytes, atlasBytes;
  const FileUtils& files = FileUtils::instance();
  const bool haveJson = files.isFileExist(json);
  const bool haveAtlas = files.isFileExist(atlas);
  // Each file is checked on its own, so when both are missing both are traced.
  if (!haveJson) Trace::instance().missing(json);
  if (!haveAtlas) Trace::instance().missing(atlas);
  std::string readError;
  // The reads stop at the first failure, so readError belongs to the file that failed.
  const bool read = haveJson && haveAtlas && files.readAsset(json, jsonBytes, &readError) &&
                    files.readAsset(atlas, atlasBytes, &readError);
  if (haveJson && haveAtlas && !read)
    warn("skeleton \"%s\" does not read (%s); nothing is drawn", json.c_str(), readError.c_str());
  if (read) {
    std::vector<std::string> problems;
    const bool ok = parseSkeleton(std::string(jsonBytes.begin(), jsonBytes.end()),
                                  std::string(atlasBytes.begin(), atlasBytes.end()), data, &problems);
    for (const std::string& p : problems) warn("skeleton \"%s\": %s", json.c_str(), p.c_str());
    if (!ok) {
      warn("skeleton \"%s\" with atlas \"%s\" does not read; nothing is drawn", json.c_str(), atlas.c_str());
    } else if (!data.image.empty()) {
      texture = TextureCache::instance().addImage(data.image);
    }
  }
  auto* s = new SkeletonAnimation();
  // The node copies the data and retains the texture, so the locals here may go when the function
  // returns.
  if (!s->initWithData(data, texture.get(), scale)) {
    delete s;
    return nullptr;
  }
  s->autorelease();
  return s;
}

SkeletonAnimation* SkeletonAnimation::createWithData(const SkeletonData& data, Texture2D* texture, float scale) {
  auto* s = new SkeletonAnimation();
  if (!s->initWithData(data, texture, scale)) {
    delete s;
    return nullptr;
  }
  s->autorelease();
  return s;
}

namespace {

// Data built or edited in code may refer to bones, slots and animations by indices that no
// longer exist (a slot removed after its timelines were made, a bone whose parent comes after
// it). Such entries are logged and left out, as the parser leaves out unknown names, so posing
// and drawing only ever index what is there.
void dropDanglingIndices(SkeletonData& d) {
  const int nb = int(d.bones.size());
  for (int i = 0; i < nb; ++i) {
    auto& bone = d.bones[size_t(i)];
    // Refuses a bone that is its own parent as well as one whose parent comes later, which also
    // rules out cycles. Bone 2 may name 0, 1 or -1 (no parent); 2, 5 or -3 become -1.
    if (bone.parent >= i || bone.parent < -1) {
      warn("skeleton: bone \"%s\" names parent %d, which does not come before it; it hangs from the root",
           bone.name.c_str(), bone.parent);
      bone.parent = -1;
    }
  }
  const auto slotsBefore = d.slots.size();
  // Maps old slot indices to new ones, with -1 for a slot left out. If the middle one of three
  // slots goes, the map is {0, -1, 1}, and a timeline for slot 2 must then point to slot 1.
  std::vector<int> slotIndex(slotsBefore, -1);
  std::vector<SkeletonData::Slot> slots;
  for (size_t i = 0; i < slotsBefore; ++i) {
    if (d.slots[i].bone < 0 || d.slots[i].bone >= nb) {
      warn("skeleton: slot \"%s\" names bone %d, which does not exist; left out", d.slots[i].name.c_str(),
           d.slots[i].bone);
      continue;
    }
    slotIndex[i] = int(slots.size());
    slots.push_back(std::move(d.slots[i]));
  }
  d.slots = std::move(slots);
  for (auto& anim : d.animations) {
    std::erase_if(anim.bones, [&](const SkeletonData::BoneTimeline& tl) {
      if (tl.bone >= 0 && tl.bone < nb) return false;
      warn("skeleton: animation \"%s\" animates bone %d, which does not exist; ignored", anim.name.c_str(), tl.bone);
      return true;
    });
    std::vector<SkeletonData::SlotTimeline> kept;
    for (auto& tl : anim.slots) {
      // The bound is the old slot count, because the timelines still hold old indices while
      // d.slots is already the shortened list.
      const int to = tl.slot >= 0 && size_t(tl.slot) < slotsBefore ? slotIndex[size_t(tl.slot)] : -1;
      if (to < 0) {
        warn("skeleton: animation \"%s\" keys slot %d, which does not exist; ignored", anim.name.c_str(), tl.slot);
        continue;
      }
      tl.slot = to;
      kept.push_back(std::move(tl));
    }
    anim.slots = std::move(kept);
  }
}

}  // namespace

// Copies the data first and cleans the copy, so the caller's data stays as it is. The two result
// arrays must have their sizes before pose(), which writes to them by index. Posing here lets the
// node be drawn in its setup pose before any update or animation.
bool SkeletonAnimation::initWithData(const SkeletonData& data, Texture2D* texture, float scale) {
  if (!Node::init()) return false;
  data_ = data;
  dropDanglingIndices(data_);
  texture_ = texture;
  // An infinite or NaN scale would spread through the root transform into each bone, so it becomes
  // 1.
  scale_ = std::isfinite(scale) ? scale : 1;
  boneWorld_.assign(data_.bones.size(), AffineTransform::identity());
  slotRegion_.resize(data_.slots.size());
  pose();
  return true;
}

void SkeletonAnimation::onEnter() {
  Node::onEnter();
  // Scheduled on entering, since removal with cleanup stops the updates for good; a node added
  // again then animates again.
  scheduleUpdate();
}

void SkeletonAnimation::setAnimation(int track, const std::string& name, bool loop) {
  const int index = data_.findAnimation(name);
  if (index < 0) {
    warn("skeleton: animation \"%s\" does not exist; track %d shows no animation", name.c_str(), track);
    // An unknown name does not leave the track's former animation playing: the track is emptied,
    // and its bones fall back to the setup pose or to other tracks.
    tracks_.erase(track);
  } else {
    // Starts from time 0, even when the same animation is already on this track.
    tracks_[track] = Track{index, 0, loop};
  }
  // Posed at once, so the change shows even if the node is drawn before its next update.
  pose();
}

void SkeletonAnimation::clearTrack(int track) {
  tracks_.erase(track);
  pose();
}

std::string SkeletonAnimation::getAnimationName(int track) const {
  auto it = tracks_.find(track);
  return it == tracks_.end() ? std::string() : data_.animations[size_t(it->second.animation)].name;
}

float SkeletonAnimation::getTrackTime(int track) const {
  auto it = tracks_.find(track);
  return it == tracks_.end() ? 0 : it->second.time;
}

void SkeletonAnimation::update(float dt) {
  for (auto& [index, track] : tracks_) {
    const float duration = data_.animations[size_t(track.animation)].duration;
    track.time += dt;
    // Handled before the loop case, because fmod() with a divisor of 0 gives NaN, which would then
    // reach the bone transforms.
    if (duration <= 0) {
      track.time = 0;
    } else if (track.loop) {
      track.time = std::fmod(track.time, duration);
    } else if (track.time > duration) {
      track.time = duration;
    }
  }
  pose();
}

// Rebuilds the whole pose from the setup values on each call, so nothing adds up from frame to
// frame and a cleared track leaves no trace. Local values are gathered per bone first, then the
// tracks change them, and last the transforms are combined from parent to child.
void SkeletonAnimation::pose() {
  const size_t nb = data_.bones.size();
  std::vector<float> rot(nb), tx(nb), ty(nb), sx(nb), sy(nb);
  for (size_t i = 0; i < nb; ++i) {
    const auto& b = data_.bones[i];
    rot[i] = b.rotation;
    tx[i] = b.x;
    ty[i] = b.y;
    sx[i] = b.scaleX;
    sy[i] = b.scaleY;
  }
  for (size_t i = 0; i < data_.slots.size(); ++i) slotRegion_[i] = data_.slots[i].region;
  // Tracks are not blended: where two of them key the same channel of a bone, the one visited
  // later replaces the earlier value. Channels a track has no keys for keep what they had, so one
  // track can turn a bone while another moves it.
  for (const auto& [index, track] : tracks_) {
    const auto& anim = data_.animations[size_t(track.animation)];
    const float t = track.time;
    for (const auto& tl : anim.bones) {
      const size_t b = size_t(tl.bone);
      const auto& setup = data_.bones[b];
      // Keys are relative to the setup pose: rotation and translation are added, scale is
      // multiplied. A setup rotation of 30 with a key of 15 gives 45; a setup scale of 2 with a
      // key of 1.5 gives 3.
      if (!tl.rotate.empty()) rot[b] = setup.rotation + sampleKeys(tl.rotate, t, false, 0);
      if (!tl.translate.empty()) {
        tx[b] = setup.x + sampleKeys(tl.translate, t, false, 0);
        ty[b] = setup.y + sampleKeys(tl.translate, t, true, 0);
      }
      if (!tl.scale.empty()) {
        sx[b] = setup.scaleX * sampleKeys(tl.scale, t, false, 1);
        sy[b] = setup.scaleY * sampleKeys(tl.scale, t, true, 1);
      }
    }
    for (const auto& tl : anim.slots) {
      // Region keys are steps: the last key at or before t holds.
      const std::string* region = nullptr;
      for (const auto& k : tl.region)
        if (k.time <= t) region = &k.region;
      // Before the first key nothing is found, and the slot keeps its setup region or the one an
      // earlier track gave it. With keys at 0.5 and 1, time 0.4 finds none and time 0.7 finds the
      // first.
      if (region) slotRegion_[size_t(tl.slot)] = *region;
    }
  }
  // The node's skeleton scale enters only at bones without a parent; the others get it through
  // their parent, so it is applied once along each chain.
  const AffineTransform root = AffineTransform::scaling(scale_, scale_);
  for (size_t i = 0; i < nb; ++i) {
    const int parent = data_.bones[i].parent;
    const AffineTransform local = localTransform(tx[i], ty[i], rot[i], sx[i], sy[i]);
    // Reads the parent's transform from this same pass, which works because a parent's index is
    // lower; otherwise the child would follow the parent's previous pose.
    boneWorld_[i] = (parent >= 0 ? boneWorld_[size_t(parent)] : root) * local;
  }
}

// The transform leads from the bone's space to this node's space, skeleton scale included but not
// the node's own position, scale or rotation. It is as fresh as the last pose(), and an unknown
// name gives the identity.
AffineTransform SkeletonAnimation::boneTransform(const std::string& bone) const {
  const int i = data_.findBone(bone);
  return i < 0 ? AffineTransform::identity() : boneWorld_[size_t(i)];
}

void SkeletonAnimation::draw(Renderer* renderer, const AffineTransform& world, uint8_t displayedOpacity) {
  if (!renderer || !texture_ || data_.slots.empty()) return;
  const float tw = float(texture_->getPixelsWide()), th = float(texture_->getPixelsHigh());
  const Color3B& c = getColor();
  const unsigned a = displayedOpacity;
  // Premultiplied, to match the blend function used below: a channel of 200 at opacity 128 becomes
  // 200 * 128 / 255 = 100.
  const Color4B col{uint8_t(c.r * a / 255), uint8_t(c.g * a / 255), uint8_t(c.b * a / 255), uint8_t(a)};
  // Emptied rather than made anew, so its memory serves again in the next frame.
  quads_.clear();
  for (size_t i = 0; i < data_.slots.size(); ++i) {
    const auto& slot = data_.slots[i];
    auto it = data_.regions.find(slotRegion_[i]);
    // A slot whose current region name is not in the atlas is skipped, so a region key can also
    // hide a slot.
    if (it == data_.regions.end()) continue;
    const auto& r = it->second;
    if (r.w <= 0 || r.h <= 0) continue;
    // Read from the right: slot to bone, bone to node, node to world.
    const AffineTransform t =
        world * boneWorld_[size_t(slot.bone)] * localTransform(slot.x, slot.y, slot.rotation, slot.scaleX, slot.scaleY);
    // The rectangle is centred on the slot's origin, so the slot turns and scales about the middle
    // of its picture. Region pixels become fractions of the texture: x = 64 and w = 32 in a
    // texture 256 wide give u from 0.25 to 0.375.
    quads_.push_back(
        makeQuad(t, Rect(-r.w / 2, -r.h / 2, r.w, r.h), r.x / tw, r.y / th, (r.x + r.w) / tw, (r.y + r.h) / th, col));
  }
  // One call for the whole skeleton, with the quads in slot order, so the order of the slots
  // decides which picture lies over another.
  if (!quads_.empty()) renderer->drawQuads(texture_.get(), BlendFunc::premultiplied(), quads_.data(), quads_.size());
}

}  // namespace vexel
