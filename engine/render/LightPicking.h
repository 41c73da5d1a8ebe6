#pragma once
// The lights a draw is lit by: the scene's lights and the frame's light flashes as the
// renderer hands them to a shader, and the choice of the few that reach one object.
#include "platform/Geometry.h"
#include "platform/Math.h"

#include <vector>

namespace hw::render {

struct LightData {
  int type = 0;
  Vec3 position{0}, direction{0, 0, 1}, color{1};
  float range = 10, cosCone = 0.9f, strength = 1;
  /// The sun whose shadow map is drawn.
  bool shadowed = false;
};

/// The lights that light an object filling `box` (world space): directional ones first,
/// then the others by how strongly they reach the box's nearest point, at most `limit`.
/// A light whose range ends short of the box is left out, so a large floor is lit by a
/// light above one corner of it however far away its middle is.
void PickLights(const std::vector<LightData>& all, const Bounds& box, int limit, std::vector<const LightData*>& out);

}  // namespace hw::render
