/*
 * Turns the bytes of a WAV file into floats between -1 and 1. DecodeWav walks the chunks,
 * remembers the format and where the samples lie, and checks the format only after the walk, so
 * the two chunks may come in either order. DecodeSample then converts one sample at a time. `out`
 * is written only after the checks have passed.
 */
#include "engine/audio/AudioClipData.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace hw {

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
// A game clip is seconds long; anything past this is a wrong file, not a sound.
constexpr size_t kMaxDataBytes = size_t{256} << 20;

std::uint32_t Le32(const std::uint8_t* p) {
  // Each byte is widened to unsigned before its shift; as an int, a top byte of 128 or more would
  // be shifted into the sign bit.
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}
std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

struct Format {
  std::uint16_t tag = 0;
  int channels = 0;
  std::uint32_t rate = 0;
  int bits = 0;
  int blockAlign = 0;
};

// Needs bits / 8 readable bytes at `p` and a format DecodeWav has accepted; the default case
// stands for 32-bit integers.
float DecodeSample(const std::uint8_t* p, const Format& f) {
  if (f.tag == kFormatFloat) {
    if (f.bits == 32) {
      float v;
      // Copied rather than cast, since a sample may lie at an address not aligned for a float.
      std::memcpy(&v, p, sizeof v);
      return v;
    }
    double v;
    std::memcpy(&v, p, sizeof v);
    return static_cast<float>(v);
  }
  switch (f.bits) {
    case 8:
      // 8-bit samples are unsigned with silence at 128: 0 becomes -1, 128 becomes 0 and 255 about
      // 0.992.
      return (static_cast<int>(p[0]) - 128) / 128.0f;
    case 16:
      return static_cast<std::int16_t>(Le16(p)) / 32768.0f;
    case 24: {
      // Sign-extend through an unsigned shift so no signed overflow can occur.
      const std::uint32_t u = std::uint32_t{p[0]} << 8 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 24;
      // The three bytes fill the top of the word, so the scale is that of 32 bits: 0x400000
      // becomes 0x40000000, which is 0.5.
      return static_cast<float>(static_cast<std::int32_t>(u) / 2147483648.0);
    }
    default:
      return static_cast<float>(static_cast<std::int32_t>(Le32(p)) / 2147483648.0);
  }
}

}  // namespace

bool DecodeWav(std::span<const std::uint8_t> bytes, AudioClip::Data& out, std::string& error) {
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
    error = "not a RIFF WAVE file";
    return false;
  }
  Format format;
  bool haveFormat = false;
  const std::uint8_t* data = nullptr;
  size_t dataSize = 0;
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const std::uint8_t* chunk = bytes.data() + at;
    const size_t size = Le32(chunk + 4);
    const size_t bodyAt = at + 8;
    // Compared by subtraction, which cannot wrap because the loop condition guarantees bodyAt is
    // within the file.
    if (size > bytes.size() - bodyAt) {
      error = fmt::format("chunk \"{}\" runs past the end of the file", std::string(reinterpret_cast<const char*>(chunk), 4));
      return false;
    }
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (size < 16) {
        error = "format chunk too short";
        return false;
      }
      const std::uint8_t* f = bytes.data() + bodyAt;
      format.tag = Le16(f);
      format.channels = Le16(f + 2);
      format.rate = Le32(f + 4);
      format.blockAlign = Le16(f + 12);
      format.bits = Le16(f + 14);
      if (format.tag == kFormatExtensible) {
        // The sub-format is read at bytes 24 and 25 of the body, so 26 bytes must be there.
        if (size < 26) {
          error = "extensible format chunk too short";
          return false;
        }
        format.tag = Le16(f + 24);  // the first two bytes of the sub-format GUID
      }
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      // Only remembered here, as the format may still follow.
      data = bytes.data() + bodyAt;
      dataSize = size;
    }
    // A chunk of 5 bytes is followed by one byte of padding, so the next header is 6 bytes on.
    at = bodyAt + size + (size & 1);  // chunks are padded to even sizes
  }
  if (!haveFormat) {
    error = "no format chunk";
    return false;
  }
  if (!data) {
    error = "no data chunk";
    return false;
  }
  const bool intOk = format.tag == kFormatPcm &&
                     (format.bits == 8 || format.bits == 16 || format.bits == 24 || format.bits == 32);
  const bool floatOk = format.tag == kFormatFloat && (format.bits == 32 || format.bits == 64);
  if (!intOk && !floatOk) {
    error = fmt::format("unsupported sample format {} with {} bits (PCM 8/16/24/32 or float 32/64 expected)",
                        format.tag, format.bits);
    return false;
  }
  if (format.channels < 1 || format.channels > 2) {
    error = fmt::format("{} channels (1 or 2 expected)", format.channels);
    return false;
  }
  if (format.rate < 1000 || format.rate > 384000) {
    error = fmt::format("sample rate {} out of range", format.rate);
    return false;
  }
  const int bytesPerSample = format.bits / 8;
  // 16-bit stereo must have blocks of 2 * 2 = 4 bytes, since the loop below reads samples without
  // gaps. The match also rules out 0, by which the frame count is divided.
  if (format.blockAlign != bytesPerSample * format.channels) {
    error = fmt::format("block size {} does not match {} channels of {} bits", format.blockAlign, format.channels,
                        format.bits);
    return false;
  }
  if (dataSize > kMaxDataBytes) {
    error = "data chunk too large";
    return false;
  }
  // An incomplete last frame is dropped: 10 bytes in blocks of 4 give 2 frames.
  const size_t frames = dataSize / static_cast<size_t>(format.blockAlign);
  out.channels = format.channels;
  out.frequency = static_cast<int>(format.rate);
  out.samples.resize(frames * static_cast<size_t>(format.channels));
  for (size_t i = 0; i < out.samples.size(); ++i) {
    const float v = DecodeSample(data + i * static_cast<size_t>(bytesPerSample), format);
    out.samples[i] = v == v ? std::max(-1.0f, std::min(1.0f, v)) : 0.0f;  // NaN becomes silence
  }
  return true;
}

}  // namespace hw
