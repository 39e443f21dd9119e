#pragma once
// Level selection: three pictures of the chosen girl, one per level (Spa, Make Up, Dress Up),
// a back button to character selection, a language button and, 1.8 s after the screen opens,
// one full-screen advertisement request (skipped when a level was tapped before).
//
// The choice is made where the finger is lifted, and every picture is tested: a lift point
// inside two pictures presses both and starts the higher-numbered level (the last one to
// write RunningView); a touch that ends outside every picture selects nothing. The level's
// scene replaces this one 0.5 s after the tap.

#include <string>

#include "engine/base/geometry.h"
#include "game/app/SceneLayer.h"
#include "game/flow/Flow.h"

namespace vexel {
class Label;
class Menu;
class MenuItemImage;
class Sprite;
}  // namespace vexel

class LevelSelection : public SceneLayer<LevelSelection> {
 public:
  static constexpr int kLevels = flow::kLevelCount;

  ~LevelSelection() override;
  bool init() override;
  void onTouchesBegan(const vexel::TouchList& touches, vexel::Event* event) override;
  void onTouchesMoved(const vexel::TouchList& touches, vexel::Event* event) override;
  void onTouchesEnded(const vexel::TouchList& touches, vexel::Event* event) override;
  void keyBackClicked() override;

  // Touches and the back key on.
  void setTouch();
  // The full-screen advertisement, then the promotion "more" button.
  void fullAddShow();
  // Replaces this scene by the level in RunningView (flow::toLevel).
  void Navigation();
  void Back();
  void Multilanguage();

  // The picture name of level `level` (1..3) for character `character`.
  static std::string levelPicture(int character, int level);

  vexel::Sprite* levelSprite(int level) const {
    return level >= 1 && level <= kLevels ? levelSprites[level - 1] : nullptr;
  }
  vexel::Label* levelLabel(int level) const {
    return level >= 1 && level <= kLevels ? levelLabels[level - 1] : nullptr;
  }
  vexel::MenuItemImage* backButton() const { return backItem; }
  vexel::MenuItemImage* languageButton() const { return languageItem; }
  bool isAdPending() const;

 protected:
  friend class SceneLayer<LevelSelection>;
  LevelSelection() = default;

 private:
  void selectLevel(int level);

  vexel::Sprite* backgroundSprite = nullptr;
  vexel::MenuItemImage* backItem = nullptr;
  vexel::MenuItemImage* languageItem = nullptr;
  vexel::Menu* backMenu = nullptr;
  vexel::Menu* languageMenu = nullptr;
  vexel::Sprite* levelSprites[kLevels] = {};
  vexel::Label* levelLabels[kLevels] = {};
  std::string levelNames[kLevels];
};
