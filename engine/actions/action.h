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

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/base/ref.h"
#include "engine/base/types.h"
#include "engine/scene/animation.h"

namespace vexel {

class Node;

class Action : public Ref {
 public:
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

// ---- property tweens: move, scale, rotate, fade ----

// Which node property a tween changes and how its end value is set: "To" kinds go to a given
// value, "By" kinds add the amount to the value at the start (ScaleBy multiplies it).
enum class TweenKind : uint8_t { MoveTo, MoveBy, ScaleTo, ScaleBy, RotateTo, RotateBy, FadeTo };

// One tweener behind MoveTo/MoveBy/ScaleTo/ScaleBy/RotateTo/RotateBy/FadeTo (and FadeIn/FadeOut).
// On start it reads the property and fixes the end value; update(t) sets start + (end - start)
// * t, and update(1) sets the end value exactly. Details by kind:
//   - moves stack: whatever else moves the node meanwhile (a jump running at the same time)
//     shifts the path by as much, so both show; alone, a move lands exactly on its end;
//   - RotateTo turns the short way round (at most 180 degrees);
//   - opacity is rounded to the nearest step and kept within 0..255.
// clone() makes the same tween; reverse() makes a "To" tween back to where this one started
// (the property's neutral value if it has not started) and a "By" tween of the opposite amount.
class PropertyTween : public ActionInterval {
 public:
  // x and y of a position or scale; rotation and opacity use x.
  struct Value {
    float x = 0, y = 0;
  };
  TweenKind kind() const { return kind_; }
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  PropertyTween(TweenKind kind, float duration, Value goal);
  // The goal of reverse().
  Value reversedGoal() const;

  TweenKind kind_;
  Value goal_;  // the end value of a "To" kind, the amount of a "By" kind
  Value start_, delta_, end_, previous_;
  bool stacked_ = false;  // a move shifted by something else: it follows its shifted path to the end
};

// The named tweens: one class each (MoveTo, ScaleBy, ...), created with the arguments of
// their kind:
//   MoveTo::create(duration, Vec2 to)           MoveBy::create(duration, Vec2 by)
//   ScaleTo::create(duration, s | sx, sy)       ScaleBy::create(duration, s | sx, sy)
//   RotateTo::create(duration, degrees)         RotateBy::create(duration, degrees)
//   FadeTo::create(duration, opacity)           FadeIn::create(duration), FadeOut::create(duration)
template <TweenKind K>
class Tween final : public PropertyTween {
  static constexpr bool kMove = K == TweenKind::MoveTo || K == TweenKind::MoveBy;
  static constexpr bool kScale = K == TweenKind::ScaleTo || K == TweenKind::ScaleBy;
  static constexpr bool kRotate = K == TweenKind::RotateTo || K == TweenKind::RotateBy;

 public:
  static Tween* create(float duration, const Vec2& p) requires kMove { return make(duration, {p.x, p.y}); }
  static Tween* create(float duration, float s) requires kScale { return make(duration, {s, s}); }
  static Tween* create(float duration, float sx, float sy) requires kScale { return make(duration, {sx, sy}); }
  static Tween* create(float duration, float degrees) requires kRotate { return make(duration, {degrees, 0}); }
  static Tween* create(float duration, uint8_t opacity) requires(K == TweenKind::FadeTo) {
    return make(duration, {float(opacity), 0});
  }
  Tween* clone() const override { return make(duration_, goal_); }
  Tween* reverse() const override { return make(duration_, reversedGoal()); }

 private:
  Tween(float duration, Value goal) : PropertyTween(K, duration, goal) {}
  static Tween* make(float duration, Value goal) {
    auto* a = new Tween(duration, goal);
    a->autorelease();
    return a;
  }
};

using MoveTo = Tween<TweenKind::MoveTo>;
using MoveBy = Tween<TweenKind::MoveBy>;
using ScaleTo = Tween<TweenKind::ScaleTo>;
using ScaleBy = Tween<TweenKind::ScaleBy>;
using RotateTo = Tween<TweenKind::RotateTo>;
using RotateBy = Tween<TweenKind::RotateBy>;
using FadeTo = Tween<TweenKind::FadeTo>;
struct FadeIn {
  static FadeTo* create(float d) { return FadeTo::create(d, 255); }
};
struct FadeOut {
  static FadeTo* create(float d) { return FadeTo::create(d, 0); }
};

// ---- other interval actions ----

// A hop along a line: `jumps` arcs of `height` while moving by (or to) the point. Stacks with
// other moves like the move tweens do, and ends exactly on the line.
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

enum class EaseCurve { BackIn, BackOut, BackInOut, In, Out, InOut, SineIn, SineOut, SineInOut, BounceOut, ElasticOut };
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
struct EaseBackIn {
  static EaseAction* create(FiniteTimeAction* a) { return EaseAction::create(EaseCurve::BackIn, a); }
};
struct EaseBackOut {
  static EaseAction* create(FiniteTimeAction* a) { return EaseAction::create(EaseCurve::BackOut, a); }
};
struct EaseBackInOut {
  static EaseAction* create(FiniteTimeAction* a) { return EaseAction::create(EaseCurve::BackInOut, a); }
};
struct EaseIn {
  static EaseAction* create(FiniteTimeAction* a, float rate) { return EaseAction::create(EaseCurve::In, a, rate); }
};
struct EaseOut {
  static EaseAction* create(FiniteTimeAction* a, float rate) { return EaseAction::create(EaseCurve::Out, a, rate); }
};
struct EaseInOut {
  static EaseAction* create(FiniteTimeAction* a, float rate) { return EaseAction::create(EaseCurve::InOut, a, rate); }
};
struct EaseSineInOut {
  static EaseAction* create(FiniteTimeAction* a) { return EaseAction::create(EaseCurve::SineInOut, a); }
};
struct EaseBounceOut {
  static EaseAction* create(FiniteTimeAction* a) { return EaseAction::create(EaseCurve::BounceOut, a); }
};
struct EaseElasticOut {
  static EaseAction* create(FiniteTimeAction* a, float period = 0.3f) {
    return EaseAction::create(EaseCurve::ElasticOut, a, period);
  }
};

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
