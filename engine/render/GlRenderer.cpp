// The OpenGL 3.3 core renderer. Per frame: each camera, lowest depth first, draws the
// lit scene into its render texture or into the frame's scene picture (drawn at the
// quality preset's render scale), and runs its image effects on it; the scene picture
// is stretched over the window; the user interface, screen texts, the touch kit and the
// debug view are drawn over it at full resolution.
//
// Each pass sets the GL state it relies on when it begins; the shaders, their uniform
// locations (GlShaders.h) and the assets on the GPU (GpuAssets.h) live beside this file.
#include "engine/debug/DebugDraw.h"
#include "engine/render/AssetData.h"
#include "engine/render/GlEffects.h"
#include "engine/render/GlModels.h"
#include "engine/render/GlObjects.h"
#include "engine/render/GlShaders.h"
#include "engine/render/GlShadows.h"
#include "engine/render/GpuAssets.h"
#include "engine/render/LightPicking.h"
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
#include <cmath>
#include <cstddef>
#include <fstream>
#include <map>
#include <set>
#include <utility>

namespace hw::render {

namespace {

struct QuadVertex {
  Vec3 position;
  Vec2 uv;
  Color color;
};

// Texture units of the surface shaders, and of the models' buffers.
constexpr int kMainUnit = 0, kBumpUnit = 1, kEmissionUnit = 2, kShadowUnit = 3, kBoneUnit = 4, kInstanceUnit = 5;

// The sizes one frame draws at, and what its quality preset spends.
struct FrameSize {
  int screenW = 1, screenH = 1;
  int sceneW = 1, sceneH = 1;
  QualityCosts costs;
};

// Where a camera draws: its render texture or the scene picture.
struct CameraTarget {
  GLuint framebuffer = 0;
  int width = 0, height = 0;
};

struct CameraView {
  Mat4 viewProjection;
  Vec3 eye;
};

// What a material makes of a surface in the surface shaders.
struct Surface {
  Color color;
  bool lit = true;
  Texture texture, bump, emissionMap;
  Vec3 emission{0};
  float bumpScale = 1, worldScale = 0, glossiness = 0.2f, cutoff = -1;
  bool doubleSided = false;
};

// The directional light that casts the frame's shadows: the first with `shadows` set.
const Light* ShadowedSun(World& world) {
  for (Light* light : world.FindComponents<Light>()) {
    if (light->isActiveAndEnabled() && light->type == LightType::Directional && light->shadows) return light;
  }
  return nullptr;
}

// The first directional light: where the sky shows the sun.
const Light* FirstSun(World& world) {
  for (Light* light : world.FindComponents<Light>()) {
    if (light->isActiveAndEnabled() && light->type == LightType::Directional) return light;
  }
  return nullptr;
}

// The camera's lights and the frame's light flashes (as point lights).
std::vector<LightData> CollectLights(World& world, const Camera& camera, const Light* shadowed) {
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
    d.shadowed = light == shadowed;
    out.push_back(d);
  }
  for (const LightFlash& flash : ActiveLightFlashes(world)) {
    LightData d;
    d.type = static_cast<int>(LightType::Point);
    d.position = flash.position;
    d.color = Vec3(flash.color) * flash.intensity;
    d.range = flash.range;
    d.strength = flash.intensity;
    out.push_back(d);
  }
  return out;
}

}  // namespace

struct GlRenderer::Impl {
  StandardShader standard;
  SkinnedShader skinned;
  DepthShader depthStatic{false}, depthSkinned{true};
  SkyShader sky;
  ModelDrawer models;
  ShadowMap shadowMap;
  SunShadow sun;
  QuadShader quad{QuadShader::Kind::Quads};
  QuadShader lines{QuadShader::Kind::Lines};
  std::map<std::string, EffectShader, std::less<>> effects = MakeEffectShaders();
  GpuAssets assets;
  EffectsPass effectsPass;
  GLuint emptyVao = 0;
  GLuint quadVao = 0, quadBuffer = 0;
  Target scene, pingPong;
  std::vector<QuadVertex> quadVertices;
  std::vector<const LightData*> pickedLights;
  std::vector<debug::Line> debugLines;
  std::set<std::string, std::less<>> unknownShadersLogged;
  Stats stats;

  Impl() {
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
  }
  ~Impl() {
    glDeleteVertexArrays(1, &emptyVao);
    glDeleteVertexArrays(1, &quadVao);
    glDeleteBuffers(1, &quadBuffer);
  }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  // ---- the frame's steps, in order ----

  // Frees what died since the last frame, sizes the scene picture for the quality preset
  // and clears it.
  FrameSize BeginFrame() {
    assets.CollectGarbage();
    stats = {};
    FrameSize f;
    f.screenW = Screen::width();
    f.screenH = Screen::height();
    f.costs = CostsOf(QualitySettings::GetQualityLevel());
    f.sceneW = std::max(1, static_cast<int>(static_cast<float>(f.screenW) * f.costs.renderScale));
    f.sceneH = std::max(1, static_cast<int>(static_cast<float>(f.screenH) * f.costs.renderScale));
    stats.renderWidth = f.sceneW;
    stats.renderHeight = f.sceneH;
    scene.Ensure(f.sceneW, f.sceneH);
    glBindFramebuffer(GL_FRAMEBUFFER, scene.framebuffer);
    glViewport(0, 0, f.sceneW, f.sceneH);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return f;
  }

  // The sun's shadow map for the frame: what casts shadows round the main camera, seen
  // from the shadowed directional light. None at a quality without shadows.
  void DrawShadowMap(World& world, const FrameSize& frame) {
    sun = {};
    const Light* light = ShadowedSun(world);
    const Camera* main = MainCamera(world);
    if (!light || !main || frame.costs.shadowMapSize <= 0) return;
    const float reach = std::min(main->farClipPlane, frame.costs.shadowDistance);
    sun = shadowMap.Begin(frame.costs.shadowMapSize, frame.costs.shadowFilter, *main, light->transform().forward(), reach);
    if (!sun.on) return;
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    // Faces toward the sun only: closed shapes cast the same shadow with half the fill.
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    depthStatic.program.Use();
    SetUniform(depthStatic.viewProjection, sun.matrix);
    for (MeshRenderer* renderer : world.FindComponents<MeshRenderer>()) {
      if (!renderer->isActiveAndEnabled() || !renderer->castShadows) continue;
      const MeshFilter* filter = renderer->gameObject().GetComponent<MeshFilter>();
      if (!filter || !filter->mesh) continue;
      const GpuAssets::Mesh mesh = assets.Upload(filter->mesh);
      SetUniform(depthStatic.model, renderer->transform().localToWorldMatrix());
      glBindVertexArray(mesh.vertexArray);
      glDrawElements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr);
      ++stats.drawCalls;
    }
    const std::vector<ModelDrawer::Batch> batches = models.Batches(LayerMask::Everything(), sun.matrix, true);
    if (!batches.empty()) {
      depthSkinned.program.Use();
      SetUniform(depthSkinned.viewProjection, sun.matrix);
      SetUniform(depthSkinned.skin.bones, kBoneUnit);
      SetUniform(depthSkinned.skin.instances, kInstanceUnit);
      models.Bind(kBoneUnit, kInstanceUnit);
      for (const ModelDrawer::Batch& b : batches) {
        SetUniform(depthSkinned.skin.firstInstance, b.firstInstance);
        glBindVertexArray(b.vertexArray);
        glDrawElementsInstanced(GL_TRIANGLES, b.indexCount, GL_UNSIGNED_INT, nullptr, b.instanceCount);
        ++stats.drawCalls;
      }
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
  }

  // Binds the camera's render texture, or its viewport of the scene picture, and clears
  // that part as the camera asks.
  CameraTarget BeginCamera(const Camera& camera, const FrameSize& frame) {
    CameraTarget target{scene.framebuffer, frame.sceneW, frame.sceneH};
    if (camera.targetTexture) {
      Texture::Data& d = *camera.targetTexture.data();
      assets.EnsureRenderTarget(d);
      target = {d.glFramebuffer, d.width, d.height};
      glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
      glViewport(0, 0, target.width, target.height);
    } else {
      glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
      const Rect v = camera.viewport;
      const auto w = static_cast<float>(frame.sceneW), h = static_cast<float>(frame.sceneH);
      glViewport(static_cast<GLint>(v.x * w), static_cast<GLint>(v.y * h),
                 std::max(1, static_cast<GLsizei>(v.width * w)), std::max(1, static_cast<GLsizei>(v.height * h)));
    }
    ClearViewport(camera);
    return target;
  }

  static void ClearViewport(const Camera& camera) {
    glEnable(GL_SCISSOR_TEST);
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    glScissor(vp[0], vp[1], vp[2], vp[3]);
    switch (camera.clearFlags) {
      case CameraClearFlags::Skybox:
        // The sky itself is drawn over this by DrawSky.
        glClearColor(0.32f, 0.36f, 0.42f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
      case CameraClearFlags::SolidColor:
        glClearColor(camera.backgroundColor.x, camera.backgroundColor.y, camera.backgroundColor.z,
                     camera.backgroundColor.w);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
      case CameraClearFlags::Depth:
        glClear(GL_DEPTH_BUFFER_BIT);
        break;
      case CameraClearFlags::Nothing:
        break;
    }
    glDisable(GL_SCISSOR_TEST);
  }

  // The sky behind the camera's scene, at the far plane, when it clears to the skybox.
  void DrawSky(World& world, const Camera& camera, const CameraView& view) {
    if (camera.clearFlags != CameraClearFlags::Skybox) return;
    const RenderSettings& settings = RenderSettingsOf(world);
    const SkyShader& s = sky;
    s.program.Use();
    SetUniform(s.inverseViewProjection, glm::inverse(view.viewProjection));
    SetUniform(s.skyColor, Vec3(settings.skyColor));
    SetUniform(s.horizonColor, Vec3(settings.skyHorizonColor));
    SetUniform(s.groundColor, Vec3(settings.skyGroundColor));
    SetUniform(s.clouds, std::clamp(settings.skyClouds, 0.0f, 1.0f));
    SetUniform(s.time, static_cast<float>(world.time.timeSinceLevelLoad));
    const Light* light = FirstSun(world);
    SetUniform(s.sunDirection, light ? light->transform().forward() : Vec3(0));
    SetUniform(s.sunColor, light ? Vec3(light->color) * std::clamp(light->intensity, 0.0f, 2.0f) : Vec3(0));
    SetUniform(s.fogMode, settings.fog ? static_cast<int>(settings.fogMode) : -1);
    SetUniform(s.fogColor, settings.fogColor);
    // At the far plane, behind the opaque scene already drawn: only uncovered pixels run.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    ++stats.drawCalls;
  }

  // The camera's mesh renderers, depth-tested and culled, each lit by its own pick of
  // the camera's lights; then its models, instanced, lit per batch.
  void DrawMeshes(World& world, const Camera& camera, const CameraView& view, const QualityCosts& costs) {
    const std::vector<LightData> lights = CollectLights(world, camera, sun.on ? ShadowedSun(world) : nullptr);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    // Camera space keeps z forward (left-handed), so front faces wind clockwise on screen.
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    const RenderSettings& settings = RenderSettingsOf(world);
    SetCameraUniforms(standard, view, settings, costs);
    const int maxLights = std::clamp(costs.maxLights, 0, kMaxShaderLights);
    for (MeshRenderer* renderer : world.FindComponents<MeshRenderer>()) {
      if (!renderer->isActiveAndEnabled() || !camera.cullingMask.Contains(renderer->gameObject().layer())) continue;
      const MeshFilter* filter = renderer->gameObject().GetComponent<MeshFilter>();
      if (!filter || !filter->mesh) continue;
      DrawMesh(*renderer, assets.Upload(filter->mesh), lights, maxLights);
    }
    DrawModels(camera, view, settings, costs, lights, maxLights);
  }

  void SetCameraUniforms(const SurfaceShader& s, const CameraView& view, const RenderSettings& settings,
                         const QualityCosts& costs) {
    s.program.Use();
    SetUniform(s.viewProjection, view.viewProjection);
    SetUniform(s.ambient, Vec3(settings.ambientLight));
    SetUniform(s.cameraPosition, view.eye);
    SetUniform(s.specular, costs.perPixelLighting ? 1 : 0);
    SetUniform(s.fogMode, settings.fog ? static_cast<int>(settings.fogMode) : -1);
    SetUniform(s.fogColor, settings.fogColor);
    SetUniform(s.fogParams, Vec3(settings.fogDensity, settings.fogStartDistance, settings.fogEndDistance));
    SetUniform(s.mainTex, kMainUnit);
    SetUniform(s.bumpMap, kBumpUnit);
    SetUniform(s.emissionMap, kEmissionUnit);
    SetUniform(s.shadowMap, kShadowUnit);
    SetUniform(s.shadowMatrix, sun.matrix);
    SetUniform(s.shadowFilter, sun.filter);
    SetUniform(s.shadowTexel, sun.texel);
    SetUniform(s.shadowFade, sun.fade);
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + kShadowUnit));
    glBindTexture(GL_TEXTURE_2D, sun.on ? sun.texture : 0);
    glActiveTexture(GL_TEXTURE0);
  }

  void DrawMesh(const MeshRenderer& renderer, GpuAssets::Mesh mesh, const std::vector<LightData>& lights,
                int maxLights) {
    const StandardShader& s = standard;
    const Mat4 model = renderer.transform().localToWorldMatrix();
    SetUniform(s.model, model);
    SetUniform(s.normalMatrix, glm::transpose(glm::inverse(glm::mat3(model))));
    const Surface surface = SurfaceOf(renderer.material(), renderer.gameObject());
    SetSurface(s, surface);
    PickLights(lights, renderer.bounds(), maxLights, pickedLights);
    SetLights(s, pickedLights, renderer.receiveShadows);
    stats.lightsUsed += static_cast<int>(pickedLights.size());
    DrawWith(surface, [&] { glDrawElements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr); }, mesh.vertexArray);
    ++stats.meshesDrawn;
  }

  // The prepared models the camera sees: one instanced draw per mesh part and material.
  void DrawModels(const Camera& camera, const CameraView& view, const RenderSettings& settings,
                  const QualityCosts& costs, const std::vector<LightData>& lights, int maxLights) {
    const std::vector<ModelDrawer::Batch> batches = models.Batches(camera.cullingMask, view.viewProjection, false);
    if (batches.empty()) return;
    const SkinnedShader& s = skinned;
    SetCameraUniforms(s, view, settings, costs);
    SetUniform(s.skin.bones, kBoneUnit);
    SetUniform(s.skin.instances, kInstanceUnit);
    models.Bind(kBoneUnit, kInstanceUnit);
    for (const ModelDrawer::Batch& b : batches) {
      const Surface surface = SurfaceOf(b.material, b.renderer->gameObject());
      SetSurface(s, surface);
      PickLights(lights, Bounds{b.centre, Vec3(0)}, maxLights, pickedLights);
      SetLights(s, pickedLights, b.renderer->receiveShadows);
      SetUniform(s.skin.firstInstance, b.firstInstance);
      DrawWith(surface, [&] { glDrawElementsInstanced(GL_TRIANGLES, b.indexCount, GL_UNSIGNED_INT, nullptr, b.instanceCount); },
               b.vertexArray);
      stats.meshesDrawn += b.instanceCount;
    }
  }

  // One draw with the surface's blending and face culling.
  template <class F>
  void DrawWith(const Surface& surface, F&& draw, GLuint vertexArray) {
    const bool transparent = surface.color.w < 0.999f;
    if (transparent) {
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    if (surface.doubleSided) glDisable(GL_CULL_FACE);
    glBindVertexArray(vertexArray);
    draw();
    if (surface.doubleSided) glEnable(GL_CULL_FACE);
    if (transparent) glDisable(GL_BLEND);
    ++stats.drawCalls;
  }

  void SetSurface(const SurfaceShader& s, const Surface& surface) {
    SetUniform(s.color, surface.color);
    SetUniform(s.lit, surface.lit ? 1 : 0);
    SetUniform(s.hasTexture, surface.texture ? 1 : 0);
    SetUniform(s.hasBump, surface.bump ? 1 : 0);
    SetUniform(s.bumpScale, surface.bumpScale);
    SetUniform(s.hasEmissionMap, surface.emissionMap ? 1 : 0);
    SetUniform(s.emission, surface.emission);
    SetUniform(s.worldScale, surface.worldScale);
    SetUniform(s.glossiness, surface.glossiness);
    SetUniform(s.cutoff, surface.cutoff);
    const std::pair<int, const Texture*> units[] = {
        {kMainUnit, &surface.texture}, {kBumpUnit, &surface.bump}, {kEmissionUnit, &surface.emissionMap}};
    for (const auto& [unit, texture] : units) {
      glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
      glBindTexture(GL_TEXTURE_2D, assets.TextureOf(*texture));
    }
    glActiveTexture(GL_TEXTURE0);
  }

  // No material: light grey. A shader the renderer does not have: the error colour,
  // unlit, logged once per shader name. The material's parameters by their names:
  // "_MainTex", "_BumpMap" (and "_BumpScale"), "_EmissionColor" and "_EmissionMap",
  // "_WorldScale", "_Glossiness", "_Cutoff", "_DoubleSided".
  Surface SurfaceOf(const Material& material, const GameObject& object) {
    static const std::string kStandard = "Standard";
    const std::string& shader = material ? material.shaderName() : kStandard;
    Surface s;
    s.color = material ? (material.HasParameter("_Color") ? material.color() : Color(1)) : Color(0.8f, 0.8f, 0.8f, 1);
    s.lit = shader != "Unlit";
    if (material) {
      s.texture = material.mainTexture();
      s.bump = material.GetTexture("_BumpMap");
      if (material.HasParameter("_BumpScale")) s.bumpScale = material.GetFloat("_BumpScale");
      s.emission = Vec3(material.GetColor("_EmissionColor"));
      s.emissionMap = material.GetTexture("_EmissionMap");
      if (s.emissionMap && !material.HasParameter("_EmissionColor")) s.emission = Vec3(1);
      s.worldScale = std::max(0.0f, material.GetFloat("_WorldScale"));
      if (material.HasParameter("_Glossiness")) s.glossiness = std::clamp(material.GetFloat("_Glossiness"), 0.0f, 1.0f);
      if (material.HasParameter("_Cutoff")) s.cutoff = material.GetFloat("_Cutoff");
      s.doubleSided = material.GetFloat("_DoubleSided") > 0;
    }
    if (shader != kStandard && shader != "Unlit") {
      if (unknownShadersLogged.insert(shader).second) {
        log::Error("{}: unknown shader \"{}\"; drawn in the error colour", object.Path(), shader);
      }
      s = Surface{};
      s.color = Color(1, 0, 1, 1);
      s.lit = false;
    }
    return s;
  }

  // One upload per light uniform: the arrays take consecutive elements from the first.
  // The shadowed sun, when picked and the surface takes shadows, is looked up in the map.
  void SetLights(const SurfaceShader& s, const std::vector<const LightData*>& picked, bool receiveShadows) {
    const auto count = static_cast<GLsizei>(picked.size());
    SetUniform(s.lightCount, static_cast<int>(count));
    int shadowed = -1;
    for (size_t i = 0; i < picked.size() && sun.on && receiveShadows; ++i) {
      if (picked[i]->shadowed) shadowed = static_cast<int>(i);
    }
    SetUniform(s.shadowLight, shadowed);
    if (count == 0) return;
    std::array<int, kMaxShaderLights> type{};
    std::array<Vec3, kMaxShaderLights> position{}, direction{}, color{};
    std::array<float, kMaxShaderLights> range{}, cosCone{};
    for (size_t i = 0; i < picked.size(); ++i) {
      type[i] = picked[i]->type;
      position[i] = picked[i]->position;
      direction[i] = picked[i]->direction;
      color[i] = picked[i]->color;
      range[i] = picked[i]->range;
      cosCone[i] = picked[i]->cosCone;
    }
    glUniform1iv(s.lightType, count, type.data());
    glUniform3fv(s.lightPosition, count, glm::value_ptr(position[0]));
    glUniform3fv(s.lightDirection, count, glm::value_ptr(direction[0]));
    glUniform3fv(s.lightColor, count, glm::value_ptr(color[0]));
    glUniform1fv(s.lightRange, count, range.data());
    glUniform1fv(s.lightCosCone, count, cosCone.data());
  }

  // Marks and particles over the meshes (GlEffects.h).
  void DrawEffects(World& world, const Camera& camera, const Mat4& viewProjection) {
    const EffectsPass::Counts c = effectsPass.Draw(world, camera, viewProjection, quad, assets);
    stats.particlesDrawn += c.particles;
    stats.decalsDrawn += c.decals;
    stats.drawCalls += c.drawCalls;
  }

  // 3D texts: glyph quads in the object's xy plane, read from in front of its forward
  // axis; depth-tested, not culled, blended.
  void DrawTextMeshes(World& world, const Camera& camera, const Mat4& viewProjection) {
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (TextMesh* t : world.FindComponents<TextMesh>()) {
      if (!t->isActiveAndEnabled() || t->text.empty() || !camera.cullingMask.Contains(t->gameObject().layer()))
        continue;
      const text::BakedFont* font = text::Bake(t->font, t->fontSize);
      if (!font || font->lineHeight <= 0) continue;
      const float unitsPerPixel = std::max(t->characterSize, 1e-4f) / font->lineHeight;
      const Mat4 toWorld =
          t->transform().localToWorldMatrix() * glm::scale(Mat4(1), Vec3(-unitsPerPixel, unitsPerPixel, 1));
      DrawText(t->text, t->font, t->fontSize, Vec2(0), t->anchor, t->alignment, t->lineSpacing, t->color,
               viewProjection * toWorld);
    }
    glDisable(GL_BLEND);
  }

  // The debug view's lines of this frame, over the 3D picture.
  void DrawDebugLines(const Mat4& viewProjection) {
    if (!debug::Enabled() || debugLines.empty()) return;
    glDisable(GL_DEPTH_TEST);
    for (const debug::Line& line : debugLines) {
      quadVertices.push_back({line.from, {0, 0}, line.color});
      quadVertices.push_back({line.to, {0, 0}, line.color});
    }
    lines.program.Use();
    SetUniform(lines.transform, viewProjection);
    DrawVertices(GL_LINES);
  }

  // Screen effects, in component order, each on the previous one's picture: the picture
  // is copied aside, then drawn back through the effect.
  void RunImageEffects(const Camera& camera, const CameraTarget& target, float sceneTime) {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    for (ImageEffect* effect : camera.gameObject().GetComponents<ImageEffect>()) {
      if (!effect->isActiveAndEnabled() || !effect->material) continue;
      auto shader = effects.find(effect->material.shaderName());
      if (shader == effects.end()) continue;
      pingPong.Ensure(target.width, target.height);
      glBindFramebuffer(GL_READ_FRAMEBUFFER, target.framebuffer);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, pingPong.framebuffer);
      glBlitFramebuffer(0, 0, target.width, target.height, 0, 0, target.width, target.height, GL_COLOR_BUFFER_BIT,
                        GL_NEAREST);
      glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
      glViewport(0, 0, target.width, target.height);
      RunImageEffect(shader->second, *effect->material.data(), target, sceneTime);
    }
  }

  // Material parameters reach the uniforms of their names: a float, a colour, or a
  // texture on the next free unit (unit 0 holds the picture so far).
  void RunImageEffect(const EffectShader& shader, const Material::Data& material, const CameraTarget& target,
                      float sceneTime) {
    const Program& p = shader.program;
    p.Use();
    SetUniform(shader.mainTex, 0);
    SetUniform(shader.texel, Vec2(1.0f / static_cast<float>(target.width), 1.0f / static_cast<float>(target.height)));
    SetUniform(shader.time, sceneTime);
    int unit = 1;
    for (const auto& [name, value] : material.params) {
      if (const float* f = std::get_if<float>(&value)) SetUniform(p.Uniform(name), *f);
      if (const Color* c = std::get_if<Color>(&value)) SetUniform(p.Uniform(name), *c);
      if (const Texture* tex = std::get_if<Texture>(&value); tex && name != "_MainTex") {
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
        glBindTexture(GL_TEXTURE_2D, assets.TextureOf(*tex));
        SetUniform(p.Uniform(name), unit++);
      }
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, pingPong.color);
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
  }

  // The scene picture stretched over the whole window, for the 2D passes to draw on.
  void PresentScenePicture(const FrameSize& frame) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, scene.framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, frame.sceneW, frame.sceneH, 0, 0, frame.screenW, frame.screenH, GL_COLOR_BUFFER_BIT,
                      GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, frame.screenW, frame.screenH);
  }

  // The 2D passes: blended, in drawing order, no depth.
  static void Begin2D() {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }

  // The user interface's draw list, in pixels from the lower-left corner, each item
  // clipped to its scroll area.
  void DrawUserInterface(World& world, const Mat4& pixels) {
    Begin2D();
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
        AddQuad(item.drawn, item.uvMin, item.uvMax, item.color, true);
        FlushQuads(pixels, item.texture ? 1 : 0, assets.TextureOf(item.texture));
      } else {
        DrawText(item.text, item.font, item.pixelSize, text::AnchorPoint(item.rect, item.anchor), item.anchor,
                 item.alignment, item.lineSpacing, item.color, pixels);
      }
    }
    glDisable(GL_SCISSOR_TEST);
  }

  // The debug view's overlay: what this frame cost.
  void DrawDebugOverlay(const World& world, const FrameSize& frame, const Mat4& pixels) {
    if (!debug::Enabled()) return;
    Begin2D();
    const std::string overlay = fmt::format("{:.1f} ms  {} objects  {} draws  {} meshes  {}x{}  quality {}",
                                            world.time.smoothDeltaTime * 1000, world.objectCount(), stats.drawCalls,
                                            stats.meshesDrawn, frame.sceneW, frame.sceneH,
                                            QualitySettings::GetQualityLevel());
    DrawText(overlay, {}, 16, {static_cast<float>(frame.screenW) - 8, static_cast<float>(frame.screenH) - 6},
             TextAnchor::UpperRight, TextAlignment::Right, 1, Color(0.6f, 1, 0.6f, 1), pixels);
  }

  // The touch kit over everything. The areas of the stick and the look are large (half
  // the screen each), so they are not painted: a stick shows its base and knob where it
  // is centred, brighter while a finger is on it, and the look area only a hint of
  // itself while dragged. Buttons draw their own faces; the kit adds the pressed look.
  void DrawTouchKit(const std::vector<TouchControlView>& views, const Mat4& pixels) {
    Begin2D();
    for (const TouchControlView& view : views) {
      switch (view.kind) {
        case TouchControlView::Kind::Button:
          if (view.held) AddQuad(view.area, Vec2(0), Vec2(1), Color(1, 1, 1, 0.3f));
          break;
        case TouchControlView::Kind::LookArea:
          if (view.held) AddQuad(view.area, Vec2(0), Vec2(1), Color(1, 1, 1, 0.04f));
          break;
        case TouchControlView::Kind::Stick: {
          const float base = std::max(24.0f, view.rangePixels);
          const float knob = std::max(12.0f, view.rangePixels * 0.4f);
          AddQuad({view.centre.x - base, view.centre.y - base, base * 2, base * 2}, Vec2(0), Vec2(1),
                  Color(1, 1, 1, view.held ? 0.15f : 0.08f));
          AddQuad({view.knob.x - knob, view.knob.y - knob, knob * 2, knob * 2}, Vec2(0), Vec2(1),
                  Color(1, 1, 1, view.held ? 0.5f : 0.25f));
          break;
        }
      }
    }
    FlushQuads(pixels, 0, assets.whiteTexture());
  }

  // ---- quads and texts ----

  // Draws the batched vertices with the bound program, and empties the batch.
  void DrawVertices(GLenum primitive) {
    glBindVertexArray(quadVao);
    glBindBuffer(GL_ARRAY_BUFFER, quadBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quadVertices.size() * sizeof(QuadVertex)),
                 quadVertices.data(), GL_STREAM_DRAW);
    glDrawArrays(primitive, 0, static_cast<GLsizei>(quadVertices.size()));
    ++stats.drawCalls;
    quadVertices.clear();
  }

  // `mode`: 0 plain colour, 1 colour texture, 2 coverage atlas (texts).
  void FlushQuads(const Mat4& transform, int mode, GLuint texture) {
    if (quadVertices.empty()) return;
    quad.program.Use();
    SetUniform(quad.transform, transform);
    SetUniform(quad.mode, mode);
    SetUniform(quad.texture, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    DrawVertices(GL_TRIANGLES);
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
                TextAlignment alignment, float lineSpacing, Color color, const Mat4& transform) {
    const text::Block block = text::Layout(font, pixelSize, textUtf8, at, anchor, alignment, lineSpacing);
    if (!block.font) return;
    for (const text::Quad& q : block.quads) AddQuad(q.screen, q.uvMin, q.uvMax, color);
    FlushQuads(transform, 2, assets.AtlasOf(*block.font));
  }
};

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {}
GlRenderer::~GlRenderer() = default;

const GlRenderer::Stats& GlRenderer::lastFrameStats() const { return impl_->stats; }

void GlRenderer::Render(World& world) {
  ApplySceneSettingsIfChanged(world, appliedScene_);
  PrepareImageEffects(world);
  // The lines of this frame are kept for a screenshot taken before the next one.
  impl_->debugLines = debug::Lines();
  debug::Clear();
  Draw(world);
}

void GlRenderer::Draw(World& world) {
  Impl& im = *impl_;
  const FrameSize frame = im.BeginFrame();
  const float sceneTime = static_cast<float>(world.time.timeSinceLevelLoad);
  const Camera* main = MainCamera(world);
  im.models.Prepare(world);
  im.DrawShadowMap(world, frame);
  for (Camera* camera : CamerasInOrder(world)) {
    const CameraTarget target = im.BeginCamera(*camera, frame);
    const CameraView view{camera->projectionMatrix() * camera->worldToCameraMatrix(), camera->transform().position()};
    im.DrawMeshes(world, *camera, view, frame.costs);
    // The sky behind the opaque scene, then what blends over both.
    im.DrawSky(world, *camera, view);
    im.DrawEffects(world, *camera, view.viewProjection);
    im.DrawTextMeshes(world, *camera, view.viewProjection);
    if (camera == main) im.DrawDebugLines(view.viewProjection);
    if (frame.costs.imageEffects) im.RunImageEffects(*camera, target, sceneTime);
  }
  im.PresentScenePicture(frame);
  const Mat4 pixels =
      glm::ortho(0.0f, static_cast<float>(frame.screenW), 0.0f, static_cast<float>(frame.screenH), -1.0f, 1.0f);
  im.DrawUserInterface(world, pixels);
  im.DrawDebugOverlay(world, frame, pixels);
  if (touchViews_) im.DrawTouchKit(touchViews_(world), pixels);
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
