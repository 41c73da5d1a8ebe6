#pragma once
// Our own mixer: renders the scene's audio sources, as heard by one listener, into
// interleaved stereo float frames. It has no device of its own: the audio system (or a
// test) asks it for N frames and does what it likes with them, so every rule here can
// be checked sample by sample.
//
// Output frame k is heard at audio time k / sampleRate: that is how PlayScheduled lands
// on its sample.
#include "platform/Audio.h"
#include "platform/Math.h"

#include <optional>
#include <span>
#include <vector>

namespace hw {

/// Where the listener is and which way it faces.
struct ListenerPose {
  Vec3 position{0, 0, 0};
  Quat rotation{1, 0, 0, 0};
};

class AudioMixer {
 public:
  static constexpr int kChannels = 2;
  static constexpr size_t kMaxHeardSources = 32;

  /// `sampleRate` of the output. [Units: frames per second] [Limit: > 0]
  explicit AudioMixer(int sampleRate = 44100);

  int sampleRate() const { return sampleRate_; }
  /// Frames rendered so far; the next Mix starts at this frame.
  long long renderedFrames() const { return renderedFrames_; }

  /// Renders the next out.size() / 2 frames of `sources` (which must stay alive for the
  /// call) into `out`, overwriting it, and advances the sources: their positions move on,
  /// ended clips stop. Without a listener every source advances but nothing is heard.
  /// Each source's position is taken once per call. At most kMaxHeardSources sources
  /// are heard at once, the loudest at the listener; the others play on unheard.
  void Mix(std::span<AudioSource* const> sources, const std::optional<ListenerPose>& listener, std::span<float> out);

  /// The listener that hears: of the enabled ones on active objects, the one enabled
  /// most recently; null for none.
  static AudioListener* PickListener(std::span<AudioListener* const> listeners);

 private:
  /// Adds one voice to out[offset, frames); returns false once it has ended.
  bool MixVoice(AudioSource::Voice& voice, bool loop, double step, float gainLeft, float gainRight,
                std::span<float> out, int offset) const;
  /// Mixes one source, unheard when its gain is at most `floor`.
  void MixSource(AudioSource& source, const std::optional<ListenerPose>& listener, std::span<float> out, float floor);
  /// Volume × distance gain at the listener; 0 without one, muted, or for bad values.
  static float GainOf(const AudioSource& source, const std::optional<ListenerPose>& listener);

  int sampleRate_;
  long long renderedFrames_ = 0;
  std::vector<float> loudness_;  // kept from call to call
};

}  // namespace hw
