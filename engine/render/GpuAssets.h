#pragma once
// The GL side of assets: textures, render textures, font atlases and meshes, made on
// first use and kept while their asset lives. Needs the renderer's context current.
#include "engine/render/AssetData.h"
#include "engine/render/GlObjects.h"
#include "engine/ui/TextLayout.h"
#include "platform/Render.h"

#include <epoxy/gl.h>

#include <map>
#include <memory>

namespace hw::render {

class GpuAssets {
 public:
  GpuAssets();
  ~GpuAssets();
  GpuAssets(const GpuAssets&) = delete;
  GpuAssets& operator=(const GpuAssets&) = delete;

  /// GL buffers of a mesh: positions in slot 0, normals in 1, uvs in 2, triangles as
  /// 32-bit indices.
  struct Mesh {
    GLuint vertexArray = 0;
    GLsizei indexCount = 0;
  };

  /// The texture's GL texture (its colour picture for a render texture); a 1 × 1 white
  /// one for an empty handle.
  GLuint TextureOf(const Texture& texture);
  /// Makes the framebuffer of a render texture if it has none yet.
  void EnsureRenderTarget(Texture::Data& d);
  /// The font's coverage atlas (one red channel).
  GLuint AtlasOf(const text::BakedFont& font);
  /// The mesh's buffers, uploaded on first use.
  Mesh Upload(const hw::Mesh& mesh);
  GLuint whiteTexture() const { return white_; }

  /// Deletes what dead assets gave back, and the buffers of meshes that died.
  /// Slow: a pass over every uploaded mesh; once per frame.
  void CollectGarbage();

 private:
  struct Uploaded {
    std::weak_ptr<const hw::Mesh::Data> owner;
    MeshBuffers buffers;
  };

  std::map<const hw::Mesh::Data*, Uploaded> meshes_;
  GLuint white_ = 0;
};

}  // namespace hw::render
