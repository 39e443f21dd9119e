#include "game/app/wrapText.h"

#include <algorithm>
#include <cmath>

#include "engine/label/label.h"
#include "engine/scene/node.h"

float wrappedFontSize(float fontSize, float textWidth, float maxWidth) {
  if (!(textWidth > 0) || !std::isfinite(textWidth)) return fontSize;
  const float fitted = std::floor(fontSize * maxWidth / textWidth);
  return fitted < fontSize ? fitted : fontSize;
}

void wrapText(vexel::Label* label, vexel::Size size) {
  if (!label) return;
  const float fontSize = label->getFontSize();
  const float fitted = wrappedFontSize(fontSize, label->getContentSize().width, size.width);
  if (fitted < fontSize) label->setFontSize(fitted);
}

float scaleToStayInside(const vexel::Node* node, vexel::Vec2 scale, const vexel::Rect& area) {
  if (!node) return 1;
  const vexel::Vec2 p = node->getPosition();
  if (!area.containsPoint(p)) return 1;
  const vexel::Vec2 a = node->getAnchorPoint();
  const vexel::Size& s = node->getContentSize();
  float factor = 1;
  // Each side: the room between the position and the edge against the part of the box that
  // lies on that side of the position at the given scale.
  auto limit = [&factor](float room, float extent) {
    if (extent > room) factor = std::min(factor, room / extent);
  };
  // A negative scale flips the box over its position, so the anchor's two sides swap.
  const float ax = scale.x < 0 ? 1 - a.x : a.x, ay = scale.y < 0 ? 1 - a.y : a.y;
  const float w = std::fabs(scale.x) * s.width, h = std::fabs(scale.y) * s.height;
  limit(p.x - area.getMinX(), ax * w);
  limit(area.getMaxX() - p.x, (1 - ax) * w);
  limit(p.y - area.getMinY(), ay * h);
  limit(area.getMaxY() - p.y, (1 - ay) * h);
  return factor;
}
