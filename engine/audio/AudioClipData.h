#pragma once
// What an AudioClip handle holds, the WAV decoder, and the loaded clips' cache.
#include "platform/Audio.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace hw {

struct AudioClip::Data {
  std::string name;
  AssetRef asset;
  /// Interleaved samples in [-1, 1], `channels` per sample frame.
  std::vector<float> samples;
  int channels = 1;
  int frequency = 22050;

  int frames() const { return channels > 0 ? static_cast<int>(samples.size() / static_cast<size_t>(channels)) : 0; }
};

/// Decodes a RIFF WAVE file: integer PCM of 8, 16, 24 or 32 bits, or 32/64-bit float,
/// mono or stereo. On failure returns false and sets `error` to what was wrong (without
/// the file name: the caller adds it).
bool DecodeWav(std::span<const std::uint8_t> bytes, AudioClip::Data& out, std::string& error);

/// Drops the loaded clips nothing else holds (at scene changes, or in tests).
void ForgetUnusedAudioClips();

}  // namespace hw
