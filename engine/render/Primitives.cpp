// The built-in shapes and the text mesh format.
#include "engine/render/AssetData.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <numbers>

namespace hw::render {

namespace {

// Collects vertices and triangles for the shapes below. The three vertex lists grow together in
// Add, so one index is valid in all of them.
struct Builder {
  std::vector<Vec3> vertices, normals;
  std::vector<Vec2> uvs;
  std::vector<uint32_t> indices;

  uint32_t Add(Vec3 p, Vec3 n, Vec2 uv) {
    vertices.push_back(p);
    normals.push_back(n);
    uvs.push_back(uv);
    return static_cast<uint32_t>(vertices.size() - 1);
  }
  // Corners must run counter-clockwise seen from the front; the quad is split along the diagonal
  // from a to c.
  void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { indices.insert(indices.end(), {a, b, c, a, c, d}); }
  // Moves the lists out, so a builder is spent after this call.
  Mesh Finish(std::string name) {
    return Mesh::Create(std::move(name), std::move(vertices), std::move(indices), std::move(normals), std::move(uvs));
  }
};

Mesh MakeBox() {
  Builder b;
  // Each face has its own four vertices so the edges stay sharp.
  const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const Vec3& n : normals) {
    // `u` and `v` span the face so that u x v = n, which gives the winding Quad needs. On the top
    // and bottom faces the cross product with +y would be zero, so +x is used instead.
    const Vec3 u = std::abs(n.y) > 0.5f ? Vec3(1, 0, 0) : glm::cross(Vec3(0, 1, 0), n);
    const Vec3 v = glm::cross(n, u);
    // The face centre is half a unit out, so the box has sides of 1 around the origin.
    const Vec3 c = n * 0.5f;
    // `u` runs to the left of a viewer outside the face, so the picture's x runs against it.
    uint32_t i0 = b.Add(c - u * 0.5f - v * 0.5f, n, {1, 0});
    uint32_t i1 = b.Add(c + u * 0.5f - v * 0.5f, n, {0, 0});
    uint32_t i2 = b.Add(c + u * 0.5f + v * 0.5f, n, {0, 1});
    uint32_t i3 = b.Add(c - u * 0.5f + v * 0.5f, n, {1, 1});
    b.Quad(i0, i1, i2, i3);
  }
  return b.Finish("Box");
}

// A sphere of `radius` whose upper and lower halves are pushed apart by `halfGap`: a
// sphere for 0, a capsule's round ends and body otherwise.
Mesh MakeRound(std::string name, float radius, float halfGap, int slices, int stacks) {
  Builder b;
  const float pi = std::numbers::pi_v<float>;
  // Both loops include their end value. The last column repeats the first one's positions with u =
  // 0 instead of 1, so the picture does not run backwards across the seam. With 24 slices and 16
  // stacks that makes 17 rows of 25 vertices.
  for (int i = 0; i <= stacks; ++i) {
    const float phi = pi * static_cast<float>(i) / static_cast<float>(stacks);  // 0 at the top
    const float y = std::cos(phi), ring = std::sin(phi);
    // Only positions are shifted and normals stay those of the sphere. The band of quads between
    // the last row moved up and the first row moved down stretches into the capsule's body.
    const float offset = y >= 0 ? halfGap : -halfGap;
    for (int j = 0; j <= slices; ++j) {
      const float theta = 2 * pi * static_cast<float>(j) / static_cast<float>(slices);
      const Vec3 n(ring * std::sin(theta), y, ring * std::cos(theta));
      // The angle turns from +z toward +x, leftward for a viewer outside, so u runs against it.
      b.Add(n * radius + Vec3(0, offset, 0), n,
            {1 - static_cast<float>(j) / static_cast<float>(slices),
             1 - static_cast<float>(i) / static_cast<float>(stacks)});
    }
  }
  const auto row = static_cast<uint32_t>(slices + 1);
  for (uint32_t i = 0; i < static_cast<uint32_t>(stacks); ++i) {
    for (uint32_t j = 0; j < static_cast<uint32_t>(slices); ++j) {
      // `a` is on the upper row and `c` right below it. Going down, along and up again is
      // counter-clockwise from outside.
      const uint32_t a = i * row + j, c = (i + 1) * row + j;
      b.Quad(a, c, c + 1, a + 1);
    }
  }
  return b.Finish(std::move(name));
}

Mesh MakeCylinder() {
  Builder b;
  const float pi = std::numbers::pi_v<float>;
  const int slices = 24;
  // Wall vertices go in pairs, bottom then top, so column j has indices 2j and 2j + 1; the quads
  // below rely on this. The wall is 2 high with a radius of 0.5, and its seam column is doubled as
  // in MakeRound.
  for (int j = 0; j <= slices; ++j) {
    const float theta = 2 * pi * static_cast<float>(j) / slices;
    const Vec3 n(std::sin(theta), 0, std::cos(theta));
    b.Add(n * 0.5f + Vec3(0, -1, 0), n, {1 - static_cast<float>(j) / slices, 0});
    b.Add(n * 0.5f + Vec3(0, 1, 0), n, {1 - static_cast<float>(j) / slices, 1});
  }
  for (uint32_t j = 0; j < static_cast<uint32_t>(slices); ++j) b.Quad(2 * j, 2 * j + 2, 2 * j + 3, 2 * j + 1);
  // The caps get their own vertices, because their normals point along y while the wall's point
  // outward; sharing them would smooth the rim.
  for (float side : {1.0f, -1.0f}) {
    const Vec3 n(0, side, 0);
    // The rim follows its centre directly, so rim vertex j is centre + 1 + j. After the 50 wall
    // vertices the top centre is 50 with its rim at 51 to 75, and the bottom centre is 76.
    const uint32_t centre = b.Add({0, side, 0}, n, {0.5f, 0.5f});
    for (int j = 0; j <= slices; ++j) {
      const float theta = 2 * pi * static_cast<float>(j) / slices;
      b.Add({0.5f * std::sin(theta), side, 0.5f * std::cos(theta)}, n,
            {0.5f + 0.5f * std::sin(theta), 0.5f + 0.5f * std::cos(theta)});
    }
    for (uint32_t j = 0; j < static_cast<uint32_t>(slices); ++j) {
      // The rim turns counter-clockwise seen from above, so the bottom cap swaps two corners to
      // face down.
      if (side > 0) {
        b.indices.insert(b.indices.end(), {centre, centre + 1 + j, centre + 2 + j});
      } else {
        b.indices.insert(b.indices.end(), {centre, centre + 2 + j, centre + 1 + j});
      }
    }
  }
  return b.Finish("Cylinder");
}

Mesh MakePlane() {
  Builder b;
  // Ten cells of one unit each way need 11 x 11 vertices, centred on the origin from -5 to 5 and
  // facing +y.
  const int cells = 10;
  for (int i = 0; i <= cells; ++i) {
    for (int j = 0; j <= cells; ++j) {
      b.Add({static_cast<float>(j) - 5.0f, 0, static_cast<float>(i) - 5.0f}, {0, 1, 0},
            {static_cast<float>(j) / cells, static_cast<float>(i) / cells});
    }
  }
  const uint32_t row = cells + 1;
  for (uint32_t i = 0; i < cells; ++i) {
    for (uint32_t j = 0; j < cells; ++j) {
      const uint32_t a = i * row + j, c = (i + 1) * row + j;
      b.Quad(a, c, c + 1, a + 1);
    }
  }
  return b.Finish("Plane");
}

// Reads exactly `count` numbers parted by spaces or tabs. Too few, too many, infinite or NaN
// values and trailing text all fail; `out` may be partly filled by then.
bool ParseFloats(std::string_view rest, float* out, int count) {
  for (int i = 0; i < count; ++i) {
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    auto [ptr, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), out[i]);
    if (ec != std::errc() || !std::isfinite(out[i])) return false;
    rest.remove_prefix(static_cast<size_t>(ptr - rest.data()));
  }
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t' || rest.front() == '\r')) rest.remove_prefix(1);
  return rest.empty();
}

}  // namespace

Mesh BuiltinMesh(std::string_view name) {
  // Made once and shared, like any loaded asset.
  static std::map<std::string, Mesh, std::less<>> made;
  // The map's std::less<> lets it be searched with the string_view, without building a string.
  if (auto it = made.find(name); it != made.end()) return it->second;
  Mesh mesh;
  if (name == "Box") mesh = MakeBox();
  if (name == "Sphere") mesh = MakeRound("Sphere", 0.5f, 0, 24, 16);
  if (name == "Capsule") mesh = MakeRound("Capsule", 0.5f, 0.5f, 24, 16);
  if (name == "Cylinder") mesh = MakeCylinder();
  if (name == "Plane") mesh = MakePlane();
  // An unknown name leaves `mesh` empty and is not stored, so callers can use the result to test
  // whether a name exists.
  if (mesh) made.emplace(std::string(name), mesh);
  return mesh;
}

// Reads a mesh line by line, either one "primitive" line or lists of v, n, t and f lines. On
// failure it returns an empty mesh and sets `error`, with the line number when a single line is at
// fault. `label` only becomes the mesh's name.
Mesh ParseMeshText(std::string_view text, const std::string& label, std::string& error) {
  std::vector<Vec3> vertices, normals;
  std::vector<Vec2> uvs;
  std::vector<uint32_t> indices;
  int lineNumber = 0;
  std::string primitive;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Without a final newline the rest becomes empty here, which ends the loop after the last
    // line.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++lineNumber;
    // Comments are cut before trimming, so a line holding only a comment counts as blank. Such
    // lines still count toward the line number.
    if (const size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.remove_suffix(1);
    if (line.empty()) continue;
    const size_t space = line.find_first_of(" \t");
    const std::string_view key = line.substr(0, space);
    const std::string_view rest = space == std::string_view::npos ? std::string_view() : line.substr(space);
    float f[3] = {};
    // Lets each check below fail in one statement: it fills in `error` and returns the empty mesh
    // to hand back.
    auto bad = [&](std::string_view what) {
      error = fmt::format("line {}: {}", lineNumber, what);
      return Mesh();
    };
    if (key == "primitive") {
      std::string_view name = rest;
      while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.remove_prefix(1);
      primitive = std::string(name);
      // An empty name fails here too, so `primitive` is non-empty after the loop exactly when a
      // primitive line was accepted.
      if (!BuiltinMesh(primitive))
        return bad(fmt::format("unknown primitive \"{}\" (Box, Sphere, Capsule, Cylinder, Plane)", primitive));
    } else if (key == "v") {
      if (!ParseFloats(rest, f, 3)) return bad("\"v\" wants three numbers");
      vertices.emplace_back(f[0], f[1], f[2]);
    } else if (key == "n") {
      if (!ParseFloats(rest, f, 3)) return bad("\"n\" wants three numbers");
      normals.emplace_back(f[0], f[1], f[2]);
    } else if (key == "t") {
      if (!ParseFloats(rest, f, 2)) return bad("\"t\" wants two numbers");
      uvs.emplace_back(f[0], f[1]);
    } else if (key == "f") {
      if (!ParseFloats(rest, f, 3)) return bad("\"f\" wants three vertex numbers");
      for (float index : f) {
        // Vertex numbers start at 0 and may only name vertices already read, so v lines must come
        // before the f lines using them. With three vertices 0, 1 and 2 pass, while 3, -1 and 1.5
        // are refused.
        if (index < 0 || index != std::floor(index) || index >= static_cast<float>(vertices.size())) {
          return bad(fmt::format("vertex number {} does not name a vertex given above", index));
        }
        indices.push_back(static_cast<uint32_t>(index));
      }
    } else {
      return bad(fmt::format("unknown line kind \"{}\" (primitive, v, n, t, f)", key));
    }
  }
  if (!primitive.empty()) {
    // Checking vertices also rules out triangles, since an f line cannot pass without earlier
    // vertices.
    if (!vertices.empty()) {
      error = "a primitive mesh has no vertex lines";
      return {};
    }
    return BuiltinMesh(primitive);
  }
  if (vertices.empty() || indices.empty()) {
    error = "no vertices or no triangles";
    return {};
  }
  // Normals and texture coordinates are optional, but when given there must be one per vertex, as
  // all lists share the same indices.
  if (!normals.empty() && normals.size() != vertices.size()) {
    error = fmt::format("{} normals for {} vertices", normals.size(), vertices.size());
    return {};
  }
  if (!uvs.empty() && uvs.size() != vertices.size()) {
    error = fmt::format("{} texture coordinates for {} vertices", uvs.size(), vertices.size());
    return {};
  }
  return Mesh::Create(label, std::move(vertices), std::move(indices), std::move(normals), std::move(uvs));
}

}  // namespace hw::render
