#include "engine/base/ref.h"

#include <atomic>
#include <cassert>

namespace vexel {

namespace {
std::atomic<std::size_t> g_live{0};
}

Ref::Ref() { ++g_live; }
Ref::~Ref() { --g_live; }

void Ref::release() {
  assert(refCount_ > 0);
  if (--refCount_ == 0) delete this;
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
