// Triangle meshes: made in code, or read from a text mesh file under content/ (the
// format is in docs/rendering.md).
#include "engine/content/ContentPaths.h"
#include "engine/render/AssetData.h"
#include "platform/Geometry.h"
#include "platform/Log.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include <glm/geometric.hpp>

namespace hw {

// The contents shared by copies of a Mesh. Create leaves one normal per vertex, either no uvs or
// one per vertex, and indices that are all in range.
struct Mesh::Data {
  AssetRef asset;
  std::string name;
  std::vector<Vec3> vertices;
  std::vector<Vec3> normals;
  std::vector<Vec2> uvs;
  std::vector<uint32_t> indices;
  Bounds bounds;
};

namespace {
// The accessors return references, so a mesh without data needs objects that outlive the call.
const AssetRef kNoAsset;
const std::string kNoName;

// Every index must be below vertices.size(), because none is checked here; Create validates them
// before calling.
std::vector<Vec3> ComputeNormals(const std::vector<Vec3>& vertices, const std::vector<uint32_t>& indices) {
  std::vector<Vec3> normals(vertices.size(), Vec3(0));
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    const Vec3 a = vertices[indices[i]], b = vertices[indices[i + 1]], c = vertices[indices[i + 2]];
    // Unnormalised: bigger triangles weigh more in the shared vertex normal.
    const Vec3 face = glm::cross(b - a, c - a);
    for (size_t k = 0; k < 3; ++k) normals[indices[i + k]] += face;
  }
  for (Vec3& n : normals) {
    n = Ray::Normalised(n);
    // A vertex that no triangle uses has no direction of its own, so it gets kUp instead of a zero
    // normal.
    if (n == Vec3(0)) n = kUp;
  }
  return normals;
}
}  // namespace

// Each failure gives an empty mesh and is not cached, so the next Load of that path tries again.
// The cache is keyed by the resolved file, so two refs that resolve to one file share data, and
// asset() then reports the ref that was loaded first.
Mesh Mesh::Load(const ContentRoot& root, const AssetRef& ref) {
  if (ref.empty()) return {};
  const ResolvedPath resolved = root.Resolve(ref.path);
  if (!resolved) {
    log::Error("mesh: {}; the mesh is empty", resolved.error);
    return {};
  }
  const std::filesystem::path& file = resolved.file;
  // By file while a handle holds it: a file is read once and shared.
  static std::map<std::string, std::weak_ptr<const Data>, std::less<>> cache;
  if (auto it = cache.find(file.string()); it != cache.end()) {
    // lock() fails once the last handle is gone; the stale entry stays in the map until the
    // assignment below replaces it.
    if (auto alive = it->second.lock()) return Mesh(std::move(alive));
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    log::Error("mesh '{}': cannot open {}; the mesh is empty", ref.path, file.string());
    return {};
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string error;
  const Mesh parsed = render::ParseMeshText(text, ref.path, error);
  if (!error.empty() || parsed.empty()) {
    log::Error("mesh '{}': {}; the mesh is empty", ref.path, error);
    return {};
  }
  // A copy of its own that knows its file, so copies of the object (and scripts) see the path.
  auto data = std::make_shared<Data>(*parsed.data_);
  data->asset = ref;
  // Stored as a weak_ptr, so the cache itself never keeps a mesh in memory.
  cache[file.string()] = data;
  return Mesh(std::move(data));
}

// All checks run before any data is built, so a refused mesh comes back empty rather than half
// filled. Empty vertices with empty indices pass the checks.
Mesh Mesh::Create(std::string name, std::vector<Vec3> vertices, std::vector<uint32_t> indices,
                  std::vector<Vec3> normals, std::vector<Vec2> uvs) {
  if (indices.size() % 3 != 0) {
    log::Error("mesh '{}': {} indices is not a whole number of triangles", name, indices.size());
    return {};
  }
  for (uint32_t index : indices) {
    if (index >= vertices.size()) {
      log::Error("mesh '{}': index {} is beyond its {} vertices", name, index, vertices.size());
      return {};
    }
  }
  if (!normals.empty() && normals.size() != vertices.size()) {
    log::Error("mesh '{}': {} normals for {} vertices", name, normals.size(), vertices.size());
    return {};
  }
  if (!uvs.empty() && uvs.size() != vertices.size()) {
    log::Error("mesh '{}': {} texture coordinates for {} vertices", name, uvs.size(), vertices.size());
    return {};
  }
  auto data = std::make_shared<Data>();
  data->name = std::move(name);
  // Normals and bounds read the vertices and indices, so both must be worked out before the moves
  // below empty those vectors.
  if (normals.empty()) normals = ComputeNormals(vertices, indices);
  if (!vertices.empty()) {
    // Starting at the first vertex keeps the origin out of the box: vertices with x from 5 to 7
    // give 5 to 7, not 0 to 7.
    data->bounds = Bounds::FromMinMax(vertices.front(), vertices.front());
    for (const Vec3& v : vertices) data->bounds.Encapsulate(v);
  }
  data->vertices = std::move(vertices);
  data->normals = std::move(normals);
  data->uvs = std::move(uvs);
  data->indices = std::move(indices);
  return Mesh(std::move(data));
}

const AssetRef& Mesh::asset() const { return data_ ? data_->asset : kNoAsset; }
const std::string& Mesh::name() const { return data_ ? data_->name : kNoName; }
// The span points into the shared data and is valid only while some handle keeps that data alive.
// The same holds for the other spans and for the references returned above.
std::span<const Vec3> Mesh::vertices() const {
  return data_ ? std::span<const Vec3>(data_->vertices) : std::span<const Vec3>();
}
std::span<const Vec3> Mesh::normals() const {
  return data_ ? std::span<const Vec3>(data_->normals) : std::span<const Vec3>();
}
std::span<const Vec2> Mesh::uvs() const { return data_ ? std::span<const Vec2>(data_->uvs) : std::span<const Vec2>(); }
std::span<const uint32_t> Mesh::indices() const {
  return data_ ? std::span<const uint32_t>(data_->indices) : std::span<const uint32_t>();
}
Bounds Mesh::bounds() const { return data_ ? data_->bounds : Bounds{}; }

}  // namespace hw
