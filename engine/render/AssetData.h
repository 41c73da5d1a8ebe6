#pragma once
// What the asset handles of Render.h and Geometry.h hold, shared by the asset loaders,
// the null renderer and the OpenGL renderer. GL objects made for an asset are released
// through ReleaseGpuObject when the asset goes, so the renderer can delete them on the
// thread and context that made them.
#include "platform/Geometry.h"
#include "platform/Render.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace hw {

namespace render {

/// A GL object of one kind, given back when its asset dies.
enum class GpuKind { Texture, Buffer, VertexArray, Framebuffer, Renderbuffer };
/// Called by asset destructors; the renderer deletes queued objects at its next frame.
void ReleaseGpuObject(GpuKind kind, unsigned name);
/// The renderer drains the queue (with its context current).
void DrainReleasedGpuObjects(const std::function<void(GpuKind, unsigned)>& destroy);

}  // namespace render

struct Texture::Data {
  AssetRef asset;
  int width = 0;
  int height = 0;
  /// RGBA8, rows from the top; empty for render targets.
  std::vector<unsigned char> pixels;
  bool renderTarget = false;
  // GL objects, made by the renderer on first use.
  unsigned glTexture = 0;
  unsigned glFramebuffer = 0;
  unsigned glDepth = 0;
  ~Data();
};

struct Material::Data {
  using Param = std::variant<float, Color, Texture>;
  AssetRef asset;
  std::string shader;
  std::map<std::string, Param, std::less<>> params;
};

namespace render {

/// The built-in shape of that name: "Box" (1 unit cube), "Sphere" (diameter 1),
/// "Capsule" (height 2, diameter 1), "Cylinder" (height 2, diameter 1), "Plane" (10 by
/// 10 units on the xz plane, facing up). Empty for another name.
Mesh BuiltinMesh(std::string_view name);

/// Decodes a PNG or JPEG file's bytes into RGBA8 pixels (rows from the top). False, with
/// the decoder's reason in `error`, when they are not a picture it reads.
bool DecodeImage(const unsigned char* bytes, size_t size, int& width, int& height, std::vector<unsigned char>& rgba,
                 std::string& error);
/// A texture of decoded pixels, known as `asset` (a file, or a picture inside a model).
Texture MakeTexture(AssetRef asset, int width, int height, std::vector<unsigned char> rgba);

/// Reads the text mesh format ("primitive NAME", or "v", "n", "t" and "f" lines; see
/// docs/rendering.md). `label` names the source in errors. Returns an empty mesh and sets
/// `error` when the text is malformed.
Mesh ParseMeshText(std::string_view text, const std::string& label, std::string& error);

}  // namespace render
}  // namespace hw
