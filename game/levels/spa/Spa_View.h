#pragma once
// The Spa_View level (still the empty stand-in of levels/placeholder.h).

#include "game/levels/placeholder.h"

class Spa_View : public PlaceholderLevel<Spa_View> {
 public:
  static const PlaceholderLevelSpec kSpec;
};
