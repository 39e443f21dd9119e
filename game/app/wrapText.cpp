#include "game/app/wrapText.h"

#include <cmath>

#include "engine/label/label.h"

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
