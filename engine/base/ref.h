#pragma once
// Intrusive reference counting for every engine object that the node tree, the caches and the
// action manager share. An object starts with one reference owned by whoever created it;
// autorelease() hands that reference to the frame's pool, which drops it when the director
// drains the pool at the end of the frame. Anything that keeps an object across frames
// (a parent keeping its child, a cache keeping a texture) retains it.
//
//   Sprite* s = Sprite::create("a.png");   // autoreleased: gone after this frame...
//   layer->addChild(s);                     // ...unless someone retains it, as addChild does.
//
// A pointer that must not keep its object alive but must never dangle either is a WeakPtr
// (engine/base/weak_ptr.h).

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace vexel {

class WeakControl;
template <class T>
class WeakPtr;

class Ref {
 public:
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  virtual ~Ref();

  void retain() { ++refCount_; }
  // Drops one reference; the object deletes itself when none is left.
  void release();
  // Hands one reference to the current autorelease pool.
  Ref* autorelease();
  unsigned getReferenceCount() const { return refCount_; }

  // Number of Ref objects alive in the process (for leak checks in tests and `stats`).
  static std::size_t liveObjects();

 protected:
  Ref();

 private:
  template <class T>
  friend class WeakPtr;
  // The block shared with this object's weak references, made on first use.
  WeakControl* weakControl();

  // The count last: the four bytes after it are free for a subclass's first field.
  WeakControl* weak_ = nullptr;
  unsigned refCount_ = 1;
};

// Holds the references handed over by autorelease() until clear() (end of every frame).
class AutoreleasePool {
 public:
  static AutoreleasePool& instance();
  void add(Ref* object) { objects_.push_back(object); }
  // Releases every object added so far (objects added while clearing are kept for the next round).
  void clear();
  std::size_t size() const { return objects_.size(); }

 private:
  std::vector<Ref*> objects_;
};

// Owning smart pointer for Ref objects: retains on copy, releases on destruction.
template <class T>
class RefPtr {
 public:
  RefPtr() = default;
  RefPtr(T* p) : p_(p) {
    if (p_) p_->retain();
  }  // NOLINT: implicit by design
  RefPtr(const RefPtr& o) : p_(o.p_) {
    if (p_) p_->retain();
  }
  RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  ~RefPtr() {
    if (p_) p_->release();
  }
  RefPtr& operator=(RefPtr o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  bool operator==(const RefPtr& o) const { return p_ == o.p_; }

 private:
  T* p_ = nullptr;
};

}  // namespace vexel
