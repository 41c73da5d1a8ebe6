#pragma once
// The game's one source of uniform random numbers. Seedable (`--seed`), and the
// same seed gives the same numbers on every machine: the generator and the
// mapping to ranges are our own, not the standard library's distributions.
#include <cstdint>

namespace hw {

class Random {
 public:
  explicit Random(uint32_t seed = 5489u) { Seed(seed); }
  void Seed(uint32_t seed);

  /// Uniform float in [min, max], both ends included. Swapped ends are allowed.
  float Range(float min, float max);
  /// Uniform integer in [min, max): the upper end excluded. Returns min when max <= min.
  int Range(int min, int max);
  /// Uniform float in [0, 1], both ends included.
  float Value() { return Range(0.0f, 1.0f); }

 private:
  uint32_t Next();
  uint64_t state_ = 0;
};

}  // namespace hw
