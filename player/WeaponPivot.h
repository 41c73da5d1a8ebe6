#pragma once
// The weapon pivot: the object all weapon models hang from, in front of the camera. It
// eases toward its rest position plus the offset the aiming component asks for (lowered
// for a switch or a climb, moved to the sights while aiming).
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Registry.h"

namespace hw {

class WeaponPivot : public Component {
 public:
  /// Local position at rest: where the pivot is when the scene starts.
  Vec3 restPosition{0};
  /// Asked-for displacement from rest, in the pivot's parent's axes. [Units: world units]
  Vec3 offset{0};
  /// Time to cover most of the way to the target. [Units: scaled seconds] [Limit: > 0]
  float smoothTime = 0.1f;

  void Awake() override;
  void Update() override;
  /// Goes to rest plus offset at once (a draw at level start).
  void Snap();

  static void Describe(ComponentType<WeaponPivot>& type);
};

/// The fraction of the way toward a target that an exponential ease covers in `dt`.
/// [Units: seconds for both] 1 when `smoothTime` is not above 0.
float EaseFraction(float dt, float smoothTime);

}  // namespace hw
