#pragma once
// Removes a corpse once it has lain `bodyStayTime` seconds after this component was
// enabled (at the death), leaving a weapon pickup and any stuck arrows behind.
#include "platform/Object.h"
#include "platform/Registry.h"

namespace hw {

class RemoveBody : public Component {
 public:
  float startTime = 0;
  float bodyStayTime = 15;
  GameObject* GunPickup = nullptr;

  void OnEnable() override;
  void FixedUpdate() override;

  static void Describe(ComponentType<RemoveBody>& type);

 private:
  bool started_ = false;
};

/// Frees every arrow stuck in `body` (inactive ones too) so it falls and can be picked up.
void ReleaseStuckArrows(GameObject& body);

}  // namespace hw
