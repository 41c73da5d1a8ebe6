#pragma once
// Models: glTF 2.0 files (.glb, or .gltf with its buffers and pictures beside it) holding
// meshes, their materials, skeletons and the skeletons' clips; and the ModelRenderer
// component that puts one on an object.
//
// A model on an object is a tree of objects below it, one per node of the file (the
// skeleton's bones among them), named as the file names them. Clips of the model move
// those objects as any clip moves objects (platform/Animation.h), so "idle", "walk" or
// "Fire" play through the object's Animation component by name. Because bones are plain
// objects, anything can hang below a bone (a weapon in a hand, a body part's collider),
// and anything that moves a bone (a clip, a physics body of a ragdoll, game code) moves
// the skin drawn over it: skinning reads the bones where they are when the frame is drawn.
//
// A clip of a model is also an asset on its own: "models/zombie.glb#walk" names the clip
// "walk" of that file wherever a clip path goes (an Animation's `clips` and `clip`).
//
// Axes: glTF files are right-handed with +Y up and the model facing +Z; the game's axes
// are left-handed (x right, y up, z forward). Loading mirrors x, so a model exported
// facing +Z faces the object's forward axis with its right hand on the object's right.
#include "platform/Animation.h"
#include "platform/Assets.h"
#include "platform/Geometry.h"
#include "platform/Render.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hw {

/// A model asset: a glTF 2.0 file under content/. See Assets.h for the rules all asset
/// handles share. A malformed file (not glTF, broken buffers, indices out of range)
/// gives an empty model and one error naming the file and what is wrong; a picture it
/// names that is missing gives an error naming the file and the picture, and the model
/// loads with that material untextured.
class Model {
 public:
  struct Data;

  Model() = default;
  /// Engine use: wraps loaded data.
  explicit Model(std::shared_ptr<const Data> data) : data_(std::move(data)) {}
  /// A .glb or .gltf file under the content folder `root`.
  static Model Load(const ContentRoot& root, const AssetRef& ref);

  bool empty() const { return !data_; }
  explicit operator bool() const { return !empty(); }
  const AssetRef& asset() const;

  /// Its clips, one per animation of the file, each named as the file names it.
  std::span<const AnimationClip> clips() const;
  /// The clip of that name; empty when the model has none.
  AnimationClip FindClip(std::string_view name) const;
  /// Names of the nodes that are bones of a skin, in the file's order.
  std::vector<std::string> boneNames() const;
  /// The materials of its meshes, in the file's order (one Standard material each).
  std::span<const Material> materials() const;
  /// Box around its meshes in their rest pose, in the model's own space.
  Bounds bounds() const;

  bool operator==(const Model& other) const { return data_ == other.data_; }
  /// Engine use: the shared data.
  const std::shared_ptr<const Data>& data() const { return data_; }

 private:
  std::shared_ptr<const Data> data_;
};

/// Draws a model at its object. When it is first created (Awake) it makes one child
/// object per node of the model below its object, named as the file names them and
/// placed in the model's rest pose; objects of those names that are already there (a
/// template copy, or objects a scene put there to hang things on a bone) are taken as
/// the nodes and put in the rest pose. The model's clips are added to an Animation
/// component on the same object under their names, unless it already has a clip of
/// that name; so with a model whose file has "walk", `animation.CrossFade("walk")` plays.
///
/// `materials` (from Renderer), when not empty, replace the model's materials in order
/// (a zombie variant's clothing colour); the model's own are used for the rest.
class ModelRenderer : public Renderer {
 public:
  /// The model. Changing it after Awake takes effect at the next Rebuild.
  Model model;

  /// The object of the node of that name (a bone: "Hand.R"), anywhere in the model's
  /// tree; null when the model has no such node or the object has gone.
  GameObject* FindBone(std::string_view nodeName) const;
  /// The objects of the model's nodes, in the file's order (parents before children);
  /// null where one has been destroyed.
  std::span<GameObject* const> nodeObjects() const { return nodes_; }
  /// Makes (or finds) the node objects for `model` again and adds its clips, as at Awake.
  void Rebuild();

  ModelRenderer() = default;
  ~ModelRenderer() override;
  void Awake() override;
  static void Describe(ComponentType<ModelRenderer>& type);

  /// Engine use: the world matrix of each node of the model, in its file order, from
  /// the node objects where they are now (a node whose object has gone stays in its rest
  /// pose below its parent). False when there is no model or the nodes are not built.
  bool NodeWorldMatrices(std::vector<Mat4>& out) const;
  /// Engine use: a node object is going.
  void ForgetNode(const Component& marker);

 private:
  std::vector<GameObject*> nodes_;
  Model built_;
};

}  // namespace hw
