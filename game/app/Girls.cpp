/*
 * Looks up the girl whose number equals the global WhichCharacter, falling back to the first entry
 * so that callers get a valid reference.
 */
#include "game/app/Girls.h"

#include "engine/base/log.h"
#include "game/app/globals.h"

namespace girls {

const Girl& chosenGirl(const char* screen, std::span<const Girl> from) {
  // An empty span is replaced by the roster, which has four entries, so front() is valid below.
  const std::span<const Girl> girls = from.empty() ? roster() : from;
  for (const Girl& g : girls)
    if (g.number == WhichCharacter) return g;
  vexel::log("%s: WhichCharacter = %d names no girl (1..%d), showing girl 1", screen, WhichCharacter,
             int(girls.size()));
  return girls.front();
}

const Girl& chosenGirlQuietly(std::span<const Girl> from) {
  const std::span<const Girl> girls = from.empty() ? roster() : from;
  for (const Girl& g : girls)
    if (g.number == WhichCharacter) return g;
  return girls.front();
}

}  // namespace girls
