#pragma once
// Models on the GPU: the meshes of every ModelRenderer, skinned on the GPU and drawn
// instanced. Once a frame Prepare gathers the models and writes every node's and every
// skin joint's matrix into one buffer texture (three texels a matrix); then each pass
// (the sun's shadow map, each camera) asks for the batches it sees: one per mesh part
// and material, holding every model instance that shows it, so two hundred zombies of
// one kind cost a few draws. A mesh part without a skin is drawn as if skinned to one
// bone, its node. Needs the renderer's context current.
#include "engine/render/GlObjects.h"
#include "engine/render/ModelData.h"
#include "platform/Render.h"

#include <epoxy/gl.h>

#include <map>
#include <memory>
#include <vector>

namespace hw::render {

class ModelDrawer {
 public:
  ModelDrawer();
  ~ModelDrawer();
  ModelDrawer(const ModelDrawer&) = delete;
  ModelDrawer& operator=(const ModelDrawer&) = delete;

  /// The frame's models: their matrices computed and uploaded. Drops the buffers of
  /// models that died.
  void Prepare(World& world);

  /// Instances of one mesh part in one material.
  struct Batch {
    GLuint vertexArray = 0;
    GLsizei indexCount = 0;
    Material material;
    /// The renderer of the first instance (named in errors about its material).
    const ModelRenderer* renderer = nullptr;
    /// Into the instance buffer bound by Bind.
    int firstInstance = 0;
    int instanceCount = 0;
    /// Mean position of the instances, where the lights are picked for the batch.
    Vec3 centre{0};
    bool transparent = false;
  };

  /// What a pass draws: the prepared models on `cullingMask`'s layers inside the view of
  /// `viewProjection` (casting shadows only, for the shadow map), batched; uploads the
  /// instance list they read.
  std::vector<Batch> Batches(LayerMask cullingMask, const Mat4& viewProjection, bool shadowCasters);
  /// Binds the bone and instance buffers on texture units `boneUnit` and `instanceUnit`.
  void Bind(int boneUnit, int instanceUnit) const;

  /// Model instances in the last Batches call.
  int instancesDrawn() const { return lastInstances_; }

 private:
  struct Part {
    std::weak_ptr<const Model::Data> owner;
    MeshBuffers buffers;
  };
  struct Item {
    const Part* part = nullptr;
    Material material;
    const ModelRenderer* renderer = nullptr;
    int boneBase = 0;
    Vec3 centre{0};
    float radius = 0;
    int layer = 0;
    bool castShadows = true;
  };
  const Part& Upload(const std::shared_ptr<const Model::Data>& owner, const ModelPrimitive& primitive);

  // A buffer texture written anew each time it is used: a ring of buffers, so a write
  // never waits for a draw still reading the one before, each grown as needed and never
  // shrunk (no fresh memory every frame).
  struct StreamTexture {
    static constexpr int kRing = 4;
    GLuint buffers[kRing] = {}, textures[kRing] = {};
    GLsizeiptr capacity[kRing] = {};
    GLenum format = 0;
    int current = 0;
    void Make(GLenum textureFormat);
    void Release();
    void Write(const void* data, GLsizeiptr bytes);
    GLuint texture() const { return textures[current]; }
  };

  std::map<const ModelPrimitive*, Part> parts_;
  std::vector<Item> items_;
  std::vector<Vec4> boneRows_;
  std::vector<Mat4> nodeWorld_, joints_;
  StreamTexture bones_, instances_;
  int lastInstances_ = 0;
};

}  // namespace hw::render
