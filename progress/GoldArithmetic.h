#pragma once
// Adding to a progress key without overflow. Keys are 32-bit signed integers and the
// game changes them by reading, adding and writing back; a sum past the 32-bit limits
// would be undefined in C++, so it stops at the limit instead. Every gold change
// (grants, purchases, rewarded videos, kill rewards) goes through this one helper.
#include "platform/PrefStore.h"

#include <cstdint>
#include <limits>
#include <string_view>

namespace hw {

/// value + delta, held within the 32-bit signed range (saturating at either end).
constexpr int SaturatingAdd(int value, int delta) {
  const std::int64_t sum = static_cast<std::int64_t>(value) + delta;
  if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(sum);
}

/// Reads `key`, adds `delta` (saturating) and writes the result back to the same key.
inline void AddToKey(PrefStore& prefs, std::string_view key, int delta) {
  prefs.SetInt(key, SaturatingAdd(prefs.GetInt(key), delta));
}

}  // namespace hw
