#pragma once
// Fits a label to a width: with font size F and rendered text width w, F' = floor(F * W / w);
// when F' < F the label gets font size F'. Never enlarges; the height of `size` is ignored.

#include "engine/base/geometry.h"

namespace vexel {
class Label;
class Node;
}  // namespace vexel

void wrapText(vexel::Label* label, vexel::Size size);

// The size wrapText picks for font size `fontSize` and text width `textWidth` in `maxWidth`.
float wrappedFontSize(float fontSize, float textWidth, float maxWidth);

// The factor, at most 1, by which an unrotated node shown at `scale` is to be scaled further so
// that its content box stays inside `area` (in its parent's space) without leaving its
// position: 1 when it already fits, otherwise just enough that it touches the nearest edge,
// the same in x and y. A node whose position lies outside `area` cannot be brought inside by
// scaling and gets 1, so it is never shrunk away to nothing.
float scaleToStayInside(const vexel::Node* node, vexel::Vec2 scale, const vexel::Rect& area);
