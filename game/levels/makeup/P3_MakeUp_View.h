#pragma once
// The P3_MakeUp_View level (still the empty stand-in of levels/placeholder.h).

#include "game/levels/placeholder.h"

class P3_MakeUp_View : public PlaceholderLevel<P3_MakeUp_View> {
 public:
  static const PlaceholderLevelSpec kSpec;
};
