/*
 * Animates scene nodes over time and combines such animations into lists, repeats and eased
 * versions. An action is started with startWithTarget(), advanced with step(dt) in seconds until
 * it is done, then ended with stop(); containers drive their parts in the same order. step()
 * returns the seconds it did not use, and containers pass that rest on, so chained parts lose no
 * time at frame borders. The second way in is update(t), a progress value that normally runs from
 * 0 to 1: tweens compute a node property from it, while lists and Repeat turn it back into a time
 * step so that an ease can drive them. target_ is the shared signal: stop() clears it, and
 * containers check it after running a part, because a part may have stopped the whole action.
 */
#include "engine/actions/action.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/scene/node.h"
#include "engine/scene/sprite.h"

namespace vexel {

namespace {
// Durations arrive as floats: a 0.3f delay is 0.30000001 s, which 18 frames of 1/60 s must
// still count as reached.
constexpr double kEpsilon = 1e-5;

// Returns the concrete type rather than a base pointer, so each create() can end with a single
// return.
template <class T>
T* autoreleased(T* a) {
  a->autorelease();
  return a;
}
}  // namespace

// ---- base ----

void Action::startWithTarget(Node* target) {
  // Both pointers start out equal, but stop() clears only target_, so originalTarget_ still tells
  // which node the action was started on.
  target_ = originalTarget_ = target;
  done_ = false;
}

// A null target_ means stopped, and it does not set done_. Update methods test it before they
// touch the node.
void Action::stop() { target_ = nullptr; }

bool ActionInterval::initWithDuration(float d) {
  setDuration(d);
  return true;
}

void ActionInterval::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  elapsed_ = 0;
}

// With a duration of 0.5, 0.4 elapsed and dt 0.25, the step ends the action with update(1) and
// returns 0.15. A duration of 0 takes the finishing branch on the first step, so the division
// below never sees a zero duration.
double ActionInterval::step(double dt) {
  if (done_) return dt;
  elapsed_ += dt;
  if (elapsed_ + kEpsilon >= duration_) {
    // Negative when the epsilon ends the action slightly early; the return then reports 0 instead
    // of handing negative time to the next part.
    const double leftover = elapsed_ - duration_;
    elapsed_ = duration_;
    update(1.0f);
    done_ = true;
    return leftover > 0 ? leftover : 0;
  }
  update(float(elapsed_ / duration_));
  return 0;
}

void ActionInstant::startWithTarget(Node* target) { Action::startWithTarget(target); }

// Takes no time, so all of dt goes back to the caller. done_ is set before update(), so a nested
// step() during the effect cannot fire it twice.
double ActionInstant::step(double dt) {
  if (!done_) {
    done_ = true;
    update(1.0f);
  }
  return dt;
}

// ---- property tweens ----

namespace {

enum class Property : uint8_t { Position, Scale, Rotation, Opacity };
// How the end value follows from the goal and the start value.
enum class Goal : uint8_t { To, Add, Multiply, ShortTurn };

// Splits a tween kind into what it changes and how its goal is read, so one class covers all kinds
// in the table.
struct TweenRule {
  Property property;
  Goal goal;
};

// By TweenKind.
constexpr TweenRule kTweenRules[] = {
    {Property::Position, Goal::To},         // MoveTo
    {Property::Position, Goal::Add},        // MoveBy
    {Property::Scale, Goal::To},            // ScaleTo
    {Property::Scale, Goal::Multiply},      // ScaleBy
    {Property::Rotation, Goal::ShortTurn},  // RotateTo
    {Property::Rotation, Goal::Add},        // RotateBy
    {Property::Opacity, Goal::To},          // FadeTo
};

// Indexes by the enum's numeric value: the rows must stay in the order of TweenKind, and a new
// kind needs its own row.
const TweenRule& ruleOf(TweenKind kind) { return kTweenRules[static_cast<size_t>(kind)]; }

using Value = PropertyTween::Value;

// The property's value on a node that has not been touched: where an unstarted "To" tween's
// reverse goes.
Value neutralValue(Property p) {
  switch (p) {
    case Property::Scale:
      return {1, 1};
    case Property::Opacity:
      return {255, 0};
    default:
      return {0, 0};
  }
}

// Rotation and opacity use only x; y stays 0 so the same two-component arithmetic serves every
// property.
Value readProperty(const Node* n, Property p) {
  switch (p) {
    case Property::Position:
      return {n->getPosition().x, n->getPosition().y};
    case Property::Scale:
      return {n->getScaleX(), n->getScaleY()};
    case Property::Rotation:
      return {n->getRotation(), 0};
    case Property::Opacity:
      return {float(n->getOpacity()), 0};
  }
  return {};
}

void writeProperty(Node* n, Property p, const Value& v) {
  switch (p) {
    case Property::Position:
      n->setPosition(Vec2(v.x, v.y));
      break;
    case Property::Scale:
      n->setScaleX(v.x);
      n->setScaleY(v.y);
      break;
    case Property::Rotation:
      n->setRotation(v.x);
      break;
    case Property::Opacity: {
      // Clamp before narrowing to 8 bits, because eased progress can leave 0..1. A fade from 0 to
      // 255 under BackOut peaks near 280, which would wrap round to about 24.
      const float o = v.x < 0 ? 0 : (v.x > 255 ? 255 : v.x);
      n->setOpacity(uint8_t(std::lround(o)));
      break;
    }
  }
}

}  // namespace

PropertyTween::PropertyTween(TweenKind kind, float duration, Value goal) : kind_(kind), goal_(goal) {
  initWithDuration(duration);
  // Gives reversedGoal() a defined start value even if the tween has never been started.
  start_ = previous_ = neutralValue(ruleOf(kind).property);
}

// Derives start_, end_ and delta_ anew from the node's present state and leaves goal_ untouched.
// That is what lets one object be restarted: a MoveBy of 10 repeated three times from x = 0 ends
// at 30.
void PropertyTween::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  const TweenRule& rule = ruleOf(kind_);
  start_ = previous_ = readProperty(target, rule.property);
  stacked_ = false;
  switch (rule.goal) {
    case Goal::To:
      end_ = goal_;
      delta_ = {end_.x - start_.x, end_.y - start_.y};
      break;
    case Goal::Add:
      delta_ = goal_;
      end_ = {start_.x + delta_.x, start_.y + delta_.y};
      break;
    // A goal of 1.5 on a scale of 2 gives an end of 3 and a delta of 1; the interpolation itself
    // is still linear.
    case Goal::Multiply:
      end_ = {start_.x * goal_.x, start_.y * goal_.y};
      delta_ = {end_.x - start_.x, end_.y - start_.y};
      break;
    case Goal::ShortTurn: {
      // Drops whole turns but keeps the sign, so 725 becomes 5 and -725 becomes -5.
      start_.x = std::fmod(start_.x, 360.0f);
      // Brought into -180..180 below to take the shorter way. From 350 to 10 the difference is
      // -340, which becomes 20, so the end is 370 and the node turns forward through 360.
      float diff = goal_.x - start_.x;
      while (diff > 180) diff -= 360;
      while (diff < -180) diff += 360;
      delta_ = {diff, 0};
      end_ = {start_.x + diff, 0};
      break;
    }
  }
}

void PropertyTween::update(float t) {
  if (!target_) return;
  const Property property = ruleOf(kind_).property;
  // Lets several moves run on one node. Whatever moved it since this tween's last write is added
  // to start_ instead of being overwritten. A displaced MoveTo therefore ends at its goal plus
  // that displacement.
  if (property == Property::Position) {
    const Vec2 now = target_->getPosition();
    const Value shift{now.x - previous_.x, now.y - previous_.y};
    if (shift.x != 0 || shift.y != 0) {
      start_ = {start_.x + shift.x, start_.y + shift.y};
      stacked_ = true;
    }
  }
  // At exactly 1 the stored end is written, free of the rounding in start + delta. Once another
  // move has shifted start_, end_ is out of date and the sum must be used.
  previous_ = (t == 1.0f && !stacked_) ? end_ : Value{start_.x + delta_.x * t, start_.y + delta_.y * t};
  writeProperty(target_, property, previous_);
}

// The goal for the opposite tween: an Add is negated, a factor of 4 becomes 0.25, and a factor of
// 0, which has no inverse, stays 0. Absolute goals and turns go back to the start value.
Value PropertyTween::reversedGoal() const {
  switch (ruleOf(kind_).goal) {
    case Goal::Add:
      return {-goal_.x, -goal_.y};
    case Goal::Multiply:
      return {goal_.x != 0 ? 1.0f / goal_.x : 0.0f, goal_.y != 0 ? 1.0f / goal_.y : 0.0f};
    default:
      return start_;
  }
}

// ---- jumps ----

JumpBy* JumpBy::create(float duration, const Vec2& by, float height, int jumps) {
  auto* a = new JumpBy();
  a->initWithDuration(duration);
  a->delta_ = by;
  a->height_ = height;
  a->jumps_ = jumps < 1 ? 1 : jumps;
  return autoreleased(a);
}
void JumpBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  start_ = previous_ = target->getPosition();
}
void JumpBy::update(float t) {
  if (!target_) return;
  // Stacks with other moves like MoveBy does.
  start_ += target_->getPosition() - previous_;
  if (t >= 1.0f) {
    // Exactly back on the line, however the hops divided the time.
    previous_ = start_ + delta_;
  } else {
    // Progress within the current hop. With 2 jumps, t = 0.25 gives 0.5 and 4 * 0.5 * 0.5 = 1, the
    // full height; t = 0.5 gives 0, back on the line between hops.
    const double frac = std::fmod(double(t) * jumps_, 1.0);
    const double y = height_ * 4.0 * frac * (1.0 - frac) + delta_.y * t;
    previous_ = Vec2(start_.x + delta_.x * t, float(start_.y + y));
  }
  target_->setPosition(previous_);
}
JumpBy* JumpBy::clone() const { return create(duration_, delta_, height_, jumps_); }
// Only the displacement is negated; the height keeps its sign, so the hops still go the same way
// up.
JumpBy* JumpBy::reverse() const { return create(duration_, -delta_, height_, jumps_); }

JumpTo* JumpTo::create(float duration, const Vec2& to, float height, int jumps) {
  auto* a = new JumpTo();
  a->initWithDuration(duration);
  a->end_ = to;
  a->height_ = height;
  a->jumps_ = jumps < 1 ? 1 : jumps;
  return autoreleased(a);
}
void JumpTo::startWithTarget(Node* target) {
  JumpBy::startWithTarget(target);
  // Must follow the base call, which records start_. The inherited update() then works from this
  // delta alone.
  delta_ = end_ - start_;
}
JumpTo* JumpTo::clone() const { return create(duration_, end_, height_, jumps_); }
JumpTo* JumpTo::reverse() const { return create(duration_, start_, height_, jumps_); }

DelayTime* DelayTime::create(float duration) {
  auto* a = new DelayTime();
  a->initWithDuration(duration);
  return autoreleased(a);
}
DelayTime* DelayTime::clone() const { return create(duration_); }
DelayTime* DelayTime::reverse() const { return create(duration_); }

// ---- animate ----

Animate* Animate::create(Animation* animation) {
  auto* a = new Animate();
  a->animation_ = animation;
  a->initWithDuration(animation ? animation->getDuration() : 0);
  return autoreleased(a);
}
void Animate::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // No valid index equals -1, so the first update() always sets a frame.
  lastFrame_ = -1;
  if (auto* s = dynamic_cast<Sprite*>(target)) original_ = s->displayFrame();
}
void Animate::stop() {
  // Only a sprite still on screen gets its picture back; one being cleaned up is left alone.
  auto* s = dynamic_cast<Sprite*>(target_);
  if (s && s->isRunning() && animation_ && animation_->getRestoreOriginalFrame()) s->setDisplayFrame(original_);
  ActionInterval::stop();
}
void Animate::update(float t) {
  auto* s = dynamic_cast<Sprite*>(target_);
  if (!s || !animation_) return;
  const auto& frames = animation_->getFrames();
  if (frames.empty()) return;
  // Frame slots over all loops. With 4 frames and 2 loops there are 8: t = 0.7 falls in slot 5,
  // which is frame 1 of the second loop. At t = 1 the slot would be 8, so it is cut back to 7, the
  // last frame.
  const double total = double(frames.size()) * animation_->getLoops();
  long idx = long(std::floor(double(t) * total));
  if (idx >= long(total)) idx = long(total) - 1;
  // Eased progress can dip below 0, and a loop count of 0 leaves -1 here; both show the first
  // frame.
  if (idx < 0) idx = 0;
  const int frame = int(idx % long(frames.size()));
  if (frame != lastFrame_) {
    s->setDisplayFrame(frames[size_t(frame)]);
    lastFrame_ = frame;
  }
}
Animate* Animate::clone() const { return create(animation_.get()); }
// Builds a new Animation with the frames in reverse, since clones share the current one and it
// must not change.
Animate* Animate::reverse() const {
  Animation* r = Animation::create();
  const auto& frames = animation_->getFrames();
  for (auto it = frames.rbegin(); it != frames.rend(); ++it) r->addSpriteFrame(*it);
  r->setDelayPerUnit(animation_->getDelayPerUnit());
  r->setLoops(animation_->getLoops());
  r->setRestoreOriginalFrame(animation_->getRestoreOriginalFrame());
  return create(r);
}

// ---- sequence and spawn ----

void ActionList::update(float t) {
  // Progress becomes time: at t = 0.5 of 2 seconds with 0.5 elapsed, the list steps by 0.5. Lists
  // cannot run backwards, so an eased t that falls back does nothing until it passes the time
  // already reached. The step of 0 at the end still runs parts that need no time.
  const double want = double(t) * duration_;
  if (want > elapsed_)
    step(want - elapsed_);
  else if (t >= 1.0f && !done_)
    step(0);
}

// Null entries are dropped here, so the other methods can use the parts without checking.
void ActionList::setParts(const std::vector<FiniteTimeAction*>& actions) {
  for (FiniteTimeAction* f : actions)
    if (f) actions_.emplace_back(f);
}

std::vector<FiniteTimeAction*> ActionList::clonedParts() const {
  std::vector<FiniteTimeAction*> c;
  for (auto& a : actions_) c.push_back(a->clone());
  return c;
}

// A sequence needs its order turned round as well as each part; parts that run side by side do
// not.
std::vector<FiniteTimeAction*> ActionList::reversedParts(bool backwards) const {
  std::vector<FiniteTimeAction*> r;
  for (auto& a : actions_) r.push_back(a->reverse());
  if (backwards) std::reverse(r.begin(), r.end());
  return r;
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
  auto* a = new Sequence();
  a->setParts(actions);
  float total = 0;
  for (auto& f : a->actions_) total += f->getDuration();
  a->initWithDuration(total);
  return autoreleased(a);
}
void Sequence::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  index_ = 0;
  currentStarted_ = false;
}
// With a 0.3 s move followed by a callback, a step of 0.5 finishes the move, passes 0.2 to the
// callback in the same call and returns 0.2. An empty sequence finishes at once and returns all of
// dt.
double Sequence::step(double dt) {
  if (done_) return dt;
  elapsed_ += dt;
  double rest = dt;
  while (index_ < actions_.size()) {
    FiniteTimeAction* a = actions_[index_].get();
    if (!currentStarted_) {
      // Each part starts only when its turn comes, so a relative move begins from where the
      // previous part left the node.
      a->startWithTarget(target_);
      currentStarted_ = true;
    }
    rest = a->step(rest);
    if (!a->isDone()) return 0;
    a->stop();
    if (!target_) return 0;  // a part stopped the whole sequence
    ++index_;
    currentStarted_ = false;
  }
  done_ = true;
  if (elapsed_ > duration_) elapsed_ = duration_;
  return rest;
}
void Sequence::stop() {
  // Only the current part can be running: earlier ones were stopped when they finished, and later
  // ones have not started.
  if (index_ < actions_.size() && currentStarted_) actions_[index_]->stop();
  currentStarted_ = false;
  ActionInterval::stop();
}
Sequence* Sequence::clone() const { return create(clonedParts()); }
Sequence* Sequence::reverse() const { return create(reversedParts(true)); }

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
  auto* a = new Spawn();
  a->setParts(actions);
  float longest = 0;
  for (auto& f : a->actions_) longest = std::max(longest, f->getDuration());
  a->finished_.assign(a->actions_.size(), false);
  a->initWithDuration(longest);
  return autoreleased(a);
}
void Spawn::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  finished_.assign(actions_.size(), false);
  for (auto& a : actions_) a->startWithTarget(target);
}
double Spawn::step(double dt) {
  if (done_) return dt;
  elapsed_ += dt;
  // The longest part finishes last and leaves the least of the step unused.
  double leftover = std::numeric_limits<double>::max();
  bool all = true;
  for (std::size_t i = 0; i < actions_.size(); ++i) {
    if (finished_[i]) continue;
    const double rest = actions_[i]->step(dt);
    if (actions_[i]->isDone()) {
      finished_[i] = true;
      actions_[i]->stop();
      if (!target_) return 0;
      leftover = std::min(leftover, rest);
    } else {
      all = false;
    }
  }
  if (!all) return 0;
  done_ = true;
  if (elapsed_ > duration_) elapsed_ = duration_;
  // The maximum is still there only if no part finished in this call, as with an empty spawn,
  // which uses no time.
  return leftover == std::numeric_limits<double>::max() ? dt : leftover;
}
void Spawn::stop() {
  for (std::size_t i = 0; i < actions_.size(); ++i)
    if (!finished_[i]) actions_[i]->stop();
  ActionInterval::stop();
}
Spawn* Spawn::clone() const { return create(clonedParts()); }
Spawn* Spawn::reverse() const { return create(reversedParts(false)); }

// ---- repeat ----

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
  auto* a = new Repeat();
  a->inner_ = action;
  a->times_ = times == 0 ? 1 : times;
  // Duration only describes the action; stepping never depends on it, so huge counts are free.
  a->initWithDuration(float(double(action ? action->getDuration() : 0) * a->times_));
  return autoreleased(a);
}
void Repeat::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  count_ = 0;
  if (inner_) inner_->startWithTarget(target);
}
double Repeat::step(double dt) {
  if (done_ || !inner_) {
    done_ = true;
    return dt;
  }
  elapsed_ += dt;
  double rest = dt;
  // An inner action of no duration repeats at most once a frame.
  const bool instant = inner_->getDuration() <= 0;
  while (true) {
    rest = inner_->step(rest);
    if (!inner_->isDone()) return 0;
    inner_->stop();
    if (!target_) return 0;
    if (++count_ >= times_) {
      done_ = true;
      return rest;
    }
    inner_->startWithTarget(target_);
    // The rest of the frame is given up here: a callback repeated 3 times needs three steps, and
    // only the last returns unused time.
    if (instant) return 0;
  }
}
void Repeat::update(float t) {
  const double want = double(t) * duration_;
  if (want > elapsed_) step(want - elapsed_);
}
void Repeat::stop() {
  // Once done, the inner action has already been stopped by step().
  if (inner_ && !done_) inner_->stop();
  ActionInterval::stop();
}
Repeat* Repeat::clone() const { return create(inner_->clone(), times_); }
Repeat* Repeat::reverse() const { return create(inner_->reverse(), times_); }

RepeatForever* RepeatForever::create(FiniteTimeAction* action) {
  auto* a = new RepeatForever();
  a->inner_ = action;
  a->initWithDuration(0);
  return autoreleased(a);
}
void RepeatForever::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (inner_) inner_->startWithTarget(target);
}
// Never sets done_ and always returns 0, so parts placed after it in a sequence are not reached.
double RepeatForever::step(double dt) {
  if (!inner_) return 0;
  elapsed_ += dt;
  double rest = dt;
  // An inner action without duration hands back all of dt each round, so without the early return
  // the loop would not end.
  const bool instant = inner_->getDuration() <= 0;
  while (true) {
    rest = inner_->step(rest);
    if (!inner_->isDone()) return 0;
    inner_->stop();
    if (!target_) return 0;
    inner_->startWithTarget(target_);
    if (instant || rest <= 0) return 0;
  }
}
void RepeatForever::stop() {
  if (inner_) inner_->stop();
  ActionInterval::stop();
}
RepeatForever* RepeatForever::clone() const { return create(inner_->clone()); }
RepeatForever* RepeatForever::reverse() const { return create(inner_->reverse()); }

// ---- eases ----

float easeValue(EaseCurve curve, float tf, float rate) {
  const double t = tf;
  constexpr double s = 1.70158;
  switch (curve) {
    case EaseCurve::BackIn:
      // An exact 1 matters: rounding could miss it, and PropertyTween::update() writes its stored
      // end value only for t == 1.
      return tf == 1.0f ? 1.0f : float(t * t * ((s + 1) * t - s));
    case EaseCurve::BackOut: {
      if (tf == 1.0f) return 1.0f;
      const double u = t - 1;
      return float(u * u * ((s + 1) * u + s) + 1);
    }
    case EaseCurve::BackInOut: {
      if (tf == 1.0f) return 1.0f;
      const double s2 = s * 1.525;
      double u = t * 2;
      if (u < 1) return float((u * u * ((s2 + 1) * u - s2)) / 2);
      u -= 2;
      return float((u * u * ((s2 + 1) * u + s2)) / 2 + 1);
    }
    case EaseCurve::In:
      return float(std::pow(t, double(rate)));
    case EaseCurve::Out:
      // The inverse of In for the same rate: with rate 2, In maps 0.5 to 0.25 and Out maps 0.25 to
      // 0.5. The rate must not be 0.
      return float(std::pow(t, 1.0 / rate));
    case EaseCurve::InOut: {
      // Each half covers half the range, the second mirroring the first. With rate 2, t = 0.25
      // gives 0.125 and t = 0.75 gives 0.875.
      const double u = t * 2;
      if (u < 1) return float(0.5 * std::pow(u, double(rate)));
      return float(1.0 - 0.5 * std::pow(2 - u, double(rate)));
    }
    case EaseCurve::SineIn:
      return tf == 1.0f ? 1.0f : float(1 - std::cos(t * M_PI / 2));
    case EaseCurve::SineOut:
      return float(std::sin(t * M_PI / 2));
    case EaseCurve::SineInOut:
      return tf == 1.0f ? 1.0f : float(-0.5 * (std::cos(M_PI * t) - 1));
    // Four parabolas that meet at 1. As 7.5625 is 2.75 squared, the first reaches 1 at t = 1/2.75;
    // the next ones dip to 0.75, 0.9375 and 0.984375 in between. Changing one constant breaks the
    // joins.
    case EaseCurve::BounceOut: {
      double u = t;
      if (u < 1 / 2.75) return float(7.5625 * u * u);
      if (u < 2 / 2.75) {
        u -= 1.5 / 2.75;
        return float(7.5625 * u * u + 0.75);
      }
      if (u < 2.5 / 2.75) {
        u -= 2.25 / 2.75;
        return float(7.5625 * u * u + 0.9375);
      }
      if (tf == 1.0f) return 1.0f;
      u -= 2.625 / 2.75;
      return float(7.5625 * u * u + 0.984375);
    }
    case EaseCurve::ElasticOut: {
      // The formula misses the end slightly, giving about 1.0005 at t = 1 with a period of 0.3, so
      // both ends are returned as they are.
      if (tf == 0.0f || tf == 1.0f) return tf;
      // Here rate is the length of one swing in progress units, not an exponent; 0 or less selects
      // 0.3.
      const double period = rate > 0 ? rate : 0.3;
      return float(std::pow(2, -10 * t) * std::sin((t - period / 4) * M_PI * 2 / period) + 1);
    }
  }
  return tf;
}

EaseAction* EaseAction::create(EaseCurve curve, FiniteTimeAction* inner, float rate) {
  auto* a = new EaseAction();
  a->curve_ = curve;
  a->rate_ = rate;
  a->inner_ = inner;
  a->initWithDuration(inner ? inner->getDuration() : 0);
  return autoreleased(a);
}
void EaseAction::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (inner_) inner_->startWithTarget(target);
}
void EaseAction::stop() {
  if (inner_) inner_->stop();
  ActionInterval::stop();
}
// Feeds the inner action progress instead of time, so its step() is not called from here. The
// value may lie outside 0..1 for the Back and Elastic curves.
void EaseAction::update(float t) {
  if (inner_) inner_->update(easeValue(curve_, t, rate_));
}
EaseAction* EaseAction::clone() const { return create(curve_, inner_->clone(), rate_); }
// Played backwards, a slow start has to become a slow end, so In and Out curves change places.
// Curves not listed keep their own shape.
EaseAction* EaseAction::reverse() const {
  EaseCurve r = curve_;
  switch (curve_) {
    case EaseCurve::BackIn:
      r = EaseCurve::BackOut;
      break;
    case EaseCurve::BackOut:
      r = EaseCurve::BackIn;
      break;
    case EaseCurve::In:
      r = EaseCurve::Out;
      break;
    case EaseCurve::Out:
      r = EaseCurve::In;
      break;
    case EaseCurve::SineIn:
      r = EaseCurve::SineOut;
      break;
    case EaseCurve::SineOut:
      r = EaseCurve::SineIn;
      break;
    default:
      break;
  }
  return create(r, inner_->reverse(), rate_);
}

// ---- instants ----

Show* Show::create() { return autoreleased(new Show()); }
void Show::update(float) {
  if (target_) target_->setVisible(true);
}
Show* Show::clone() const { return create(); }
// The opposite is a different class, hence the common base as return type.
ActionInstant* Show::reverse() const { return Hide::create(); }

Hide* Hide::create() { return autoreleased(new Hide()); }
void Hide::update(float) {
  if (target_) target_->setVisible(false);
}
Hide* Hide::clone() const { return create(); }
ActionInstant* Hide::reverse() const { return Show::create(); }

Place* Place::create(const Vec2& p) {
  auto* a = new Place();
  a->pos_ = p;
  return autoreleased(a);
}
void Place::update(float) {
  if (target_) target_->setPosition(pos_);
}
Place* Place::clone() const { return create(pos_); }
// The earlier position is not recorded, so the reverse places the node at the same point again.
Place* Place::reverse() const { return create(pos_); }

CallFunc* CallFunc::create(std::function<void()> fn) {
  auto* a = new CallFunc();
  a->fn_ = std::move(fn);
  return autoreleased(a);
}
void CallFunc::update(float) {
  if (fn_) {
    auto fn = fn_;  // the call may release this action
    RefPtr<CallFunc> keep(this);
    fn();
  }
}
CallFunc* CallFunc::clone() const { return create(fn_); }
// A callback has no inverse; it simply runs again in the reversed action.
CallFunc* CallFunc::reverse() const { return create(fn_); }

CallFuncN* CallFuncN::create(std::function<void(Node*)> fn) {
  auto* a = new CallFuncN();
  a->fn_ = std::move(fn);
  return autoreleased(a);
}
void CallFuncN::update(float) {
  if (fn_ && target_) {
    auto fn = fn_;
    // As in CallFunc, holds this action alive until the callback returns, even if the callback
    // drops the last other reference.
    RefPtr<CallFuncN> keep(this);
    fn(target_);
  }
}
CallFuncN* CallFuncN::clone() const { return create(fn_); }
CallFuncN* CallFuncN::reverse() const { return create(fn_); }

RemoveSelf* RemoveSelf::create(bool cleanup) {
  auto* a = new RemoveSelf();
  a->cleanup_ = cleanup;
  return autoreleased(a);
}
void RemoveSelf::update(float) {
  // If the removal also stops the node's actions, an enclosing Sequence or Spawn finds its target_
  // null after this part and ends its step there.
  if (target_) target_->removeFromParentAndCleanup(cleanup_);
}
RemoveSelf* RemoveSelf::clone() const { return create(cleanup_); }
RemoveSelf* RemoveSelf::reverse() const { return create(cleanup_); }

}  // namespace vexel
