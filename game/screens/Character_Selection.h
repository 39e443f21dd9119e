#pragma once
// Character selection: four girls jump in and blink, their names pop up above them, a back
// arrow returns to the main screen and a language button opens the language popup. A tap
// inside a girl's tap area (rectangles that overlap; the first match in the order Rachel,
// Kaylee, Kara, Sarah wins) records her number in WhichCharacter and moves on to level
// selection. Touches and the back key come on 2.0 s after the screen is built.

#include "engine/base/geometry.h"
#include "game/app/SceneLayer.h"

namespace vexel {
class Label;
class Menu;
class MenuItemImage;
class Sprite;
}  // namespace vexel

class Character_Selection : public SceneLayer<Character_Selection> {
 public:
  // Character numbers as stored in WhichCharacter.
  enum { kRachel = 1, kKaylee = 2, kKara = 3, kSarah = 4 };

  ~Character_Selection() override;
  bool init() override;
  void onTouchesBegan(const vexel::TouchList& touches, vexel::Event* event) override;
  void onTouchesMoved(const vexel::TouchList& touches, vexel::Event* event) override;
  void onTouchesEnded(const vexel::TouchList& touches, vexel::Event* event) override;
  void keyBackClicked() override;

  // Touches and the back key on.
  void setTouch();
  // Shows the promotion "more" button.
  void startVocal();
  // Opens the language popup.
  void Multi_language();

  // The character whose tap area contains `p` (layer space), or 0.
  int characterAt(const vexel::Vec2& p) const;
  const vexel::Rect& tapArea(int n) const { return tapAreas[n]; }
  vexel::Label* nameLabel(int character) const;
  vexel::Sprite* girl(int character) const;
  vexel::Sprite* backArrow() const { return backSprite; }
  vexel::Menu* languageButtonMenu() const { return languageMenu; }
  vexel::MenuItemImage* languageButton() const { return languageItem; }

 protected:
  friend class SceneLayer<Character_Selection>;
  Character_Selection() = default;

 private:
  struct GirlSpec;
  struct LabelSpec;
  static const GirlSpec kGirls[];
  static const LabelSpec kLabels[];

  // The factor a name label's full size is scaled by so that it stays on the screen (1 when
  // it fits).
  float nameFit(const vexel::Label* label) const;
  void selectCharacter(int n);
  void leaveByBackArrow();
  // Touches, the language button and the back key off; promotion button hidden; input back
  // after 1.5 s.
  void lockForLeaving();

  vexel::Sprite* backgroundSprite = nullptr;
  vexel::Sprite* karaSprite = nullptr;
  vexel::Sprite* kayleeSprite = nullptr;
  vexel::Sprite* rachelSprite = nullptr;
  vexel::Sprite* sarahSprite = nullptr;
  vexel::Sprite* backSprite = nullptr;
  vexel::Label* rachelLabel = nullptr;
  vexel::Label* kayleeLabel = nullptr;
  vexel::Label* karaLabel = nullptr;
  vexel::Label* sarahLabel = nullptr;
  vexel::Menu* languageMenu = nullptr;
  vexel::MenuItemImage* languageItem = nullptr;
  vexel::Rect tapAreas[10];
};
