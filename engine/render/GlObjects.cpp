/*
 * Builds and frees the GL objects behind shader programs, meshes and camera pictures. A program is
 * compiled stage by stage, linked and checked, and its uniform locations are read into a sorted
 * table, so that later lookups search memory instead of asking the driver. A failed build deletes
 * its GL object and then throws with the driver's log. Mesh buffers are plain handles that their
 * holder must release, while a target frees itself and is rebuilt when its size changes.
 */
#include "engine/render/GlObjects.h"

#include <algorithm>
#include <stdexcept>

namespace hw::render {

namespace {

// Throws, with the driver's log, when the shader or program `id` did not build; deletes
// it first.
template <class GetStatus, class GetLog, class Delete>
void ThrowUnlessBuilt(GLuint id, GLenum status, GetStatus getStatus, GetLog getLog, Delete remove,
                      const std::string& what) {
  GLint ok = 0;
  getStatus(id, status, &ok);
  if (ok) return;
  char info[2048] = {};
  // The log has to be read before the object is deleted. One longer than 2047 characters is cut to
  // fit, with its terminator.
  getLog(id, sizeof info, nullptr, info);
  remove(id);
  throw std::runtime_error(what + info);
}

GLuint Compile(GLenum kind, const char* source, const std::string& label) {
  const GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  ThrowUnlessBuilt(s, GL_COMPILE_STATUS, glGetShaderiv, glGetShaderInfoLog, glDeleteShader,
                   "shader " + label + " does not compile: ");
  return s;
}

// Every active uniform by name, arrays by their bare name ("uLightColor", not
// "uLightColor[0]"), sorted for lookup.
std::vector<std::pair<std::string, GLint>> ActiveUniforms(GLuint program) {
  GLint count = 0, longest = 0;
  glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
  glGetProgramiv(program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &longest);
  std::vector<std::pair<std::string, GLint>> out;
  // GL's longest length counts the terminating null; a program without uniforms reports 0, and the
  // buffer still gets one character.
  std::string name(static_cast<size_t>(std::max(longest, 1)), '\0');
  for (GLint i = 0; i < count; ++i) {
    GLsizei length = 0;
    GLint size = 0;
    GLenum type = 0;
    glGetActiveUniform(program, static_cast<GLuint>(i), longest, &length, &size, &type, name.data());
    std::string bare(name.data(), static_cast<size_t>(length));
    const GLint at = glGetUniformLocation(program, bare.c_str());
    if (at < 0) continue;  // a member of a uniform block: not set by location
    if (bare.ends_with("[0]")) bare.resize(bare.size() - 3);
    out.emplace_back(std::move(bare), at);
  }
  // Uniform's binary search depends on this order, so the sort comes after the "[0]" endings are
  // cut.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

Program::Program(const char* vertexSource, const char* fragmentSource, const std::string& label) {
  const GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, label);
  GLuint fs = 0;
  try {
    fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, label);
  } catch (...) {
    // A constructor that throws runs no destructor, so the vertex shader must be deleted here or
    // it would leak.
    glDeleteShader(vs);
    throw;
  }
  id_ = glCreateProgram();
  glAttachShader(id_, vs);
  glAttachShader(id_, fs);
  // Attribute slots take effect at the next link, so they are bound before it; they must match the
  // slots the vertex arrays enable.
  glBindAttribLocation(id_, 0, "aPosition");
  glBindAttribLocation(id_, 1, "aNormal");
  glBindAttribLocation(id_, 2, "aUv");
  glBindAttribLocation(id_, 3, "aColor");
  glLinkProgram(id_);
  // A shader still attached is just marked for deletion, and goes when the program does.
  glDeleteShader(vs);
  glDeleteShader(fs);
  // id_ stays 0 until the link is checked, since a failed check deletes the program.
  const GLuint linked = std::exchange(id_, 0);
  ThrowUnlessBuilt(linked, GL_LINK_STATUS, glGetProgramiv, glGetProgramInfoLog, glDeleteProgram,
                   "shader " + label + " does not link: ");
  id_ = linked;
  uniforms_ = ActiveUniforms(id_);
}

Program::~Program() {
  if (id_) glDeleteProgram(id_);
}

GLint Program::Uniform(std::string_view name) const {
  auto it = std::lower_bound(uniforms_.begin(), uniforms_.end(), name,
                             [](const std::pair<std::string, GLint>& u, std::string_view n) { return u.first < n; });
  // lower_bound gives the first name not less than the one sought, which may be a different name,
  // hence the equality test.
  return it != uniforms_.end() && it->first == name ? it->second : -1;
}

MeshBuffers MeshBuffers::Make(const void* vertices, size_t vertexCount, GLsizei stride,
                              std::initializer_list<VertexAttribute> attributes, std::span<const std::uint32_t> indices) {
  MeshBuffers m;
  m.indexCount = static_cast<GLsizei>(indices.size());
  glGenVertexArrays(1, &m.vertexArray);
  glBindVertexArray(m.vertexArray);
  glGenBuffers(1, &m.vertexBuffer);
  glBindBuffer(GL_ARRAY_BUFFER, m.vertexBuffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCount * static_cast<size_t>(stride)), vertices,
               GL_STATIC_DRAW);
  for (const VertexAttribute& a : attributes) {
    glEnableVertexAttribArray(a.slot);
    const void* at = reinterpret_cast<const void*>(a.offset);
    if (a.integer) {
      glVertexAttribIPointer(a.slot, a.components, a.type, stride, at);
    } else {
      // Not normalised: an unsigned byte of 255 reaches the shader as 255.0, not 1.0.
      glVertexAttribPointer(a.slot, a.components, a.type, GL_FALSE, stride, at);
    }
  }
  glGenBuffers(1, &m.indexBuffer);
  // The vertex array records this binding, so it must still be bound here; it is unbound last for
  // the same reason.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indexBuffer);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)), indices.data(),
               GL_STATIC_DRAW);
  glBindVertexArray(0);
  return m;
}

void MeshBuffers::Release() {
  if (vertexArray) glDeleteVertexArrays(1, &vertexArray);
  if (vertexBuffer) glDeleteBuffers(1, &vertexBuffer);
  if (indexBuffer) glDeleteBuffers(1, &indexBuffer);
  *this = {};
}

void Target::Release() {
  if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
  if (color) glDeleteTextures(1, &color);
  if (depth) glDeleteRenderbuffers(1, &depth);
  // Width and height keep their old values; the zero framebuffer is what makes Ensure build again.
  framebuffer = color = depth = 0;
}

void Target::Ensure(int w, int h) {
  // Returning here leaves the GL bindings alone, whereas a rebuild leaves the new framebuffer
  // bound, so callers bind what they draw into afterwards.
  if (framebuffer && w == width && h == height) return;
  Release();
  width = w;
  height = h;
  glGenTextures(1, &color);
  glBindTexture(GL_TEXTURE_2D, color);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // GL's default minifying filter expects mipmaps, which this texture lacks; without this line it
  // could not be sampled.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenRenderbuffers(1, &depth);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
}

}  // namespace hw::render
