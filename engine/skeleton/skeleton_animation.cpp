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

std::string str(const object& o, const char* key) {
  std::string_view s;
  if (o.at_key(key).get_string().get(s) != simdjson::SUCCESS) return std::string();
  return std::string(s);
}

// Keys sorted by time; non-finite or negative times are dropped.
template <class K>
void sortKeys(std::vector<K>& keys) {
  std::stable_sort(keys.begin(), keys.end(), [](const K& a, const K& b) { return a.time < b.time; });
}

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

AffineTransform localTransform(float x, float y, float rotation, float sx, float sy) {
  AffineTransform t = AffineTransform::translation(x, y);
  if (rotation != 0) t = t * rotationCCW(rotation);
  if (sx != 1 || sy != 1) t = t * AffineTransform::scaling(sx, sy);
  return t;
}

}  // namespace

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

bool parseSkeleton(const std::string& json, const std::string& atlas, SkeletonData& out,
                   std::vector<std::string>* problems) {
  out = SkeletonData();
  auto problem = [&](const std::string& p) {
    if (problems) problems->push_back(p);
  };
  simdjson::dom::parser parser;
  // Atlas first: the skeleton's slots refer to its regions.
  {
    element doc;
    const simdjson::padded_string text(atlas);
    object root;
    if (parser.parse(text).get(doc) != simdjson::SUCCESS || doc.get_object().get(root) != simdjson::SUCCESS) {
      problem("atlas is not a JSON object");
      return false;
    }
    if (str(root, "format") != "vexel-atlas") problem("atlas: \"format\" is not \"vexel-atlas\"");
    out.image = str(root, "image");
    object regions;
    if (root.at_key("regions").get_object().get(regions) == simdjson::SUCCESS) {
      for (auto field : regions) {
        object r;
        const std::string name(field.key);
        if (field.value.get_object().get(r) != simdjson::SUCCESS) {
          problem("atlas region \"" + name + "\" is not an object");
          continue;
        }
        SkeletonData::Region reg{num(r, "x", 0, problems, name), num(r, "y", 0, problems, name),
                                 num(r, "w", 0, problems, name), num(r, "h", 0, problems, name)};
        if (reg.w < 0 || reg.h < 0) {
          problem("atlas region \"" + name + "\" has a negative size");
          continue;
        }
        out.regions[name] = reg;
      }
    }
  }
  element doc;
  const simdjson::padded_string text(json);
  object root;
  if (parser.parse(text).get(doc) != simdjson::SUCCESS || doc.get_object().get(root) != simdjson::SUCCESS) {
    problem("skeleton is not a JSON object");
    out = SkeletonData();
    return false;
  }
  if (str(root, "format") != "vexel-skeleton") problem("skeleton: \"format\" is not \"vexel-skeleton\"");
  simdjson::dom::array size;
  if (root.at_key("size").get_array().get(size) == simdjson::SUCCESS && size.size() >= 2) {
    double w = 0, h = 0;
    if (size.at(0).get_double().get(w) == simdjson::SUCCESS && size.at(1).get_double().get(h) == simdjson::SUCCESS &&
        std::isfinite(w) && std::isfinite(h))
      out.size = Size(float(w), float(h));
  }
  simdjson::dom::array bones;
  if (root.at_key("bones").get_array().get(bones) == simdjson::SUCCESS) {
    for (element be : bones) {
      object b;
      if (be.get_object().get(b) != simdjson::SUCCESS) {
        problem("a bone is not an object");
        continue;
      }
      SkeletonData::Bone bone;
      bone.name = str(b, "name");
      if (bone.name.empty() || out.findBone(bone.name) >= 0) {
        problem("bone without a name or named twice: \"" + bone.name + "\"");
        continue;
      }
      const std::string parent = str(b, "parent");
      if (!parent.empty()) {
        bone.parent = out.findBone(parent);
        if (bone.parent < 0) {
          problem("bone \"" + bone.name + "\": unknown parent bone \"" + parent + "\"; left out");
          continue;
        }
      }
      bone.x = num(b, "x", 0, problems, bone.name);
      bone.y = num(b, "y", 0, problems, bone.name);
      bone.rotation = num(b, "rotation", 0, problems, bone.name);
      bone.scaleX = num(b, "scaleX", 1, problems, bone.name);
      bone.scaleY = num(b, "scaleY", 1, problems, bone.name);
      out.bones.push_back(bone);
    }
  }
  simdjson::dom::array slots;
  if (root.at_key("slots").get_array().get(slots) == simdjson::SUCCESS) {
    for (element se : slots) {
      object s;
      if (se.get_object().get(s) != simdjson::SUCCESS) {
        problem("a slot is not an object");
        continue;
      }
      SkeletonData::Slot slot;
      slot.name = str(s, "name");
      const std::string bone = str(s, "bone");
      slot.bone = out.findBone(bone);
      if (slot.bone < 0) {
        problem("slot \"" + slot.name + "\": unknown bone \"" + bone + "\"; left out");
        continue;
      }
      slot.region = str(s, "region");
      if (!slot.region.empty() && !out.regions.count(slot.region))
        problem("slot \"" + slot.name + "\": unknown region \"" + slot.region + "\"; not drawn");
      slot.x = num(s, "x", 0, problems, slot.name);
      slot.y = num(s, "y", 0, problems, slot.name);
      slot.rotation = num(s, "rotation", 0, problems, slot.name);
      slot.scaleX = num(s, "scaleX", 1, problems, slot.name);
      slot.scaleY = num(s, "scaleY", 1, problems, slot.name);
      out.slots.push_back(slot);
    }
  }
  object anims;
  if (root.at_key("animations").get_object().get(anims) == simdjson::SUCCESS) {
    for (auto field : anims) {
      SkeletonData::Animation anim;
      anim.name = std::string(field.key);
      object a;
      if (field.value.get_object().get(a) != simdjson::SUCCESS) {
        problem("animation \"" + anim.name + "\" is not an object");
        continue;
      }
      anim.duration = std::max(0.0f, num(a, "duration", 0, problems, anim.name));
      float lastKey = 0;
      object boneTimelines;
      if (a.at_key("bones").get_object().get(boneTimelines) == simdjson::SUCCESS) {
        for (auto bt : boneTimelines) {
          const std::string boneName(bt.key);
          SkeletonData::BoneTimeline tl;
          tl.bone = out.findBone(boneName);
          object t;
          if (tl.bone < 0) {
            problem("animation \"" + anim.name + "\": unknown bone \"" + boneName + "\"; ignored");
            continue;
          }
          if (bt.value.get_object().get(t) != simdjson::SUCCESS) continue;
          auto readKeys = [&](const char* kind, const char* k1, const char* k2, float def,
                              std::vector<SkeletonData::Key>& keys) {
            simdjson::dom::array arr;
            if (t.at_key(kind).get_array().get(arr) != simdjson::SUCCESS) return;
            for (element ke : arr) {
              object k;
              if (ke.get_object().get(k) != simdjson::SUCCESS) continue;
              SkeletonData::Key key;
              key.time = num(k, "time", -1, problems, anim.name);
              if (key.time < 0) continue;
              key.a = num(k, k1, def, problems, anim.name);
              key.b = k2 ? num(k, k2, def, problems, anim.name) : 0;
              lastKey = std::max(lastKey, key.time);
              keys.push_back(key);
            }
            sortKeys(keys);
          };
          readKeys("rotate", "angle", nullptr, 0, tl.rotate);
          readKeys("translate", "x", "y", 0, tl.translate);
          readKeys("scale", "x", "y", 1, tl.scale);
          anim.bones.push_back(std::move(tl));
        }
      }
      object slotTimelines;
      if (a.at_key("slots").get_object().get(slotTimelines) == simdjson::SUCCESS) {
        for (auto st : slotTimelines) {
          const std::string slotName(st.key);
          SkeletonData::SlotTimeline tl;
          tl.slot = out.findSlot(slotName);
          object t;
          if (tl.slot < 0) {
            problem("animation \"" + anim.name + "\": unknown slot \"" + slotName + "\"; ignored");
            continue;
          }
          simdjson::dom::array arr;
          if (st.value.get_object().get(t) != simdjson::SUCCESS || t.at_key("region").get_array().get(arr) != simdjson::SUCCESS)
            continue;
          for (element ke : arr) {
            object k;
            if (ke.get_object().get(k) != simdjson::SUCCESS) continue;
            SkeletonData::RegionKey key;
            key.time = num(k, "time", -1, problems, anim.name);
            if (key.time < 0) continue;
            key.region = str(k, "name");
            lastKey = std::max(lastKey, key.time);
            tl.region.push_back(key);
          }
          sortKeys(tl.region);
          anim.slots.push_back(std::move(tl));
        }
      }
      if (anim.duration <= 0) anim.duration = lastKey;
      out.animations.push_back(std::move(anim));
    }
  }
  return true;
}

SkeletonAnimation* SkeletonAnimation::createWithFile(const std::string& json, const std::string& atlas, float scale) {
  SkeletonData data;
  RefPtr<Texture2D> texture;
  std::vector<uint8_t> jsonBytes, atlasBytes;
  const std::string jsonPath = FileUtils::instance().fullPathForFilename(json);
  const std::string atlasPath = FileUtils::instance().fullPathForFilename(atlas);
  if (jsonPath.empty()) Trace::instance().missing(json);
  if (atlasPath.empty()) Trace::instance().missing(atlas);
  if (!jsonPath.empty() && !atlasPath.empty() && FileUtils::readFile(jsonPath, jsonBytes) &&
      FileUtils::readFile(atlasPath, atlasBytes)) {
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

bool SkeletonAnimation::initWithData(const SkeletonData& data, Texture2D* texture, float scale) {
  if (!Node::init()) return false;
  data_ = data;
  texture_ = texture;
  scale_ = std::isfinite(scale) ? scale : 1;
  boneWorld_.assign(data_.bones.size(), AffineTransform::identity());
  slotRegion_.resize(data_.slots.size());
  pose();
  return true;
}

void SkeletonAnimation::onEnter() {
  Node::onEnter();
  scheduleUpdate();
}

void SkeletonAnimation::setAnimation(int track, const std::string& name, bool loop) {
  const int index = data_.findAnimation(name);
  if (index < 0) {
    warn("skeleton: animation \"%s\" does not exist; track %d shows no animation", name.c_str(), track);
    tracks_.erase(track);
  } else {
    tracks_[track] = Track{index, 0, loop};
  }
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
  for (const auto& [index, track] : tracks_) {
    const auto& anim = data_.animations[size_t(track.animation)];
    const float t = track.time;
    for (const auto& tl : anim.bones) {
      const size_t b = size_t(tl.bone);
      const auto& setup = data_.bones[b];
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
      if (region) slotRegion_[size_t(tl.slot)] = *region;
    }
  }
  const AffineTransform root = AffineTransform::scaling(scale_, scale_);
  for (size_t i = 0; i < nb; ++i) {
    const int parent = data_.bones[i].parent;
    const AffineTransform local = localTransform(tx[i], ty[i], rot[i], sx[i], sy[i]);
    boneWorld_[i] = (parent >= 0 ? boneWorld_[size_t(parent)] : root) * local;
  }
}

AffineTransform SkeletonAnimation::boneTransform(const std::string& bone) const {
  const int i = data_.findBone(bone);
  return i < 0 ? AffineTransform::identity() : boneWorld_[size_t(i)];
}

void SkeletonAnimation::draw(Renderer* renderer, const AffineTransform& world, uint8_t displayedOpacity) {
  if (!renderer || !texture_ || data_.slots.empty()) return;
  const float tw = float(texture_->getPixelsWide()), th = float(texture_->getPixelsHigh());
  const Color3B& c = getColor();
  const unsigned a = displayedOpacity;
  const Color4B col{uint8_t(c.r * a / 255), uint8_t(c.g * a / 255), uint8_t(c.b * a / 255), uint8_t(a)};
  quads_.clear();
  for (size_t i = 0; i < data_.slots.size(); ++i) {
    const auto& slot = data_.slots[i];
    auto it = data_.regions.find(slotRegion_[i]);
    if (it == data_.regions.end()) continue;
    const auto& r = it->second;
    if (r.w <= 0 || r.h <= 0) continue;
    const AffineTransform t =
        world * boneWorld_[size_t(slot.bone)] * localTransform(slot.x, slot.y, slot.rotation, slot.scaleX, slot.scaleY);
    quads_.push_back(makeQuad(t, Rect(-r.w / 2, -r.h / 2, r.w, r.h), r.x / tw, r.y / th, (r.x + r.w) / tw,
                              (r.y + r.h) / th, col));
  }
  if (!quads_.empty()) renderer->drawQuads(texture_.get(), BlendFunc::premultiplied(), quads_.data(), quads_.size());
}

}  // namespace vexel
