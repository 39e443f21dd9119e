#pragma once
// The title screen that follows the splash: the localised title, two animated girls, the play
// button (to character selection), the language button (opens the language popup) and the
// music and voice switches. Entering it clears every make-up and dress-up choice.
//
// Timeline after the scene is entered: 0.5 s title voice and home-screen state; 1.5 s touches
// and the back key on, promotion button shown; 4.0 s the title accepts taps, each title tap
// blocking the next for 3.0 s. A button reacts only while it runs nothing but its endless hop
// (its entry move has ended and no press effect is running); a tap on a busy button is tested
// against the buttons further down the list.

#include "engine/base/weak_ptr.h"
#include "game/app/SceneLayer.h"

namespace vexel {
class Sprite;
class SkeletonAnimation;
}  // namespace vexel
class LanguageSelection;

class Main_Screen : public SceneLayer<Main_Screen> {
 public:
  ~Main_Screen() override;
  bool init() override;
  void onTouchesBegan(const vexel::TouchList& touches, vexel::Event* event) override;
  void onTouchesMoved(const vexel::TouchList& touches, vexel::Event* event) override;
  void onTouchesEnded(const vexel::TouchList& touches, vexel::Event* event) override;
  void keyBackClicked() override;

  // Enables the back key and touches; the popup flag goes back to false.
  void SetTouchOn();
  void titlereset();
  // Title voice, then the home-screen state (true) to the promotion side.
  void Show_More();
  void customPopup();
  // To character selection through the round fade (1.5 s).
  void Navigate();

  // The title picture for a language id ("Main_English.png" for ids without their own).
  static const char* titlePictureFor(int languageId);

  // For tests.
  vexel::Sprite* title() const { return titleSprite; }
  vexel::Sprite* playButton() const { return playSprite; }
  vexel::Sprite* languageButton() const { return languageSprite; }
  vexel::Sprite* musicButton() const { return musicSprite; }
  vexel::Sprite* voiceButton() const { return voiceSprite; }
  LanguageSelection* popup() const { return languagePopup; }
  bool isTitleBusy() const { return titleBusy; }

 protected:
  friend class SceneLayer<Main_Screen>;
  Main_Screen() = default;

 private:
  using Handler = void (Main_Screen::*)();
  struct ButtonSpec;
  static const ButtonSpec kButtons[];

  void buildTitle();
  void buildButtons();
  void buildGirls();
  // sequence(scale-to 0.3 s to M*0.8, scale-to 0.3 s to M)
  static void runPressEffect(vexel::Node* node);
  void onPlay();
  void onLanguage();
  void onMusic();
  void onVoice();
  void onTitle();

  vexel::WeakPtr<LanguageSelection> languagePopup;  // empty once the popup has gone
  vexel::Sprite* backgroundSprite = nullptr;
  vexel::Sprite* titleSprite = nullptr;
  vexel::Sprite* playSprite = nullptr;
  vexel::Sprite* playBackSprite = nullptr;
  vexel::Sprite* languageSprite = nullptr;
  vexel::Sprite* musicSprite = nullptr;
  vexel::Sprite* voiceSprite = nullptr;
  bool titleBusy = false;
  vexel::SkeletonAnimation* girlOneSkeleton = nullptr;
  vexel::SkeletonAnimation* girlTwoSkeleton = nullptr;
};
