#include "game/app/SoundAction.h"

#include "engine/audio/audio_engine.h"

SoundAction* SoundAction::create(const std::string& fileName, float duration) {
  auto* action = new SoundAction();
  action->initWithFile(fileName, duration);
  action->autorelease();
  return action;
}

SoundAction::~SoundAction() = default;

bool SoundAction::initWithFile(const std::string& file, float duration) {
  initWithDuration(duration);
  fileName = file;
  return true;
}

void SoundAction::startWithTarget(vexel::Node* target) {
  vexel::ActionInterval::startWithTarget(target);
  effectId = vexel::AudioEngine::getInstance()->playEffect(fileName.c_str(), false);
  playing = true;
}

void SoundAction::stop() {
  vexel::ActionInterval::stop();
  // Stop only what this start played, and only once: a sequence stops a finished part and
  // may later be stopped itself.
  if (playing && effectId != 0) vexel::AudioEngine::getInstance()->stopEffect(effectId);
  playing = false;
}

SoundAction* SoundAction::reverse() const { return create(getFileName(), getDuration()); }

SoundAction* SoundAction::clone() const { return create(getFileName(), getDuration()); }
