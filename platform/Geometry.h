#pragma once
// Geometry shared by physics, navigation, rendering and the user interface: rays,
// axis-aligned boxes, screen rectangles and triangle meshes. All positions in world
// units unless a type says otherwise.
#include "platform/Assets.h"
#include "platform/Math.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace hw {

/// A half-line from `origin` along `direction`.
struct Ray {
  Vec3 origin{0};
  /// Unit length, or zero for a ray that meets nothing (made from a zero or
  /// non-finite direction).
  Vec3 direction{0, 0, 1};

  Ray() = default;
  /// `dir` need not be unit length; it is normalised here.
  Ray(Vec3 start, Vec3 dir) : origin(start), direction(Normalised(dir)) {}

  /// The point `distance` along the ray. [Units: world units]
  Vec3 GetPoint(float distance) const { return origin + direction * distance; }
  bool valid() const { return direction != Vec3(0); }

  /// `v` scaled to unit length; zero when `v` is zero or not finite.
  static Vec3 Normalised(Vec3 v) {
    const float length = glm::length(v);
    if (!(length > 0) || !std::isfinite(length)) return Vec3(0);
    return v / length;
  }
};

/// An axis-aligned box: a centre and half its size on each axis.
struct Bounds {
  Vec3 center{0};
  /// Half the size on each axis. [Limit: >= 0 on each axis]
  Vec3 extents{0};

  static Bounds FromMinMax(Vec3 min, Vec3 max) { return {(min + max) * 0.5f, glm::abs(max - min) * 0.5f}; }
  Vec3 min() const { return center - extents; }
  Vec3 max() const { return center + extents; }
  Vec3 size() const { return extents * 2.0f; }

  /// Points on the faces count as inside.
  bool Contains(Vec3 p) const {
    const Vec3 lo = min(), hi = max();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
  }
  /// Touching faces count as intersecting.
  bool Intersects(const Bounds& other) const {
    const Vec3 d = glm::abs(center - other.center);
    const Vec3 reach = extents + other.extents;
    return d.x <= reach.x && d.y <= reach.y && d.z <= reach.z;
  }
  /// Grows the box to hold `p`.
  void Encapsulate(Vec3 p) { *this = FromMinMax(glm::min(min(), p), glm::max(max(), p)); }
  void Encapsulate(const Bounds& other) {
    *this = FromMinMax(glm::min(min(), other.min()), glm::max(max(), other.max()));
  }
  /// The point of the box nearest to `p` (`p` itself when inside).
  Vec3 ClosestPoint(Vec3 p) const { return glm::clamp(p, min(), max()); }
};

/// A rectangle on the screen or in user-interface units, from its lower-left corner.
struct Rect {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;

  Vec2 min() const { return {x, y}; }
  Vec2 max() const { return {x + width, y + height}; }
  Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  /// The lower and left edges are inside, the upper and right edges are not, so
  /// neighbouring rectangles never both hold a point.
  bool Contains(Vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
  bool operator==(const Rect&) const = default;
};

/// A registered Rect field is written `[x, y, width, height]` in scene data.
template <>
struct FieldTraits<Rect> {
  static FieldType Type() { return {ValueKind::Vec4}; }
  static Value ToValue(const Rect& r) { return Value(Vec4(r.x, r.y, r.width, r.height)); }
  static void Assign(Rect& r, const Value& v) {
    const Vec4 q = *v.get<Vec4>();
    r = {q.x, q.y, q.z, q.w};
  }
};

/// A triangle mesh asset: the shape of a MeshFilter's model, a MeshCollider's surface
/// and the walkable mesh's source. Read-only once made. See Assets.h for the rules
/// all asset handles share.
class Mesh {
 public:
  struct Data;

  Mesh() = default;
  /// Engine use: wraps loaded or built data.
  explicit Mesh(std::shared_ptr<const Data> data) : data_(std::move(data)) {}

  /// A mesh file under the content folder `root` (the formats the content library reads).
  static Mesh Load(const ContentRoot& root, const AssetRef& ref);
  /// A mesh made in code (tests, generated geometry). `indices` hold three vertex indices
  /// per triangle, counter-clockwise seen from the front. An index out of range, or a
  /// count not divisible by 3, gives an empty mesh and an error naming `name`.
  /// `normals` and `uvs` [opt]: empty, or one per vertex; empty normals are computed.
  static Mesh Create(std::string name, std::vector<Vec3> vertices, std::vector<uint32_t> indices,
                     std::vector<Vec3> normals = {}, std::vector<Vec2> uvs = {});

  bool empty() const { return !data_; }
  explicit operator bool() const { return !empty(); }
  const AssetRef& asset() const;
  const std::string& name() const;

  /// Positions in the mesh's own space (the object's local space when drawn). Empty for
  /// an empty mesh.
  std::span<const Vec3> vertices() const;
  /// One per vertex.
  std::span<const Vec3> normals() const;
  /// One per vertex, or empty when the mesh has no texture coordinates.
  std::span<const Vec2> uvs() const;
  /// Three vertex indices per triangle.
  std::span<const uint32_t> indices() const;
  int triangleCount() const { return static_cast<int>(indices().size() / 3); }
  /// Box around the vertices, in the mesh's own space.
  Bounds bounds() const;

  bool operator==(const Mesh& other) const { return data_ == other.data_; }
  /// Engine use: the shared data.
  const std::shared_ptr<const Data>& data() const { return data_; }

 private:
  std::shared_ptr<const Data> data_;
};

}  // namespace hw
