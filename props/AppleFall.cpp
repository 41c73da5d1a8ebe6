/*
 * Taking damage and calling Fall directly come to the same thing: one switch of the held body over
 * to physics, which happens only the first time.
 */
#include "props/AppleFall.h"

#include "platform/Random.h"
#include "platform/Time.h"
#include "platform/Physics.h"

namespace hw {

void AppleFall::ApplyDamage(float) { Fall(); }

void AppleFall::Fall() {
  if (fallen) return;
  fallen = true;
  if (Rigidbody* body = gameObject().GetComponent<Rigidbody>()) {
    body->isKinematic = false;
    body->useGravity = true;
    // Each axis draws its own value, so at 0.5 the sideways push reaches at most about 0.71.
    body->SetVelocity(Vec3(random().Range(-looseSpeed, looseSpeed), 0, random().Range(-looseSpeed, looseSpeed)));
    body->WakeUp();
  }
}

void AppleFall::Describe(ComponentType<AppleFall>& type) {
  type.Field("fallen", &AppleFall::fallen)
      .Field("looseSpeed", &AppleFall::looseSpeed)
      .Op("ApplyDamage", &AppleFall::ApplyDamage)
      .Op("Fall", &AppleFall::Fall);
}

HW_REGISTER_COMPONENT(AppleFall);

}  // namespace hw
