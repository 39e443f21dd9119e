#include "engine/base/ref.h"

#include <atomic>
#include <cassert>

#include "engine/base/weak_ptr.h"

namespace vexel {

namespace {
std::atomic<std::size_t> g_live{0};
}

Ref::Ref() { ++g_live; }
Ref::~Ref() {
  --g_live;
  if (weak_) {
    weak_->expired_ = true;
    weak_->release();
  }
}

void Ref::release() {
  assert(refCount_ > 0);
  if (--refCount_ == 0) {
    // Weak references read empty from here on, also while the subclasses' destructors run.
    if (weak_) weak_->expired_ = true;
    delete this;
  }
}

void WeakControl::release() {
  if (--count_ == 0) delete this;
}

WeakControl* Ref::weakControl() {
  if (!weak_) weak_ = new WeakControl();
  return weak_;
}

Ref* Ref::autorelease() {
  AutoreleasePool::instance().add(this);
  return this;
}

std::size_t Ref::liveObjects() { return g_live.load(); }

AutoreleasePool& AutoreleasePool::instance() {
  static AutoreleasePool pool;
  return pool;
}

void AutoreleasePool::clear() {
  // Releasing may destroy objects whose destructors autorelease others: take the list first.
  std::vector<Ref*> batch;
  batch.swap(objects_);
  for (Ref* r : batch) r->release();
}

}  // namespace vexel
