#include "engine/scene/menu.h"

#include "engine/director/director.h"

namespace vexel {

// ---- MenuItem ----

MenuItem* MenuItem::create(Callback cb) {
  auto* m = new MenuItem();
  if (!m->initWithCallback(std::move(cb))) {
    delete m;
    return nullptr;
  }
  m->autorelease();
  return m;
}

bool MenuItem::initWithCallback(Callback cb) {
  if (!Node::init()) return false;
  setAnchorPoint(Vec2(0.5f, 0.5f));
  setCascadeOpacityEnabled(true);
  callback_ = std::move(cb);
  return true;
}

void MenuItem::activate() {
  if (!enabled_ || !callback_) return;
  // The callback may remove the item (or the whole screen): keep it alive until it returns.
  RefPtr<MenuItem> keep(this);
  Callback cb = callback_;
  cb(this);
}

// ---- MenuItemImage ----

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected, Callback cb) {
  return create(normal, selected, std::string(), std::move(cb));
}

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected,
                                     const std::string& disabled, Callback cb) {
  auto* m = new MenuItemImage();
  if (!m->initWithCallback(std::move(cb))) {
    delete m;
    return nullptr;
  }
  m->setNormalImage(Sprite::create(normal));
  if (!selected.empty()) m->setSelectedImage(Sprite::create(selected));
  if (!disabled.empty()) {
    m->disabled_ = Sprite::create(disabled);
    m->disabled_->setAnchorPoint(Vec2(0, 0));
    m->addChild(m->disabled_);
  }
  m->updateImages();
  m->autorelease();
  return m;
}

void MenuItemImage::setNormalImage(Sprite* s) {
  if (normal_) removeChild(normal_, true);
  normal_ = s;
  if (!s) return;
  s->setAnchorPoint(Vec2(0, 0));
  addChild(s);
  setContentSize(s->getContentSize());
  updateImages();
}

void MenuItemImage::setSelectedImage(Sprite* s) {
  if (selected_img_) removeChild(selected_img_, true);
  selected_img_ = s;
  if (!s) return;
  s->setAnchorPoint(Vec2(0, 0));
  addChild(s);
  updateImages();
}

void MenuItemImage::updateImages() {
  const bool pressed = isSelected() && selected_img_;
  const bool off = !isEnabled() && disabled_;
  if (normal_) normal_->setVisible(!pressed && !off);
  if (selected_img_) selected_img_->setVisible(pressed && !off);
  if (disabled_) disabled_->setVisible(off);
}

void MenuItemImage::selected() {
  MenuItem::selected();
  updateImages();
}

void MenuItemImage::unselected() {
  MenuItem::unselected();
  updateImages();
}

void MenuItemImage::setEnabled(bool on) {
  MenuItem::setEnabled(on);
  updateImages();
}

// ---- Menu ----

Menu* Menu::create() { return createWithArray({}); }
Menu* Menu::createWithItem(MenuItem* item) { return createWithArray({item}); }

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
  auto* m = new Menu();
  if (!m->init()) {
    delete m;
    return nullptr;
  }
  int z = 0;
  for (MenuItem* it : items)
    if (it) m->addChild(it, z++);
  m->autorelease();
  return m;
}

bool Menu::init() {
  if (!Layer::init()) return false;
  setCascadeOpacityEnabled(true);
  // Items are placed relative to the menu's position; by default the menu sits at the centre.
  const Size s = Director::getInstance()->getWinSize();
  setPosition(Vec2(s.width / 2, s.height / 2));
  return true;
}

MenuItem* Menu::itemForTouch(Touch* touch) const {
  const Vec2 p = touch->getLocation();
  const auto& kids = getChildren();
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
    auto* item = dynamic_cast<MenuItem*>(*it);
    if (!item || !item->isVisible() || !item->isEnabled()) continue;
    // A button shrunk to nothing (it or its menu at scale 0) has no inside to press.
    const std::optional<Vec2> local = item->convertToNodeSpace(p);
    if (!local) continue;
    const Size& s = item->getContentSize();
    if (Rect(0, 0, s.width, s.height).containsPoint(*local)) return item;
  }
  return nullptr;
}

bool Menu::touchBegan(Touch* touch) {
  if (!enabled_ || !isRunning()) return false;
  for (const Node* n = this; n; n = n->getParent())
    if (!n->isVisible()) return false;
  // A second finger that misses every item leaves the button the first one holds alone (its
  // release still presses it); one that lands on an item takes the menu over, and the item it
  // leaves is shown released, never left lit.
  MenuItem* item = itemForTouch(touch);
  if (!item) return false;
  if (selectedItem_ && selectedItem_.get() != item) selectedItem_->unselected();
  selectedItem_ = item;
  selectedItem_->selected();
  return true;
}

void Menu::touchMoved(Touch* touch) {
  MenuItem* now = itemForTouch(touch);
  if (now == selectedItem_.get()) return;
  if (selectedItem_) selectedItem_->unselected();
  selectedItem_ = now;
  if (selectedItem_) selectedItem_->selected();
}

void Menu::touchEnded(Touch* touch) {
  MenuItem* now = itemForTouch(touch);
  if (now != selectedItem_.get() && selectedItem_) {
    selectedItem_->unselected();
    selectedItem_ = now;
    if (selectedItem_) selectedItem_->selected();
  }
  if (selectedItem_) {
    RefPtr<MenuItem> item = selectedItem_;
    RefPtr<Menu> keep(this);
    selectedItem_ = RefPtr<MenuItem>();
    item->unselected();
    item->activate();
  }
}

void Menu::touchCancelled(Touch* touch) {
  if (selectedItem_) selectedItem_->unselected();
  selectedItem_ = RefPtr<MenuItem>();
}

}  // namespace vexel
