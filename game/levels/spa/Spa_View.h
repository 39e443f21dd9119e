#pragma once
// The Spa level: a face treatment of seventeen steps on the girl chosen on the character
// screen. Her head and shoulders sit over a salon background; a tool panel along the bottom
// offers the tools three at a time on six pages; the player drags a tool onto the face and
// rubs, sprays, squeezes, plucks or burns until the step is done. When every step is done a
// celebration plays and the setting panel's next button pulses.
//
// The class is split over several files of this folder:
//   Spa_View.cpp        creation, the girl's picture, blinking, voice and sound rules, back key
//   SpaTables.*         the data the parts, tools and pages differ in (the girl's parts,
//                       panel slots, pick-up rows, tools in hand, the three reveal steps)
//   Spa_Panel.cpp       the tool panel and its page turns
//   Spa_Touch.cpp       the tools in hand and the three touch handlers (one row per kind)
//   Spa_Reveal.cpp      foam and face masks (render-texture reveal), showers, towels
//   Spa_Features.cpp    pimples, buds, cucumbers, eyebrows, nose strip, laser
//   Spa_Completion.cpp  the per-frame update: page-change resets and the celebration
//
// Tool ids (currentTool, and stepDone[id - 1]): 1 sponge, 2 shower, 3 towel (page 1); 4 purple
// applier, 5 shower, 6 towel (page 2); 7 pimple remover, 8 bud remover (page 3); 9 yellow
// applier, 10 shower, 11 towel (page 4); 12 cucumber slice, 13 shower, 14 towel (page 5);
// 15 tweezer, 16 nose strip, 17 freckle laser (page 6).

#include <cstdint>
#include <span>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/base/weak_ptr.h"
#include "game/app/SceneLayer.h"

namespace vexel {
class Layer;
class ParticleSystemQuad;
class RenderTexture;
class Sprite;
}  // namespace vexel

class SettingPanel;

namespace girls {
struct Girl;
}

namespace spa {
struct FacePart;
struct RevealStep;
struct PickupRow;
struct Tables;
enum class Kind;
}  // namespace spa

class Spa_View : public SceneLayer<Spa_View> {
 public:
  static constexpr int kPimples = 7;
  static constexpr int kDrops = 9;
  // Offsets of the eyes and of the eyebrow hairs below their nominal design positions.
  static constexpr float kEyeOffset = 19.0f;
  static constexpr double kBrowOffset = 19.0 + 19.0 / 1.6;

  // The level playing by `tables` instead of spa::defaultTables() (which must outlive it).
  static Spa_View* createWith(const spa::Tables& tables);
  static vexel::Scene* sceneWith(const spa::Tables& tables);

  ~Spa_View() override;
  void update(float dt) override;
  bool init() override;
  void onTouchesBegan(const vexel::TouchList& touches, vexel::Event* event) override;
  void onTouchesMoved(const vexel::TouchList& touches, vexel::Event* event) override;
  void onTouchesEnded(const vexel::TouchList& touches, vexel::Event* event) override;
  void keyBackClicked() override;

  void CreateCharacter();
  void Create_UseTools();
  void Create_Panel_Tools();
  void Hide_All_Tools();
  void Next_Panel();
  void Prev_Panel();
  void Tap_Sound();
  void Sparkle_Sound(vexel::Point point);
  void SCheduleForShower();
  void EyeBlink();
  void ResetVocal();
  void Sound_Manage();
  void setTouchON();
  void setKeyPadON();
  void drawTexture();
  void reset();

  // --- state, public for the level's tests -------------------------------------------------
  vexel::Sprite* backgroundSprite = nullptr;
  vexel::Layer* characterLayer = nullptr;
  vexel::Sprite* bodySprite = nullptr;
  vexel::Sprite* headTowelSprite = nullptr;
  vexel::Sprite* lipsSprite = nullptr;
  vexel::Sprite* eyeWhiteSprite = nullptr;
  vexel::Sprite* eyeballSprite = nullptr;
  vexel::Sprite* openEyesSprite = nullptr;
  vexel::Sprite* closedEyesSprite = nullptr;
  vexel::Sprite* clothSprite = nullptr;
  vexel::Sprite* faceDirtSprite = nullptr;
  vexel::Sprite* purpleDirtSprite = nullptr;
  vexel::Sprite* yellowDirtSprite = nullptr;
  vexel::Sprite* foamOverlay = nullptr;
  vexel::Sprite* purpleMaskOverlay = nullptr;
  vexel::Sprite* yellowMaskOverlay = nullptr;
  vexel::Sprite* pimpleSprites[kPimples] = {};
  vexel::Sprite* noseDotsSprite = nullptr;
  vexel::Sprite* leftBrowHairs[3] = {};
  vexel::Sprite* rightBrowHairs[3] = {};
  vexel::Sprite* leftBlackheadSprite = nullptr;
  vexel::Sprite* rightBlackheadSprite = nullptr;
  vexel::Sprite* waterDrops[kDrops] = {};
  vexel::Sprite* eraserBrush = nullptr;
  vexel::RenderTexture* foamTexture = nullptr;
  vexel::RenderTexture* purpleMaskTexture = nullptr;
  vexel::RenderTexture* yellowMaskTexture = nullptr;
  vexel::Sprite* panelBackground = nullptr;
  vexel::Sprite* nextArrow = nullptr;
  vexel::Sprite* prevArrow = nullptr;
  // One entry per panel slot of the tables (null where a slot has no applier).
  std::vector<vexel::Sprite*> panelIcons;
  std::vector<vexel::Sprite*> panelApplierIcons;
  int panelPage = 0;
  vexel::Sprite* spongeInHand = nullptr;
  vexel::Sprite* hitProbe = nullptr;
  vexel::Sprite* showerHead = nullptr;
  vexel::Sprite* towelInHand = nullptr;
  vexel::Sprite* purpleApplierInHand = nullptr;
  vexel::Sprite* yellowApplierInHand = nullptr;
  vexel::Sprite* pimpleRemoverInHand = nullptr;
  vexel::Sprite* budRemoverInHand = nullptr;
  vexel::Sprite* removerRings[kPimples] = {};
  vexel::Sprite* budRings[kPimples] = {};
  vexel::Sprite* leftBrowRing = nullptr;
  vexel::Sprite* rightBrowRing = nullptr;
  vexel::Sprite* noseRing = nullptr;
  vexel::Sprite* leftBlackheadRing = nullptr;
  vexel::Sprite* rightBlackheadRing = nullptr;
  vexel::Sprite* noseStripInHand = nullptr;
  vexel::Sprite* placedNoseStrip = nullptr;
  vexel::Sprite* laserInHand = nullptr;
  vexel::Sprite* cucumberA = nullptr;
  vexel::Sprite* cucumberB = nullptr;
  vexel::Sprite* tweezerInHand = nullptr;
  vexel::ParticleSystemQuad* showerSpray = nullptr;
  vexel::ParticleSystemQuad* pimpleBurst = nullptr;
  vexel::ParticleSystemQuad* browFall = nullptr;
  int currentTool = 0;
  int maskInProgress[3] = {};
  int foamSpots[7] = {};
  int purpleSpots[14] = {};
  int yellowSpots[14] = {};
  int spotCount[3] = {};
  int maskOnFace[3] = {};
  std::vector<int> stepDone;  // one entry per tool of the tables
  int levelComplete = 0;
  int maskApplied[3] = {};
  int dropsWiped = 0;
  int towelSparkleShown[4] = {};
  int pimplesSqueezed = 0;
  int budsRemoved = 0;
  int heldCucumber = 0;
  int leftEyeTaken = 0;
  int rightEyeTaken = 0;
  int cucumbersPlaced = 0;
  int cucumberAEye = 0;
  int cucumberBEye = 0;
  int hairsPlucked = 0;
  unsigned rubSoundId = 0;
  unsigned loopSoundId = 0;
  int soundBusy = 0;
  bool cucumberAWashed = false;
  bool cucumberBWashed = false;
  vexel::Point brushTarget;
  vexel::Point brushPrevious;
  int vocalBusy = 0;

  // The tables the level plays by.
  const spa::Tables& tables() const { return *tables_; }

  // The reveal texture of step `i` (0 foam, 1 purple, 2 yellow) and its spot flags.
  vexel::RenderTexture* revealTexture(int i) const;
  int* revealSpots(int i);

 protected:
  friend class SceneLayer<Spa_View>;
  Spa_View() = default;

 private:
  // The girl's parts from one of the layout tables (SpaTables), into characterLayer.
  void addFaceParts(std::span<const spa::FacePart> parts, const girls::Girl& girl);
  // The picture of slot `i` of a part, for `girl`.
  static std::string facePartPicture(const spa::FacePart& part, const girls::Girl& girl, std::size_t i);
  // Every picture init() loads, in that order, from the same tables; the panel's part
  // (Create_Panel_Tools, Spa_Panel.cpp) and the tools' (Create_UseTools, Spa_Touch.cpp).
  std::vector<std::string> buildPictures(const girls::Girl& girl);
  std::vector<std::string> panelPictures() const;
  static std::vector<std::string> toolPictures();
  // Eyes (Spa_View.cpp).
  void closeEyes();
  void restartBlinking(bool fractional = false);
  // Voice and sound rules (Spa_View.cpp).
  void gatedVoice(const char* file);
  void voice(const char* file);
  void rubSound(const char* file);
  void loopSound(const char* file);
  void stopRubSound();
  void stopLoopSound();
  void settingHide();
  void settingShow();
  void sparkle();
  void setDropsVisible(bool on);
  void setIconOpacity(int slot, uint8_t opacity);
  void showIcon(int slot);
  void showApplier(int slot);

  // Panel (Spa_Panel.cpp).
  void showPage();
  bool turnPage(vexel::Sprite* arrow, int delta);

  // Touch dispatch (Spa_Touch.cpp): what each kind of tool does when it is picked up, on every
  // move and when it is put back, one row per kind. Each reads the current tool's row.
  struct KindRow {
    void (Spa_View::*pickUp)(const spa::PickupRow& row);
    void (Spa_View::*move)();
    void (Spa_View::*release)();
  };
  static const KindRow& kindRow(spa::Kind kind);
  bool pickUp(const spa::PickupRow& row);
  void revealPickUp(const spa::PickupRow& row);
  void showerPickUp(const spa::PickupRow& row);
  void towelPickUp(const spa::PickupRow& row);
  void pimpleRemoverPickUp(const spa::PickupRow& row);
  void budRemoverPickUp(const spa::PickupRow& row);
  void cucumberPickUp(const spa::PickupRow& row);
  void tweezerPickUp(const spa::PickupRow& row);
  void noseStripPickUp(const spa::PickupRow& row);
  void laserPickUp(const spa::PickupRow& row);
  void revealMove();
  void showerMove();
  void placeHeld();
  void release();
  void revealRelease();
  void showerRelease();
  void towelRelease();
  void pimpleRemoverRelease();
  void budRemoverRelease();
  void cucumberRelease();
  void tweezerRelease();
  void noseStripRelease();
  void laserRelease();

  // Foam, masks, showers, towels (Spa_Reveal.cpp).
  void startAfresh(int step);
  void rub(const spa::RevealStep& step);
  void completeReveal(const spa::RevealStep& step);
  void towelMove();
  void markSpot(int* flags, int index, int step);
  void clearReveal(int step);
  void markRevealDrawn(int step);

  // Single features (Spa_Features.cpp).
  void pimpleRemoverMove();
  void budRemoverMove();
  void cucumberMove();
  void placeCucumber(int which, int eye);
  void cucumberShowerMove();
  bool washCucumber(int which);
  void endOfSpraying();
  void step13Complete();
  void tweezerMove();
  bool pluck(vexel::Sprite* hair, bool left);
  void noseStripMove();
  void laserMove();

  // Completion (Spa_Completion.cpp).
  void dropUnfinishedWork();
  void celebrate();

  vexel::Sprite* heldSprite(int tool) const;
  // The touch of `touches` that holds the current tool, or null.
  const vexel::Touch* heldFinger(const vexel::TouchList& touches) const;

  // The panel this level created (the global Setting may be replaced by a newer level);
  // empty if the panel goes before the level.
  vexel::WeakPtr<SettingPanel> settingPanel;
  const spa::Tables* tables_ = nullptr;
  int heldTouch = -1;        // id of the finger that picked the current tool up
  int heldSlot = -1;         // the panel slot the current tool was picked up from
  bool strokeOpen = false;   // the current touch has begun its reveal stroke
  bool revealDirty[3] = {};  // the reveal texture holds something (a capture or stamps)
};
