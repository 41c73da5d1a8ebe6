#include "platform/Random.h"

namespace hw {

// PCG32 (XSH-RR output, fixed increment): small, fast and identical everywhere,
// unlike the standard library's distributions. Seeded the way its reference code does.
void Random::Seed(uint32_t seed) {
  state_ = 0;
  Next();
  state_ += seed;
  Next();
}

uint32_t Random::Next() {
  const uint64_t old = state_;
  state_ = old * 6364136223846793005ull + 1442695040888963407ull;
  const auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  const auto rot = static_cast<uint32_t>(old >> 59u);
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

float Random::Range(float min, float max) {
  // Dividing by 2^32 - 1 lets both 0 and 1 come out, so both ends are included.
  const double unit = static_cast<double>(Next()) / 4294967295.0;
  return static_cast<float>(min + (static_cast<double>(max) - min) * unit);
}

int Random::Range(int min, int max) {
  if (max <= min) return min;
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
  // Lemire's multiply-shift: unbiased enough for game use and never reaches max.
  const uint64_t pick = (static_cast<uint64_t>(Next()) * span) >> 32;
  return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(pick));
}

}  // namespace hw
