/*
 * Turns assets into GL objects on first use and gives them back once the assets are gone. Texture
 * and font names are stored in the assets' own data, while mesh buffers sit in a map keyed by the
 * mesh data's address, with a weak pointer to tell whether that data still lives. Names released
 * elsewhere wait in a queue until CollectGarbage deletes them. The functions that create a texture
 * leave it bound to the active unit but bind nothing on later calls, so a caller has to bind the
 * returned name itself.
 */
#include "engine/render/GpuAssets.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace hw::render {

GpuAssets::GpuAssets() {
  const unsigned char white[4] = {255, 255, 255, 255};
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  // A 1 × 1 image is its own full mipmap chain, so the texture is complete under GL's default
  // mipmapped filter and no filter needs setting.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
}

GpuAssets::~GpuAssets() {
  for (auto& [key, mesh] : meshes_) mesh.buffers.Release();
  glDeleteTextures(1, &white_);
}

GLuint GpuAssets::TextureOf(const Texture& texture) {
  if (!texture) return white_;
  Texture::Data& d = *texture.data();
  if (d.renderTarget) {
    // The texture name exists only after this call, so it has to come before the return.
    EnsureRenderTarget(d);
    return d.glTexture;
  }
  if (!d.glTexture) {
    // GL keeps the bottom row first, as render textures have it, so that texture
    // coordinate (0, 0) is the lower-left corner of every texture.
    const size_t row = static_cast<size_t>(d.width) * 4;
    std::vector<unsigned char> bottomUp(d.pixels.size());
    for (size_t y = 0; y < static_cast<size_t>(d.height); ++y) {
      // Row y lands in row height - 1 - y: in a 2 × 4 image a row is 8 bytes, and the top row
      // moves from offset 0 to offset 24. The pixels must hold width * height * 4 bytes, as the
      // copy checks nothing.
      std::copy_n(d.pixels.begin() + static_cast<std::ptrdiff_t>(y * row), row,
                  bottomUp.begin() + static_cast<std::ptrdiff_t>((static_cast<size_t>(d.height) - 1 - y) * row));
    }
    glGenTextures(1, &d.glTexture);
    glBindTexture(GL_TEXTURE_2D, d.glTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, d.width, d.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    // Built from level 0, so it follows the upload; the mipmapped filter below needs the whole
    // chain.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  }
  return d.glTexture;
}

void GpuAssets::EnsureRenderTarget(Texture::Data& d) {
  // The framebuffer name is made last of the three, so a nonzero one means texture and depth
  // buffer exist too.
  if (d.glFramebuffer) return;
  // Made while a camera draws (a material shows a render texture no camera has drawn
  // into yet): that camera keeps drawing where it was.
  GLint bound = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  glGenTextures(1, &d.glTexture);
  glBindTexture(GL_TEXTURE_2D, d.glTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, d.width, d.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // There is only level 0 here. GL's default minifying filter expects mipmaps and would leave the
  // texture incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glGenRenderbuffers(1, &d.glDepth);
  glBindRenderbuffer(GL_RENDERBUFFER, d.glDepth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, d.width, d.height);
  glGenFramebuffers(1, &d.glFramebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, d.glFramebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, d.glTexture, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, d.glDepth);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
}

GLuint GpuAssets::AtlasOf(const text::BakedFont& font) {
  if (!font.glTexture) {
    glGenTextures(1, &font.glTexture);
    glBindTexture(GL_TEXTURE_2D, font.glTexture);
    // Rows are one byte per texel with no padding. At GL's default alignment of 4, an atlas 510
    // wide would be read as 512 bytes a row and come out slanted; the default is put back after
    // the upload.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font.atlasWidth, font.atlasHeight, 0, GL_RED, GL_UNSIGNED_BYTE,
                 font.atlas.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  }
  return font.glTexture;
}

GpuAssets::Mesh GpuAssets::Upload(const hw::Mesh& mesh) {
  auto it = meshes_.find(mesh.data().get());
  // An address reused by a new mesh after the old one died is a different mesh.
  if (it != meshes_.end() && !it->second.owner.expired()) return {it->second.buffers.vertexArray, it->second.buffers.indexCount};
  // The entry is overwritten below, which would lose the dead mesh's GL names.
  if (it != meshes_.end()) it->second.buffers.Release();
  struct V {
    Vec3 p, n;
    Vec2 uv;
  };
  const auto positions = mesh.vertices();
  const auto normals = mesh.normals();
  const auto uvs = mesh.uvs();
  std::vector<V> vertices(positions.size());
  for (size_t i = 0; i < vertices.size(); ++i) {
    // Normals and uvs may be fewer than positions: the missing ones become straight up and (0, 0).
    vertices[i] = {positions[i], i < normals.size() ? normals[i] : Vec3(0, 1, 0), i < uvs.size() ? uvs[i] : Vec2(0)};
  }
  Uploaded m;
  m.owner = mesh.data();
  m.buffers = MeshBuffers::Make(vertices.data(), vertices.size(), sizeof(V),
                                {{0, 3, GL_FLOAT, offsetof(V, p)}, {1, 3, GL_FLOAT, offsetof(V, n)}, {2, 2, GL_FLOAT, offsetof(V, uv)}},
                                mesh.indices());
  meshes_[mesh.data().get()] = m;
  return {m.buffers.vertexArray, m.buffers.indexCount};
}

void GpuAssets::CollectGarbage() {
  DrainReleasedGpuObjects([](GpuKind kind, unsigned name) {
    switch (kind) {
      case GpuKind::Texture:
        glDeleteTextures(1, &name);
        break;
      case GpuKind::Buffer:
        glDeleteBuffers(1, &name);
        break;
      case GpuKind::VertexArray:
        glDeleteVertexArrays(1, &name);
        break;
      case GpuKind::Framebuffer:
        glDeleteFramebuffers(1, &name);
        break;
      case GpuKind::Renderbuffer:
        glDeleteRenderbuffers(1, &name);
        break;
    }
  });
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    // A mesh's death sends no notice to this map; it shows only as an expired owner, hence the
    // full pass.
    if (it->second.owner.expired()) {
      it->second.buffers.Release();
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace hw::render
