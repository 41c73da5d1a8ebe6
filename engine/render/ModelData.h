#pragma once
// What a Model handle holds (read from a glTF file by GltfLoader.cpp), where model
// loads report their errors, and the skinning maths the renderers and tests share.
//
// Everything here is already in the game's axes (x mirrored from glTF's), with triangles
// wound counter-clockwise seen from the front as every engine mesh is.
#include "platform/Model.h"

#include <cstdint>
#include <filesystem>
#include <array>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hw {

/// One node of the file: a transform in its parent's space, maybe a mesh and a skin.
struct ModelNodeInfo {
  /// Unique among its siblings, without '/' (so a relative path finds it).
  std::string name;
  /// Index of the parent node; -1 for a root of the model.
  int parent = -1;
  /// Relative path from the model's object ("Armature/Hips/Spine").
  std::string path;
  Vec3 position{0};
  Quat rotation{1, 0, 0, 0};
  Vec3 scale{1};
  int mesh = -1;
  int skin = -1;
  bool isBone = false;

  Mat4 LocalMatrix() const;
};

/// One draw of a mesh: triangles of one material.
struct ModelPrimitive {
  /// Positions, normals, texture coordinates and indices (also usable as a collider).
  Mesh geometry;
  /// Per vertex, for skinned meshes (empty otherwise): four joint slots of the skin and
  /// their weights (summing to 1).
  std::vector<std::array<std::uint16_t, 4>> joints;
  std::vector<Vec4> weights;
  /// Index into the model's materials; -1: the default material.
  int material = -1;
};

struct ModelMesh {
  std::string name;
  std::vector<ModelPrimitive> primitives;
};

struct ModelSkin {
  std::string name;
  /// Node index of each joint slot.
  std::vector<int> joints;
  /// Per joint slot: from the model's space to the joint's space in the bind pose.
  std::vector<Mat4> inverseBind;
};

struct Model::Data {
  AssetRef asset;
  /// Parents before children.
  std::vector<ModelNodeInfo> nodes;
  std::vector<ModelMesh> meshes;
  std::vector<ModelSkin> skins;
  std::vector<Material> materials;
  std::vector<AnimationClip> clips;
  Bounds bounds;
  /// Loaded, but with faults (a missing picture): one line each, naming the file.
  std::vector<std::string> problems;
};

/// Reads a glTF file's bytes (JSON .gltf, or binary .glb). `label` is its content path
/// (named in errors and in its clips' asset paths); `folder` is the content folder path
/// of the file's folder, where relative buffer and picture names are looked up (only
/// files inside the content folder are read). Returns null and sets `error` when the
/// file cannot be used; faults that leave a usable model go to Data::problems.
std::shared_ptr<Model::Data> ParseGltf(std::string_view bytes, const std::string& label,
                                       const std::filesystem::path& contentRoot, const std::string& folder,
                                       std::string& error);

/// The error lines of model loads since the last call (failed loads and loads with
/// problems), oldest first.
std::vector<std::string> TakeModelLoadErrors();
/// Forgets loaded models nothing else holds.
void ForgetUnusedModels();
/// The content check of every file under the content folder's models/: the first
/// problem of a .glb or .gltf file, naming it; empty when all load cleanly.
std::string CheckModelFiles(const ContentRoot& root);

namespace skinning {

/// The skin matrix of each joint slot: the joint node's world matrix × its inverse bind
/// matrix, so a bind-pose vertex goes straight to where the bones put it in the world.
/// (A skinned mesh's own node transform plays no part, as glTF has it.)
void JointMatrices(const ModelSkin& skin, std::span<const Mat4> nodeWorld, std::vector<Mat4>& out);

/// Skins positions and normals on the processor: the reference the GPU's skinning is
/// checked against, and what bounds and tests use.
void SkinVertices(const ModelPrimitive& primitive, std::span<const Mat4> jointMatrices, std::vector<Vec3>& positions,
                  std::vector<Vec3>& normals);

}  // namespace skinning

}  // namespace hw
