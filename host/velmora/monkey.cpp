/*
 * Turns a seed and a count into a list of player commands. Each round rolls 0 to 99 to choose an
 * action, then draws its details from the same generator. The order of draws is therefore part of
 * the result: adding or moving one changes everything after it for a given seed.
 */
#include "host/velmora/monkey.h"

#include <string>

namespace velmora {

uint64_t MonkeyRandom::next() {
  // splitmix64: tiny, fast and the same on every platform.
  uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

int MonkeyRandom::range(int lo, int hi) {
  // Returns without drawing, so the generator's state does not advance.
  if (hi <= lo) return lo;
  // Widened to 64 bits so the subtraction cannot overflow; the 1 makes hi reachable, so 0 to 99
  // spans 100.
  const uint64_t span = uint64_t(int64_t(hi) - int64_t(lo)) + 1;
  return int(int64_t(lo) + int64_t(next() % span));
}

std::vector<Command> monkeyCommands(uint64_t seed, long count) {
  using K = Command::Kind;
  MonkeyRandom r(seed);
  std::vector<Command> out;
  // Texts a host might send as banner space, well-formed and not.
  static const char* const banners[] = {"89", "-91", "99", "0", "", "abc", "  42", "-0", "+50", "2147483647"};
  auto wait = [&](int minFrames, int maxFrames) {
    Command w;
    w.kind = K::Wait;
    w.seconds = r.range(minFrames, maxFrames) / 60.0;
    out.push_back(w);
  };
  auto point = [&](float& x, float& y) {
    x = float(r.range(0, 767));
    y = float(r.range(0, 1023));
  };
  // Counts rounds, not commands: a two-finger round appends four, including its wait.
  for (long i = 0; i < count; ++i) {
    const int roll = r.range(0, 99);
    Command c;
    // Limits are cumulative: rolls 50 to 63 drag, 14 in 100.
    if (roll < 50) {
      c.kind = K::Tap;
      point(c.x1, c.y1);
      out.push_back(c);
    } else if (roll < 64) {
      c.kind = K::Drag;
      point(c.x1, c.y1);
      point(c.x2, c.y2);
      c.seconds = r.range(6, 60) / 60.0;
      out.push_back(c);
    } else if (roll < 68) {
      // Two fingers: finger 0 pressed and held while finger 1 drags, then finger 0 lifts
      // where it was pressed.
      Command held;
      held.kind = K::Down;
      point(held.x1, held.y1);
      out.push_back(held);
      c.kind = K::Drag;
      c.finger = 1;
      point(c.x1, c.y1);
      point(c.x2, c.y2);
      c.seconds = r.range(6, 60) / 60.0;
      out.push_back(c);
      held.kind = K::Up;
      out.push_back(held);
    } else if (roll < 78) {
      c.kind = K::Back;
      out.push_back(c);
    } else if (roll < 84) {
      c.kind = K::Background;
      out.push_back(c);
      wait(1, 60);
      Command f;
      f.kind = K::Foreground;
      // Added in the same round, so the list never ends in the background.
      out.push_back(f);
    } else if (roll < 92) {
      c.kind = K::Banner;
      // The bound is inclusive: a pick of 10, one past the ten texts, selects a random number
      // instead.
      const int pick = r.range(0, int(sizeof banners / sizeof banners[0]));
      c.text = pick < int(sizeof banners / sizeof banners[0]) ? banners[pick] : std::to_string(r.range(-100, 100));
      out.push_back(c);
    } else {
      wait(30, 120);
      continue;
    }
    wait(1, 30);
  }
  return out;
}

}  // namespace velmora
