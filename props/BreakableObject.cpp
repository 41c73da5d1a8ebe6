/*
 * Damage drains the hit points until Break swaps the intact look for the pieces, throws them,
 * plays the sound and starts the timed sequence that hides them. The broken flag lets this happen
 * once, so later hits and direct calls to Break change nothing.
 */
#include "props/BreakableObject.h"

#include "platform/Random.h"
#include "platform/Time.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "zombies/PlayAudioAtPos.h"

namespace hw {

void BreakableObject::ApplyDamage(float damage) {
  if (broken) return;
  hitPoints -= damage;
  // Exactly 0 is enough: a prop with 50 hit points breaks on the second hit of 25.
  if (hitPoints <= 0) Break();
}

void BreakableObject::SetIntact(bool shown) {
  GameObject& intact = intactObject ? *intactObject : gameObject();
  if (intactObject) {
    intactObject->SetActive(shown);
  } else {
    for (Renderer* r : intact.GetComponents<Renderer>()) r->SetEnabled(shown);
  }
  // The prop's own colliders stop too, so shots and walkers pass where it stood.
  for (Collider* c : gameObject().GetComponents<Collider>()) c->SetEnabled(shown);
}

void BreakableObject::Break() {
  if (broken) return;
  broken = true;
  hitPoints = 0;
  SetIntact(false);
  const Vec3 middle = transform().position();
  if (brokenObject) {
    brokenObject->SetActive(true);
    for (Rigidbody* piece : brokenObject->GetComponentsInChildren<Rigidbody>()) {
      Vec3 out = piece->transform().position() - middle;
      // Pieces below the middle are raised level with it and each gains 0.3, so none is aimed
      // downward: an offset of (1, -2, 0) becomes (1, 0.3, 0).
      out.y = std::max(out.y, 0.0f) + 0.3f;
      const float length = glm::length(out);
      piece->isKinematic = false;
      // The direction is brought to length 1 first, so distance from the middle does not change
      // the speed: a breakForce of 3 gives 1.8 to 3.6.
      piece->SetVelocity((length > 0 ? out / length : kUp) * breakForce * random().Range(0.6f, 1.2f));
      piece->SetAngularVelocity(Vec3(random().Range(-6.0f, 6.0f), random().Range(-6.0f, 6.0f), random().Range(-6.0f, 6.0f)));
    }
  }
  if (breakSound) PlayAudioAtPos::PlayClipAt(breakSound, middle, 1, 1, random().Range(0.9f, 1.1f), 3, 500);
  if (brokenObject && piecesStayTime > 0) StartSequence("PutPiecesAway", PutPiecesAway());
}

Sequence BreakableObject::PutPiecesAway() {
  co_await Wait{piecesStayTime};
  if (brokenObject) brokenObject->SetActive(false);
}

void BreakableObject::Describe(ComponentType<BreakableObject>& type) {
  type.Field("hitPoints", &BreakableObject::hitPoints)
      .Field("intactObject", &BreakableObject::intactObject)
      .Field("brokenObject", &BreakableObject::brokenObject)
      .Field("breakForce", &BreakableObject::breakForce)
      .Field("piecesStayTime", &BreakableObject::piecesStayTime)
      .Field("breakSound", &BreakableObject::breakSound)
      .Field("broken", &BreakableObject::broken)
      .Op("ApplyDamage", &BreakableObject::ApplyDamage)
      .Op("Break", &BreakableObject::Break);
}

HW_REGISTER_COMPONENT(BreakableObject);

}  // namespace hw
