/*
 * Builds the headshot label: 50 gives "HEADSHOT ", a line break, then " +50".
 */
#include "level/Scoreheadshot.h"

namespace hw {

std::string Scoreheadshot::Label(int amount) const { return "HEADSHOT \n +" + std::to_string(amount); }

HW_REGISTER_COMPONENT(Scoreheadshot);

}  // namespace hw
