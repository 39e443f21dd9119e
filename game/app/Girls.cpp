#include "game/app/Girls.h"

#include "engine/base/log.h"
#include "game/app/globals.h"

namespace girls {

namespace {
// clang-format off
const Girl kGirls[] = {
  // number  name      frame             blink frame       lips
  {1,        "Rachel", "Rachel_CH1.png", "Rachel_CH2.png", 0},
  {2,        "Kaylee", "Kaylee_CH1.png", "Kaylee_CH2.png", 1},
  {3,        "Kara",   "Kara_CH1.png",   "Kara_CH2.png",   1},
  {4,        "Sarah",  "Sarah_CH1.png",  "Sarah_CH2.png",  1},
};
// clang-format on
}  // namespace

std::span<const Girl> roster() { return kGirls; }

const Girl& chosenGirl(const char* screen, std::span<const Girl> from) {
  const std::span<const Girl> girls = from.empty() ? roster() : from;
  for (const Girl& g : girls)
    if (g.number == WhichCharacter) return g;
  vexel::log("%s: WhichCharacter = %d names no girl (1..%d), showing girl 1", screen, WhichCharacter,
             int(girls.size()));
  return girls.front();
}

}  // namespace girls
