/*
 * Mixes voices into stereo s16 blocks and queues stereo frames between two threads. Rendering adds
 * the playing voices as floats, scaled by their own gain and their group's volume, and the limiter
 * turns that sum into samples. Voice cursors and the limiter's envelope persist between calls, so
 * consecutive blocks continue one another. The ring is independent of the mixing: its writer and
 * reader meet only through two growing frame counters, whose difference is the number of frames
 * waiting.
 */
#include "engine/audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vexel::detail {

// An id names at most one voice: an earlier one with the same id is dropped, and the new voice
// starts unpaused at frame 0.
void Mixer::add(unsigned id, std::shared_ptr<Pcm> pcm, bool loop, float gain, Group group) {
  remove(id);
  Voice v;
  v.id = id;
  v.pcm = std::move(pcm);
  v.loop = loop;
  v.gain = gain;
  v.group = group;
  // Asking for one frame tells an empty sound from a playable one, even for a stream. A voice
  // without pcm or frames starts finished, which is what lets render() dereference pcm unchecked.
  if (v.pcm) v.pcm->fill(1);
  v.finished = !v.pcm || v.pcm->frames() == 0;
  voices_.push_back(std::move(v));
}

void Mixer::remove(unsigned id) {
  voices_.erase(std::remove_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.id == id; }),
                voices_.end());
}

void Mixer::clear() { voices_.clear(); }

Mixer::Voice* Mixer::findMutable(unsigned id) {
  for (Voice& v : voices_)
    if (v.id == id) return &v;
  return nullptr;
}

const Mixer::Voice* Mixer::find(unsigned id) const {
  for (const Voice& v : voices_)
    if (v.id == id) return &v;
  return nullptr;
}

void Mixer::setPaused(unsigned id, bool paused) {
  if (Voice* v = findMutable(id)) v->paused = paused;
}

void Mixer::setGain(unsigned id, float gain) {
  if (Voice* v = findMutable(id)) v->gain = gain;
}

void Mixer::render(int16_t* out, std::size_t frames) {
  if (out) accumulator_.assign(frames * 2, 0.0f);
  for (Voice& v : voices_) {
    if (v.paused || v.finished) continue;
    Pcm& pcm = *v.pcm;
    const float gain = v.gain * groupVolume_[int(v.group)];
    std::size_t done = 0;
    while (done < frames && !v.finished) {
      // One block can take several passes over a short loop: with 100 frames of sound and a block
      // of 250, n is 100, 100 and 50, and the cursor ends at 50.
      pcm.fill(v.cursor + (frames - done));
      const std::size_t length = pcm.frames();
      const std::size_t n = std::min(frames - done, length - v.cursor);
      // Zero gain skips only the summing. The cursor still moves below, so a muted voice keeps its
      // place in time.
      if (out && gain > 0) {
        float* acc = accumulator_.data() + done * 2;
        const int16_t* src = pcm.samples.data() + v.cursor * std::size_t(pcm.channels);
        if (pcm.channels == 1) {
          for (std::size_t i = 0; i < n; ++i) {
            const float s = float(src[i]) * gain;
            acc[2 * i] += s;
            acc[2 * i + 1] += s;
          }
        } else {
          for (std::size_t i = 0; i < 2 * n; ++i) acc[i] += float(src[i]) * gain;
        }
      }
      done += n;
      v.cursor += n;
      // A stream decoded exactly up to here goes on at the next call.
      if (v.cursor >= length && pcm.complete()) {
        if (v.loop && length > 0)
          v.cursor = 0;
        else
          v.finished = true;
      }
    }
  }
  if (!out) {
    // Nobody listens: what the envelope held is no longer what was last heard.
    limiter_.reset();
    return;
  }
  limiter_.process(accumulator_.data(), out, frames);
}

float Limiter::curve(float envelope) {
  if (envelope <= kKnee) return envelope;
  // kCeiling - (kCeiling - kKnee)^2 / (envelope - 2 kKnee + kCeiling): equal to the knee and with
  // slope 1 there, rising ever more slowly towards the ceiling, never reaching it.
  const float span = kCeiling - kKnee;
  // At the knee the quotient is span, which gives kKnee back. For an envelope of 30934 it is 14550
  // * 14550 / 29100 = 7275, so the result is 23659.
  return kCeiling - span * span / (envelope - kKnee + span);
}

void Limiter::process(const float* in, int16_t* out, std::size_t frames) {
  float envelope = envelope_;
  for (std::size_t f = 0; f < frames; ++f) {
    const float l = in[2 * f] * kHeadroom;
    const float r = in[2 * f + 1] * kHeadroom;
    const float peak = std::max(std::fabs(l), std::fabs(r));
    envelope = peak >= envelope ? peak : peak + (envelope - peak) * kRelease;
    // Below one step of a sample the envelope is silence: stop it from decaying into subnormals.
    if (envelope < 1.0f) envelope = 0;
    // The division is reached only above the knee, so an envelope of 0 never divides.
    const float gain = envelope > kKnee ? curve(envelope) / envelope : 1.0f;
    const float outL = l * gain, outR = r * gain;
    // |outL|, |outR| <= curve(envelope) < kCeiling already; the clamp only keeps a last rounding
    // step of the float arithmetic from ever reaching past it.
    out[2 * f] = int16_t(std::lround(std::clamp(outL, -kCeiling, kCeiling)));
    out[2 * f + 1] = int16_t(std::lround(std::clamp(outR, -kCeiling, kCeiling)));
  }
  envelope_ = envelope;
}

PcmRing::PcmRing(std::size_t capacityFrames) : capacity_(capacityFrames), data_(capacityFrames * 2) {}

std::size_t PcmRing::buffered() const {
  return std::size_t(written_.load(std::memory_order_acquire) - read_.load(std::memory_order_acquire));
}

// Stores what fits and copies it in at most two runs. With capacity 8, w = 6 and r = 4, there is
// room for 6; writing 5 frames puts 2 at slot 6 and 3 at slot 0.
std::size_t PcmRing::write(const int16_t* frames, std::size_t count) {
  const uint64_t w = written_.load(std::memory_order_relaxed);
  // Pairs with the release store in read(): slots counted as free have already been copied out, so
  // overwriting them cannot disturb the reader.
  const uint64_t r = read_.load(std::memory_order_acquire);
  const std::size_t room = capacity_ - std::size_t(w - r);
  const std::size_t n = std::min(count, room);
  for (std::size_t i = 0; i < n;) {
    const std::size_t at = std::size_t((w + i) % capacity_);
    const std::size_t run = std::min(n - i, capacity_ - at);
    std::memcpy(&data_[at * 2], frames + i * 2, run * 2 * sizeof(int16_t));
    i += run;
  }
  // Stored after the copying, with release order, so a reader that sees the new count also sees
  // the samples.
  written_.store(w + n, std::memory_order_release);
  return n;
}

std::size_t PcmRing::read(int16_t* out, std::size_t count) {
  const uint64_t r = read_.load(std::memory_order_relaxed);
  const uint64_t w = written_.load(std::memory_order_acquire);
  // An empty ring gives n = 0 and leaves out untouched; padding is up to the caller.
  const std::size_t n = std::min(count, std::size_t(w - r));
  for (std::size_t i = 0; i < n;) {
    const std::size_t at = std::size_t((r + i) % capacity_);
    const std::size_t run = std::min(n - i, capacity_ - at);
    std::memcpy(out + i * 2, &data_[at * 2], run * 2 * sizeof(int16_t));
    i += run;
  }
  read_.store(r + n, std::memory_order_release);
  return n;
}

}  // namespace vexel::detail
