#include "engine/audio/audio_engine.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/audio/audio_backend.h"
#include "engine/base/file_utils.h"
#include "engine/base/log.h"
#include "engine/director/director.h"

namespace vexel {

namespace {

AudioEngine* g_audio = nullptr;

struct Selection {
  bool chosen = false;
  AudioBackendKind kind = AudioBackendKind::Mixer;
  bool headless = false;
};
Selection& selection() {
  static Selection s;
  return s;
}

std::function<double()>& timeSource() {
  static std::function<double()> f;
  return f;
}

// Ids count up for the whole run, across engine instances, and are never reused.
std::atomic<unsigned> g_lastEffectId{0};

float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Game time is a sum of 1/60 s steps: a sound of exactly 0.5 s must end on frame 30, not 31.
constexpr double kTimeEpsilon = 1e-6;

std::string volumeText(float v) { return Trace::format("%g", double(v)); }

}  // namespace

struct AudioEngine::Impl {
  struct Voice {
    unsigned id;
    std::string file;
    int channel;  // -1: the device did not start it (the books still count it)
    bool loop;
    bool paused;
    float volume;
    double length;
    double startedAt;
    double pausedAt;
    double pausedTotal;
  };
  struct Sound {
    std::string file;
    std::unique_ptr<detail::DecodedSound> decoded;
  };
  struct Music {
    std::string file;
    bool playing = false;
    bool paused = false;
    bool loop = false;
    double length = 0;
    double startedAt = 0;
    double pausedAt = 0;
    double pausedTotal = 0;
  };

  AudioBackendKind kind;
  std::unique_ptr<detail::AudioBackend> backend;
  float musicVolume = 1;
  float effectsVolume = 1;
  double lastNow = 0;
  Music music;
  std::vector<Voice> voices;  // in start order
  std::vector<Sound> cache;
  std::vector<unsigned> channelOwner;  // effect id sounding on each device channel

  double now() {
    double t = timeSource() ? timeSource()() : Director::getInstance()->getTotalTime();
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
    }
    lastNow = t;
    return t;
  }

  static double position(double startedAt, double pausedAt, double pausedTotal, bool paused, double t) {
    return (paused ? pausedAt : t) - startedAt - pausedTotal;
  }
  static double position(const Voice& v, double t) {
    return position(v.startedAt, v.pausedAt, v.pausedTotal, v.paused, t);
  }

  void haltVoice(const Voice& v) {
    if (v.channel < 0) return;
    // The device may have finished this voice early and given its channel to a newer one.
    if (std::size_t(v.channel) < channelOwner.size() && channelOwner[std::size_t(v.channel)] == v.id) {
      backend->halt(v.channel);
      channelOwner[std::size_t(v.channel)] = 0;
    }
  }

  bool ownsChannel(const Voice& v) const {
    return v.channel >= 0 && std::size_t(v.channel) < channelOwner.size() &&
           channelOwner[std::size_t(v.channel)] == v.id;
  }

  // Ends, by the game clock, every effect (and a non-looped music) whose length has been played.
  double reap() {
    const double t = now();
    auto ended = [&](const Voice& v) { return !v.loop && !v.paused && position(v, t) >= v.length - kTimeEpsilon; };
    for (const Voice& v : voices)
      if (ended(v)) haltVoice(v);
    voices.erase(std::remove_if(voices.begin(), voices.end(), ended), voices.end());
    if (music.playing && !music.loop && !music.paused && music.length > 0 &&
        position(music.startedAt, music.pausedAt, music.pausedTotal, false, t) >= music.length - kTimeEpsilon) {
      music.playing = false;
      backend->stopMusic();
    }
    return t;
  }

  Sound* sound(const std::string& file) {
    for (Sound& s : cache)
      if (s.file == file) return &s;
    const std::string path = FileUtils::instance().fullPathForFilename(file);
    if (path.empty()) {
      Trace::instance().missing(file);
      return nullptr;
    }
    std::string why;
    auto decoded = backend->decode(path, &why);
    if (!decoded) {
      warn("audio: cannot decode %s: %s", file.c_str(), why.c_str());
      return nullptr;
    }
    cache.push_back(Sound{file, std::move(decoded)});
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
  if (!g_audio) {
    Selection& s = selection();
    AudioBackendKind kind = s.kind;
    if (!s.chosen) {
      const char* env = std::getenv("VELMORA_AUDIO");
      kind = env && std::strcmp(env, "quiet") == 0 ? AudioBackendKind::Quiet : AudioBackendKind::Mixer;
    }
    g_audio = new AudioEngine(kind, s.headless);
  }
  return g_audio;
}

void AudioEngine::destroyInstance() {
  delete g_audio;
  g_audio = nullptr;
}

void AudioEngine::selectBackend(AudioBackendKind kind, bool headless) {
  destroyInstance();
  selection() = Selection{true, kind, headless};
}

void AudioEngine::setTimeSource(std::function<double()> now) { timeSource() = std::move(now); }

AudioEngine::AudioEngine(AudioBackendKind kind, bool headless) : impl_(std::make_unique<Impl>()) {
  if (kind == AudioBackendKind::Mixer) {
    std::string why;
    impl_->backend = detail::createMixerBackend(headless, &why);
    if (!impl_->backend) {
      warn("audio: %s; continuing without sound", why.c_str());
      kind = AudioBackendKind::Quiet;
    }
  }
  if (!impl_->backend) impl_->backend = detail::createQuietBackend();
  impl_->kind = kind;
  impl_->channelOwner.assign(kMaxVoices, 0);
  impl_->lastNow = timeSource() ? timeSource()() : Director::getInstance()->getTotalTime();
}

AudioEngine::~AudioEngine() {
  for (const auto& v : impl_->voices) impl_->haltVoice(v);
  impl_->voices.clear();
  impl_->backend->stopMusic();
  impl_->cache.clear();  // chunks go before the device closes
  impl_->backend.reset();
}

AudioBackendKind AudioEngine::backendKind() const { return impl_->kind; }
std::string AudioEngine::backendName() const { return impl_->backend->name(); }
float AudioEngine::getBackgroundMusicVolume() const { return impl_->musicVolume; }
float AudioEngine::getEffectsVolume() const { return impl_->effectsVolume; }

// ---------------------------------------------------------------- music

void AudioEngine::playBackgroundMusic(const char* file, bool loop) {
  Impl& m = *impl_;
  const double t = m.reap();
  const std::string name = file ? file : "";
  const std::string path = FileUtils::instance().fullPathForFilename(name);
  if (path.empty()) {
    Trace::instance().missing(name);
    return;
  }
  double length = 0;
  std::string why;
  if (!m.backend->loadMusic(path, &length, &why)) {
    warn("audio: cannot decode music %s: %s", name.c_str(), why.c_str());
    return;
  }
  m.music = Impl::Music{name, true, false, loop, length, t, 0, 0};
  m.backend->playMusic(loop, m.musicVolume);
  Trace::instance().event("music", "play " + Trace::quote(name) + (loop ? " loop" : " once"));
}

void AudioEngine::stopBackgroundMusic() {
  Impl& m = *impl_;
  m.reap();
  m.backend->stopMusic();
  m.music = Impl::Music{};
  Trace::instance().event("music", "stop");
}

void AudioEngine::pauseBackgroundMusic() {
  Impl& m = *impl_;
  const double t = m.reap();
  if (m.music.playing && !m.music.paused) {
    m.music.paused = true;
    m.music.pausedAt = t;
    m.backend->pauseMusic();
  }
  Trace::instance().event("music", "pause");
}

void AudioEngine::resumeBackgroundMusic() {
  Impl& m = *impl_;
  const double t = m.reap();
  if (m.music.playing && m.music.paused) {
    m.music.paused = false;
    m.music.pausedTotal += t - m.music.pausedAt;
    m.backend->resumeMusic();
  }
  Trace::instance().event("music", "resume");
}

void AudioEngine::setBackgroundMusicVolume(float volume) {
  Impl& m = *impl_;
  m.musicVolume = clamp01(volume);
  m.backend->setMusicVolume(m.musicVolume);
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
  info.length = m.music.length;
  if (m.music.playing) {
    info.position = Impl::position(m.music.startedAt, m.music.pausedAt, m.music.pausedTotal, m.music.paused, t);
    if (m.music.loop && m.music.length > 0) info.position = std::fmod(info.position, m.music.length);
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
  if (m.voices.size() >= kMaxVoices) {
    auto victim = std::find_if(m.voices.begin(), m.voices.end(), [](const Impl::Voice& v) { return !v.loop; });
    if (victim == m.voices.end()) victim = m.voices.begin();
    warn("audio: %zu effects sounding; effect %u (%s) makes way for %s", m.voices.size(), victim->id,
         victim->file.c_str(), name.c_str());
    m.haltVoice(*victim);
    m.voices.erase(victim);
  }
  const unsigned id = ++g_lastEffectId;
  const int channel = m.backend->start(*s->decoded, loop, m.effectsVolume);
  if (channel >= 0 && std::size_t(channel) < m.channelOwner.size()) m.channelOwner[std::size_t(channel)] = id;
  m.voices.push_back(Impl::Voice{id, name, channel, loop, false, m.effectsVolume, s->decoded->length, t, 0, 0});
  Trace::instance().event("effect", "play " + Trace::quote(name) + " id=" + std::to_string(id) + (loop ? " loop" : ""));
  return id;
}

void AudioEngine::stopEffect(unsigned id) {
  Impl& m = *impl_;
  m.reap();
  auto it = std::find_if(m.voices.begin(), m.voices.end(), [&](const Impl::Voice& v) { return v.id == id; });
  if (it != m.voices.end()) {
    m.haltVoice(*it);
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
    if (m.ownsChannel(v)) m.backend->pause(v.channel);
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
    if (m.ownsChannel(v)) m.backend->resume(v.channel);
  }
  Trace::instance().event("effects", "resume");
}

void AudioEngine::stopAllEffects() {
  Impl& m = *impl_;
  m.reap();
  for (const Impl::Voice& v : m.voices) m.haltVoice(v);
  m.voices.clear();
  Trace::instance().event("effects", "stop all");
}

void AudioEngine::setEffectsVolume(float volume) {
  Impl& m = *impl_;
  m.reap();
  m.effectsVolume = clamp01(volume);
  for (Impl::Voice& v : m.voices) {
    v.volume = m.effectsVolume;
    if (m.ownsChannel(v)) m.backend->setVolume(v.channel, v.volume);
  }
  Trace::instance().event("effects", "volume " + volumeText(m.effectsVolume));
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
  return s ? s->decoded->length : -1;
}

}  // namespace vexel
