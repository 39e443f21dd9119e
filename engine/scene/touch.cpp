/*
 * Creates autoreleased touches whose current, previous and start points begin at the same view
 * point, and converts each point to design coordinates through the director when asked.
 */
#include "engine/scene/touch.h"

#include "engine/director/director.h"

namespace vexel {

Touch* Touch::create(int id, const Vec2& viewPoint) {
  auto* t = new Touch();
  t->id_ = id;
  t->view_ = t->prevView_ = t->startView_ = viewPoint;
  t->autorelease();
  return t;
}

Vec2 Touch::getLocation() const { return Director::getInstance()->convertToGL(view_); }
Vec2 Touch::getPreviousLocation() const { return Director::getInstance()->convertToGL(prevView_); }
Vec2 Touch::getStartLocation() const { return Director::getInstance()->convertToGL(startView_); }

}  // namespace vexel
