/*
 * Runs the timed callbacks and actions of nodes, once per tick. Each manager owns its entries,
 * while the target node lists raw pointers to the same entries, so adding and removing must update
 * both sides. Removal only marks an entry dead and unhooks it from its node; tick() skips dead
 * entries and frees them after its loops, which keeps indices and pointers good while callbacks
 * add or remove. The target is a bare pointer that tick() reads, so a node's entries must be
 * removed before the node is destroyed.
 */
#include "engine/director/scheduler.h"

#include <algorithm>

#include "engine/actions/action.h"
#include "engine/scene/node.h"

namespace vexel {

namespace {
// Durations arrive as floats: a 0.3f delay is 0.30000001 s, which 18 frames of 1/60 s must
// still count as reached.
constexpr double kEpsilon = 1e-5;

template <class V, class E>
void eraseFrom(V& v, E* e) {
  auto it = std::find(v.begin(), v.end(), e);
  if (it != v.end()) v.erase(it);
}
}  // namespace

// ---- Scheduler ----

TimerEntry* Scheduler::add(Node* target, std::function<void(float)> cb, const std::string& key, double interval,
                           unsigned repeat, double delay, bool isUpdate, uint64_t frame) {
  auto e = std::make_unique<TimerEntry>();
  e->target = target;
  e->key = key;
  e->callback = std::move(cb);
  e->interval = interval;
  e->repeat = repeat;
  e->delay = delay;
  e->isUpdate = isUpdate;
  e->addedFrame = frame;
  TimerEntry* raw = e.get();
  (isUpdate ? updates_ : timers_).push_back(std::move(e));
  target->extras().timers.push_back(raw);
  return raw;
}

void Scheduler::remove(TimerEntry* e) {
  if (!e || e->dead) return;
  e->dead = true;
  eraseFrom(e->target->extras().timers, e);
  dirty_ = true;
}

void Scheduler::removeAll(Node* target) {
  // Copied because remove() erases from the very list being walked.
  std::vector<TimerEntry*> copy = target->timerEntries();
  for (TimerEntry* e : copy) remove(e);
}

void Scheduler::tick(double dt, uint64_t frame) {
  // Indices, not iterators: callbacks may schedule more (appended, first run next frame).
  const std::size_t nUpdates = updates_.size();
  for (std::size_t i = 0; i < nUpdates; ++i) {
    TimerEntry* e = updates_[i].get();
    if (e->dead || e->addedFrame == frame || !e->target->isRunning()) continue;
    // The callback may drop the last outside reference to its node; this one lasts until the call
    // returns.
    RefPtr<Node> keep(e->target);
    e->callback(float(dt));
  }
  const std::size_t nTimers = timers_.size();
  for (std::size_t i = 0; i < nTimers; ++i) {
    TimerEntry* e = timers_[i].get();
    if (e->dead || e->addedFrame == frame || !e->target->isRunning()) continue;
    e->elapsed += dt;
    // A delay replaces the interval for the first run only: delay 2 and interval 0.5 run at 2, 2.5
    // and 3 seconds.
    const double due = (e->executed == 0 && e->delay > 0) ? e->delay : e->interval;
    if (e->elapsed + kEpsilon < due) continue;
    const float passed = float(due > 0 ? due : e->elapsed);
    if (due > 0) {
      // The overshoot carries over, so timers do not drift: interval 0.25 with 0.1 s frames fires
      // at 0.3 and keeps 0.05. A timer runs at most once per tick, however long the frame.
      e->elapsed -= due;
      // The tolerance can fire a timer slightly early, which would leave a tiny negative
      // remainder.
      if (e->elapsed < 0) e->elapsed = 0;
    } else {
      e->elapsed = 0;
    }
    ++e->executed;
    // With repeat 2, the third run makes executed 3, which exceeds 2, so it is the last.
    const bool last = e->repeat != Node::REPEAT_FOREVER && e->executed > e->repeat;
    RefPtr<Node> keep(e->target);
    if (last) remove(e);  // before the call, so the callback may schedule the key again
    e->callback(passed);
  }
  if (dirty_) compact();
}

// Frees the dead entries and keeps the others in scheduling order. Must not run inside a tick
// loop, which walks by index.
void Scheduler::compact() {
  auto dead = [](const std::unique_ptr<TimerEntry>& e) { return e->dead; };
  updates_.erase(std::remove_if(updates_.begin(), updates_.end(), dead), updates_.end());
  timers_.erase(std::remove_if(timers_.begin(), timers_.end(), dead), timers_.end());
  dirty_ = false;
}

void Scheduler::clear() {
  // Unhooks every live entry from its node before the lists free them, so no node keeps a dangling
  // pointer.
  for (auto* list : {&updates_, &timers_})
    for (auto& e : *list)
      if (!e->dead) remove(e.get());
  updates_.clear();
  timers_.clear();
  dirty_ = false;
}

// ---- ActionManager ----

void ActionManager::add(Node* target, Action* action, uint64_t frame) {
  auto e = std::make_unique<ActionEntry>();
  e->target = target;
  e->action = action;
  e->addedFrame = frame;
  ActionEntry* raw = e.get();
  entries_.push_back(std::move(e));
  target->extras().actions.push_back(raw);
  action->startWithTarget(target);
}

void ActionManager::remove(ActionEntry* e, bool callStop) {
  if (!e || e->dead) return;
  // Set before stop() is called, so a stop() that leads back here returns at once.
  e->dead = true;
  eraseFrom(e->target->extras().actions, e);
  dirty_ = true;
  if (callStop) {
    RefPtr<Action> keep = e->action;
    keep->stop();
  }
}

void ActionManager::removeAll(Node* target, bool callStop) {
  std::vector<ActionEntry*> copy = target->actionEntries();
  for (ActionEntry* e : copy) remove(e, callStop);
}

void ActionManager::tick(double dt, uint64_t frame) {
  const std::size_t n = entries_.size();
  for (std::size_t i = 0; i < n; ++i) {
    ActionEntry* e = entries_[i].get();
    if (e->dead || e->addedFrame == frame || !e->target->isRunning()) continue;
    // The step may remove the node (a call-back in a sequence): keep both alive until it returns.
    RefPtr<Node> keepTarget(e->target);
    RefPtr<Action> keepAction = e->action;
    keepAction->step(dt);
    // If the step itself removed the entry, it is already dead and needs no second removal.
    if (!e->dead && keepAction->isDone()) remove(e, true);
  }
  if (dirty_) compact();
}

void ActionManager::compact() {
  entries_.erase(
      std::remove_if(entries_.begin(), entries_.end(), [](const std::unique_ptr<ActionEntry>& e) { return e->dead; }),
      entries_.end());
  dirty_ = false;
}

void ActionManager::clear() {
  // Actions are forgotten here without their stop() being called.
  for (auto& e : entries_)
    if (!e->dead) remove(e.get(), false);
  entries_.clear();
  dirty_ = false;
}

}  // namespace vexel
