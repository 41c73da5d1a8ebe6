#pragma once
// An ordered list of patrol points: the group object's children, in child order.
#include "platform/Object.h"
#include "platform/Registry.h"

#include <vector>

namespace hw {

class WaypointGroup : public Component {
 public:
  /// Editor display only.
  bool drawWaypoints = false;
  std::vector<GameObject*> wayPoints;
  GameObject* myTransform = nullptr;

  void Start() override;
  /// Fills `wayPoints` from the children (cleared first).
  void CollectWaypoints();

  static void Describe(ComponentType<WaypointGroup>& type);
};

}  // namespace hw
