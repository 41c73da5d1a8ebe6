/*
 * Times the corpse from its first physics step after enabling, then detaches what must outlast it
 * and destroys the rest.
 */
#include "zombies/RemoveBody.h"

#include "platform/Time.h"
#include "platform/World.h"
#include "zombies/LevelReceivers.h"

namespace hw {

void ReleaseStuckArrows(GameObject& body) {
  for (StuckProjectile* arrow : body.GetComponentsInChildren<StuckProjectile>(true)) arrow->ReleaseFromBody();
}

// Enabling again restarts the full wait, because the next step takes a new startTime.
void RemoveBody::OnEnable() { started_ = false; }

void RemoveBody::FixedUpdate() {
  if (!started_) {
    startTime = static_cast<float>(time().time);
    started_ = true;
  }
  if (startTime + bodyStayTime > time().time) return;
  // Detaching comes before Destroy, which would take the children along with the body.
  if (GunPickup) GunPickup->SetParent(nullptr);
  ReleaseStuckArrows(gameObject());
  world().Destroy(gameObject());
  SetEnabled(false);
}

void RemoveBody::Describe(ComponentType<RemoveBody>& t) {
  t.Field("startTime", &RemoveBody::startTime)
      .Field("bodyStayTime", &RemoveBody::bodyStayTime)
      .Field("GunPickup", &RemoveBody::GunPickup);
}

HW_REGISTER_COMPONENT(RemoveBody);

}  // namespace hw
