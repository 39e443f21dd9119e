/*
 * Builds the make-up level's shared scale, flying copies and button pulse, reading POSX and POSY
 * afresh at each call.
 */
#include "game/levels/makeup/MakeUpLayout.h"

#include "engine/actions/action.h"
#include "engine/scene/sprite.h"
#include "game/app/globals.h"

using namespace vexel;

namespace makeup {

Vec2 plainScale() { return Vec2(POSX(), POSY()); }

Sprite* addFly(Node* parent, const std::string& picture, int z) {
  Sprite* s = Sprite::create(picture);
  // At scale 0 the copy draws nothing until something enlarges it.
  s->setScale(0);
  parent->addChild(s, z);
  return s;
}

Action* categoryPulse() {
  return RepeatForever::create(
      Sequence::create(ScaleTo::create(1.0f, 0.9f * POSX(), 0.9f * POSY()), ScaleTo::create(1.0f, POSX(), POSY())));
}

}  // namespace makeup
