#pragma once
// The "mm:ss" form the level's clocks are shown in: the countdown's time left and the
// results screen's time played.
#include <string>

namespace hw {

/// minutes ← floor(seconds / 60) and seconds ← floor(seconds − minutes × 60), each written
/// with at least two digits and joined by a colon ("05:09", "125:00"). A time below 0 or
/// not a number (scene data and scripts can set one) shows as "00:00"; times are held
/// below ten million minutes so the minutes always fit. [Units: seconds]
std::string MinutesSeconds(double seconds);

}  // namespace hw
