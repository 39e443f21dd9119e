#pragma once
// The scheduler and the action manager: the per-frame machinery behind Node::schedule*()
// and Node::runAction().
//
// Order within a frame (fixed; the whole frame is in engine/director/director.h):
//   1. per-frame update() of every node that called scheduleUpdate(), in the order they did;
//   2. timers (schedule / scheduleOnce), in the order they were scheduled;
//   3. actions, in the order they were started.
// Something scheduled or started during a frame first runs in the next frame. A callback
// scheduled once after d seconds runs on the first frame at which d has passed (0.5 s is the
// 30th frame at 1/60 s); times are compared with a 1e-5 s tolerance because durations arrive as
// floats. Scheduling a key that is still pending only updates its interval. A node's
// callbacks and actions run only while the node is running (in the running scene).
// Both managers keep flat lists, so the cost per frame is linear in what is scheduled.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/ref.h"

namespace vexel {

class Node;
class Action;

struct TimerEntry {
  Node* target = nullptr;
  std::string key;
  std::function<void(float)> callback;
  double interval = 0;
  double delay = 0;
  double elapsed = 0;
  unsigned repeat = 0;  // further runs after the first; Node::REPEAT_FOREVER = no end
  unsigned executed = 0;
  bool isUpdate = false;  // the node's update(dt)
  bool dead = false;
  uint64_t addedFrame = 0;
};

struct ActionEntry {
  Node* target = nullptr;
  RefPtr<Action> action;
  bool dead = false;
  uint64_t addedFrame = 0;
};

class Scheduler {
 public:
  void tick(double dt, uint64_t frame);
  TimerEntry* add(Node* target, std::function<void(float)> cb, const std::string& key, double interval, unsigned repeat,
                  double delay, bool isUpdate, uint64_t frame);
  void remove(TimerEntry* e);
  void removeAll(Node* target);
  std::size_t size() const { return updates_.size() + timers_.size(); }
  void clear();

 private:
  void compact();
  std::vector<std::unique_ptr<TimerEntry>> updates_;
  std::vector<std::unique_ptr<TimerEntry>> timers_;
  bool dirty_ = false;
};

class ActionManager {
 public:
  void tick(double dt, uint64_t frame);
  void add(Node* target, Action* action, uint64_t frame);
  // Stops (calls Action::stop) and forgets the action.
  void remove(ActionEntry* e, bool callStop = true);
  void removeAll(Node* target, bool callStop = true);
  std::size_t size() const { return entries_.size(); }
  void clear();

 private:
  void compact();
  std::vector<std::unique_ptr<ActionEntry>> entries_;
  bool dirty_ = false;
};

}  // namespace vexel
