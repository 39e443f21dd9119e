#pragma once
// The P4_DressUp level (still the empty stand-in of levels/placeholder.h).

#include "game/levels/placeholder.h"

class P4_DressUp : public PlaceholderLevel<P4_DressUp> {
 public:
  static const PlaceholderLevelSpec kSpec;
};
