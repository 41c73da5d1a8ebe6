/*
 * Keeps the playback state of a sound source and the order in which listeners were enabled. The
 * methods only set flags, positions and voices; sound comes later, when the mixer reads that
 * state, moves the positions on and clears playing_ at the end of a clip.
 */
#include "engine/audio/AudioClipData.h"
#include "platform/Audio.h"

#include <algorithm>
#include <cmath>

namespace hw {

namespace {
// Shared by all listeners, so a later OnEnable gets a higher number and the mixer can pick the
// newest.
unsigned long long listenerEnables = 0;
}  // namespace

void AudioSource::OnEnable() {
  // playedOnAwake_ is not cleared here, so enabling the source again does not replay the clip.
  if (playOnAwake && !playedOnAwake_) {
    playedOnAwake_ = true;
    Play();
  }
}

// A source on an object that goes inactive falls silent and starts from the beginning
// when it is played again, as pooled sound objects expect.
void AudioSource::OnDisable() { Stop(); }

void AudioSource::Play() {
  // The voice gets its own copy of the clip; the mixer compares it with `clip` to notice a change.
  // One-shots already sounding are left alone.
  main_ = {clip, 0, 1};
  playing_ = !clip.empty();
  paused_ = false;
  startAt_ = -1;
}

void AudioSource::PlayScheduled(double audioTime) {
  // Must come first, because Play resets startAt_.
  Play();
  startAt_ = audioTime >= 0 ? audioTime : -1;  // NaN and the past both mean "at once"
}

void AudioSource::PlayOneShot(const AudioClip& oneShot, float volumeScale) {
  if (oneShot.empty()) return;
  oneShots_.push_back({oneShot, 0, volumeScale >= 0 ? volumeScale : 0});
}

void AudioSource::Stop() {
  playing_ = false;
  paused_ = false;
  startAt_ = -1;
  main_.position = 0;
  oneShots_.clear();
}

void AudioSource::Pause() { paused_ = true; }
void AudioSource::UnPause() { paused_ = false; }

bool AudioSource::isPlaying() const { return playing_ && !paused_; }

float AudioSource::time() const {
  const int rate = main_.clip.frequency();
  return rate > 0 ? static_cast<float>(main_.position / rate) : 0.0f;
}

void AudioSource::SetTime(float seconds) {
  // While playing, the seek applies to the clip being heard, even if `clip` was changed since.
  const AudioClip& target = playing_ ? main_.clip : clip;
  if (main_.clip != target) main_ = {target, 0, 1};
  const double frames = target.samples();
  const double at = std::isfinite(seconds) ? seconds * static_cast<double>(target.frequency()) : 0.0;
  // The last frame is the furthest position: 99 for 100 frames. The inner max keeps the upper
  // bound at 0 for an empty clip, as clamp needs ordered bounds.
  main_.position = std::clamp(at, 0.0, std::max(frames - 1, 0.0));
}

void AudioSource::Describe(ComponentType<AudioSource>& type) {
  type.Field("clip", &AudioSource::clip)
      .Field("volume", &AudioSource::volume)
      .Field("music", &AudioSource::music)
      .Field("pitch", &AudioSource::pitch)
      .Field("loop", &AudioSource::loop)
      .Field("mute", &AudioSource::mute)
      .Field("spatialBlend", &AudioSource::spatialBlend)
      .Field("minDistance", &AudioSource::minDistance)
      .Field("maxDistance", &AudioSource::maxDistance)
      .Field("rolloffMode", &AudioSource::rolloffMode)
      .Field("playOnAwake", &AudioSource::playOnAwake)
      .Op("Play", &AudioSource::Play)
      .Op("Stop", &AudioSource::Stop)
      .Op("Pause", &AudioSource::Pause)
      .Op("UnPause", &AudioSource::UnPause);
}

void AudioListener::OnEnable() { enabledOrder_ = ++listenerEnables; }

void AudioListener::Describe(ComponentType<AudioListener>&) {}

HW_REGISTER_COMPONENT(AudioSource);
HW_REGISTER_COMPONENT(AudioListener);

}  // namespace hw
