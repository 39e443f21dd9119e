#pragma once
// A timed sound inside action sequences: when the sequence reaches it, it plays `fileName` as
// an effect (not looped); it lasts its duration and does nothing while it runs; when it ends,
// at its duration or because it is stopped early (the node leaves the scene, its actions are
// stopped), it stops the effect. The duration is thus the longest time the sound is heard.
//
//   layer->runAction(vexel::Sequence::create(
//       vexel::DelayTime::create(0.3f),
//       SoundAction::create("IT'S TIME TO TAKE A SPA TREATMENT.mp3", 3.0f)));

#include <string>

#include "engine/actions/action.h"

class SoundAction : public vexel::ActionInterval {
 public:
  static SoundAction* create(const std::string& fileName, float duration);
  ~SoundAction() override;

  bool initWithFile(const std::string& fileName, float duration);

  void startWithTarget(vexel::Node* target) override;
  void stop() override;
  SoundAction* reverse() const override;
  SoundAction* clone() const override;

  const std::string& getFileName() const { return fileName; }
  // The effect id of the last start (0 before it started, or when the file is missing).
  unsigned getID() const { return effectId; }

 protected:
  SoundAction() = default;

  std::string fileName;
  unsigned effectId = 0;
  bool playing = false;
};
