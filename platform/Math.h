#pragma once
// Vector and rotation types of the game. World axes: x right, y up, z forward.
// Euler angles are in degrees and applied roll (z), then pitch (x), then yaw (y),
// so a positive yaw turns forward toward +x and a positive pitch looks down.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace hw {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;
/// Linear RGBA, each channel 0 to 1.
using Color = glm::vec4;

/// Rotation from Euler angles. [Units: degrees]
Quat EulerToQuat(Vec3 degrees);
/// Euler angles of a rotation, each in [0, 360). [Units: degrees]
Vec3 QuatToEuler(Quat rotation);

inline constexpr Vec3 kForward{0, 0, 1};
inline constexpr Vec3 kUp{0, 1, 0};
inline constexpr Vec3 kRight{1, 0, 0};

}  // namespace hw
