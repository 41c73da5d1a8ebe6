/*
 * Adds up playing sources, one block at a time, into interleaved stereo floats for a single
 * listener. Mix clears the block, lets MixSource work out a source's gain, pan and start offset,
 * has MixVoice resample its clips into the block, then clamps the sum and moves the frame counter
 * on. Scheduled starts are measured against that counter. Voice positions live in the sources and
 * advance even when the gain is zero.
 */
#include "engine/audio/AudioMixer.h"

#include "engine/audio/AudioClipData.h"
#include "platform/Settings.h"

#include <algorithm>
#include <cmath>

namespace hw {

namespace {

constexpr double kMaxPitch = 1000;
// Schedules further ahead than this (a few hundred years) never come.
constexpr double kLatestStart = 1e10;

// How a positional source sits between the ears: -1 fully left, 1 fully right.
float PanOf(const AudioSource& source, const ListenerPose& listener, float distance) {
  // The negated test also catches NaN. At the listener itself there is no direction to divide out.
  if (!(distance > 1e-6f)) return 0;
  // Undoing the listener's rotation puts the offset in its own axes. A source 3 to the right and 4
  // ahead is 5 away and gives 3 / 5 = 0.6, which spatialBlend then scales, so a blend of 0 stays
  // centred.
  const Vec3 local = glm::inverse(listener.rotation) * (source.gameObject().transform.position() - listener.position);
  return std::clamp(glm::dot(local, kRight) / distance, -1.0f, 1.0f) * std::clamp(source.spatialBlend, 0.0f, 1.0f);
}

}  // namespace

AudioMixer::AudioMixer(int sampleRate) : sampleRate_(std::max(sampleRate, 1)) {}

AudioListener* AudioMixer::PickListener(std::span<AudioListener* const> listeners) {
  AudioListener* best = nullptr;
  for (AudioListener* l : listeners) {
    if (!l || !l->isActiveAndEnabled()) continue;
    if (!best || l->enabledOrder_ > best->enabledOrder_) best = l;
  }
  return best;
}

void AudioMixer::Mix(std::span<AudioSource* const> sources, const std::optional<ListenerPose>& listener,
                     std::span<float> out) {
  std::fill(out.begin(), out.end(), 0.0f);
  for (AudioSource* s : sources) {
    if (s) MixSource(*s, listener, out);
  }
  // Clamped only once the sources are summed: two voices at 0.7 give 1.4, cut to 1.
  for (float& v : out) v = v == v ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
  renderedFrames_ += static_cast<long long>(out.size() / kChannels);
}

void AudioMixer::MixSource(AudioSource& source, const std::optional<ListenerPose>& listener, std::span<float> out) {
  // Changing the clip while it plays stops the old one.
  if (source.playing_ && !(source.main_.clip == source.clip)) {
    source.playing_ = false;
    source.main_ = {};
    source.startAt_ = -1;
  }
  // The negated test also stops a NaN pitch. Returning here holds the one-shots in place too, not
  // just the main clip.
  if (source.paused_ || !(source.pitch > 0)) return;
  // Beyond this a clip is over in a sample or two anyway; an infinite pitch would make
  // the position meaningless.
  const double pitch = std::min(static_cast<double>(source.pitch), kMaxPitch);

  float gain = 0, pan = 0;
  if (listener && !source.mute) {
    const float distance = glm::length(source.gameObject().transform.position() - listener->position);
    gain = std::clamp(source.volume, 0.0f, 1.0f) *
           DistanceGain(distance, source.minDistance, source.maxDistance, source.rolloffMode, source.spatialBlend);
    pan = PanOf(source, *listener, distance);
  }
  const GameSettings& settings = Settings();
  gain *= settings.masterVolume * (source.music ? settings.musicVolume : settings.effectsVolume);
  // Scene data can hold anything: a NaN distance or volume is silence, not noise.
  if (!std::isfinite(gain)) gain = 0;
  if (!std::isfinite(pan)) pan = 0;
  // Panning only lowers the far ear: pan 0.5 gives 0.5 of the gain on the left and all of it on
  // the right.
  const float left = gain * std::min(1.0f, 1 - pan);
  const float right = gain * std::min(1.0f, 1 + pan);
  const int frames = static_cast<int>(out.size() / kChannels);

  if (source.playing_) {
    int offset = 0;
    if (source.startAt_ >= 0) {
      // Capped before the multiplication, so the rounded frame number fits a long long.
      const long long startFrame = std::llround(std::min(source.startAt_, kLatestStart) * sampleRate_);
      if (startFrame >= renderedFrames_ + frames) {
        offset = -1;  // starts in a later block
      } else {
        // With 1000 frames rendered and a start at frame 1100, the clip begins 100 frames into
        // this block. A start already past gives 0.
        offset = static_cast<int>(std::max(0LL, startFrame - renderedFrames_));
        source.startAt_ = -1;
      }
    }
    if (offset >= 0) {
      // Clip frames per output frame: a 22050 Hz clip at pitch 1 in a 44100 Hz mix steps by 0.5.
      const double step = pitch * source.main_.clip.frequency() / static_cast<double>(sampleRate_);
      if (!MixVoice(source.main_, source.loop, step, left, right, out, offset)) {
        source.playing_ = false;
        source.main_.position = 0;
      }
    }
  }
  std::erase_if(source.oneShots_, [&](AudioSource::Voice& v) {
    const double step = pitch * v.clip.frequency() / static_cast<double>(sampleRate_);
    const float scale = std::max(v.volumeScale, 0.0f);
    return !MixVoice(v, false, step, left * scale, right * scale, out, 0);
  });
}

bool AudioMixer::MixVoice(AudioSource::Voice& voice, bool loop, double step, float gainLeft, float gainRight,
                          std::span<float> out, int offset) const {
  const AudioClip::Data* data = voice.clip.data();
  if (!data) return false;
  const long long length = data->frames();
  if (length == 0 || !(step > 0)) return false;
  const int channels = data->channels;
  const float* samples = data->samples.data();
  const int frames = static_cast<int>(out.size() / kChannels);
  double pos = voice.position;
  auto sampleAt = [&](long long frame, int channel) -> float {
    if (frame >= length) {
      if (!loop) return 0.0f;  // fade into silence past the last sample
      frame %= length;
    }
    return samples[frame * channels + channel];
  };
  for (int i = offset; i < frames; ++i) {
    if (pos >= static_cast<double>(length)) {
      if (!loop) {
        voice.position = pos;
        return false;
      }
      // The remainder keeps the fraction, so the loop has no jump: 10.5 in a clip of 10 frames
      // goes on at 0.5. It also copes with a step longer than the clip.
      pos = std::fmod(pos, static_cast<double>(length));
    }
    const long long index = static_cast<long long>(pos);
    const float frac = static_cast<float>(pos - static_cast<double>(index));
    // The position mostly falls between two frames, so the value is a straight line between them:
    // at 3.25 it is three quarters of frame 3 and one quarter of frame 4.
    const float l0 = sampleAt(index, 0), l1 = sampleAt(index + 1, 0);
    const float l = l0 + (l1 - l0) * frac;
    float r = l;
    if (channels == 2) {
      const float r0 = sampleAt(index, 1), r1 = sampleAt(index + 1, 1);
      r = r0 + (r1 - r0) * frac;
    }
    out[static_cast<size_t>(i) * kChannels] += l * gainLeft;
    out[static_cast<size_t>(i) * kChannels + 1] += r * gainRight;
    pos += step;
  }
  voice.position = pos;
  return loop || pos < static_cast<double>(length);
}

}  // namespace hw
