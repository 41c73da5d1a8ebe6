/*
 * Each frame moves the pivot part of the way from where it is now to rest plus offset, so a
 * changed offset takes effect mid-move.
 */
#include "player/WeaponPivot.h"

#include "platform/Time.h"

#include <algorithm>
#include <cmath>

namespace hw {

// Splitting a step changes nothing: with smoothTime 0.1, one dt of 0.1 covers about 0.63, and so
// do two of 0.05.
float EaseFraction(float dt, float smoothTime) {
  if (!(smoothTime > 0)) return 1;
  return 1 - std::exp(-std::max(dt, 0.0f) / smoothTime);
}

// Replaces any restPosition set earlier.
void WeaponPivot::Awake() { restPosition = transform().localPosition(); }

void WeaponPivot::Update() {
  const Vec3 target = restPosition + offset;
  const Vec3 now = transform().localPosition();
  transform().SetLocalPosition(now + (target - now) * EaseFraction(time().deltaTime, smoothTime));
}

void WeaponPivot::Snap() { transform().SetLocalPosition(restPosition + offset); }

void WeaponPivot::Describe(ComponentType<WeaponPivot>& type) {
  type.Field("restPosition", &WeaponPivot::restPosition)
      .Field("offset", &WeaponPivot::offset)
      .Field("smoothTime", &WeaponPivot::smoothTime)
      .Op("Snap", &WeaponPivot::Snap);
}

HW_REGISTER_COMPONENT(WeaponPivot);

}  // namespace hw
