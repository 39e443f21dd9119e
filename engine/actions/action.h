#pragma once
// Actions: changes of a node over time, run with Node::runAction().
//
// Time is handed in: step(dt) advances an action by dt seconds and returns the part of dt it
// did not use (non-zero only in the step where it finishes). Sequences hand that leftover to
// the next part, so boundaries are exact at any frame size and no time is lost.
// update(t) applies a progress 0..1 directly; eases change only that progress curve.
// Every action leaves its target at a well-defined value: finished actions have applied
// update(1); stopped ones keep the last value applied.
//
//   node->runAction(Sequence::create(DelayTime::create(0.1f),
//                                    EaseBackInOut::create(MoveTo::create(0.5f, Vec2(383, 923)))));

#include <functional>
#include <string>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/base/ref.h"
#include "engine/scene/animation.h"

namespace vexel {

class Node;

class Action : public Ref {
 public:
  static constexpr int INVALID_TAG = -1;

  virtual Action* clone() const = 0;
  virtual Action* reverse() const = 0;
  // Called when the action begins on `target` (again for every repetition).
  virtual void startWithTarget(Node* target);
  // Called when the action ends, finished or stopped early.
  virtual void stop();
  virtual bool isDone() const { return done_; }
  // Advances by dt seconds; returns the unused part of dt.
  virtual double step(double dt) = 0;
  // Applies progress t (0..1; eases may go beyond).
  virtual void update(float t) {}

  Node* getTarget() const { return target_; }
  Node* getOriginalTarget() const { return originalTarget_; }
  int getTag() const { return tag_; }
  void setTag(int t) { tag_ = t; }

 protected:
  Action() = default;
  Node* target_ = nullptr;
  Node* originalTarget_ = nullptr;
  bool done_ = false;
  int tag_ = INVALID_TAG;
};

class FiniteTimeAction : public Action {
 public:
  float getDuration() const { return duration_; }
  void setDuration(float d) { duration_ = d < 0 ? 0 : d; }
  FiniteTimeAction* clone() const override = 0;
  FiniteTimeAction* reverse() const override = 0;

 protected:
  float duration_ = 0;
};

// An action with a duration. Subclass it for custom timed actions: override
// startWithTarget / stop (call the base first), clone, reverse and, if it changes the
// target over time, update(t).
class ActionInterval : public FiniteTimeAction {
 public:
  bool initWithDuration(float d);
  void startWithTarget(Node* target) override;
  double step(double dt) override;
  double getElapsed() const { return elapsed_; }
  ActionInterval* clone() const override = 0;
  ActionInterval* reverse() const override = 0;

 protected:
  double elapsed_ = 0;
};

class ActionInstant : public FiniteTimeAction {
 public:
  void startWithTarget(Node* target) override;
  double step(double dt) override;
  ActionInstant* clone() const override = 0;
  ActionInstant* reverse() const override = 0;
};

// ---- interval actions ----

class MoveTo : public ActionInterval {
 public:
  static MoveTo* create(float duration, const Vec2& to);
  void startWithTarget(Node* target) override;
  void update(float t) override;
  MoveTo* clone() const override;
  MoveTo* reverse() const override;
 protected:
  Vec2 start_, end_, delta_, previous_;
  bool stacked_ = false;
};

class MoveBy : public ActionInterval {
 public:
  static MoveBy* create(float duration, const Vec2& by);
  void startWithTarget(Node* target) override;
  void update(float t) override;
  MoveBy* clone() const override;
  MoveBy* reverse() const override;
 protected:
  Vec2 start_, delta_, previous_;
};

class JumpBy : public ActionInterval {
 public:
  static JumpBy* create(float duration, const Vec2& by, float height, int jumps);
  void startWithTarget(Node* target) override;
  void update(float t) override;
  JumpBy* clone() const override;
  JumpBy* reverse() const override;
 protected:
  Vec2 start_, delta_, previous_;
  float height_ = 0;
  int jumps_ = 1;
};

class JumpTo : public JumpBy {
 public:
  static JumpTo* create(float duration, const Vec2& to, float height, int jumps);
  void startWithTarget(Node* target) override;
  JumpTo* clone() const override;
  JumpTo* reverse() const override;
 private:
  Vec2 end_;
};

class ScaleTo : public ActionInterval {
 public:
  static ScaleTo* create(float duration, float s);
  static ScaleTo* create(float duration, float sx, float sy);
  void startWithTarget(Node* target) override;
  void update(float t) override;
  ScaleTo* clone() const override;
  ScaleTo* reverse() const override;
 protected:
  float startX_ = 1, startY_ = 1, endX_ = 1, endY_ = 1;
};

class ScaleBy : public ScaleTo {
 public:
  static ScaleBy* create(float duration, float s);
  static ScaleBy* create(float duration, float sx, float sy);
  void startWithTarget(Node* target) override;
  ScaleBy* clone() const override;
  ScaleBy* reverse() const override;
 private:
  float byX_ = 1, byY_ = 1;
};

class RotateTo : public ActionInterval {
 public:
  static RotateTo* create(float duration, float degrees);
  void startWithTarget(Node* target) override;
  void update(float t) override;
  RotateTo* clone() const override;
  RotateTo* reverse() const override;
 private:
  float dst_ = 0, start_ = 0, diff_ = 0;
};

class RotateBy : public ActionInterval {
 public:
  static RotateBy* create(float duration, float degrees);
  void startWithTarget(Node* target) override;
  void update(float t) override;
  RotateBy* clone() const override;
  RotateBy* reverse() const override;
 private:
  float angle_ = 0, start_ = 0;
};

class FadeTo : public ActionInterval {
 public:
  static FadeTo* create(float duration, uint8_t opacity);
  void startWithTarget(Node* target) override;
  void update(float t) override;
  FadeTo* clone() const override;
  FadeTo* reverse() const override;
 protected:
  uint8_t from_ = 255, to_ = 255;
};
struct FadeIn { static FadeTo* create(float d) { return FadeTo::create(d, 255); } };
struct FadeOut { static FadeTo* create(float d) { return FadeTo::create(d, 0); } };

class DelayTime : public ActionInterval {
 public:
  static DelayTime* create(float duration);
  DelayTime* clone() const override;
  DelayTime* reverse() const override;
};

// Shows the frames of an Animation on a Sprite target.
class Animate : public ActionInterval {
 public:
  static Animate* create(Animation* animation);
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;
  Animate* clone() const override;
  Animate* reverse() const override;
  Animation* getAnimation() const { return animation_.get(); }
 private:
  RefPtr<Animation> animation_;
  SpriteFrame original_;
  int lastFrame_ = -1;
};

// ---- composition ----

// Shared by the actions made of several parts.
class ActionList : public ActionInterval {
 public:
  // Driven by an ease: moves forward to the eased time (an ease that turns back is held).
  void update(float t) override;

 protected:
  void setParts(const std::vector<FiniteTimeAction*>& actions);
  std::vector<FiniteTimeAction*> clonedParts() const;
  // Reversed copies, last part first when `backwards`.
  std::vector<FiniteTimeAction*> reversedParts(bool backwards) const;
  std::vector<RefPtr<FiniteTimeAction>> actions_;
};

// Its parts one after another, back to back.
class Sequence : public ActionList {
 public:
  static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
  template <class... A>
  static Sequence* create(FiniteTimeAction* first, A*... rest) {
    return create(std::vector<FiniteTimeAction*>{first, rest...});
  }
  void startWithTarget(Node* target) override;
  void stop() override;
  double step(double dt) override;
  Sequence* clone() const override;
  Sequence* reverse() const override;
 private:
  std::size_t index_ = 0;
  bool currentStarted_ = false;
};

// Its parts together; lasts as long as the longest.
class Spawn : public ActionList {
 public:
  static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
  template <class... A>
  static Spawn* create(FiniteTimeAction* first, A*... rest) {
    return create(std::vector<FiniteTimeAction*>{first, rest...});
  }
  void startWithTarget(Node* target) override;
  void stop() override;
  double step(double dt) override;
  Spawn* clone() const override;
  Spawn* reverse() const override;
 private:
  std::vector<bool> finished_;
};

// Runs the inner action `times` times back to back. Costs the same for any count: nothing is
// unrolled.
class Repeat : public ActionInterval {
 public:
  static Repeat* create(FiniteTimeAction* action, unsigned times);
  void startWithTarget(Node* target) override;
  void stop() override;
  double step(double dt) override;
  void update(float t) override;
  Repeat* clone() const override;
  Repeat* reverse() const override;
  unsigned completed() const { return count_; }
 private:
  RefPtr<FiniteTimeAction> inner_;
  unsigned times_ = 1, count_ = 0;
};

class RepeatForever : public ActionInterval {
 public:
  static RepeatForever* create(FiniteTimeAction* action);
  void startWithTarget(Node* target) override;
  void stop() override;
  double step(double dt) override;
  bool isDone() const override { return false; }
  RepeatForever* clone() const override;
  RepeatForever* reverse() const override;
 private:
  RefPtr<FiniteTimeAction> inner_;
};

// ---- eases: one wrapper, a table of curves ----

enum class EaseCurve {
  BackIn, BackOut, BackInOut, In, Out, InOut, SineIn, SineOut, SineInOut, BounceOut, ElasticOut
};
// The curve value at progress t (rate is the exponent for In/Out/InOut, the period for Elastic).
float easeValue(EaseCurve curve, float t, float rate = 2.0f);

class EaseAction : public ActionInterval {
 public:
  static EaseAction* create(EaseCurve curve, FiniteTimeAction* inner, float rate = 2.0f);
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;
  EaseAction* clone() const override;
  EaseAction* reverse() const override;
  FiniteTimeAction* getInnerAction() const { return inner_.get(); }
 private:
  EaseCurve curve_ = EaseCurve::In;
  float rate_ = 2.0f;
  RefPtr<FiniteTimeAction> inner_;
};
struct EaseBackIn { static EaseAction* create(FiniteTimeAction* a) { return EaseAction::create(EaseCurve::BackIn, a); } };
struct EaseBackOut { static EaseAction* create(FiniteTimeAction* a) { return EaseAction::create(EaseCurve::BackOut, a); } };
struct EaseBackInOut { static EaseAction* create(FiniteTimeAction* a) { return EaseAction::create(EaseCurve::BackInOut, a); } };
struct EaseIn { static EaseAction* create(FiniteTimeAction* a, float rate) { return EaseAction::create(EaseCurve::In, a, rate); } };
struct EaseOut { static EaseAction* create(FiniteTimeAction* a, float rate) { return EaseAction::create(EaseCurve::Out, a, rate); } };
struct EaseInOut { static EaseAction* create(FiniteTimeAction* a, float rate) { return EaseAction::create(EaseCurve::InOut, a, rate); } };
struct EaseSineInOut { static EaseAction* create(FiniteTimeAction* a) { return EaseAction::create(EaseCurve::SineInOut, a); } };
struct EaseBounceOut { static EaseAction* create(FiniteTimeAction* a) { return EaseAction::create(EaseCurve::BounceOut, a); } };
struct EaseElasticOut { static EaseAction* create(FiniteTimeAction* a, float period = 0.3f) { return EaseAction::create(EaseCurve::ElasticOut, a, period); } };

// ---- instant actions ----

class Show : public ActionInstant {
 public:
  static Show* create();
  void update(float t) override;
  Show* clone() const override;
  ActionInstant* reverse() const override;
};

class Hide : public ActionInstant {
 public:
  static Hide* create();
  void update(float t) override;
  Hide* clone() const override;
  ActionInstant* reverse() const override;
};

class Place : public ActionInstant {
 public:
  static Place* create(const Vec2& p);
  void update(float t) override;
  Place* clone() const override;
  Place* reverse() const override;
 private:
  Vec2 pos_;
};

// Calls a function when reached. The function may remove the target or stop its actions.
class CallFunc : public ActionInstant {
 public:
  static CallFunc* create(std::function<void()> fn);
  void update(float t) override;
  CallFunc* clone() const override;
  CallFunc* reverse() const override;
 private:
  std::function<void()> fn_;
};

class CallFuncN : public ActionInstant {
 public:
  static CallFuncN* create(std::function<void(Node*)> fn);
  void update(float t) override;
  CallFuncN* clone() const override;
  CallFuncN* reverse() const override;
 private:
  std::function<void(Node*)> fn_;
};

class RemoveSelf : public ActionInstant {
 public:
  static RemoveSelf* create(bool cleanup = true);
  void update(float t) override;
  RemoveSelf* clone() const override;
  RemoveSelf* reverse() const override;
 private:
  bool cleanup_ = true;
};

}  // namespace vexel
