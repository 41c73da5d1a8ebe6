#include "engine/audio/AudioSystem.h"

#include "engine/audio/AudioClipData.h"
#include "platform/Log.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace hw {

namespace {
// The device is kept this far ahead of what it has played: enough to ride out a slow
// frame, short enough that a sound scheduled a tenth of a second ahead still lands on
// its sample.
constexpr double kLeadSeconds = 0.06;
// A long stall is not made up for with seconds of mixing in one frame.
constexpr double kMaxMixSeconds = 0.25;
constexpr int kBytesPerFrame = AudioMixer::kChannels * static_cast<int>(sizeof(float));
}  // namespace

AudioSystem::AudioSystem(bool openDevice) {
  if (!openDevice) return;
  if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      log::Error("audio: no sound device ({}); playing silently", SDL_GetError());
      return;
    }
    initialisedSdlAudio_ = true;
  }
  SDL_AudioSpec want{};
  want.freq = kSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = AudioMixer::kChannels;
  want.samples = 1024;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the hardware wants, so the mixer's
  // format and clock stay fixed.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    log::Error("audio: cannot open the sound device ({}); playing silently", SDL_GetError());
    if (initialisedSdlAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    initialisedSdlAudio_ = false;
    return;
  }
  SDL_PauseAudioDevice(device_, 0);
  log::Info("audio: {} Hz stereo on \"{}\"", kSampleRate, SDL_GetCurrentAudioDriver());
}

AudioSystem::~AudioSystem() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  if (initialisedSdlAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::function<double()> AudioSystem::ClockFunction() {
  if (device_ == 0) return {};
  return [this] { return DeviceClock(); };
}

double AudioSystem::DeviceClock() const {
  if (device_ == 0) return static_cast<double>(mixer_.renderedFrames()) / kSampleRate;
  const long long waiting = SDL_GetQueuedAudioSize(device_) / kBytesPerFrame;
  return static_cast<double>(std::max(0LL, queuedFrames_ - waiting)) / kSampleRate;
}

long long AudioSystem::FramesWanted(const World& world) const {
  const long long rendered = mixer_.renderedFrames();
  long long target = 0;
  if (device_ == 0) {
    target = std::llround(world.time.audioTime * kSampleRate);
  } else {
    target = std::llround((DeviceClock() + kLeadSeconds) * kSampleRate);
  }
  return std::clamp(target - rendered, 0LL, static_cast<long long>(kMaxMixSeconds * kSampleRate));
}

void AudioSystem::Render(World& world) {
  const long long frames = FramesWanted(world);
  if (frames <= 0) return;
  // Lists kept from frame to frame: the mix allocates nothing once they are large enough.
  std::vector<AudioSource*>& sources = sources_;
  sources.clear();
  world.ForEachComponent<AudioSource>([&](AudioSource& s) {
    if (s.enabled()) sources.push_back(&s);
  });
  listeners_.clear();
  world.ForEachComponent<AudioListener>([&](AudioListener& l) { listeners_.push_back(&l); });
  std::optional<ListenerPose> pose;
  if (AudioListener* l = AudioMixer::PickListener(listeners_)) {
    const Transform& t = l->gameObject().transform;
    pose = ListenerPose{t.position(), t.rotation()};
  }
  buffer_.resize(static_cast<size_t>(frames) * AudioMixer::kChannels);
  mixer_.Mix(sources, pose, buffer_);
  if (device_ != 0) {
    if (SDL_QueueAudio(device_, buffer_.data(), static_cast<Uint32>(buffer_.size() * sizeof(float))) == 0) {
      queuedFrames_ += frames;
    } else {
      log::Error("audio: the sound device refused samples ({})", SDL_GetError());
    }
  }
}

}  // namespace hw

namespace hw {

void AudioSystem::SceneChanged(World&) { ForgetUnusedAudioClips(); }

}  // namespace hw
