// Weak references: they read as their object while it lives and as null once it has gone,
// whichever way it goes, and they never keep it alive.
#include "engine/base/weak_ptr.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/scene/layer.h"
#include "engine/scene/sprite.h"
#include "tests/support/harness.h"

using namespace vexel;
using vexel::test::Harness;

namespace {

// A Ref whose destructor runs a probe (to look at weak references while it is being destroyed).
class Probe : public Ref {
 public:
  explicit Probe(std::function<void()> onDestroy = nullptr) : onDestroy_(std::move(onDestroy)) {}
  ~Probe() override {
    if (onDestroy_) onDestroy_();
  }

 private:
  std::function<void()> onDestroy_;
};

// The ways a node's life ends. `make` leaves the node held only the way the case says (create()
// hands its first reference to the frame's pool), `end` ends it.
struct Ending {
  const char* name;
  Node* (*make)(Node* parent);
  void (*end)(Node* node, Node* parent);
};

// A new node held by its parent alone.
Node* childOf(Node* parent) {
  Node* n = Node::create();
  parent->addChild(n);
  AutoreleasePool::instance().clear();
  return n;
}

const Ending kEndings[] = {
    {"last release",
     [](Node*) {
       Node* n = Node::create();
       n->retain();
       AutoreleasePool::instance().clear();
       return n;
     },
     [](Node* n, Node*) { n->release(); }},
    {"autorelease pool drained", [](Node*) { return Node::create(); },
     [](Node*, Node*) { AutoreleasePool::instance().clear(); }},
    {"removed from its parent", childOf, [](Node* n, Node*) { n->removeFromParent(); }},
    {"parent's children cleared", childOf, [](Node*, Node* parent) { parent->removeAllChildren(); }},
    {"parent released", childOf, [](Node*, Node* parent) { parent->release(); }},
};

class WeakPtrEnding : public ::testing::TestWithParam<int> {};

TEST_P(WeakPtrEnding, ReadsTheObjectWhileItLivesAndEmptyOnceItHasGone) {
  Harness h;
  const Ending& e = kEndings[GetParam()];
  SCOPED_TRACE(e.name);
  Node* parent = Node::create();
  parent->retain();
  AutoreleasePool::instance().clear();
  Node* node = e.make(parent);
  WeakPtr<Node> weak = node;
  WeakPtr<Node> copy = weak;
  EXPECT_EQ(weak.get(), node);
  EXPECT_EQ(copy.get(), node);
  EXPECT_TRUE(weak);
  EXPECT_FALSE(weak.expired());
  EXPECT_EQ(node->getReferenceCount(), 1u) << "a weak reference takes no reference";

  const std::size_t live = Node::liveNodes();
  e.end(node, parent);
  EXPECT_LT(Node::liveNodes(), live) << "the case must really destroy the node";
  EXPECT_EQ(weak.get(), nullptr);
  EXPECT_EQ(copy.get(), nullptr);
  EXPECT_FALSE(weak);
  EXPECT_TRUE(weak.expired());
  EXPECT_TRUE(weak == nullptr);
  if (std::string(e.name) != "parent released") parent->release();
}

INSTANTIATE_TEST_SUITE_P(Endings, WeakPtrEnding, ::testing::Range(0, int(std::size(kEndings))));

TEST(WeakPtr, NeverKeepsItsObjectAlive) {
  Probe* p = new Probe();
  WeakPtr<Probe> weak = p;
  EXPECT_EQ(p->getReferenceCount(), 1u);
  WeakPtr<Probe> more[3] = {weak, weak, p};
  EXPECT_EQ(p->getReferenceCount(), 1u);
  const std::size_t live = Ref::liveObjects();
  p->release();
  EXPECT_EQ(Ref::liveObjects(), live - 1);
  for (const auto& w : more) EXPECT_EQ(w.get(), nullptr);
}

TEST(WeakPtr, ADeletedObjectsWeakReferencesReadEmptyToo) {
  // Objects that never reached a release (an init that failed is deleted directly).
  Probe* p = new Probe();
  WeakPtr<Probe> weak = p;
  delete p;
  EXPECT_EQ(weak.get(), nullptr);
  EXPECT_TRUE(weak.expired());
}

// A handle to an object that has gone, cleared, refers to nothing: it reads empty and no longer
// expired, as a handle that never referred to anything.
TEST(WeakPtr, ClearingAGoneObjectsHandleForgetsIt) {
  Probe* p = new Probe();
  WeakPtr<Probe> weak = p;
  WeakPtr<Probe> other = p;
  p->release();
  ASSERT_TRUE(weak.expired());
  weak = nullptr;
  EXPECT_FALSE(weak.expired());
  EXPECT_EQ(weak.get(), nullptr);
  other.reset();
  EXPECT_FALSE(other.expired());
}

// A global's header declares handles to types it only names; defining, clearing and dropping
// them needs no more than the declaration (a type named here and defined nowhere).
class OnlyDeclared;
TEST(WeakPtr, AHandleToAnOnlyDeclaredTypeIsMadeClearedAndDropped) {
  WeakPtr<OnlyDeclared> handle;
  handle = nullptr;
  handle.reset();
  EXPECT_EQ(handle.get(), nullptr);
  EXPECT_FALSE(handle.expired());
}

TEST(WeakPtr, ReadsEmptyWhileTheObjectsOwnDestructorRuns) {
  WeakPtr<Probe> global;
  Probe* seenDuringDestruction = reinterpret_cast<Probe*>(1);
  Probe* p = new Probe([&] { seenDuringDestruction = global.get(); });
  global = p;
  p->release();
  EXPECT_EQ(seenDuringDestruction, nullptr);
}

TEST(WeakPtr, ANewObjectAtTheAddressOfAGoneOneIsNotMistakenForIt) {
  // Free and allocate objects of the same size until the allocator hands an address back;
  // whether or not it does, the old handle must stay empty and the new one must read.
  Probe* first = new Probe();
  WeakPtr<Probe> old = first;
  const void* address = first;
  first->release();
  Probe* again = nullptr;
  std::vector<Probe*> others;
  for (int i = 0; i < 64 && !again; ++i) {
    Probe* q = new Probe();
    if (static_cast<const void*>(q) == address)
      again = q;
    else
      others.push_back(q);
  }
  Probe* current = again ? again : others.front();
  WeakPtr<Probe> fresh = current;
  EXPECT_EQ(old.get(), nullptr);
  EXPECT_EQ(fresh.get(), current);
  // Assigning the new object to the old handle makes it read again.
  old = current;
  EXPECT_EQ(old.get(), current);
  for (Probe* q : others) q->release();
  if (again) again->release();
  EXPECT_EQ(old.get(), nullptr);
  EXPECT_EQ(fresh.get(), nullptr);
}

TEST(WeakPtr, AssignsResetsMovesAndConvertsLikeAPointer) {
  Harness h;
  Sprite* a = Sprite::create();
  Sprite* b = Sprite::create();
  a->retain();
  b->retain();
  AutoreleasePool::instance().clear();  // only the references taken here are left

  WeakPtr<Sprite> w;
  EXPECT_EQ(w.get(), nullptr);
  EXPECT_FALSE(w.expired()) << "an empty handle never referred to anything";
  w = a;
  EXPECT_EQ(w, a);
  w = b;
  EXPECT_EQ(w, b);
  EXPECT_NE(w, a);
  WeakPtr<Sprite> moved = std::move(w);
  EXPECT_EQ(moved, b);
  EXPECT_EQ(w.get(), nullptr);
  w = moved;
  EXPECT_EQ(w, b);
  moved = nullptr;
  EXPECT_EQ(moved.get(), nullptr);
  EXPECT_EQ(w, b) << "dropping one handle leaves the others";
  WeakPtr<Node> base = w;  // derived to base, like the raw pointers
  EXPECT_EQ(base.get(), static_cast<Node*>(b));
  Node* raw = w;
  EXPECT_EQ(raw, b);
  w->setTag(7);
  EXPECT_EQ((*w).getTag(), 7);
  w.reset();
  EXPECT_EQ(w.get(), nullptr);

  b->release();
  EXPECT_EQ(base.get(), nullptr);
  a->release();
}

TEST(WeakPtr, AHandleLeftBehindOutlivesItsObjectAndItsCopiesSafely) {
  // The control block lives as long as the last handle (leak and use-after-free checks run
  // under the sanitizers).
  auto* slot = new WeakPtr<Probe>();
  {
    Probe* p = new Probe();
    *slot = p;
    WeakPtr<Probe> copy = *slot;
    p->release();
    EXPECT_EQ(copy.get(), nullptr);
  }
  EXPECT_EQ(slot->get(), nullptr);
  delete slot;
}

}  // namespace
