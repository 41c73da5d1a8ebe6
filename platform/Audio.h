#pragma once
// Audio: sound clips, sources that play them in the scene, and the listener that hears
// them.
//
// The mix runs in frame step 6 and on the audio device's own clock (Time::audioTime,
// real seconds, never scaled): pausing the game (time scale 0) does not stop a playing
// sound; the game pauses sources itself where it wants silence. Source fields are read
// at each mix, so a change applies from the next one.
//
// Headless there is no device, but sources behave the same: they play, advance on the
// audio clock and end (isPlaying turns false) at the clip's end, so timings and tests
// do not depend on a sound card.
//
// The mixer has no Doppler shift, effects or reverb zones: every source plays dry.
#include "platform/Assets.h"
#include "platform/Object.h"
#include "platform/Registry.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace hw {

class AudioMixer;

/// A sound asset: decoded samples. See Assets.h for the rules all asset handles share.
class AudioClip {
 public:
  struct Data;

  AudioClip() = default;
  /// Engine use: wraps loaded data.
  explicit AudioClip(std::shared_ptr<const Data> data) : data_(std::move(data)) {}

  /// A .wav file under the content folder `root` (integer PCM of 8 to 32 bits or float
  /// samples, mono or stereo); another format gives an empty clip and an error naming
  /// the file.
  static AudioClip Load(const ContentRoot& root, const AssetRef& ref);
  /// A clip made in code (tests, generated sounds) from interleaved samples in [-1, 1].
  /// `channels` [Limit: 1 or 2]; `frequency` [Units: samples per second] [Limit: > 0].
  /// Bad arguments give an empty clip and an error naming `name`.
  static AudioClip FromSamples(std::string name, std::vector<float> interleaved, int channels, int frequency);

  bool empty() const { return !data_; }
  explicit operator bool() const { return !empty(); }
  const AssetRef& asset() const;
  const std::string& name() const;
  /// samples / frequency; 0 for an empty clip. [Units: seconds]
  float length() const;
  /// Sample frames (one sample per channel each).
  int samples() const;
  /// [Units: samples per second]
  int frequency() const;
  /// 1 mono, 2 stereo.
  int channels() const;

  bool operator==(const AudioClip& other) const { return data_ == other.data_; }
  /// Engine use: the decoded samples (engine/audio/AudioClipData.h); null when empty.
  const Data* data() const { return data_.get(); }

 private:
  std::shared_ptr<const Data> data_;
};

/// How a positional sound fades with distance from the listener.
enum class AudioRolloffMode {
  /// Full volume up to minDistance, then falling in a straight line to silence at
  /// maxDistance (LinearRolloffGain).
  Linear = 0,
  /// minDistance / distance beyond minDistance, cut to silence at maxDistance.
  Logarithmic = 1,
};

/// Gain of the Linear roll-off at `distance`: 1 up to `minDistance`, 0 from
/// `maxDistance` on, a straight line between. With maxDistance <= minDistance, 1 up to
/// minDistance and 0 beyond. [Units: world units]
inline float LinearRolloffGain(float distance, float minDistance, float maxDistance) {
  if (!(distance > minDistance)) return 1;
  if (!(maxDistance > minDistance) || !(distance < maxDistance)) return 0;
  return (maxDistance - distance) / (maxDistance - minDistance);
}

/// Gain of a source `distance` from the listener: its roll-off gain mixed with full
/// volume by `spatialBlend` (0: distance does not matter; 1: fully positional).
inline float DistanceGain(float distance, float minDistance, float maxDistance, AudioRolloffMode mode,
                          float spatialBlend) {
  float positional = LinearRolloffGain(distance, minDistance, maxDistance);
  if (mode == AudioRolloffMode::Logarithmic) {
    positional = !(distance > minDistance) ? 1.0f : (distance < maxDistance ? minDistance / distance : 0.0f);
  }
  const float blend = std::clamp(spatialBlend, 0.0f, 1.0f);
  return 1 + (positional - 1) * blend;
}

/// Plays clips at its object's position. One main clip (`clip`: Play, PlayScheduled,
/// Stop, isPlaying) and any number of one-shots over it (PlayOneShot).
class AudioSource : public Component {
 public:
  /// The main clip. Changing it while playing stops the old one. [opt]
  AudioClip clip;
  /// [Limit: 0 to 1]
  float volume = 1;
  /// Playback rate and pitch together: 2 is an octave up and twice as fast. [Limit: > 0];
  /// values at or below 0 play nothing.
  float pitch = 1;
  /// The main clip starts again at its end.
  bool loop = false;
  /// Silences the source without stopping it.
  bool mute = false;
  /// 0 plays the same everywhere (music, interface sounds); 1 is fully positional: fading
  /// with distance and panned toward the source. [Limit: 0 to 1]
  float spatialBlend = 0;
  /// Full volume up to this distance. [Units: world units] [Limit: >= 0]
  float minDistance = 1;
  /// Silent from this distance on. [Units: world units] [Limit: > minDistance]
  float maxDistance = 500;
  AudioRolloffMode rolloffMode = AudioRolloffMode::Linear;
  /// Plays `clip` when the component is first enabled.
  bool playOnAwake = true;
  /// Music (played at the player's music volume); otherwise an effect (at the effects
  /// volume). Both are also under the master volume (platform/Settings.h).
  bool music = false;

  /// Plays the main clip from its start, at once (the next mix).
  void Play();
  /// Plays the main clip from its start when the audio clock reaches `audioTime`, to the
  /// sample; a time already past plays at once. isPlaying is true from this call on.
  /// [Units: real seconds on Time::audioTime]
  void PlayScheduled(double audioTime);
  /// Plays `oneShot` once over whatever else plays, at volume × `volumeScale`, with this
  /// source's pitch and position. Does not touch `clip` or isPlaying. An empty clip plays
  /// nothing. [Limit: >= 0] for `volumeScale`.
  void PlayOneShot(const AudioClip& oneShot, float volumeScale = 1);
  /// Stops the main clip and every one-shot; the position goes back to 0.
  void Stop();
  /// Holds the main clip and the one-shots where they are.
  void Pause();
  /// Goes on from where Pause held them.
  void UnPause();
  /// The main clip plays or is scheduled (paused counts as not playing).
  bool isPlaying() const;
  /// Position in the main clip. [Units: seconds]
  float time() const;
  /// Jumps to `seconds` in the main clip. [Limit: 0 to the clip's length]
  void SetTime(float seconds);

  /// The first enable plays `clip` when playOnAwake is set.
  void OnEnable() override;
  /// Stops (as Stop): a source whose object goes inactive falls silent.
  void OnDisable() override;

  static void Describe(ComponentType<AudioSource>& type);

 private:
  friend class AudioMixer;
  /// A clip under way: the main clip or a one-shot.
  struct Voice {
    AudioClip clip;
    double position = 0;  // in the clip's sample frames
    float volumeScale = 1;
  };
  Voice main_;
  bool playing_ = false;
  bool paused_ = false;
  bool playedOnAwake_ = false;
  /// Audio time the main clip starts at; below 0: at the next mix. [Units: real seconds]
  double startAt_ = -1;
  std::vector<Voice> oneShots_;
};

/// The ears of the scene, usually on the main camera. Of several enabled listeners the
/// most recently enabled one hears; with none, nothing is heard (sources still play and
/// end as usual).
class AudioListener : public Component {
 public:
  void OnEnable() override;

  static void Describe(ComponentType<AudioListener>& type);

 private:
  friend class AudioMixer;
  /// Rises with every enable, so the most recent listener can be told.
  unsigned long long enabledOrder_ = 0;
};

}  // namespace hw
