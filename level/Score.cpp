#include "level/Score.h"

namespace hw {

std::string Score::Label(int amount) const { return "+" + std::to_string(amount); }

HW_REGISTER_COMPONENT(Score);

}  // namespace hw
