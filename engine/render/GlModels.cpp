/*
 * Gathers the models of a world into instanced draw batches whose matrices the GPU reads from
 * buffer textures. Prepare comes first: it uploads new meshes, writes the node and joint matrices
 * of each active model into one shared list, and records an item per primitive. Batches then culls
 * and groups those items for one view and writes, per instance, the index of its first matrix.
 * Bind attaches both buffer textures and must follow Batches, since each write moves on to another
 * buffer of a ring. The calls that touch OpenGL need its context current.
 */
#include "engine/render/GlModels.h"

#include "platform/World.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <tuple>

namespace hw::render {

namespace {

// A bone matrix as three rows (the fourth is always 0 0 0 1).
void AppendRows(const Mat4& m, std::vector<Vec4>& rows) {
  // Matrices are stored by column, so m[c][r] gathers row r. Each matrix takes three entries,
  // which is why indices elsewhere are the row count divided by 3.
  for (int r = 0; r < 3; ++r) rows.emplace_back(m[0][r], m[1][r], m[2][r], m[3][r]);
}

// The six planes of a view (inward normals), for culling spheres.
std::array<Vec4, 6> FrustumPlanes(const Mat4& vp) {
  std::array<Vec4, 6> planes;
  const Vec4 row0(vp[0][0], vp[1][0], vp[2][0], vp[3][0]);
  const Vec4 row1(vp[0][1], vp[1][1], vp[2][1], vp[3][1]);
  const Vec4 row2(vp[0][2], vp[1][2], vp[2][2], vp[3][2]);
  const Vec4 row3(vp[0][3], vp[1][3], vp[2][3], vp[3][3]);
  // A point is in view when each clip coordinate lies between -w and w; x >= -w, for example,
  // becomes (row3 + row0) · p >= 0.
  planes = {row3 + row0, row3 - row0, row3 + row1, row3 - row1, row3 + row2, row3 - row2};
  for (Vec4& p : planes) {
    // Scaling the normals to length 1 makes the plane test a distance in world units, comparable
    // with a sphere's radius.
    const float len = glm::length(Vec3(p));
    if (len > 0) p /= len;
  }
  return planes;
}

// Rejects a sphere only when it lies wholly behind one plane: at distance -3, radius 2 is culled
// and radius 4 kept. Near the frustum's corners a sphere outside may still pass, which costs a
// draw but loses nothing visible.
bool SphereInside(const std::array<Vec4, 6>& planes, Vec3 centre, float radius) {
  for (const Vec4& p : planes) {
    if (glm::dot(Vec3(p), centre) + p.w < -radius) return false;
  }
  return true;
}

}  // namespace

void ModelDrawer::StreamTexture::Make(GLenum textureFormat) {
  format = textureFormat;
  glGenBuffers(kRing, buffers);
  glGenTextures(kRing, textures);
  for (int i = 0; i < kRing; ++i) {
    glBindBuffer(GL_TEXTURE_BUFFER, buffers[i]);
    capacity[i] = 4096;
    glBufferData(GL_TEXTURE_BUFFER, capacity[i], nullptr, GL_STREAM_DRAW);
    glBindTexture(GL_TEXTURE_BUFFER, textures[i]);
    // The texture reads whatever storage the buffer has, so Write can enlarge the buffer without
    // attaching it again.
    glTexBuffer(GL_TEXTURE_BUFFER, format, buffers[i]);
  }
}

void ModelDrawer::StreamTexture::Release() {
  glDeleteTextures(kRing, textures);
  glDeleteBuffers(kRing, buffers);
}

// Taking the next buffer of the ring leaves the data of the last few writes intact for draws that
// still use it. The ring advances even when there is nothing to write.
void ModelDrawer::StreamTexture::Write(const void* data, GLsizeiptr bytes) {
  current = (current + 1) % kRing;
  glBindBuffer(GL_TEXTURE_BUFFER, buffers[current]);
  if (bytes > capacity[current]) {
    // At least doubling keeps reallocations rare: from 4096, a need of 5000 bytes gives 8192, and
    // one of 20000 gives 20000.
    capacity[current] = std::max(bytes, capacity[current] * 2);
    glBufferData(GL_TEXTURE_BUFFER, capacity[current], nullptr, GL_STREAM_DRAW);
  }
  if (bytes > 0) glBufferSubData(GL_TEXTURE_BUFFER, 0, bytes, data);
}

ModelDrawer::ModelDrawer() {
  bones_.Make(GL_RGBA32F);
  instances_.Make(GL_R32I);
}

ModelDrawer::~ModelDrawer() {
  for (auto& [key, part] : parts_) part.buffers.Release();
  bones_.Release();
  instances_.Release();
}

// Buffers are cached by the primitive's address. Prepare keeps pointers to the returned parts, so
// elements of parts_ must stay in place while others are added.
const ModelDrawer::Part& ModelDrawer::Upload(const std::shared_ptr<const Model::Data>& owner,
                                             const ModelPrimitive& primitive) {
  auto it = parts_.find(&primitive);
  // An address reused by a new model after the old one died is a different mesh.
  if (it != parts_.end() && !it->second.owner.expired()) return it->second;
  if (it != parts_.end()) it->second.buffers.Release();
  struct V {
    Vec3 p, n;
    Vec2 uv;
    std::array<std::uint16_t, 4> joints;
    Vec4 weights;
  };
  const hw::Mesh& mesh = primitive.geometry;
  const auto positions = mesh.vertices();
  const auto normals = mesh.normals();
  const auto uvs = mesh.uvs();
  const bool skinned = !primitive.joints.empty();
  std::vector<V> vertices(positions.size());
  // Texture coordinates may be missing or short, but normals must match the positions in number,
  // as must joints and weights on a skinned primitive. An unskinned vertex gets full weight on
  // joint 0.
  for (size_t i = 0; i < vertices.size(); ++i) {
    vertices[i] = {positions[i], normals[i], i < uvs.size() ? uvs[i] : Vec2(0),
                   skinned ? primitive.joints[i] : std::array<std::uint16_t, 4>{0, 0, 0, 0},
                   skinned ? primitive.weights[i] : Vec4(1, 0, 0, 0)};
  }
  Part part;
  part.owner = owner;
  part.buffers = MeshBuffers::Make(vertices.data(), vertices.size(), sizeof(V),
                                   {{0, 3, GL_FLOAT, offsetof(V, p)},
                                    {1, 3, GL_FLOAT, offsetof(V, n)},
                                    {2, 2, GL_FLOAT, offsetof(V, uv)},
                                    {4, 4, GL_UNSIGNED_SHORT, offsetof(V, joints), true},
                                    {5, 4, GL_FLOAT, offsetof(V, weights)}},
                                   mesh.indices());
  return parts_[&primitive] = part;
}

void ModelDrawer::Prepare(World& world) {
  for (auto it = parts_.begin(); it != parts_.end();) {
    if (it->second.owner.expired()) {
      it->second.buffers.Release();
      it = parts_.erase(it);
    } else {
      ++it;
    }
  }
  // Items hold plain pointers to parts and renderers, so they must not be used after a renderer is
  // destroyed, until the next Prepare rebuilds them.
  items_.clear();
  boneRows_.clear();
  for (const ModelRenderer* renderer : world.FindComponents<ModelRenderer>()) {
    if (!renderer->isActiveAndEnabled() || !renderer->NodeWorldMatrices(nodeWorld_)) continue;
    const std::shared_ptr<const Model::Data>& data = renderer->model.data();
    // Nodes first (parts without a skin stand on them), then each skin's joints.
    const int nodeBase = static_cast<int>(boneRows_.size() / 3);
    for (const Mat4& m : nodeWorld_) AppendRows(m, boneRows_);
    std::vector<int> skinBase(data->skins.size());
    for (size_t s = 0; s < data->skins.size(); ++s) {
      // If the first model has 5 nodes and a skin of 20 joints, its nodes start at 0, its skin at
      // 5, and the next model's nodes at 25.
      skinBase[s] = static_cast<int>(boneRows_.size() / 3);
      skinning::JointMatrices(data->skins[s], nodeWorld_, joints_);
      for (const Mat4& m : joints_) AppendRows(m, boneRows_);
    }
    // One sphere round the whole model, from its rest-pose box (clips move within a
    // margin of it; a ragdoll may fling limbs further, so the margin is generous).
    const Mat4 toWorld = renderer->transform().localToWorldMatrix();
    const Bounds b = data->bounds;
    const Vec3 centre(toWorld * Vec4(b.center, 1));
    // The largest axis scale keeps the sphere big enough under uneven scaling. With extents of
    // length 3 and scale 2 the radius is (4.5 + 0.5) * 2 = 10.
    const float scale = std::max({glm::length(Vec3(toWorld[0])), glm::length(Vec3(toWorld[1])), glm::length(Vec3(toWorld[2]))});
    const float radius = (glm::length(b.extents) * 1.5f + 0.5f) * scale;
    for (size_t n = 0; n < data->nodes.size(); ++n) {
      const ModelNodeInfo& node = data->nodes[n];
      if (node.mesh < 0) continue;
      const ModelMesh& mesh = data->meshes[static_cast<size_t>(node.mesh)];
      for (const ModelPrimitive& prim : mesh.primitives) {
        Item item;
        item.part = &Upload(data, prim);
        const bool skinned = node.skin >= 0 && !prim.joints.empty();
        item.boneBase = skinned ? skinBase[static_cast<size_t>(node.skin)] : nodeBase + static_cast<int>(n);
        const size_t m = static_cast<size_t>(prim.material);
        // A material set on the renderer overrides the model's own in the same slot; with neither,
        // the item's material stays empty.
        if (prim.material >= 0 && m < renderer->materials.size() && renderer->materials[m]) {
          item.material = renderer->materials[m];
        } else if (prim.material >= 0 && m < data->materials.size()) {
          item.material = data->materials[m];
        }
        item.renderer = renderer;
        item.centre = centre;
        item.radius = radius;
        item.layer = renderer->gameObject().layer();
        item.castShadows = renderer->castShadows;
        items_.push_back(std::move(item));
      }
    }
  }
  bones_.Write(boneRows_.data(), static_cast<GLsizeiptr>(boneRows_.size() * sizeof(Vec4)));
}

std::vector<ModelDrawer::Batch> ModelDrawer::Batches(LayerMask cullingMask, const Mat4& viewProjection,
                                                     bool shadowCasters) {
  const std::array<Vec4, 6> planes = FrustumPlanes(viewProjection);
  std::vector<const Item*> seen;
  seen.reserve(items_.size());
  for (const Item& item : items_) {
    if (!cullingMask.Contains(item.layer) || (shadowCasters && !item.castShadows)) continue;
    if (!SphereInside(planes, item.centre, item.radius)) continue;
    seen.push_back(&item);
  }
  // Sorting brings equal mesh and material pairs together, so one pass can merge them.
  std::stable_sort(seen.begin(), seen.end(), [](const Item* a, const Item* b) {
    return std::tie(a->part, a->material.data()) < std::tie(b->part, b->material.data());
  });
  std::vector<Batch> batches;
  std::vector<std::int32_t> instances;
  instances.reserve(seen.size());
  for (const Item* item : seen) {
    // Sorted items A/red, A/red, B/red make two batches, with first instances 0 and 2 and counts 2
    // and 1.
    if (batches.empty() || batches.back().vertexArray != item->part->buffers.vertexArray ||
        !(batches.back().material == item->material)) {
      Batch b;
      b.vertexArray = item->part->buffers.vertexArray;
      b.indexCount = item->part->buffers.indexCount;
      b.material = item->material;
      b.renderer = item->renderer;
      b.firstInstance = static_cast<int>(instances.size());
      b.transparent = item->material && item->material.HasParameter("_Color") && item->material.color().w < 0.999f;
      batches.push_back(std::move(b));
    }
    Batch& b = batches.back();
    // A running mean of the instance centres: 0, 4 and 8 along an axis give 0, then 2, then 4.
    b.centre = (b.centre * static_cast<float>(b.instanceCount) + item->centre) / static_cast<float>(b.instanceCount + 1);
    ++b.instanceCount;
    instances.push_back(item->boneBase);
  }
  instances_.Write(instances.data(), static_cast<GLsizeiptr>(instances.size() * sizeof(std::int32_t)));
  lastInstances_ = static_cast<int>(instances.size());
  return batches;
}

void ModelDrawer::Bind(int boneUnit, int instanceUnit) const {
  glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + boneUnit));
  glBindTexture(GL_TEXTURE_BUFFER, bones_.texture());
  glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + instanceUnit));
  glBindTexture(GL_TEXTURE_BUFFER, instances_.texture());
  glActiveTexture(GL_TEXTURE0);
}

}  // namespace hw::render
