// Model assets (read once per file and shared), the content check of model files, the
// skinning maths, and the ModelRenderer component that makes a model's nodes into objects.
#include "engine/render/AssetData.h"
#include "engine/render/ModelData.h"
#include "engine/animation/AnimationClipData.h"
#include "engine/content/ContentPaths.h"
#include "engine/render/ModelNodes.h"
#include "platform/Log.h"
#include "platform/World.h"

#include <fmt/format.h>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>

namespace hw {

namespace fs = std::filesystem;

namespace {

// Models by file: a file is read once and shared.
std::map<std::string, std::shared_ptr<const Model::Data>, std::less<>>& Cache() {
  static std::map<std::string, std::shared_ptr<const Model::Data>, std::less<>> cache;
  return cache;
}

// Problems pile up here until TakeModelLoadErrors collects them.
std::vector<std::string>& LoadErrors() {
  static std::vector<std::string> errors;
  return errors;
}

void Report(std::string line) {
  // Logged first, because the move below empties the line.
  log::Error("{}", line);
  LoadErrors().push_back(std::move(line));
}

// asset() returns a reference, so an empty model needs an object that outlives the call.
const AssetRef kNoAsset;

// The comparison is case-sensitive: ".GLB" does not count.
bool IsModelFile(const fs::path& file) { return file.extension() == ".glb" || file.extension() == ".gltf"; }

// Reads and parses one model file; null with `error` set when it cannot be used.
std::shared_ptr<Model::Data> ReadModel(const ContentRoot& root, const std::string& path, const fs::path& file,
                                       std::string& error) {
  if (!IsModelFile(path)) {
    error = "a model is a .glb or .gltf file";
    return nullptr;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = fmt::format("cannot open {}", file.generic_string());
    return nullptr;
  }
  // The stream buffer iterators take every byte, whitespace included. The extra parentheses keep
  // this from being parsed as a function declaration.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The parent folder stays relative to the content root: "models/car/car.glb" gives "models/car".
  return ParseGltf(bytes, path, root.folder(), fs::path(path).parent_path().generic_string(), error);
}

}  // namespace

// An empty reference quietly gives an empty model. A failure is reported and also gives an empty
// model, but is not cached, so the next call tries the file again.
Model Model::Load(const ContentRoot& root, const AssetRef& ref) {
  if (ref.empty()) return {};
  const ResolvedPath resolved = root.Resolve(ref.path);
  if (!resolved) {
    Report(fmt::format("model: {}", resolved.error));
    return {};
  }
  // Keyed by the resolved file, so references that resolve to the same file share one model.
  const std::string file = resolved.file.string();
  auto& cache = Cache();
  if (auto it = cache.find(file); it != cache.end()) return Model(it->second);
  std::string error;
  std::shared_ptr<Data> data = ReadModel(root, ref.path, resolved.file, error);
  if (!data) {
    Report(fmt::format("model \"{}\": {}", ref.path, error));
    return {};
  }
  // These do not stop the model from being used. They are reported when the file is read, not on
  // later cache hits.
  for (const std::string& problem : data->problems) Report(problem);
  std::shared_ptr<const Data> shared = std::move(data);
  cache.emplace(file, shared);
  return Model(std::move(shared));
}

const AssetRef& Model::asset() const { return data_ ? data_->asset : kNoAsset; }

// The span looks into the shared data, so it must not outlive the last holder of that data. The
// same goes for materials().
std::span<const AnimationClip> Model::clips() const {
  return data_ ? std::span<const AnimationClip>(data_->clips) : std::span<const AnimationClip>();
}

// Takes the first clip whose name matches exactly; an empty clip means none did.
AnimationClip Model::FindClip(std::string_view name) const {
  for (const AnimationClip& clip : clips()) {
    if (clip.name() == name) return clip;
  }
  return {};
}

std::vector<std::string> Model::boneNames() const {
  std::vector<std::string> out;
  if (!data_) return out;
  for (const ModelNodeInfo& node : data_->nodes) {
    if (node.isBone) out.push_back(node.name);
  }
  return out;
}

std::span<const Material> Model::materials() const {
  return data_ ? std::span<const Material>(data_->materials) : std::span<const Material>();
}

Bounds Model::bounds() const { return data_ ? data_->bounds : Bounds{}; }

std::vector<std::string> TakeModelLoadErrors() {
  std::vector<std::string> out;
  // The swap leaves the list empty, so each error is handed out once.
  out.swap(LoadErrors());
  return out;
}

// A count of 1 means only the cache still holds the model. Loading it later reads the file again.
void ForgetUnusedModels() { std::erase_if(Cache(), [](const auto& entry) { return entry.second.use_count() == 1; }); }

// Returns the first failure as text, or an empty string when there is none. Stricter than Load: a
// problem that Load merely reports fails the check here. Files are read directly, without touching
// the cache.
std::string CheckModelFiles(const ContentRoot& root) {
  std::vector<fs::path> files;
  std::error_code ec;
  // A missing models folder sets the error code, so the loop is skipped and the check finds
  // nothing to fail.
  for (fs::recursive_directory_iterator it(root.folder() / "models", ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code fileEc;
    if (it->is_regular_file(fileEc) && IsModelFile(it->path())) files.push_back(it->path());
  }
  // Directory order is unspecified; sorting makes the same file come up first on each run.
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    const std::string path = file.lexically_relative(root.folder()).generic_string();
    std::string error;
    const std::shared_ptr<Model::Data> data = ReadModel(root, path, file, error);
    if (!data) return fmt::format("{}: {}", file.generic_string(), error);
    if (!data->problems.empty()) return fmt::format("{}: {}", file.generic_string(), data->problems.front());
  }
  return {};
}

// ---- skinning --------------------------------------------------------------------------

void skinning::JointMatrices(const ModelSkin& skin, std::span<const Mat4> nodeWorld, std::vector<Mat4>& out) {
  out.resize(skin.joints.size());
  for (size_t i = 0; i < skin.joints.size(); ++i) {
    const size_t node = static_cast<size_t>(skin.joints[i]);
    // The inverse bind matrix takes a vertex into the joint's space, and the node's matrix takes
    // it to where the joint is now. With a joint bound at x = 2 and now at x = 5, a vertex at 3
    // becomes 1, then 6. A joint index outside the nodes, negative ones included, uses identity
    // for the node.
    out[i] = (node < nodeWorld.size() ? nodeWorld[node] : Mat4(1)) * skin.inverseBind[i];
  }
}

// Blends up to four joint matrices per vertex and applies the sum, so results are in the space the
// joint matrices lead to. Joints, weights and normals must be there for each vertex.
void skinning::SkinVertices(const ModelPrimitive& primitive, std::span<const Mat4> jointMatrices,
                            std::vector<Vec3>& positions, std::vector<Vec3>& normals) {
  const auto source = primitive.geometry.vertices();
  const auto sourceNormals = primitive.geometry.normals();
  positions.resize(source.size());
  normals.resize(source.size());
  for (size_t v = 0; v < source.size(); ++v) {
    Mat4 m(0);
    for (size_t k = 0; k < 4; ++k) {
      const size_t slot = primitive.joints[v][k];
      // Weights are used as given and should add up to 1: 0.75 of a shift by 4 and 0.25 of no
      // shift moves the vertex by 3. A slot beyond the matrices adds nothing.
      if (slot < jointMatrices.size()) m += primitive.weights[v][static_cast<int>(k)] * jointMatrices[slot];
    }
    positions[v] = Vec3(m * Vec4(source[v], 1));
    // The 3 × 3 part leaves out translation, which must not affect a direction; blending and
    // scaling change the length, so it is restored.
    normals[v] = Ray::Normalised(glm::mat3(m) * sourceNormals[v]);
  }
}

// ---- the model's objects -----------------------------------------------------------------

ModelNode::~ModelNode() {
  // Clears the renderer's pointer to this object. The renderer's destructor clears `owner` in
  // turn, so either side may go first.
  if (owner) owner->ForgetNode(*this);
}

bool ModelNode::RestValue(int property, Vec4& out) const {
  // The sign is tested before the cast, since a negative index would turn into a huge one.
  if (!owner || !owner->model || node < 0 || static_cast<size_t>(node) >= owner->model.data()->nodes.size()) return false;
  const ModelNodeInfo& info = owner->model.data()->nodes[static_cast<size_t>(node)];
  switch (static_cast<AnimatedProperty>(property)) {
    case AnimatedProperty::LocalPosition: out = Vec4(info.position, 0); return true;
    case AnimatedProperty::LocalScale: out = Vec4(info.scale, 0); return true;
    case AnimatedProperty::LocalRotation: out = Vec4(info.rotation.x, info.rotation.y, info.rotation.z, info.rotation.w); return true;
    default: return false;
  }
}

void ModelNode::Describe(ComponentType<ModelNode>&) {}

HW_REGISTER_COMPONENT(ModelNode);

ModelRenderer::~ModelRenderer() {
  for (GameObject* node : nodes_) {
    if (!node) continue;
    // The marker may have been taken over by another renderer since, and then its owner is left
    // alone.
    if (auto* marker = node->GetComponent<ModelNode>(); marker && marker->owner == this) marker->owner = nullptr;
  }
}

void ModelRenderer::ForgetNode(const Component& marker) {
  for (GameObject*& node : nodes_) {
    // The slot is emptied, not erased: positions in nodes_ match the model's node indices, and
    // erasing would shift the later ones.
    if (node == &marker.gameObject()) node = nullptr;
  }
}

// Gives the first node of that name. Null means no such node, or that its object is gone.
GameObject* ModelRenderer::FindBone(std::string_view nodeName) const {
  if (!model) return nullptr;
  const auto& nodes = model.data()->nodes;
  for (size_t i = 0; i < nodes.size() && i < nodes_.size(); ++i) {
    if (nodes[i].name == nodeName) return nodes_[i];
  }
  return nullptr;
}

void ModelRenderer::Awake() { Rebuild(); }

// Lets go of the old nodes' markers, then finds or creates one object per model node and puts it
// in its rest pose. Objects of the previous model are not destroyed here.
void ModelRenderer::Rebuild() {
  for (GameObject* node : nodes_) {
    if (!node) continue;
    if (auto* marker = node->GetComponent<ModelNode>(); marker && marker->owner == this) marker->owner = nullptr;
  }
  nodes_.clear();
  // NodeWorldMatrices compares this with `model` and refuses to answer while the two differ.
  built_ = model;
  if (!model) return;
  const auto& nodes = model.data()->nodes;
  nodes_.reserve(nodes.size());
  for (const ModelNodeInfo& node : nodes) {
    // Only earlier nodes are in nodes_ by now, so the model must list a parent before its
    // children.
    GameObject& parent = node.parent < 0 ? gameObject() : *nodes_[static_cast<size_t>(node.parent)];
    GameObject* object = nullptr;
    for (const auto& child : parent.children()) {
      // An existing child of the same name is reused, so rebuilding the same model does not add a
      // second set of objects.
      if (child->name() == node.name && !child->destroyed()) {
        object = child.get();
        break;
      }
    }
    if (!object) object = &world().CreateObject(node.name, &parent);
    object->transform.SetLocalPosition(node.position);
    object->transform.SetLocalRotation(node.rotation);
    object->transform.SetLocalScale(node.scale);
    object->SetLayer(gameObject().layer());
    ModelNode* marker = object->GetComponent<ModelNode>();
    if (!marker) marker = &object->AddComponent<ModelNode>();
    marker->owner = this;
    // Read before the push below, so it is this node's own index.
    marker->node = static_cast<int>(nodes_.size());
    nodes_.push_back(object);
  }
  if (Animation* animation = gameObject().GetComponent<Animation>()) {
    for (const AnimationClip& clip : model.clips()) {
      // A state already under that name stays, so a clip set up beforehand wins over the model's.
      if (!animation->GetState(clip.name())) animation->AddClip(clip, clip.name());
    }
  }
}

// Fills one world matrix per model node, parents first, so a child can build on its parent's
// finished entry. Returns false and leaves `out` alone when there is no model or it has changed
// since Rebuild.
bool ModelRenderer::NodeWorldMatrices(std::vector<Mat4>& out) const {
  if (!model || built_ != model) return false;
  const auto& nodes = model.data()->nodes;
  out.resize(nodes.size());
  const Mat4 root = transform().localToWorldMatrix();
  for (size_t i = 0; i < nodes.size(); ++i) {
    const GameObject* object = i < nodes_.size() ? nodes_[i] : nullptr;
    if (!object) {
      // A node whose object is gone stays where its rest pose puts it.
      const int parent = nodes[i].parent;
      out[i] = (parent < 0 ? root : out[static_cast<size_t>(parent)]) * nodes[i].LocalMatrix();
      continue;
    }
    const int parent = nodes[i].parent;
    // Null when the parent's object is gone; the node then takes its matrix from its own transform
    // below.
    const GameObject* expected = parent < 0 ? &gameObject() : nodes_[static_cast<size_t>(parent)];
    const Transform& t = object->transform;
    // Applied right to left: scale, then rotation, then translation.
    const Mat4 local = glm::translate(Mat4(1), t.localPosition()) * glm::mat4_cast(t.localRotation()) *
                       glm::scale(Mat4(1), t.localScale());
    if (object->parent() == expected && expected) {
      out[i] = (parent < 0 ? root : out[static_cast<size_t>(parent)]) * local;
    } else {
      out[i] = t.localToWorldMatrix();  // moved elsewhere in the tree
    }
  }
  return true;
}

void ModelRenderer::Describe(ComponentType<ModelRenderer>& type) {
  DescribeRenderer(type);
  type.Field("model", &ModelRenderer::model);
}

HW_REGISTER_COMPONENT(ModelRenderer);

}  // namespace hw
