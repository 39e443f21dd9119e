#pragma once
// Weak references to Ref objects: a WeakPtr<T> reads as its object while the object lives and
// as null from the moment the object's last reference is released (or it is deleted), so a
// pointer kept somewhere that does not own the object (a global naming "the current popup", a
// layer remembering a sibling) can never dangle, and a new object that happens to get the same
// address is never mistaken for the old one.
//
//   WeakPtr<Sprite> badge = Sprite::create("badge.png");  // no reference taken
//   layer->addChild(badge);
//   if (badge) badge->setVisible(false);                  // reads like a plain pointer
//   layer->removeChild(badge);                            // last reference gone...
//   assert(!badge);                                       // ...and the handle reads empty
//
// A WeakPtr never keeps its object alive; to keep one, retain it (or hold a RefPtr).
//
// How it works: the first WeakPtr made for an object gives the object a small control block
// (WeakControl) shared by the object and all its weak references and counted by them. When
// the object goes, it marks the block expired and drops its count; the last WeakPtr to let go
// frees the block. Objects nobody takes a WeakPtr to never get a block.
//
// Like Ref's reference count, none of this is thread-safe: make, copy, read and drop weak
// references on the thread that owns the objects (the drawing thread).

#include <cstddef>
#include <type_traits>
#include <utility>

#include "engine/base/ref.h"

namespace vexel {

// The block an object shares with its weak references.
class WeakControl {
 public:
  WeakControl(const WeakControl&) = delete;
  WeakControl& operator=(const WeakControl&) = delete;

  bool expired() const { return expired_; }
  void acquire() { ++count_; }
  // Out of line (engine/base/ref.cpp): inlined into two neighbouring WeakPtr destructors, gcc 12
  // cannot tell that the first leaves the count above zero and warns of a use after free.
  void release();

 private:
  friend class Ref;
  WeakControl() = default;
  ~WeakControl() = default;

  unsigned count_ = 1;  // the object's own count, while it lives
  bool expired_ = false;
};

template <class T>
class WeakPtr {
 public:
  WeakPtr() = default;
  WeakPtr(std::nullptr_t) {}           // NOLINT: implicit by design
  WeakPtr(T* object) { set(object); }  // NOLINT: implicit by design
  WeakPtr(const WeakPtr& o) : object_(o.object_), control_(o.control_) {
    if (control_) control_->acquire();
  }
  WeakPtr(WeakPtr&& o) noexcept
      : object_(std::exchange(o.object_, nullptr)), control_(std::exchange(o.control_, nullptr)) {}
  // From a weak reference to a derived class.
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>>>
  WeakPtr(const WeakPtr<U>& o) {  // NOLINT: implicit like the pointer conversion
    set(o.get());
  }
  ~WeakPtr() { drop(); }

  WeakPtr& operator=(const WeakPtr& o) {
    if (this != &o) {
      if (o.control_) o.control_->acquire();
      drop();
      object_ = o.object_;
      control_ = o.control_;
    }
    return *this;
  }
  WeakPtr& operator=(WeakPtr&& o) noexcept {
    if (this != &o) {
      drop();
      object_ = std::exchange(o.object_, nullptr);
      control_ = std::exchange(o.control_, nullptr);
    }
    return *this;
  }
  WeakPtr& operator=(T* object) {
    reset(object);
    return *this;
  }
  WeakPtr& operator=(std::nullptr_t) {
    reset();
    return *this;
  }

  // Refers to `object` from now on (null: to nothing).
  void reset(T* object) {
    if (object == get()) return;
    drop();
    set(object);
  }
  // Refers to nothing from now on (works with T only declared, like the destructor).
  void reset() { drop(); }

  // The object, or null once it has gone.
  T* get() const { return control_ && !control_->expired() ? object_ : nullptr; }
  // Reads as a plain pointer: `if (p)`, `p->f()`, `p == q`, `parent->addChild(p)`.
  operator T*() const { return get(); }  // NOLINT: implicit by design
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  // True when this referred to an object that has since gone (false when it never referred
  // to any).
  bool expired() const { return control_ && control_->expired(); }

 private:
  // Needs T complete; everything else works with T only declared (a global's header).
  void set(T* object) {
    static_assert(std::is_base_of_v<Ref, T>, "WeakPtr refers to Ref objects");
    if (!object) return;
    object_ = object;
    control_ = static_cast<Ref*>(object)->weakControl();
    control_->acquire();
  }
  void drop() {
    if (control_) control_->release();
    object_ = nullptr;
    control_ = nullptr;
  }

  T* object_ = nullptr;
  WeakControl* control_ = nullptr;
};

}  // namespace vexel
