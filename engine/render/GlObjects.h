#pragma once
// Owning types for the GL objects the renderer keeps for itself (shader programs and the
// pictures cameras draw into), and uniform setters by location. Every type here needs
// the renderer's context current on the calling thread.
#include "platform/Math.h"

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace hw::render {

/// A linked shader program with the locations of all its active uniforms, read once at
/// link. Vertex attributes are bound to fixed slots: 0 aPosition, 1 aNormal, 2 aUv,
/// 3 aColor.
class Program {
 public:
  Program() = default;
  /// Throws std::runtime_error, naming `label`, when a stage does not compile or the
  /// program does not link.
  Program(const char* vertexSource, const char* fragmentSource, const std::string& label);
  ~Program();
  Program(Program&& o) noexcept : id_(std::exchange(o.id_, 0)), uniforms_(std::move(o.uniforms_)) {}
  Program& operator=(Program&& o) noexcept {
    std::swap(id_, o.id_);
    std::swap(uniforms_, o.uniforms_);
    return *this;
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  void Use() const { glUseProgram(id_); }
  /// The location of the uniform `name` (an array by its bare name, which is its first
  /// element); -1, which GL ignores, when the program has no active uniform of that name.
  /// Cost: a binary search of the program's uniforms, no GL call.
  GLint Uniform(std::string_view name) const;

 private:
  GLuint id_ = 0;
  /// Sorted by name.
  std::vector<std::pair<std::string, GLint>> uniforms_;
};

inline void SetUniform(GLint at, float v) { glUniform1f(at, v); }
inline void SetUniform(GLint at, int v) { glUniform1i(at, v); }
inline void SetUniform(GLint at, Vec2 v) { glUniform2fv(at, 1, glm::value_ptr(v)); }
inline void SetUniform(GLint at, Vec3 v) { glUniform3fv(at, 1, glm::value_ptr(v)); }
inline void SetUniform(GLint at, Vec4 v) { glUniform4fv(at, 1, glm::value_ptr(v)); }
inline void SetUniform(GLint at, const glm::mat3& m) { glUniformMatrix3fv(at, 1, GL_FALSE, glm::value_ptr(m)); }
inline void SetUniform(GLint at, const Mat4& m) { glUniformMatrix4fv(at, 1, GL_FALSE, glm::value_ptr(m)); }

/// One attribute of an interleaved vertex buffer: its slot, how many components of what
/// type, where in the vertex it starts; `integer` ones reach the shader as integers.
struct VertexAttribute {
  GLuint slot;
  GLint components;
  GLenum type;
  size_t offset;
  bool integer = false;
};

/// A mesh's GL buffers: one interleaved vertex buffer and 32-bit triangle indices.
struct MeshBuffers {
  GLuint vertexArray = 0, vertexBuffer = 0, indexBuffer = 0;
  GLsizei indexCount = 0;

  /// Uploads `vertices` (`stride` bytes each) and `indices`, the attributes bound.
  static MeshBuffers Make(const void* vertices, size_t vertexCount, GLsizei stride,
                          std::initializer_list<VertexAttribute> attributes, std::span<const std::uint32_t> indices);
  /// Deletes the buffers; all zero afterwards.
  void Release();
};

/// A colour texture with depth and stencil that cameras and effects draw into.
struct Target {
  GLuint framebuffer = 0, color = 0, depth = 0;
  int width = 0, height = 0;

  Target() = default;
  Target(const Target&) = delete;
  Target& operator=(const Target&) = delete;
  ~Target() { Release(); }
  void Release();
  /// Makes the objects anew when there are none or the size changed.
  void Ensure(int w, int h);
};

}  // namespace hw::render
