/*
 * Declares a process-wide list of callbacks, matched by name when something is posted and by owner
 * when they are removed.
 */
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/ref.h"

namespace vexel {

// Named notifications, posted and observed on the drawing thread.
class NotificationCenter {
 public:
  static NotificationCenter& getInstance();
  void addObserver(const void* owner, const std::string& name, std::function<void(Ref*)> callback);
  void removeObserver(const void* owner, const std::string& name);
  void removeAllObservers(const void* owner);
  void postNotification(const std::string& name, Ref* object = nullptr);
  void clear();

 private:
  struct Observer {
    // Serves only as an identity to compare; entries stay listed until they are removed or the
    // list is cleared.
    const void* owner;
    std::string name;
    std::function<void(Ref*)> callback;
  };
  std::vector<Observer> observers_;
};

}  // namespace vexel
