/*
 * Turns a collider's own fields and its object's transform into world-space sizes, poses,
 * triangles and line segments. The pose carries only position and rotation, while the size
 * functions fold in the absolute scale, so the builders must combine both and must not scale
 * again. AppendTriangles picks a builder by the collider's concrete type. AppendOutline takes a
 * box's edges from its corners and derives other outlines from the triangles. No state is kept
 * between calls, and results go onto the end of the caller's vector.
 */
#include "engine/physics/ColliderShapes.h"

#include <algorithm>
#include <cmath>

namespace hw::physics {

namespace {

constexpr int kSegments = 8;
constexpr float kPi = 3.14159265358979f;

Vec3 AbsScale(const Collider& collider) { return glm::abs(collider.transform().lossyScale()); }

// Rotation taking local y to the capsule's axis (identity for y).
Quat AxisTurn(int axis) {
  // A turn of -90° about z carries (0,1,0) to (1,0,0); the +90° about x below carries it to
  // (0,0,1).
  if (axis == 0) return glm::angleAxis(-kPi / 2, Vec3(0, 0, 1));
  if (axis == 2) return glm::angleAxis(kPi / 2, Vec3(1, 0, 0));
  return Quat(1, 0, 0, 0);
}

// A closed hull of rings around local y: each ring a latitude (radians) and a height
// offset, so a sphere and a capsule share one builder.
void AppendRings(const ShapePose& pose, Quat turn, float radius, float halfSegment, std::vector<Vec3>& out) {
  struct Ring {
    float latitude;
    float offset;
  };
  std::vector<Ring> rings;
  for (int i = -3; i <= 3; ++i) {
    // Steps of 30° from pole to pole: i = -3 gives -90°, i = 3 gives +90°.
    const float latitude = static_cast<float>(i) * kPi / 6;
    // A capsule needs its equator twice, once at each end of the straight part, and the band
    // between the two is the cylinder wall. That makes 8 rings and 7 bands; with halfSegment 0 it
    // is 7 rings and 6 bands, a plain sphere.
    if (i == 0 && halfSegment > 0) {
      rings.push_back({0, -halfSegment});
      rings.push_back({0, halfSegment});
    } else {
      rings.push_back({latitude, i < 0 ? -halfSegment : halfSegment});
    }
  }
  auto point = [&](const Ring& ring, int segment) {
    // Segment 8 comes round to segment 0, so the last quad of a band closes it.
    const float longitude = static_cast<float>(segment) * 2 * kPi / kSegments;
    const Vec3 local(std::cos(ring.latitude) * std::cos(longitude) * radius,
                     std::sin(ring.latitude) * radius + ring.offset,
                     -std::cos(ring.latitude) * std::sin(longitude) * radius);
    return pose.position + pose.rotation * (turn * local);
  };
  for (size_t r = 0; r + 1 < rings.size(); ++r) {
    for (int s = 0; s < kSegments; ++s) {
      const Vec3 a = point(rings[r], s), b = point(rings[r], s + 1);
      const Vec3 c = point(rings[r + 1], s + 1), d = point(rings[r + 1], s);
      // Counter-clockwise seen from outside; the pole rings make thin triangles, harmless.
      out.insert(out.end(), {a, c, b, a, d, c});
    }
  }
}

void BoxCorners(const ShapePose& pose, Vec3 half, Vec3 (&corners)[8]) {
  for (int i = 0; i < 8; ++i) {
    // Each bit of i picks a side: i = 5 (binary 101) is +x, -y, +z. The face and edge tables below
    // depend on this numbering.
    const Vec3 sign((i & 1) ? 1.f : -1.f, (i & 2) ? 1.f : -1.f, (i & 4) ? 1.f : -1.f);
    corners[i] = pose.position + pose.rotation * (sign * half);
  }
}

}  // namespace

ShapePose PoseOf(const Collider& collider) {
  const Transform& t = collider.transform();
  ShapePose pose;
  pose.rotation = t.rotation();
  // The scale keeps its sign here, unlike in the sizes: centre (1,0,0) under scale (-2,1,1) lands
  // 2 units along the object's negative x.
  pose.position = t.position() + pose.rotation * (collider.center * t.lossyScale());
  return pose;
}

Vec3 BoxHalfExtents(const BoxCollider& box) { return glm::abs(box.size) * 0.5f * AbsScale(box); }

float SphereRadius(const SphereCollider& sphere) {
  const Vec3 s = AbsScale(sphere);
  // A sphere stays a sphere under uneven scale: radius 0.5 with scale (1,3,2) gives 1.5. A
  // negative radius counts as 0.
  return std::max(0.f, sphere.radius) * std::max({s.x, s.y, s.z});
}

CapsuleSize CapsuleSizeOf(const CapsuleCollider& capsule) {
  CapsuleSize size;
  size.axis = (capsule.direction >= 0 && capsule.direction <= 2) ? capsule.direction : 1;
  const Vec3 s = AbsScale(capsule);
  const float across = size.axis == 0 ? std::max(s.y, s.z) : size.axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
  size.radius = std::max(0.f, capsule.radius) * across;
  // The height includes both caps, so the radius comes off its half: height 2 and radius 0.5 at
  // scale 1 leave 0.5. A height shorter than the caps is clamped to 0, which makes a sphere.
  size.halfSegment = std::max(0.f, std::max(0.f, capsule.height) * s[size.axis] * 0.5f - size.radius);
  return size;
}

void AppendTriangles(const Collider& collider, std::vector<Vec3>& out) {
  const ShapePose pose = PoseOf(collider);
  if (const auto* box = dynamic_cast<const BoxCollider*>(&collider)) {
    Vec3 c[8];
    BoxCorners(pose, BoxHalfExtents(*box), c);
    // Corner index bits: 1 = +x, 2 = +y, 4 = +z. Each face counter-clockwise from outside.
    static constexpr int kFaces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                         {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    for (const auto& f : kFaces) out.insert(out.end(), {c[f[0]], c[f[1]], c[f[2]], c[f[0]], c[f[2]], c[f[3]]});
  } else if (const auto* sphere = dynamic_cast<const SphereCollider*>(&collider)) {
    AppendRings(pose, Quat(1, 0, 0, 0), SphereRadius(*sphere), 0, out);
  } else if (const auto* capsule = dynamic_cast<const CapsuleCollider*>(&collider)) {
    const CapsuleSize size = CapsuleSizeOf(*capsule);
    AppendRings(pose, AxisTurn(size.axis), size.radius, size.halfSegment, out);
  } else if (const auto* meshCollider = dynamic_cast<const MeshCollider*>(&collider)) {
    // The full matrix brings the scale with it, so neither the pose nor a size function is used
    // for meshes.
    const Mat4 toWorld = collider.transform().localToWorldMatrix();
    const auto vertices = meshCollider->mesh.vertices();
    for (uint32_t index : meshCollider->mesh.indices()) {
      if (index < vertices.size()) out.push_back(Vec3(toWorld * Vec4(vertices[index], 1)));
    }
    out.resize(out.size() - out.size() % 3);
  }
}

void AppendOutline(const Collider& collider, std::vector<Vec3>& out) {
  if (const auto* box = dynamic_cast<const BoxCollider*>(&collider)) {
    Vec3 c[8];
    BoxCorners(PoseOf(collider), BoxHalfExtents(*box), c);
    // The two corners of an edge differ in exactly one index bit: four edges along x, then four
    // along y, then four along z.
    static constexpr int kEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                          {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (const auto& e : kEdges) out.insert(out.end(), {c[e[0]], c[e[1]]});
    return;
  }
  std::vector<Vec3> triangles;
  AppendTriangles(collider, triangles);
  for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
    // Two segments per triangle, without the edge from the third point back to the first. In the
    // ring hulls that edge is already drawn by the quad's other triangle or by the band below.
    out.insert(out.end(), {triangles[i], triangles[i + 1], triangles[i + 1], triangles[i + 2]});
  }
}

}  // namespace hw::physics
