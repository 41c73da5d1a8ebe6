#pragma once
// The renderer's shader programs, each with the locations of the uniforms the renderer
// sets, read once when the program is linked.
#include "engine/render/GlObjects.h"

#include <map>
#include <string>

namespace hw::render {

/// Lights the Standard shader takes at most per drawn object.
constexpr int kMaxShaderLights = 8;

/// What lit and unlit surfaces share, whatever places their vertices: `_Color` ×
/// `_MainTex` (by the mesh's texture coordinates, or by world position when the material
/// has `_WorldScale`), a normal map (`_BumpMap`), emission (`_EmissionColor` ×
/// `_EmissionMap`), ambient light, up to kMaxShaderLights lights (type 0 directional,
/// 1 point, 2 spot) of which one may be shadowed by the sun's shadow map, and fog. The
/// light uniforms are arrays. Texture units: 0 main, 1 normal, 2 emission, 3 shadow map.
struct SurfaceShader {
  Program program;
  // Per camera.
  GLint viewProjection, ambient, cameraPosition, specular, fogMode, fogColor, fogParams;
  GLint mainTex, bumpMap, emissionMap, shadowMap;
  GLint shadowLight, shadowMatrix, shadowFilter, shadowTexel, shadowFade;
  // Per material.
  GLint color, lit, hasTexture, hasBump, bumpScale, hasEmissionMap, emission, worldScale, glossiness, cutoff;
  // Per object.
  GLint lightCount, lightType, lightPosition, lightDirection, lightColor, lightRange, lightCosCone;

  SurfaceShader(const std::string& vertexSource, const std::string& label);
};

/// Meshes placed by one model matrix (mesh renderers).
struct StandardShader : SurfaceShader {
  GLint model, normalMatrix;
  StandardShader();
};

/// Where a skinned, instanced program reads its bones (see GlModels.h): the buffer
/// textures of bone matrices and of each instance's first bone, and the batch's first
/// instance.
struct SkinUniforms {
  GLint bones, instances, firstInstance;
  explicit SkinUniforms(const Program& program);
};

/// Models: instanced, each instance's vertices skinned by bone matrices read from a
/// buffer texture.
struct SkinnedShader : SurfaceShader {
  SkinUniforms skin;
  SkinnedShader();
};

/// Depth only, into the sun's shadow map: meshes by their model matrix, or models
/// skinned and instanced as SkinnedShader places them.
struct DepthShader {
  Program program;
  GLint viewProjection, model;
  SkinUniforms skin;
  explicit DepthShader(bool skinned);
};

/// The sky a camera clearing to the skybox shows behind the scene.
struct SkyShader {
  Program program;
  GLint inverseViewProjection, skyColor, horizonColor, groundColor, clouds, time, sunDirection, sunColor;
  GLint fogMode, fogColor;
  SkyShader();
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
