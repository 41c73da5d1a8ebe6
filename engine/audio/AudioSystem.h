#pragma once
// The audio backend of the frame: in step 6 it mixes the scene's sources up to where the
// output needs them, on the SDL audio device or, headless, on a null device that keeps
// the same clock rules (the audio clock then advances with real frame time, as the
// World's own clock does without a device).
#include "engine/audio/AudioMixer.h"
#include "platform/World.h"

#include <functional>
#include <memory>
#include <vector>

namespace hw {

class AudioSystem final : public WorldSystem {
 public:
  /// Output rate of the mix. [Units: frames per second]
  static constexpr int kSampleRate = 44100;

  /// `openDevice`: try the SDL audio device (initialising SDL's audio subsystem when
  /// needed). When it cannot be opened the reason is logged and the null device is used,
  /// so the game runs on without sound.
  explicit AudioSystem(bool openDevice);
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  bool hasDevice() const { return device_ != 0; }
  /// What World::Services::audioClock wants: the device's clock (seconds of sound it has
  /// played), or an empty function for the null device, so the World's real frame time
  /// stands in for it.
  std::function<double()> ClockFunction();
  /// Seconds of sound the device has played. [Units: real seconds]
  double DeviceClock() const;

  /// Step 6: mixes every enabled source on an active object up to what the output needs.
  void Render(World& world) override;
  /// Clips only the old scene used are let go.
  void SceneChanged(World& world) override;

  const AudioMixer& mixer() const { return mixer_; }

 private:
  long long FramesWanted(const World& world) const;

  AudioMixer mixer_{kSampleRate};
  unsigned device_ = 0;  // SDL_AudioDeviceID; 0 for the null device
  bool initialisedSdlAudio_ = false;
  long long queuedFrames_ = 0;
  std::vector<float> buffer_;
  std::vector<AudioSource*> sources_;
  std::vector<AudioListener*> listeners_;
};

}  // namespace hw
