// The make-up level's voice-over: the opening line, the category voice lock and the
// compliments after even-numbered items.

#include "engine/audio/audio_engine.h"
#include "engine/base/random.h"
#include "game/app/globals.h"
#include "game/levels/makeup/P3_MakeUp_View.h"

using namespace vexel;

namespace {

// The compliment for a draw r (0..13); null: the sparkle alone. Row 0 depends on the lens and
// the lipstick category.
const char* complimentLine(unsigned r, bool lensOne, bool lipsCurrent) {
  switch (r) {
    case 0:
      return lensOne ? "LOVELY .mp3" : lipsCurrent ? "GOOD JOB .mp3" : "AHA I LOVE THIS .mp3";
    case 1:
    case 4:
    case 11:
      return "AHA I LOVE THIS .mp3";
    case 2:
    case 12:
      return "BEAUTIFUL .mp3";
    case 3:
      return nullptr;
    case 5:
    case 13:
      return "LOVELY .mp3";
    case 6:
      return "aw awesome .mp3";
    case 7:
    case 8:
      return "IT'S BEAUTIFUL .mp3";
    case 9:
      return "HEY I LOOK GORGEOUS.mp3";
    default:
      return "GREAT CHOICE.mp3";  // 10
  }
}

}  // namespace

void P3_MakeUp_View::mainSound() {
  AudioEngine::getInstance()->playEffect("NEED TO DO SOME MAKE UP AND HAIR STYLE .mp3");
}

void P3_MakeUp_View::vocal_true() { vocalBusy = false; }

void P3_MakeUp_View::appreciation() {
  const unsigned r = random32() % 14;
  AudioEngine* audio = AudioEngine::getInstance();
  audio->stopAllEffects();
  audio->playEffect("SPARKLE 1.mp3");
  if (const char* line = complimentLine(r, eyeBall == 1, isLips == 1)) audio->playEffect(line);
}
