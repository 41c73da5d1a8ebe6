/*
 * Scores each light against the box, sorts by falling score, then drops unreachable lights from
 * the end; the results point into `all` and last only as long as its elements stay put.
 */
#include "engine/render/LightPicking.h"

#include <algorithm>

namespace hw::render {

void PickLights(const std::vector<LightData>& all, const Bounds& box, int limit, std::vector<const LightData*>& out) {
  out.clear();
  for (const LightData& l : all) out.push_back(&l);
  auto score = [&box](const LightData* l) {
    if (l->type == 0) return 1e9f + l->strength;
    const Vec3 outside = glm::max(glm::abs(l->position - box.center) - box.extents, Vec3(0));
    const float dist = glm::length(outside);
    if (dist > l->range) return -1.0f;
    // Strength 2, range 10, distance 5 gives 1; inside the box the full strength counts.
    return l->strength * (1 - dist / std::max(l->range, 1e-4f));
  };
  std::stable_sort(out.begin(), out.end(), [&](const LightData* a, const LightData* b) { return score(a) > score(b); });
  while (!out.empty() && score(out.back()) < 0) out.pop_back();
  if (static_cast<int>(out.size()) > limit) out.resize(static_cast<size_t>(std::max(limit, 0)));
}

}  // namespace hw::render
