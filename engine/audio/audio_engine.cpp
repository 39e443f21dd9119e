#include "engine/audio/audio_engine.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/audio/decoder.h"
#include "engine/audio/mixer.h"
#include "engine/base/atomic_file.h"
#include "engine/base/file_utils.h"
#include "engine/base/log.h"
#include "engine/base/number_text.h"
#include "engine/director/director.h"

namespace vexel {

namespace {

AudioEngine* g_audio = nullptr;

AudioEngine::DeviceFactory& deviceFactory() {
  static AudioEngine::DeviceFactory f;
  return f;
}

std::function<double()>& timeSource() {
  static std::function<double()> f;
  return f;
}

// Ids count up for the whole run, across engine instances, and are never reused.
std::atomic<unsigned> g_lastEffectId{0};

// The music's voice in the mixer; effect ids start at 1.
constexpr unsigned kMusicVoice = 0;

// The hand-off ring holds about 93 ms: enough for a device that pulls 1024 or 2048 frames at a
// time, little enough that a device which stops pulling is not heard late when it resumes.
constexpr std::size_t kRingFrames = 4096;
// Frames mixed per block.
constexpr std::size_t kBlockFrames = 1024;

// NaN counts as 0: it would otherwise reach the mix, and a float NaN has no s16 sample.
float clamp01(float v) { return !(v > 0) ? 0 : (v > 1 ? 1 : v); }

// Game time is a sum of 1/60 s steps: a sound of exactly 0.5 s must end on frame 30, not 31.
constexpr double kTimeEpsilon = 1e-6;
// How long before its announced end a streamed music is decoded to the end.
constexpr double kStreamEndMargin = 0.25;

std::string volumeText(float v) { return formatGeneral(double(v)); }

void putLe32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// A 44100 Hz stereo s16 WAV written as the mix goes, under a temporary name: the file appears
// with its final sizes in the header when the recording finishes, and a recording that fails
// (a full disk) leaves no file claiming more than it holds. A stream (a pipe, /dev/null) gets
// the header first with the sizes unknown (the largest value, as streaming writers do).
class WavRecorder {
 public:
  bool open(const std::string& path, std::string* error) {
    AtomicWriteOptions options;
    options.durable = false;  // an output of the run, not saved state
    std::string why;
    if (!file_.open(path, options, &why)) {
      if (error) *error = "cannot create " + path + ": " + why;
      return false;
    }
    path_ = path;
    frames_ = 0;
    failed_.clear();
    unsigned char h[44];
    header(h, file_.streaming() ? ~uint64_t(0) : 0);
    file_.write(h, sizeof h);
    return true;
  }
  void write(const int16_t* frames, std::size_t count) {
    if (!file_.isOpen() || file_.failed()) return;
    if (!file_.write(frames, sizeof(int16_t) * 2 * count)) {
      warn("audio: writing the recorded mix to %s failed: %s; recording stops", path_.c_str(), file_.error().c_str());
      failed_ = file_.error();
      file_.discard();
      return;
    }
    frames_ += count;
  }
  // True when the recording is complete in its file (or there was none).
  bool finish(std::string* error) {
    if (file_.isOpen()) {
      if (!file_.streaming()) {
        unsigned char h[44];
        header(h, frames_ * 4);
        file_.writeAt(0, h, sizeof h);
      }
      std::string why;
      if (!file_.commit(&why)) failed_ = why;
    }
    const bool ok = failed_.empty();
    if (!ok && error) *error = "writing " + path_ + " failed: " + failed_;
    failed_.clear();  // reported once
    return ok;
  }

 private:
  static void header(unsigned char* h, uint64_t bytes) {
    // A WAV's sizes are 32-bit: past 4 GiB (about 6.7 hours) the header keeps the largest size.
    const uint32_t data = bytes > 0xFFFFFFFFull - 36 ? uint32_t(0xFFFFFFFFull - 36) : uint32_t(bytes);
    std::memcpy(h, "RIFF", 4);
    putLe32(h + 4, 36 + data);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    putLe32(h + 16, 16);
    h[20] = 1, h[21] = 0;  // PCM
    h[22] = 2, h[23] = 0;  // stereo
    putLe32(h + 24, uint32_t(detail::kMixRate));
    putLe32(h + 28, uint32_t(detail::kMixRate) * 4);
    h[32] = 4, h[33] = 0;   // bytes per frame
    h[34] = 16, h[35] = 0;  // bits
    std::memcpy(h + 36, "data", 4);
    putLe32(h + 40, data);
  }
  OutputFile file_;
  std::string path_, failed_;
  uint64_t frames_ = 0;
};

// What the device thread pulls: the ring, padded with silence when the mix is behind.
class RingSource : public AudioSource {
 public:
  explicit RingSource(detail::PcmRing& ring) : ring_(ring) {}
  void pull(int16_t* out, std::size_t frames) noexcept override {
    const std::size_t got = ring_.read(out, frames);
    ring_.addPulled(frames);
    if (got < frames) {
      std::memset(out + got * 2, 0, (frames - got) * 2 * sizeof(int16_t));
      ring_.addUnderrun(frames - got);
    }
  }

 private:
  detail::PcmRing& ring_;
};

}  // namespace

struct AudioEngine::Impl {
  struct Voice {
    unsigned id;
    std::string file;
    bool loop;
    bool paused;
    float volume;     // the effects volume
    float ownVolume;  // the voice's own
    double length;
    double startedAt;
    double pausedAt;
    double pausedTotal;
  };
  struct Sound {
    std::string file;
    std::shared_ptr<detail::Pcm> pcm;  // a music's is streamed: decoded as it plays
  };
  struct Music {
    std::string file;
    bool playing = false;
    bool paused = false;
    bool loop = false;
    double startedAt = 0;
    double pausedAt = 0;
    double pausedTotal = 0;
    std::shared_ptr<detail::Pcm> pcm;
  };

  std::unique_ptr<AudioDevice> device;
  detail::PcmRing ring{kRingFrames};
  RingSource source{ring};
  bool devicePulls = false;
  detail::Mixer mixer;
  WavRecorder recorder;
  bool recording = false;
  MixListener listener;
  std::vector<int16_t> block = std::vector<int16_t>(kBlockFrames * 2);
  uint64_t mixed = 0;    // frames mixed so far
  uint64_t dropped = 0;  // frames the ring had no room for
  double mixTime = 0;    // game time played since the engine started, never going back
  int frameListener = 0;

  float musicVolume = 1;
  float effectsVolume = 1;
  double lastNow = 0;
  Music music;
  std::vector<Voice> voices;  // in start order
  std::vector<Sound> cache;

  double clock() const { return timeSource() ? timeSource()() : Director::getInstance()->getTotalTime(); }

  // Reads the game clock and mixes up to it.
  double now() {
    const double t = clock();
    double delta = t - lastNow;
    if (t < lastNow) {
      // The game clock went back: a new director started counting from 0. Time played before
      // the restart stays played, so what is sounding carries on where it was.
      const double shift = -lastNow;
      for (Voice& v : voices) {
        v.startedAt += shift;
        v.pausedAt += shift;
      }
      music.startedAt += shift;
      music.pausedAt += shift;
      delta = t;
    }
    lastNow = t;
    mixTime += delta;
    mixUpTo(mixTime);
    return t;
  }

  void mixUpTo(double seconds) {
    const auto target = uint64_t(std::llround(seconds * detail::kMixRate));
    const bool listened = devicePulls || recording || listener;
    while (mixed < target) {
      const std::size_t n = std::size_t(std::min<uint64_t>(target - mixed, kBlockFrames));
      if (!listened) {
        mixer.render(nullptr, n);
      } else {
        mixer.render(block.data(), n);
        if (devicePulls) dropped += n - ring.write(block.data(), n);
        if (recording) recorder.write(block.data(), n);
        if (listener) listener(block.data(), n);
      }
      mixed += n;
    }
  }

  static double position(double startedAt, double pausedAt, double pausedTotal, bool paused, double t) {
    return (paused ? pausedAt : t) - startedAt - pausedTotal;
  }
  static double position(const Voice& v, double t) {
    return position(v.startedAt, v.pausedAt, v.pausedTotal, v.paused, t);
  }

  // Ends, by the game clock, every effect (and a non-looped music) whose length has been played.
  double reap() {
    const double t = now();
    auto ended = [&](const Voice& v) { return !v.loop && !v.paused && position(v, t) >= v.length - kTimeEpsilon; };
    for (const Voice& v : voices)
      if (ended(v)) mixer.remove(v.id);
    voices.erase(std::remove_if(voices.begin(), voices.end(), ended), voices.end());
    if (music.playing && !music.loop && !music.paused) {
      const double p = position(music.startedAt, music.pausedAt, music.pausedTotal, false, t);
      const double length = musicLength(p);
      if (length <= 0 || p < length - kTimeEpsilon) return t;
      music.playing = false;
      mixer.remove(kMusicVoice);
    }
    return t;
  }

  // The music's length in seconds at play position p. A streamed music knows it exactly once it
  // is decoded to its end, which the mix reaches before the books do; near the end the file
  // announced (or with none announced) the rest is decoded at once, so a music that is longer
  // than announced still ends on the frame where one decoded whole would.
  double musicLength(double p) {
    detail::Pcm* pcm = music.pcm.get();
    if (!pcm) return 0;
    if (!pcm->complete() && (pcm->length <= 0 || p >= pcm->length - kStreamEndMargin)) pcm->fillAll();
    return pcm->length;
  }

  // The cached sound, decoded on first use: whole, or with `stream` only its start (the rest as
  // it plays).
  Sound* sound(const std::string& file, bool stream = false) {
    for (Sound& s : cache)
      if (s.file == file) return &s;
    // The one place sound bytes come in from the kit.
    if (!FileUtils::instance().isFileExist(file)) {
      Trace::instance().missing(file);
      return nullptr;
    }
    std::vector<unsigned char> bytes;
    std::string readError;
    if (!FileUtils::instance().readAsset(file, bytes, &readError)) {
      warn("audio: cannot decode %s: cannot be read (%s)", file.c_str(), readError.c_str());
      return nullptr;
    }
    auto pcm = std::make_shared<detail::Pcm>();
    std::string why;
    if (!(stream ? detail::openSoundStream(std::move(bytes), file, *pcm, &why)
                 : detail::decodeSound(bytes, *pcm, &why))) {
      warn("audio: cannot decode %s: %s", file.c_str(), why.c_str());
      return nullptr;
    }
    if (!why.empty())
      warn("audio: %s is damaged: %s; playing the %.3f s that decode", file.c_str(), why.c_str(), pcm->length);
    cache.push_back(Sound{file, std::move(pcm)});
    return &cache.back();
  }

  Voice* find(unsigned id) {
    for (Voice& v : voices)
      if (v.id == id) return &v;
    return nullptr;
  }
};

// ---------------------------------------------------------------- instance

AudioEngine* AudioEngine::getInstance() {
  if (!g_audio) g_audio = new AudioEngine();
  return g_audio;
}

void AudioEngine::destroyInstance() {
  delete g_audio;
  g_audio = nullptr;
}

void AudioEngine::useDevice(DeviceFactory factory) {
  destroyInstance();
  deviceFactory() = std::move(factory);
}

void AudioEngine::setTimeSource(std::function<double()> now) { timeSource() = std::move(now); }

AudioEngine::AudioEngine() : impl_(std::make_unique<Impl>()) {
  Impl& m = *impl_;
  if (deviceFactory()) m.device = deviceFactory()();
  if (m.device && m.device->pulls()) {
    std::string why;
    if (m.device->start(AudioFormat{kMixRate, 2}, &m.source, &why)) {
      m.devicePulls = true;
    } else {
      warn("audio: %s; the game runs without sound", why.c_str());
      m.device.reset();
    }
  }
  if (!m.device) m.device = createNullAudioDevice();
  m.lastNow = m.clock();
  // The mix follows the game clock frame by frame, also while the game makes no audio call.
  m.frameListener = Director::addFrameListener([] {
    if (g_audio) g_audio->impl_->reap();
  });
}

AudioEngine::~AudioEngine() {
  Impl& m = *impl_;
  Director::removeFrameListener(m.frameListener);
  m.device->stop();  // no pull reaches the ring after this
  std::string why;
  if (!m.recorder.finish(&why)) warn("audio: %s", why.c_str());
  m.mixer.clear();
  m.voices.clear();
  m.cache.clear();
}

std::string AudioEngine::deviceName() const { return impl_->device->name(); }
float AudioEngine::getBackgroundMusicVolume() const { return impl_->musicVolume; }
float AudioEngine::getEffectsVolume() const { return impl_->effectsVolume; }

bool AudioEngine::recordTo(const std::string& wavPath, std::string* error) {
  Impl& m = *impl_;
  m.now();  // what was mixed before is not recorded
  std::string why;
  if (!m.recorder.finish(&why)) warn("audio: %s", why.c_str());
  m.recording = m.recorder.open(wavPath, error);
  return m.recording;
}

bool AudioEngine::finishRecording(std::string* error) {
  Impl& m = *impl_;
  if (!m.recording) return true;
  m.now();  // everything up to the current game time goes into the file
  m.recording = false;
  return m.recorder.finish(error);
}

void AudioEngine::setMixListener(MixListener listener) {
  impl_->now();
  impl_->listener = std::move(listener);
}

uint64_t AudioEngine::mixedFrames() const { return impl_->mixed; }
uint64_t AudioEngine::devicePulledFrames() const { return impl_->ring.pulledFrames(); }
uint64_t AudioEngine::deviceUnderrunFrames() const { return impl_->ring.underrunFrames(); }
uint64_t AudioEngine::deviceDroppedFrames() const { return impl_->dropped; }

// ---------------------------------------------------------------- music

void AudioEngine::playBackgroundMusic(const char* file, bool loop) {
  Impl& m = *impl_;
  const double t = m.reap();
  const std::string name = file ? file : "";
  // Streamed: starting the music decodes its first frames, the mix decodes the rest as it plays.
  Impl::Sound* s = m.sound(name, true);
  if (!s) return;  // a missing or undecodable file leaves the current music alone
  m.music = Impl::Music{name, true, false, loop, t, 0, 0, s->pcm};
  m.mixer.add(kMusicVoice, s->pcm, loop, 1, detail::Group::Music);
  Trace::instance().event("music", "play " + Trace::quote(name) + (loop ? " loop" : " once"));
}

void AudioEngine::stopBackgroundMusic() {
  Impl& m = *impl_;
  m.reap();
  m.mixer.remove(kMusicVoice);
  m.music = Impl::Music{};
  Trace::instance().event("music", "stop");
}

void AudioEngine::pauseBackgroundMusic() {
  Impl& m = *impl_;
  const double t = m.reap();
  if (m.music.playing && !m.music.paused) {
    m.music.paused = true;
    m.music.pausedAt = t;
    m.mixer.setPaused(kMusicVoice, true);
  }
  Trace::instance().event("music", "pause");
}

void AudioEngine::resumeBackgroundMusic() {
  Impl& m = *impl_;
  const double t = m.reap();
  if (m.music.playing && m.music.paused) {
    m.music.paused = false;
    m.music.pausedTotal += t - m.music.pausedAt;
    m.mixer.setPaused(kMusicVoice, false);
  }
  Trace::instance().event("music", "resume");
}

void AudioEngine::setBackgroundMusicVolume(float volume) {
  Impl& m = *impl_;
  m.now();  // what was mixed before keeps the old volume
  m.musicVolume = clamp01(volume);
  m.mixer.setGroupVolume(detail::Group::Music, m.musicVolume);
  Trace::instance().event("music", "volume " + volumeText(m.musicVolume));
}

bool AudioEngine::isBackgroundMusicPlaying() {
  impl_->reap();
  return impl_->music.playing;
}

MusicInfo AudioEngine::getMusicInfo() {
  Impl& m = *impl_;
  const double t = m.reap();
  MusicInfo info;
  info.file = m.music.file;
  info.playing = m.music.playing;
  info.paused = m.music.paused;
  info.loop = m.music.loop;
  if (m.music.playing)
    info.position = Impl::position(m.music.startedAt, m.music.pausedAt, m.music.pausedTotal, m.music.paused, t);
  info.length = m.musicLength(info.position);
  if (m.music.playing) {
    if (m.music.loop && info.length > 0) info.position = std::fmod(info.position, info.length);
  }
  return info;
}

// ---------------------------------------------------------------- effects

unsigned AudioEngine::playEffect(const char* file, bool loop) {
  Impl& m = *impl_;
  const double t = m.reap();
  const std::string name = file ? file : "";
  Impl::Sound* s = m.sound(name);
  if (!s) return 0;
  s->pcm->fillAll();  // a sound first started as a music: an effect's books need its length
  if (m.voices.size() >= kMaxVoices) {
    auto victim = std::find_if(m.voices.begin(), m.voices.end(), [](const Impl::Voice& v) { return !v.loop; });
    if (victim == m.voices.end()) victim = m.voices.begin();
    warn("audio: %zu effects sounding; effect %u (%s) makes way for %s", m.voices.size(), victim->id,
         victim->file.c_str(), name.c_str());
    m.mixer.remove(victim->id);
    m.voices.erase(victim);
  }
  const unsigned id = ++g_lastEffectId;
  m.mixer.add(id, s->pcm, loop, 1, detail::Group::Effects);
  m.voices.push_back(Impl::Voice{id, name, loop, false, m.effectsVolume, 1, s->pcm->length, t, 0, 0});
  Trace::instance().event("effect", "play " + Trace::quote(name) + " id=" + std::to_string(id) + (loop ? " loop" : ""));
  return id;
}

void AudioEngine::stopEffect(unsigned id) {
  Impl& m = *impl_;
  m.reap();
  auto it = std::find_if(m.voices.begin(), m.voices.end(), [&](const Impl::Voice& v) { return v.id == id; });
  if (it != m.voices.end()) {
    m.mixer.remove(it->id);
    m.voices.erase(it);
  }
  Trace::instance().event("effect", "stop id=" + std::to_string(id));
}

void AudioEngine::pauseAllEffects() {
  Impl& m = *impl_;
  const double t = m.reap();
  for (Impl::Voice& v : m.voices) {
    if (v.paused) continue;
    v.paused = true;
    v.pausedAt = t;
    m.mixer.setPaused(v.id, true);
  }
  Trace::instance().event("effects", "pause");
}

void AudioEngine::resumeAllEffects() {
  Impl& m = *impl_;
  const double t = m.reap();
  for (Impl::Voice& v : m.voices) {
    if (!v.paused) continue;
    v.paused = false;
    v.pausedTotal += t - v.pausedAt;
    m.mixer.setPaused(v.id, false);
  }
  Trace::instance().event("effects", "resume");
}

void AudioEngine::stopAllEffects() {
  Impl& m = *impl_;
  m.reap();
  for (const Impl::Voice& v : m.voices) m.mixer.remove(v.id);
  m.voices.clear();
  Trace::instance().event("effects", "stop all");
}

void AudioEngine::setEffectsVolume(float volume) {
  Impl& m = *impl_;
  m.reap();
  m.effectsVolume = clamp01(volume);
  m.mixer.setGroupVolume(detail::Group::Effects, m.effectsVolume);
  for (Impl::Voice& v : m.voices) v.volume = m.effectsVolume;
  Trace::instance().event("effects", "volume " + volumeText(m.effectsVolume));
}

void AudioEngine::setEffectVolume(unsigned id, float volume) {
  Impl& m = *impl_;
  m.reap();
  const float v = clamp01(volume);
  if (Impl::Voice* voice = m.find(id)) {
    voice->ownVolume = v;
    m.mixer.setGain(id, v);
  }
  Trace::instance().event("effect", "volume id=" + std::to_string(id) + " " + volumeText(v));
}

void AudioEngine::preloadEffect(const char* file) { impl_->sound(file ? file : ""); }

void AudioEngine::unloadEffect(const char* file) {
  Impl& m = *impl_;
  const std::string name = file ? file : "";
  m.reap();
  // A sound still sounding keeps its decoded data.
  for (const Impl::Voice& v : m.voices)
    if (v.file == name) return;
  m.cache.erase(std::remove_if(m.cache.begin(), m.cache.end(), [&](const Impl::Sound& s) { return s.file == name; }),
                m.cache.end());
}

bool AudioEngine::isEffectPlaying(unsigned id) {
  impl_->reap();
  return impl_->find(id) != nullptr;
}

std::vector<EffectInfo> AudioEngine::getPlayingEffects() {
  Impl& m = *impl_;
  const double t = m.reap();
  std::vector<EffectInfo> out;
  out.reserve(m.voices.size());
  for (const Impl::Voice& v : m.voices) {
    EffectInfo e;
    e.id = v.id;
    e.file = v.file;
    e.loop = v.loop;
    e.paused = v.paused;
    e.volume = v.volume;
    e.ownVolume = v.ownVolume;
    e.length = v.length;
    e.position = Impl::position(v, t);
    if (v.loop && v.length > 0) e.position = std::fmod(e.position, v.length);
    out.push_back(std::move(e));
  }
  return out;
}

std::size_t AudioEngine::getPlayingEffectCount() {
  impl_->reap();
  return impl_->voices.size();
}

double AudioEngine::getSoundLength(const char* file) {
  const std::string name = file ? file : "";
  if (!FileUtils::instance().isFileExist(name)) return -1;
  Impl::Sound* s = impl_->sound(name);
  if (!s) return -1;
  s->pcm->fillAll();
  return s->pcm->length;
}

}  // namespace vexel
