#pragma once
// Fits a label to a width: with font size F and rendered text width w, F' = floor(F * W / w);
// when F' < F the label gets font size F'. Never enlarges; the height of `size` is ignored.

#include "engine/base/geometry.h"

namespace vexel {
class Label;
}

void wrapText(vexel::Label* label, vexel::Size size);

// The size wrapText picks for font size `fontSize` and text width `textWidth` in `maxWidth`.
float wrappedFontSize(float fontSize, float textWidth, float maxWidth);
