#include "game/levels/dressup/P4_DressUp.h"

const PlaceholderLevelSpec P4_DressUp::kSpec{"velmora_P4_DressUp", "dresss_up_I_Pad.png", 2.0f, 2.0f, 3, false};
