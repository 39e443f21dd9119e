#pragma once
// Menus of buttons. A menu receives a touch before any layer: a touch that begins on an
// enabled item of an enabled, visible menu belongs to that menu (layers do not see it); the
// item shows its pressed picture while the finger stays on it and its callback runs when the
// touch ends inside it. A disabled item or menu lets the touch through. A menu's opacity is
// shown by its items.

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/layer.h"
#include "engine/scene/sprite.h"

namespace vexel {

class MenuItem : public Node {
 public:
  using Callback = std::function<void(Ref* sender)>;
  static MenuItem* create(Callback cb = nullptr);
  virtual void setEnabled(bool on) { enabled_ = on; }
  bool isEnabled() const { return enabled_; }
  bool isSelected() const { return selected_; }
  virtual void selected() { selected_ = true; }
  virtual void unselected() { selected_ = false; }
  // Runs the callback (the menu calls this on release inside).
  virtual void activate();
  void setCallback(Callback cb) { callback_ = std::move(cb); }
  // Touch area in the menu's space.
  Rect rect() const { return getBoundingBox(); }

 protected:
  MenuItem() = default;
  bool initWithCallback(Callback cb);
  Callback callback_;
  bool enabled_ = true;
  bool selected_ = false;
};

// A button with a normal, a pressed and (optionally) a disabled picture. An empty pressed
// picture name keeps the normal picture while pressed.
class MenuItemImage : public MenuItem {
 public:
  static MenuItemImage* create(const std::string& normal, const std::string& selected, Callback cb);
  static MenuItemImage* create(const std::string& normal, const std::string& selected, const std::string& disabled,
                               Callback cb);
  void selected() override;
  void unselected() override;
  void setEnabled(bool on) override;
  Sprite* getNormalImage() const { return normal_; }
  Sprite* getSelectedImage() const { return selected_img_; }
  void setNormalImage(Sprite* s);
  void setSelectedImage(Sprite* s);

 protected:
  MenuItemImage() = default;
  void updateImages();
  Sprite* normal_ = nullptr;
  Sprite* selected_img_ = nullptr;
  Sprite* disabled_ = nullptr;
};

class Menu : public Layer {
 public:
  static Menu* create();
  static Menu* createWithItem(MenuItem* item);
  static Menu* createWithArray(const std::vector<MenuItem*>& items);
  template <class... I>
  static Menu* create(MenuItem* first, I*... rest) {
    return createWithArray(std::vector<MenuItem*>{first, rest...});
  }
  bool init() override;

  void setEnabled(bool on) { enabled_ = on; }
  bool isEnabled() const { return enabled_; }

  // Touch handling, called by the director's dispatcher. Began returns true when the menu
  // takes the touch.
  bool touchBegan(Touch* touch);
  void touchMoved(Touch* touch);
  void touchEnded(Touch* touch);
  void touchCancelled(Touch* touch);
  MenuItem* selectedItem() const { return selectedItem_.get(); }

 protected:
  Menu() = default;
  MenuItem* itemForTouch(Touch* touch) const;
  bool enabled_ = true;
  RefPtr<MenuItem> selectedItem_;  // kept alive while the finger is down
};

}  // namespace vexel
