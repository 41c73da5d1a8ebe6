#pragma once
// The ordinary kill popup: "+" and its amount (see KillPopup).
#include "level/KillPopup.h"

namespace hw {

class Score : public KillPopup {
 public:
  static void Describe(ComponentType<Score>& type) { DescribePopup(type); }

 protected:
  std::string Label(int amount) const override;
};

}  // namespace hw
