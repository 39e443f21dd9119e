#include "game/levels/spa/Spa_View.h"

const PlaceholderLevelSpec Spa_View::kSpec{"velmora_Spa_View", "Spa_View_I_Pad.png", 3.0f, 2.0f, 0, true};
