#pragma once
// The headshot kill popup: two lines, "HEADSHOT " and " +" with its amount (see KillPopup).
#include "level/KillPopup.h"

namespace hw {

class Scoreheadshot : public KillPopup {
 public:
  static void Describe(ComponentType<Scoreheadshot>& type) { DescribePopup(type); }

 protected:
  std::string Label(int amount) const override;
};

}  // namespace hw
