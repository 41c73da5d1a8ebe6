/*
 * Keeps a list of the object's direct children, built at start and rebuilt on each
 * CollectWaypoints call; children added in between are not listed until then.
 */
#include "zombies/WaypointGroup.h"

namespace hw {

void WaypointGroup::Start() { CollectWaypoints(); }

void WaypointGroup::CollectWaypoints() {
  myTransform = &gameObject();
  wayPoints.clear();
  // The entries are plain pointers and do not own the children.
  for (const auto& child : gameObject().children()) wayPoints.push_back(child.get());
}

void WaypointGroup::Describe(ComponentType<WaypointGroup>& t) {
  t.Field("drawWaypoints", &WaypointGroup::drawWaypoints)
      .Field("wayPoints", &WaypointGroup::wayPoints)
      .Field("myTransform", &WaypointGroup::myTransform)
      .Op("CollectWaypoints", &WaypointGroup::CollectWaypoints);
}

HW_REGISTER_COMPONENT(WaypointGroup);

}  // namespace hw
