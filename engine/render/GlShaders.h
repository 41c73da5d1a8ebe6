#pragma once
// The renderer's shader programs, each with the locations of the uniforms the renderer
// sets, read once when the program is linked.
#include "engine/render/GlObjects.h"

#include <map>
#include <string>

namespace hw::render {

/// Lights the Standard shader takes at most per drawn object.
constexpr int kMaxShaderLights = 8;

/// Lit and unlit meshes: `_Color` × `_MainTex`, ambient, up to kMaxShaderLights lights
/// (type 0 directional, 1 point, 2 spot), fog. The light uniforms are arrays.
struct StandardShader {
  Program program;
  // Per camera.
  GLint viewProjection, ambient, cameraPosition, specular, fogMode, fogColor, fogParams, mainTex;
  // Per mesh.
  GLint model, normalMatrix, color, lit, hasTexture, lightCount;
  GLint lightType, lightPosition, lightDirection, lightColor, lightRange, lightCosCone;

  StandardShader();
};

/// Quads in 2D or 3D (user interface, texts, the touch kit) or lines: position, uv and
/// colour per vertex. Lines ignore `mode` and `texture`.
struct QuadShader {
  Program program;
  GLint transform, mode, texture;

  /// Textured or text quads, or plain-colour lines.
  enum class Kind { Quads, Lines };
  explicit QuadShader(Kind kind);
};

/// A screen effect: a pass over the whole picture reading the picture so far
/// (`_MainTex`); its material's parameters reach the uniforms of the same name.
struct EffectShader {
  Program program;
  GLint mainTex, texel, time;

  EffectShader(const char* name, const char* body);
};

/// Every screen effect the engine ships, by shader name.
std::map<std::string, EffectShader, std::less<>> MakeEffectShaders();

}  // namespace hw::render
