#include "platform/Math.h"

#include <algorithm>
#include <cmath>

namespace hw {

namespace {
float Wrap360(float degrees) {
  float d = std::fmod(degrees, 360.0f);
  if (d < 0) d += 360.0f;
  // fmod can give back 360 for tiny negatives after the addition
  return d >= 360.0f ? 0.0f : d;
}
}  // namespace

Quat EulerToQuat(Vec3 degrees) {
  const Vec3 r = glm::radians(degrees);
  const Quat yaw = glm::angleAxis(r.y, kUp);
  const Quat pitch = glm::angleAxis(r.x, kRight);
  const Quat roll = glm::angleAxis(r.z, kForward);
  return yaw * pitch * roll;
}

Vec3 QuatToEuler(Quat q) {
  // Read the angles back off the rotated axes: forward gives pitch and yaw, the y
  // components of right and up give roll.
  const Vec3 f = q * kForward;
  const Vec3 r = q * kRight;
  const Vec3 u = q * kUp;
  const float pitch = std::asin(std::clamp(-f.y, -1.0f, 1.0f));
  float yaw = 0, roll = 0;
  if (std::abs(f.y) < 0.9999f) {
    yaw = std::atan2(f.x, f.z);
    roll = std::atan2(r.y, u.y);
  } else {
    // Looking straight up or down: yaw and roll turn about the same axis; put it all in yaw.
    yaw = std::atan2(-r.z, r.x);
  }
  return {Wrap360(glm::degrees(pitch)), Wrap360(glm::degrees(yaw)), Wrap360(glm::degrees(roll))};
}

}  // namespace hw
