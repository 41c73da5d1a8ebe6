#include "level/Score.h"

#include <fmt/format.h>

namespace hw {

// By fmt::format, not `"+" + std::to_string(amount)`: GCC 12 at -O3 calls that
// concatenation an overlapping copy of 2^63 bytes (a false -Wrestrict).
std::string Score::Label(int amount) const { return fmt::format("+{}", amount); }

HW_REGISTER_COMPONENT(Score);

}  // namespace hw
