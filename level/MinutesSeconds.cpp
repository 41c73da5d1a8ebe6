#include "level/MinutesSeconds.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace hw {

std::string MinutesSeconds(double seconds) {
  constexpr double kLongest = 1e7 * 60 - 1;
  if (!(seconds > 0)) return "00:00";
  seconds = std::min(seconds, kLongest);
  const auto minutes = static_cast<std::int64_t>(std::floor(seconds / 60));
  // Rounding in the division can put `seconds` a hair under a whole minute; the rest is
  // held to 0..59 so it never reads -1 or 60.
  const auto rest = std::clamp<std::int64_t>(static_cast<std::int64_t>(std::floor(seconds - static_cast<double>(minutes) * 60)), 0, 59);
  return fmt::format("{:02}:{:02}", minutes, rest);
}

}  // namespace hw
