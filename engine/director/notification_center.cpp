/*
 * Observers sit in one flat list in registration order; posting calls those whose name matches,
 * and removal goes by the owner pointer, which is compared but never dereferenced.
 */
#include "engine/director/notification_center.h"

#include <algorithm>

namespace vexel {

// Allocated once and never deleted, so the reference stays valid even while static objects are
// destroyed at exit.
NotificationCenter& NotificationCenter::getInstance() {
  static NotificationCenter* c = new NotificationCenter();
  return *c;
}

// Duplicates are not filtered: registering the same owner and name twice means two calls per post.
void NotificationCenter::addObserver(const void* owner, const std::string& name, std::function<void(Ref*)> cb) {
  observers_.push_back(Observer{owner, name, std::move(cb)});
}

void NotificationCenter::removeObserver(const void* owner, const std::string& name) {
  observers_.erase(std::remove_if(observers_.begin(), observers_.end(),
                                  [&](const Observer& o) { return o.owner == owner && o.name == name; }),
                   observers_.end());
}

void NotificationCenter::removeAllObservers(const void* owner) {
  observers_.erase(
      std::remove_if(observers_.begin(), observers_.end(), [&](const Observer& o) { return o.owner == owner; }),
      observers_.end());
}

void NotificationCenter::postNotification(const std::string& name, Ref* object) {
  // An observer added by a callback is not in this copy, so this post does not reach it.
  std::vector<Observer> copy = observers_;  // observers may unregister while notified
  for (auto& o : copy)
    if (o.name == name) o.callback(object);
}

void NotificationCenter::clear() { observers_.clear(); }

}  // namespace vexel
