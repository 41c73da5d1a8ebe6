// The OpenGL 3.3 core renderer. Per frame: each camera, lowest depth first, draws the
// lit scene into its render texture or into the frame's scene picture (drawn at the
// quality preset's render scale), and runs its image effects on it; the scene picture
// is stretched over the window; the user interface, screen texts, the touch kit and the
// debug view are drawn over it at full resolution.
#include "engine/debug/DebugDraw.h"
#include "engine/render/AssetData.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Renderers.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/UILayout.h"
#include "platform/Log.h"
#include "platform/Screen.h"

#include <epoxy/gl.h>
#include <fmt/format.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <array>
#include <cstddef>
#include <fstream>
#include <map>
#include <stdexcept>
#include <utility>

namespace hw::render {

namespace {

constexpr int kMaxShaderLights = 8;

// ---- owning GL types --------------------------------------------------------------------

class Program {
 public:
  Program() = default;
  Program(const char* vertexSource, const char* fragmentSource, const std::string& label) {
    const GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, label);
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, label);
    id_ = glCreateProgram();
    glAttachShader(id_, vs);
    glAttachShader(id_, fs);
    glBindAttribLocation(id_, 0, "aPosition");
    glBindAttribLocation(id_, 1, "aNormal");
    glBindAttribLocation(id_, 2, "aUv");
    glBindAttribLocation(id_, 3, "aColor");
    glLinkProgram(id_);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (!ok) {
      char info[2048] = {};
      glGetProgramInfoLog(id_, sizeof info, nullptr, info);
      glDeleteProgram(id_);
      id_ = 0;
      throw std::runtime_error("shader " + label + " does not link: " + info);
    }
  }
  ~Program() {
    if (id_) glDeleteProgram(id_);
  }
  Program(Program&& o) noexcept : id_(std::exchange(o.id_, 0)), uniforms_(std::move(o.uniforms_)) {}
  Program& operator=(Program&& o) noexcept {
    std::swap(id_, o.id_);
    std::swap(uniforms_, o.uniforms_);
    return *this;
  }

  void Use() const { glUseProgram(id_); }
  GLint Uniform(const std::string& name) const {
    auto it = uniforms_.find(name);
    if (it != uniforms_.end()) return it->second;
    const GLint at = glGetUniformLocation(id_, name.c_str());
    uniforms_.emplace(name, at);
    return at;
  }
  void Set(const std::string& name, float v) const { glUniform1f(Uniform(name), v); }
  void Set(const std::string& name, int v) const { glUniform1i(Uniform(name), v); }
  void Set(const std::string& name, Vec2 v) const { glUniform2fv(Uniform(name), 1, glm::value_ptr(v)); }
  void Set(const std::string& name, Vec3 v) const { glUniform3fv(Uniform(name), 1, glm::value_ptr(v)); }
  void Set(const std::string& name, Vec4 v) const { glUniform4fv(Uniform(name), 1, glm::value_ptr(v)); }
  void Set(const std::string& name, const Mat4& m) const {
    glUniformMatrix4fv(Uniform(name), 1, GL_FALSE, glm::value_ptr(m));
  }

 private:
  static GLuint Compile(GLenum kind, const char* source, const std::string& label) {
    const GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
      char info[2048] = {};
      glGetShaderInfoLog(s, sizeof info, nullptr, info);
      glDeleteShader(s);
      throw std::runtime_error("shader " + label + " does not compile: " + info);
    }
    return s;
  }
  GLuint id_ = 0;
  mutable std::map<std::string, GLint> uniforms_;
};

// A colour texture with depth that cameras draw into.
struct Target {
  GLuint framebuffer = 0, color = 0, depth = 0;
  int width = 0, height = 0;

  Target() = default;
  Target(const Target&) = delete;
  Target& operator=(const Target&) = delete;
  ~Target() { Release(); }
  void Release() {
    if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
    if (color) glDeleteTextures(1, &color);
    if (depth) glDeleteRenderbuffers(1, &depth);
    framebuffer = color = depth = 0;
  }
  void Ensure(int w, int h) {
    if (framebuffer && w == width && h == height) return;
    Release();
    width = w;
    height = h;
    glGenTextures(1, &color);
    glBindTexture(GL_TEXTURE_2D, color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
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
};

// ---- shaders ----------------------------------------------------------------------------

const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = normalize(uNormalMatrix * aNormal);
  vUv = aUv;
  gl_Position = uViewProjection * world;
}
)";

// Lights: type 0 directional (direction = where the light points), 1 point, 2 spot.
const char* kStandardFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
out vec4 outColor;
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform int uHasTexture;
uniform int uLit;
uniform vec3 uAmbient;
uniform vec3 uCameraPosition;
uniform int uLightCount;
uniform int uLightType[8];
uniform vec3 uLightPosition[8];
uniform vec3 uLightDirection[8];
uniform vec3 uLightColor[8];
uniform float uLightRange[8];
uniform float uLightCosCone[8];
uniform int uSpecular;
uniform int uFogMode;  // -1 none, 0 linear, 1 exp, 2 exp2
uniform vec4 uFogColor;
uniform vec3 uFogParams;  // density, start, end
void main() {
  vec4 base = _Color;
  if (uHasTexture == 1) base *= texture(_MainTex, vUv);
  vec3 color = base.rgb;
  if (uLit == 1) {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 toEye = normalize(uCameraPosition - vWorld);
    vec3 light = uAmbient;
    for (int i = 0; i < uLightCount; ++i) {
      vec3 l;
      float reach = 1.0;
      if (uLightType[i] == 0) {
        l = -uLightDirection[i];
      } else {
        vec3 d = uLightPosition[i] - vWorld;
        float dist = length(d);
        l = d / max(dist, 1e-4);
        reach = clamp(1.0 - dist / max(uLightRange[i], 1e-4), 0.0, 1.0);
        reach *= reach;
        if (uLightType[i] == 2) {
          float c = dot(-l, uLightDirection[i]);
          reach *= smoothstep(uLightCosCone[i], mix(uLightCosCone[i], 1.0, 0.2), c);
        }
      }
      float diffuse = max(dot(n, l), 0.0);
      light += uLightColor[i] * diffuse * reach;
      if (uSpecular == 1 && diffuse > 0.0) {
        vec3 h = normalize(l + toEye);
        light += uLightColor[i] * pow(max(dot(n, h), 0.0), 32.0) * 0.25 * reach;
      }
    }
    color *= light;
  }
  if (uFogMode >= 0) {
    float dist = length(uCameraPosition - vWorld);
    float f = 1.0;
    if (uFogMode == 0) f = clamp((uFogParams.z - dist) / max(uFogParams.z - uFogParams.y, 1e-4), 0.0, 1.0);
    if (uFogMode == 1) f = exp(-uFogParams.x * dist);
    if (uFogMode == 2) f = exp(-pow(uFogParams.x * dist, 2.0));
    color = mix(uFogColor.rgb, color, f);
  }
  outColor = vec4(color, base.a);
}
)";

// 2D in pixels (user interface, texts, touch kit) and 3D texts: position, uv, colour.
const char* kQuadVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uTransform;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uTransform * vec4(aPosition, 1.0);
}
)";

// uMode: 0 plain colour, 1 colour texture, 2 coverage atlas (texts).
const char* kQuadFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
out vec4 outColor;
uniform sampler2D uTexture;
uniform int uMode;
void main() {
  if (uMode == 1) outColor = vColor * texture(uTexture, vUv);
  else if (uMode == 2) outColor = vec4(vColor.rgb, vColor.a * texture(uTexture, vUv).r);
  else outColor = vColor;
}
)";

const char* kLineFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
out vec4 outColor;
void main() { outColor = vColor; }
)";

// Full-screen passes: a triangle that covers the picture.
const char* kFullScreenVertex = R"(#version 330 core
out vec2 uv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  uv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kEffectHeader = R"(#version 330 core
in vec2 uv;
out vec4 outColor;
uniform sampler2D _MainTex;
uniform vec2 uTexel;
uniform float _Time;
uniform float _Intensity;
uniform vec4 _Color;
float hash(vec2 p) { return fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5453); }
)";

struct EffectSource {
  const char* name;
  const char* body;
};

// The engine's screen effects. Each reads the camera's picture (_MainTex) and the
// material's parameters; _Time is the scene time, set by the renderer.
const EffectSource kEffects[] = {
    {"Blit", "void main() { outColor = texture(_MainTex, uv); }"},
    {"Standard/Bloom", R"(uniform float _Threshold;
void main() {
  vec4 c = texture(_MainTex, uv);
  vec3 glow = vec3(0.0);
  float threshold = _Threshold > 0.0 ? _Threshold : 0.7;
  for (int x = -2; x <= 2; ++x) for (int y = -2; y <= 2; ++y) {
    vec3 s = texture(_MainTex, uv + vec2(x, y) * uTexel * 3.0).rgb;
    glow += max(s - vec3(threshold), vec3(0.0));
  }
  float k = _Intensity > 0.0 ? _Intensity : 1.0;
  outColor = vec4(c.rgb + glow / 25.0 * k, c.a);
})"},
    {"Standard/NoiseAndScratches", R"(void main() {
  vec4 c = texture(_MainTex, uv);
  float k = _Intensity > 0.0 ? _Intensity : 0.5;
  float n = hash(uv * 512.0 + _Time * 37.0) - 0.5;
  float scratch = step(0.997, hash(vec2(floor(uv.x * 300.0), floor(_Time * 24.0))));
  outColor = vec4(c.rgb + n * 0.3 * k + scratch * 0.5 * k, c.a);
})"},
    {"Custom/VHSeffect", R"(void main() {
  float k = _Intensity > 0.0 ? _Intensity : 1.0;
  float wobble = sin(uv.y * 40.0 + _Time * 6.0) * 0.002 * k;
  float r = texture(_MainTex, uv + vec2(wobble + 0.003 * k, 0.0)).r;
  float g = texture(_MainTex, uv + vec2(wobble, 0.0)).g;
  float b = texture(_MainTex, uv - vec2(0.003 * k - wobble, 0.0)).b;
  float lines = 0.85 + 0.15 * sin(uv.y / uTexel.y * 1.5);
  float n = (hash(uv * 300.0 + _Time) - 0.5) * 0.12 * k;
  outColor = vec4(vec3(r, g, b) * lines + n, 1.0);
})"},
    {"Custom/NightVision", R"(void main() {
  vec3 c = texture(_MainTex, uv).rgb;
  float l = dot(c, vec3(0.3, 0.59, 0.11)) * 2.5 + (hash(uv * 400.0 + _Time) - 0.5) * 0.15;
  float vignette = smoothstep(0.9, 0.3, length(uv - 0.5));
  outColor = vec4(vec3(0.1, 1.0, 0.2) * l * vignette, 1.0);
})"},
    {"Custom/Grayscale", R"(void main() {
  vec4 c = texture(_MainTex, uv);
  float k = _Intensity > 0.0 ? _Intensity : 1.0;
  outColor = vec4(mix(c.rgb, vec3(dot(c.rgb, vec3(0.3, 0.59, 0.11))), k), c.a);
})"},
    {"Custom/Vignette", R"(void main() {
  vec4 c = texture(_MainTex, uv);
  float k = _Intensity > 0.0 ? _Intensity : 1.0;
  outColor = vec4(c.rgb * mix(1.0, smoothstep(0.85, 0.2, length(uv - 0.5)), k), c.a);
})"},
    {"Custom/Invert", "void main() { vec4 c = texture(_MainTex, uv); outColor = vec4(1.0 - c.rgb, c.a); }"},
};

struct QuadVertex {
  Vec3 position;
  Vec2 uv;
  Color color;
};

struct LightData {
  int type = 0;
  Vec3 position{0}, direction{0, 0, 1}, color{1};
  float range = 10, cosCone = 0.9f, strength = 1;
};

}  // namespace

struct GlRenderer::Impl {
  Program standard, unlit, quad, lines;
  std::map<std::string, Program, std::less<>> effects;
  GLuint emptyVao = 0;
  GLuint quadVao = 0, quadBuffer = 0;
  GLuint whiteTexture = 0;
  Target scene, pingPong;
  std::vector<QuadVertex> quadVertices;
  std::vector<debug::Line> debugLines;
  std::string missingShaderLogged;

  Impl() {
    standard = Program(kMeshVertex, kStandardFragment, "Standard");
    quad = Program(kQuadVertex, kQuadFragment, "UI");
    lines = Program(kQuadVertex, kLineFragment, "Lines");
    for (const EffectSource& e : kEffects) {
      effects.emplace(e.name, Program(kFullScreenVertex, (std::string(kEffectHeader) + e.body).c_str(), e.name));
    }
    glGenVertexArrays(1, &emptyVao);
    glGenVertexArrays(1, &quadVao);
    glGenBuffers(1, &quadBuffer);
    glBindVertexArray(quadVao);
    glBindBuffer(GL_ARRAY_BUFFER, quadBuffer);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                          reinterpret_cast<void*>(offsetof(QuadVertex, position)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                          reinterpret_cast<void*>(offsetof(QuadVertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                          reinterpret_cast<void*>(offsetof(QuadVertex, color)));
    glBindVertexArray(0);
    const unsigned char white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTexture);
    glBindTexture(GL_TEXTURE_2D, whiteTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  }
  ~Impl() {
    for (auto& [key, mesh] : meshes) Free(mesh);
    glDeleteVertexArrays(1, &emptyVao);
    glDeleteVertexArrays(1, &quadVao);
    glDeleteBuffers(1, &quadBuffer);
    glDeleteTextures(1, &whiteTexture);
  }

  // ---- assets on the GPU ----

  GLuint TextureOf(const Texture& texture) {
    if (!texture) return whiteTexture;
    Texture::Data& d = *texture.data();
    if (d.renderTarget) {
      EnsureRenderTarget(d);
      return d.glTexture;
    }
    if (!d.glTexture) {
      // GL keeps the bottom row first, as render textures have it, so that texture
      // coordinate (0, 0) is the lower-left corner of every texture.
      const size_t row = static_cast<size_t>(d.width) * 4;
      std::vector<unsigned char> bottomUp(d.pixels.size());
      for (size_t y = 0; y < static_cast<size_t>(d.height); ++y) {
        std::copy_n(d.pixels.begin() + static_cast<std::ptrdiff_t>(y * row), row,
                    bottomUp.begin() + static_cast<std::ptrdiff_t>((static_cast<size_t>(d.height) - 1 - y) * row));
      }
      glGenTextures(1, &d.glTexture);
      glBindTexture(GL_TEXTURE_2D, d.glTexture);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, d.width, d.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
      glGenerateMipmap(GL_TEXTURE_2D);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    return d.glTexture;
  }

  void EnsureRenderTarget(Texture::Data& d) {
    if (d.glFramebuffer) return;
    glGenTextures(1, &d.glTexture);
    glBindTexture(GL_TEXTURE_2D, d.glTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, d.width, d.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glGenRenderbuffers(1, &d.glDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, d.glDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, d.width, d.height);
    glGenFramebuffers(1, &d.glFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, d.glFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, d.glTexture, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, d.glDepth);
  }

  GLuint AtlasOf(const text::BakedFont& font) {
    if (!font.glTexture) {
      glGenTextures(1, &font.glTexture);
      glBindTexture(GL_TEXTURE_2D, font.glTexture);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font.atlasWidth, font.atlasHeight, 0, GL_RED, GL_UNSIGNED_BYTE,
                   font.atlas.data());
      glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    return font.glTexture;
  }

  // GL buffers of a mesh, kept while the mesh lives.
  struct GpuMesh {
    std::weak_ptr<const Mesh::Data> owner;
    GLuint vertexArray = 0, vertexBuffer = 0, indexBuffer = 0;
    GLsizei indexCount = 0;
  };
  std::map<const Mesh::Data*, GpuMesh> meshes;

  const GpuMesh& Upload(const Mesh& mesh) {
    auto it = meshes.find(mesh.data().get());
    // An address reused by a new mesh after the old one died is a different mesh.
    if (it != meshes.end() && !it->second.owner.expired()) return it->second;
    if (it != meshes.end()) Free(it->second);
    struct V {
      Vec3 p, n;
      Vec2 uv;
    };
    const auto positions = mesh.vertices();
    const auto normals = mesh.normals();
    const auto uvs = mesh.uvs();
    std::vector<V> vertices(positions.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
      vertices[i] = {positions[i], i < normals.size() ? normals[i] : Vec3(0, 1, 0), i < uvs.size() ? uvs[i] : Vec2(0)};
    }
    GpuMesh m;
    m.owner = mesh.data();
    m.indexCount = static_cast<GLsizei>(mesh.indices().size());
    glGenVertexArrays(1, &m.vertexArray);
    glBindVertexArray(m.vertexArray);
    glGenBuffers(1, &m.vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, m.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(V)), vertices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, p)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, n)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, uv)));
    glGenBuffers(1, &m.indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices().size() * sizeof(uint32_t)),
                 mesh.indices().data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    return meshes[mesh.data().get()] = m;
  }

  static void Free(GpuMesh& m) {
    glDeleteVertexArrays(1, &m.vertexArray);
    glDeleteBuffers(1, &m.vertexBuffer);
    glDeleteBuffers(1, &m.indexBuffer);
    m = {};
  }

  // Slow: a pass over every uploaded mesh; once per frame.
  void FreeDeadMeshes() {
    for (auto it = meshes.begin(); it != meshes.end();) {
      if (it->second.owner.expired()) {
        Free(it->second);
        it = meshes.erase(it);
      } else {
        ++it;
      }
    }
  }

  // ---- quads (UI, texts) ----

  void FlushQuads(const Mat4& transform, int mode, GLuint texture, Stats& stats) {
    if (quadVertices.empty()) return;
    quad.Use();
    quad.Set("uTransform", transform);
    quad.Set("uMode", mode);
    quad.Set("uTexture", 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindVertexArray(quadVao);
    glBindBuffer(GL_ARRAY_BUFFER, quadBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quadVertices.size() * sizeof(QuadVertex)),
                 quadVertices.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(quadVertices.size()));
    ++stats.drawCalls;
    quadVertices.clear();
  }

  // `uvMin` is the picture's top-left as a fraction of it; screen y grows upward. Textures
  // keep their bottom row first (`bottomUp`), the font atlas its top row.
  void AddQuad(const Rect& r, Vec2 uvMin, Vec2 uvMax, Color c, bool bottomUp = false) {
    const float top = bottomUp ? 1 - uvMin.y : uvMin.y, bottom = bottomUp ? 1 - uvMax.y : uvMax.y;
    const QuadVertex a{{r.x, r.y, 0}, {uvMin.x, bottom}, c}, b{{r.x + r.width, r.y, 0}, {uvMax.x, bottom}, c},
        d{{r.x + r.width, r.y + r.height, 0}, {uvMax.x, top}, c}, e{{r.x, r.y + r.height, 0}, {uvMin.x, top}, c};
    quadVertices.insert(quadVertices.end(), {a, b, d, a, d, e});
  }

  void DrawText(const std::string& textUtf8, const Font& font, int pixelSize, Vec2 at, TextAnchor anchor,
                TextAlignment alignment, float lineSpacing, Color color, const Mat4& transform, Stats& stats) {
    const text::Block block = text::Layout(font, pixelSize, textUtf8, at, anchor, alignment, lineSpacing);
    if (!block.font) return;
    for (const text::Quad& q : block.quads) AddQuad(q.screen, q.uvMin, q.uvMax, color);
    FlushQuads(transform, 2, AtlasOf(*block.font), stats);
  }
};

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {}
GlRenderer::~GlRenderer() = default;

void GlRenderer::Render(World& world) {
  ApplySceneSettingsIfChanged(world, appliedScene_);
  PrepareImageEffects(world);
  // The lines of this frame are kept for a screenshot taken before the next one.
  impl_->debugLines = debug::Lines();
  debug::Clear();
  Draw(world);
}

namespace {

std::vector<LightData> CollectLights(World& world, const Camera& camera) {
  std::vector<LightData> out;
  for (Light* light : world.FindComponents<Light>()) {
    if (!light->isActiveAndEnabled() || !camera.cullingMask.Contains(light->gameObject().layer())) continue;
    LightData d;
    d.type = static_cast<int>(light->type);
    d.position = light->transform().position();
    d.direction = light->transform().forward();
    const float intensity = std::max(0.0f, light->intensity);
    d.color = Vec3(light->color) * intensity;
    d.range = std::max(0.0f, light->range);
    d.cosCone = std::cos(glm::radians(std::clamp(light->spotAngle, 1.0f, 179.0f) * 0.5f));
    d.strength = intensity;
    out.push_back(d);
  }
  return out;
}

// The lights that light one object: directional ones first, then the others by how
// strongly they reach it, at most `limit`.
void PickLights(const std::vector<LightData>& all, Vec3 at, int limit, std::vector<const LightData*>& out) {
  out.clear();
  for (const LightData& l : all) out.push_back(&l);
  auto score = [at](const LightData* l) {
    if (l->type == 0) return 1e9f + l->strength;
    const float dist = glm::length(l->position - at);
    if (dist > l->range) return -1.0f;
    return l->strength * (1 - dist / std::max(l->range, 1e-4f));
  };
  std::stable_sort(out.begin(), out.end(), [&](const LightData* a, const LightData* b) { return score(a) > score(b); });
  while (!out.empty() && score(out.back()) < 0) out.pop_back();
  if (static_cast<int>(out.size()) > limit) out.resize(static_cast<size_t>(limit));
}

}  // namespace

void GlRenderer::Draw(World& world) {
  Impl& im = *impl_;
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
  im.FreeDeadMeshes();
  stats_ = {};
  const int screenW = Screen::width(), screenH = Screen::height();
  const QualityCosts costs = CostsOf(QualitySettings::GetQualityLevel());
  const int sceneW = std::max(1, static_cast<int>(static_cast<float>(screenW) * costs.renderScale));
  const int sceneH = std::max(1, static_cast<int>(static_cast<float>(screenH) * costs.renderScale));
  stats_.renderWidth = sceneW;
  stats_.renderHeight = sceneH;
  im.scene.Ensure(sceneW, sceneH);
  const RenderSettings& settings = RenderSettingsOf(world);
  const float sceneTime = static_cast<float>(world.time.timeSinceLevelLoad);

  glBindFramebuffer(GL_FRAMEBUFFER, im.scene.framebuffer);
  glViewport(0, 0, sceneW, sceneH);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  std::vector<const LightData*> picked;
  const Camera* main = MainCamera(world);
  for (Camera* camera : CamerasInOrder(world)) {
    const bool toTexture = static_cast<bool>(camera->targetTexture);
    int targetW = sceneW, targetH = sceneH;
    if (toTexture) {
      Texture::Data& d = *camera->targetTexture.data();
      im.EnsureRenderTarget(d);
      glBindFramebuffer(GL_FRAMEBUFFER, d.glFramebuffer);
      targetW = d.width;
      targetH = d.height;
      glViewport(0, 0, targetW, targetH);
    } else {
      glBindFramebuffer(GL_FRAMEBUFFER, im.scene.framebuffer);
      const Rect v = camera->viewport;
      glViewport(static_cast<GLint>(v.x * static_cast<float>(sceneW)),
                 static_cast<GLint>(v.y * static_cast<float>(sceneH)),
                 std::max(1, static_cast<GLsizei>(v.width * static_cast<float>(sceneW))),
                 std::max(1, static_cast<GLsizei>(v.height * static_cast<float>(sceneH))));
    }
    glEnable(GL_SCISSOR_TEST);
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    glScissor(vp[0], vp[1], vp[2], vp[3]);
    switch (camera->clearFlags) {
      case CameraClearFlags::Skybox:
        glClearColor(0.32f, 0.36f, 0.42f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
      case CameraClearFlags::SolidColor:
        glClearColor(camera->backgroundColor.x, camera->backgroundColor.y, camera->backgroundColor.z,
                     camera->backgroundColor.w);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
      case CameraClearFlags::Depth:
        glClear(GL_DEPTH_BUFFER_BIT);
        break;
      case CameraClearFlags::Nothing:
        break;
    }
    glDisable(GL_SCISSOR_TEST);

    const Mat4 viewProjection = camera->projectionMatrix() * camera->worldToCameraMatrix();
    const Vec3 eye = camera->transform().position();
    const std::vector<LightData> lights = CollectLights(world, *camera);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    // Camera space keeps z forward (left-handed), so front faces wind clockwise on screen.
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);

    im.standard.Use();
    im.standard.Set("uViewProjection", viewProjection);
    im.standard.Set("uAmbient", Vec3(settings.ambientLight));
    im.standard.Set("uCameraPosition", eye);
    im.standard.Set("uSpecular", costs.perPixelLighting ? 1 : 0);
    im.standard.Set("uFogMode", settings.fog ? static_cast<int>(settings.fogMode) : -1);
    im.standard.Set("uFogColor", settings.fogColor);
    im.standard.Set("uFogParams", Vec3(settings.fogDensity, settings.fogStartDistance, settings.fogEndDistance));
    im.standard.Set("_MainTex", 0);

    for (MeshRenderer* renderer : world.FindComponents<MeshRenderer>()) {
      if (!renderer->isActiveAndEnabled() || !camera->cullingMask.Contains(renderer->gameObject().layer())) continue;
      const MeshFilter* filter = renderer->gameObject().GetComponent<MeshFilter>();
      if (!filter || !filter->mesh) continue;
      const Impl::GpuMesh& mesh = im.Upload(filter->mesh);
      const Mat4 model = renderer->transform().localToWorldMatrix();
      im.standard.Set("uModel", model);
      const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(model)));
      glUniformMatrix3fv(im.standard.Uniform("uNormalMatrix"), 1, GL_FALSE, glm::value_ptr(normalMatrix));

      const Material material = renderer->material();
      const std::string& shader = material ? material.shaderName() : std::string("Standard");
      Color color =
          material ? (material.HasParameter("_Color") ? material.color() : Color(1)) : Color(0.8f, 0.8f, 0.8f, 1);
      bool lit = shader != "Unlit";
      if (shader != "Standard" && shader != "Unlit") {
        if (im.missingShaderLogged.find("|" + shader + "|") == std::string::npos) {
          im.missingShaderLogged += "|" + shader + "|";
          log::Error("{}: unknown shader \"{}\"; drawn in the error colour", renderer->gameObject().Path(), shader);
        }
        color = Color(1, 0, 1, 1);
        lit = false;
      }
      im.standard.Set("_Color", color);
      im.standard.Set("uLit", lit ? 1 : 0);
      const Texture mainTex = material ? material.mainTexture() : Texture();
      im.standard.Set("uHasTexture", mainTex ? 1 : 0);
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, im.TextureOf(mainTex));

      PickLights(lights, renderer->transform().position(), std::min(costs.maxLights, kMaxShaderLights), picked);
      im.standard.Set("uLightCount", static_cast<int>(picked.size()));
      for (size_t i = 0; i < picked.size(); ++i) {
        const std::string at = "[" + std::to_string(i) + "]";
        im.standard.Set("uLightType" + at, picked[i]->type);
        im.standard.Set("uLightPosition" + at, picked[i]->position);
        im.standard.Set("uLightDirection" + at, picked[i]->direction);
        im.standard.Set("uLightColor" + at, picked[i]->color);
        im.standard.Set("uLightRange" + at, picked[i]->range);
        im.standard.Set("uLightCosCone" + at, picked[i]->cosCone);
      }
      stats_.lightsUsed += static_cast<int>(picked.size());
      const bool transparent = color.w < 0.999f;
      if (transparent) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      }
      glBindVertexArray(mesh.vertexArray);
      glDrawElements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr);
      if (transparent) glDisable(GL_BLEND);
      ++stats_.drawCalls;
      ++stats_.meshesDrawn;
    }

    // 3D texts: glyph quads in the object's xy plane, read from in front of its forward axis.
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (TextMesh* t : world.FindComponents<TextMesh>()) {
      if (!t->isActiveAndEnabled() || t->text.empty() || !camera->cullingMask.Contains(t->gameObject().layer()))
        continue;
      const text::BakedFont* font = text::Bake(t->font, t->fontSize);
      if (!font || font->lineHeight <= 0) continue;
      const float unitsPerPixel = std::max(t->characterSize, 1e-4f) / font->lineHeight;
      const Mat4 toWorld =
          t->transform().localToWorldMatrix() * glm::scale(Mat4(1), Vec3(-unitsPerPixel, unitsPerPixel, 1));
      im.DrawText(t->text, t->font, t->fontSize, Vec2(0), t->anchor, t->alignment, t->lineSpacing, t->color,
                  viewProjection * toWorld, stats_);
    }
    glDisable(GL_BLEND);

    // The debug view, drawn by the main camera.
    if (camera == main && debug::Enabled() && !im.debugLines.empty()) {
      glDisable(GL_DEPTH_TEST);
      for (const debug::Line& line : im.debugLines) {
        im.quadVertices.push_back({line.from, {0, 0}, line.color});
        im.quadVertices.push_back({line.to, {0, 0}, line.color});
      }
      im.lines.Use();
      im.lines.Set("uTransform", viewProjection);
      glBindVertexArray(im.quadVao);
      glBindBuffer(GL_ARRAY_BUFFER, im.quadBuffer);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(im.quadVertices.size() * sizeof(QuadVertex)),
                   im.quadVertices.data(), GL_STREAM_DRAW);
      glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(im.quadVertices.size()));
      ++stats_.drawCalls;
      im.quadVertices.clear();
    }
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);

    // Screen effects, in component order, each on the previous one's picture.
    if (costs.imageEffects) {
      const GLuint targetFramebuffer = toTexture ? camera->targetTexture.data()->glFramebuffer : im.scene.framebuffer;
      for (ImageEffect* effect : camera->gameObject().GetComponents<ImageEffect>()) {
        if (!effect->isActiveAndEnabled() || !effect->material) continue;
        auto program = im.effects.find(effect->material.shaderName());
        if (program == im.effects.end()) continue;
        im.pingPong.Ensure(targetW, targetH);
        // Copy the picture aside, then draw it back through the effect.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, targetFramebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, im.pingPong.framebuffer);
        glBlitFramebuffer(0, 0, targetW, targetH, 0, 0, targetW, targetH, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, targetFramebuffer);
        glViewport(0, 0, targetW, targetH);
        const Program& p = program->second;
        p.Use();
        p.Set("_MainTex", 0);
        p.Set("uTexel", Vec2(1.0f / static_cast<float>(targetW), 1.0f / static_cast<float>(targetH)));
        p.Set("_Time", sceneTime);
        int unit = 1;
        for (const auto& [name, value] : effect->material.data()->params) {
          if (const float* f = std::get_if<float>(&value)) p.Set(name, *f);
          if (const Color* c = std::get_if<Color>(&value)) p.Set(name, *c);
          if (const Texture* tex = std::get_if<Texture>(&value); tex && name != "_MainTex") {
            glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
            glBindTexture(GL_TEXTURE_2D, im.TextureOf(*tex));
            p.Set(name, unit++);
          }
        }
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, im.pingPong.color);
        glBindVertexArray(im.emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++stats_.drawCalls;
      }
    }
  }

  // The scene picture over the whole window.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, im.scene.framebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, sceneW, sceneH, 0, 0, screenW, screenH, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, screenW, screenH);

  // The user interface, in pixels from the lower-left corner.
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  const Mat4 pixels = glm::ortho(0.0f, static_cast<float>(screenW), 0.0f, static_cast<float>(screenH), -1.0f, 1.0f);
  for (const ui::DrawItem& item : ui::BuildDrawList(world)) {
    if (item.clip) {
      glEnable(GL_SCISSOR_TEST);
      glScissor(static_cast<GLint>(item.clip->x), static_cast<GLint>(item.clip->y),
                static_cast<GLsizei>(std::ceil(item.clip->width)), static_cast<GLsizei>(std::ceil(item.clip->height)));
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    if (item.kind == ui::ItemKind::Rectangle) {
      if (item.color.w <= 0 || item.drawn.width <= 0 || item.drawn.height <= 0) continue;
      im.AddQuad(item.drawn, item.uvMin, item.uvMax, item.color, true);
      im.FlushQuads(pixels, item.texture ? 1 : 0, im.TextureOf(item.texture), stats_);
    } else {
      im.DrawText(item.text, item.font, item.pixelSize, text::AnchorPoint(item.rect, item.anchor), item.anchor,
                  item.alignment, item.lineSpacing, item.color, pixels, stats_);
    }
  }

  glDisable(GL_SCISSOR_TEST);

  // The debug view's overlay: what this frame cost.
  if (debug::Enabled()) {
    const std::string overlay = fmt::format("{:.1f} ms  {} objects  {} draws  {} meshes  {}x{}  quality {}",
                                            world.time.smoothDeltaTime * 1000, world.objectCount(), stats_.drawCalls,
                                            stats_.meshesDrawn, sceneW, sceneH, QualitySettings::GetQualityLevel());
    im.DrawText(overlay, {}, 16, {static_cast<float>(screenW) - 8, static_cast<float>(screenH) - 6},
                TextAnchor::UpperRight, TextAlignment::Right, 1, Color(0.6f, 1, 0.6f, 1), pixels, stats_);
  }

  // The touch kit over everything.
  if (touchViews_) {
    // The areas of the stick and the look are large (half the screen each), so they are not
    // painted: a stick shows its base and knob where it is centred, brighter while a finger
    // is on it, and the look area only a hint of itself while dragged. Buttons draw their
    // own faces; the kit adds the pressed look.
    for (const TouchControlView& view : touchViews_(world)) {
      switch (view.kind) {
        case TouchControlView::Kind::Button:
          if (view.held) im.AddQuad(view.area, Vec2(0), Vec2(1), Color(1, 1, 1, 0.3f));
          break;
        case TouchControlView::Kind::LookArea:
          if (view.held) im.AddQuad(view.area, Vec2(0), Vec2(1), Color(1, 1, 1, 0.04f));
          break;
        case TouchControlView::Kind::Stick: {
          const float base = std::max(24.0f, view.rangePixels);
          const float knob = std::max(12.0f, view.rangePixels * 0.4f);
          im.AddQuad({view.centre.x - base, view.centre.y - base, base * 2, base * 2}, Vec2(0), Vec2(1),
                     Color(1, 1, 1, view.held ? 0.15f : 0.08f));
          im.AddQuad({view.knob.x - knob, view.knob.y - knob, knob * 2, knob * 2}, Vec2(0), Vec2(1),
                     Color(1, 1, 1, view.held ? 0.5f : 0.25f));
          break;
        }
      }
    }
    im.FlushQuads(pixels, 0, im.whiteTexture, stats_);
  }
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

bool GlRenderer::Screenshot(World& world, const std::filesystem::path& file) {
  // Drawn again now, so the picture is of the world as it is between frames; effects'
  // per-picture calls are not repeated for it.
  Draw(world);
  const int w = Screen::width(), h = Screen::height();
  std::vector<unsigned char> pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  // GL rows run from the bottom; the file's from the top. Opaque, whatever blending left.
  std::vector<unsigned char> flipped(pixels.size());
  const size_t row = static_cast<size_t>(w) * 4;
  for (int y = 0; y < h; ++y) {
    std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(h - 1 - y) * row), row,
                flipped.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y) * row));
  }
  for (size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
  if (!WritePng(file, w, h, flipped)) return false;
  // Beside it, what the user interface laid out for this picture ("Main.png": "Main.ui.json").
  std::filesystem::path layout = file;
  layout.replace_extension(".ui.json");
  std::ofstream out(layout, std::ios::binary);
  out << ui::DescribeDrawList(ui::BuildDrawList(world));
  if (!out) log::Error("screenshot {}: cannot write {}", file.string(), layout.string());
  return static_cast<bool>(out);
}

}  // namespace hw::render
