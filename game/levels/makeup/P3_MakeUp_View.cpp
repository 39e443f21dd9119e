#include "game/levels/makeup/P3_MakeUp_View.h"

const PlaceholderLevelSpec P3_MakeUp_View::kSpec{"velmora_P3_MakeUp_View", "P3_background.png", 2.0f, 2.0f, 2, false};
