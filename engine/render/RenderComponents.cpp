// The renderer's components (meshes, lights, cameras, image effects, 3D texts), the
// scene-wide render settings, shader names and the quality presets. Drawing itself is
// the renderer's (GlRenderer, NullRenderer); what is here holds for both.
#include "engine/render/RenderComponents.h"

#include "engine/render/AssetData.h"
#include "platform/Settings.h"
#include "platform/Log.h"
#include "platform/Screen.h"

#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <set>

namespace hw {

// ---- shaders and quality -----------------------------------------------------------------

namespace {
// Built on the first call, so code running during static initialisation can already ask.
// std::less<> lets contains take a string_view without making a std::string. IsShaderSupported and
// ShaderNames share this set and cannot disagree.
const std::set<std::string, std::less<>>& KnownShaders() {
  static const std::set<std::string, std::less<>> names = {
      "Standard",         "Unlit",
      "Standard/Bloom",   "Standard/NoiseAndScratches",
      "Custom/VHSeffect", "Custom/NightVision",
      "Custom/Grayscale", "Custom/Vignette",
      "Custom/Invert",
  };
  return names;
}
int qualityLevel = 2;
}  // namespace

bool IsShaderSupported(std::string_view shaderName) { return KnownShaders().contains(shaderName); }

// A span needs contiguous storage, which a set lacks, so the names are copied once, in the set's
// sorted order. The vector is static, which keeps the returned span valid.
std::span<const std::string> render::ShaderNames() {
  static const std::vector<std::string> names(KnownShaders().begin(), KnownShaders().end());
  return names;
}

int QualitySettings::GetQualityLevel() { return qualityLevel; }

void QualitySettings::SetQualityLevel(int level, bool /*applyExpensiveChanges*/) {
  // Every cost the presets change (render scale, lights, effects) is taken each frame,
  // so nothing waits for a scene load.
  if (level < 0 || level >= kLevelCount) {
    log::Error("quality level {} refused: the levels are 0 (Low), 1 (Medium) and 2 (High)", level);
    return;
  }
  qualityLevel = level;
}

std::string_view QualitySettings::LevelName(int level) {
  switch (level) {
    case 0:
      return "Low";
    case 1:
      return "Medium";
    case 2:
      return "High";
    default:
      return {};
  }
}

namespace {
// The braces fill QualityCosts by position, so reordering its fields would shift these numbers.
// Low reads as half scale, one light, no image effects, per-vertex lighting and no shadows. A
// level other than 0 or 1 gets High's costs.
render::QualityCosts PresetCosts(int level) {
  switch (level) {
    case 0:
      return {0.5f, 1, false, false, 0, 1, 0};
    case 1:
      return {0.75f, 4, true, false, 1024, 1, 40};
    default:
      return {1.0f, 8, true, true, 1536, 2, 60};
  }
}
}  // namespace

// Medium's 0.75 with a player's scale of 0.5 gives 0.375.
render::QualityCosts render::CostsOf(int level) {
  QualityCosts costs = PresetCosts(level);
  // The player's render scale comes on top of the preset's.
  costs.renderScale *= Settings().renderScale;
  return costs;
}

// ---- render settings ---------------------------------------------------------------------

RenderSettings& RenderSettingsOf(World& world) { return world.EngineState<RenderSettings>(); }

void render::ApplySceneRenderSettings(World& world, const nlohmann::json* sceneSettings, const std::string& sceneName) {
  // Filled apart and assigned whole at the end, so nothing from the previous scene lingers: a key
  // this scene leaves out gets its default.
  RenderSettings settings;
  if (sceneSettings && sceneSettings->is_object() && sceneSettings->contains("render")) {
    // The const operator[] is undefined for a missing key, which is why contains comes before each
    // keyed lookup here and below.
    const auto& r = (*sceneSettings)["render"];
    auto color = [&](const char* key, Color& out) {
      if (!r.contains(key)) return;
      const auto& v = r[key];
      if (v.is_array() && v.size() == 4 &&
          std::all_of(v.begin(), v.end(), [](const auto& e) { return e.is_number(); })) {
        // Read as double and narrowed by SaturateToFloat, because a plain cast of a double outside
        // float's range, such as 1e300, is undefined behaviour.
        out = Color(SaturateToFloat(v[0].get<double>()), SaturateToFloat(v[1].get<double>()),
                    SaturateToFloat(v[2].get<double>()), SaturateToFloat(v[3].get<double>()));
      } else {
        log::Error("scene \"{}\": settings.render.{} must be [r, g, b, a]", sceneName, key);
      }
    };
    auto number = [&](const char* key, float& out) {
      if (!r.contains(key)) return;
      if (r[key].is_number()) {
        out = std::max(0.0f, SaturateToFloat(r[key].get<double>()));
      } else {
        log::Error("scene \"{}\": settings.render.{} must be a number", sceneName, key);
      }
    };
    if (r.is_object()) {
      color("ambientLight", settings.ambientLight);
      color("fogColor", settings.fogColor);
      color("skyColor", settings.skyColor);
      color("skyHorizonColor", settings.skyHorizonColor);
      color("skyGroundColor", settings.skyGroundColor);
      number("skyClouds", settings.skyClouds);
      settings.skyClouds = std::min(settings.skyClouds, 1.0f);
      number("fogDensity", settings.fogDensity);
      number("fogStartDistance", settings.fogStartDistance);
      number("fogEndDistance", settings.fogEndDistance);
      if (r.contains("fog")) settings.fog = r["fog"].is_boolean() && r["fog"].get<bool>();
      if (r.contains("fogMode") && r["fogMode"].is_number_integer()) {
        // Clamped before the cast, so no number outside 0 to 2 becomes a FogMode; 7 becomes 2.
        settings.fogMode = static_cast<FogMode>(std::clamp(r["fogMode"].get<int>(), 0, 2));
      }
    } else {
      log::Error("scene \"{}\": settings.render must be an object", sceneName);
    }
  }
  RenderSettingsOf(world) = settings;
}

// ---- light flashes ---------------------------------------------------------------------------

namespace {
struct ShiningFlash {
  LightFlash flash;
  double born = 0;  // scaled seconds of the world's time
};
struct ShiningFlashes {
  std::vector<ShiningFlash> list;
};
// Drops what has ended (or was lit before the world's clock went back).
std::vector<ShiningFlash>& FlashesOf(World& world) {
  std::vector<ShiningFlash>& list = world.EngineState<ShiningFlashes>().list;
  const double now = world.time.time;
  // The end is exclusive: a flash of 0.5 seconds lit at 10 is there at 10.49 and gone at 10.5.
  // This keeps age divided by duration from 0 to below 1 for ActiveLightFlashes.
  std::erase_if(list, [now](const ShiningFlash& f) { return now < f.born || now >= f.born + f.flash.duration; });
  return list;
}
}  // namespace

void FlashLight(World& world, const LightFlash& flash) {
  // Written as !(x > 0) because comparisons with NaN are false, so x <= 0 would let it in. An
  // infinite duration would hold its slot for good. The dot product checks three coordinates at
  // once, as one NaN or infinity makes it non-finite.
  if (!(flash.duration > 0) || !(flash.range > 0) || !(flash.intensity > 0) || !std::isfinite(flash.duration) ||
      !std::isfinite(glm::dot(flash.position, flash.position))) {
    return;
  }
  std::vector<ShiningFlash>& list = FlashesOf(world);
  const ShiningFlash lit{flash, world.time.time};
  if (list.size() < static_cast<size_t>(kMaxLightFlashes)) {
    list.push_back(lit);
    return;
  }
  // With the list full, the flash that ends soonest is overwritten: of ends at 10.2, 10.5 and 11,
  // the first goes. kMaxLightFlashes must stay above 0, or there would be no element to overwrite.
  auto end = [](const ShiningFlash& f) { return f.born + f.flash.duration; };
  *std::min_element(list.begin(), list.end(), [&](const auto& a, const auto& b) { return end(a) < end(b); }) = lit;
}

std::vector<LightFlash> ActiveLightFlashes(World& world) {
  std::vector<LightFlash> out;
  const double now = world.time.time;
  for (const ShiningFlash& f : FlashesOf(world)) {
    LightFlash shining = f.flash;
    // Subtracted in double before narrowing, to keep short ages precise when the clock is large. A
    // flash of intensity 8 lasting 0.4 seconds, 0.1 old, has 0.75 left and shines at 8 * 0.75 *
    // 0.75 = 4.5.
    const float left = 1.0f - static_cast<float>((now - f.born) / f.flash.duration);
    shining.intensity = f.flash.intensity * left * left;  // bright at once, then quickly gone
    out.push_back(shining);
  }
  return out;
}

// ---- renderers and lights ------------------------------------------------------------------

void MeshFilter::Awake() {
  if (mesh || primitive.empty()) return;
  mesh = render::BuiltinMesh(primitive);
  if (!mesh) {
    log::Error("{}: MeshFilter: unknown primitive \"{}\" (Box, Sphere, Capsule, Cylinder, Plane)", gameObject().Path(),
               primitive);
  }
}

void MeshFilter::Describe(ComponentType<MeshFilter>& type) {
  type.Field("mesh", &MeshFilter::mesh).Field("primitive", &MeshFilter::primitive);
}

// Boxes the eight moved corners of the mesh's local box, not the mesh itself, so a turned object
// gets a looser box: a unit cube turned 45 degrees about y comes out about 1.41 wide. Without a
// mesh the box has no size.
Bounds Renderer::bounds() const {
  const MeshFilter* filter = gameObject().GetComponent<MeshFilter>();
  if (!filter || !filter->mesh) return {transform().position(), Vec3(0)};
  const Bounds local = filter->mesh.bounds();
  const Mat4 m = transform().localToWorldMatrix();
  Bounds out = Bounds::FromMinMax(Vec3(m * Vec4(local.min(), 1)), Vec3(m * Vec4(local.min(), 1)));
  for (int i = 0; i < 8; ++i) {
    // Bits 0, 1 and 2 of i choose max or min on x, y and z; i = 5 is max x, min y, max z.
    const Vec3 corner(i & 1 ? local.max().x : local.min().x, i & 2 ? local.max().y : local.min().y,
                      i & 4 ? local.max().z : local.min().z);
    out.Encapsulate(Vec3(m * Vec4(corner, 1)));
  }
  return out;
}

void MeshRenderer::Describe(ComponentType<MeshRenderer>& type) { DescribeRenderer(type); }

void Light::Describe(ComponentType<Light>& type) {
  // "type" names the component itself in scene data, so the kind of light goes by another key.
  type.Field("lightType", &Light::type)
      .Field("color", &Light::color)
      .Field("intensity", &Light::intensity)
      .Field("range", &Light::range)
      .Field("spotAngle", &Light::spotAngle)
      .Field("shadows", &Light::shadows);
}

// ---- cameras -----------------------------------------------------------------------------

int Camera::pixelWidth() const {
  // A target texture is filled whole, whatever the viewport says. On screen, half of 1920 gives
  // 960, and the minimum of 1 pixel keeps aspect from dividing by 0.
  if (targetTexture) return targetTexture.width();
  return std::max(
      1, static_cast<int>(std::lround(static_cast<float>(Screen::width()) * std::clamp(viewport.width, 0.0f, 1.0f))));
}
int Camera::pixelHeight() const {
  if (targetTexture) return targetTexture.height();
  return std::max(
      1, static_cast<int>(std::lround(static_cast<float>(Screen::height()) * std::clamp(viewport.height, 0.0f, 1.0f))));
}
float Camera::aspect() const { return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight()); }

namespace {
// Lower-left corner of the camera's picture on its target. [Units: pixels]
Vec2 PictureOrigin(const Camera& camera) {
  if (camera.targetTexture) return Vec2(0);
  return {static_cast<float>(Screen::width()) * camera.viewport.x,
          static_cast<float>(Screen::height()) * camera.viewport.y};
}
// The projection and ScreenToWorldPoint both go through this, so they agree. At 180 degrees the
// tangent of the half angle has no finite value; at 0 the picture has no height.
float SafeFov(const Camera& c) { return std::clamp(c.fieldOfView, 1.0f, 179.0f); }
float SafeNear(const Camera& c) { return c.nearClipPlane > 0 ? c.nearClipPlane : 0.01f; }
float SafeFar(const Camera& c) { return c.farClipPlane > SafeNear(c) ? c.farClipPlane : SafeNear(c) + 1; }
}  // namespace

// Camera space keeps the game's axes: x right, y up, z forward; the projection maps z
// forward into OpenGL's depth range.
Mat4 Camera::projectionMatrix() const {
  return glm::perspectiveLH_NO(glm::radians(SafeFov(*this)), aspect(), SafeNear(*this), SafeFar(*this));
}

Mat4 Camera::worldToCameraMatrix() const {
  // Scale is left out, so a scaled object does not distort its camera's picture.
  // ScreenToWorldPoint uses the same position and rotation; change both together or they stop
  // undoing each other.
  const Mat4 cameraToWorld = glm::translate(Mat4(1), transform().position()) * glm::mat4_cast(transform().rotation());
  return glm::inverse(cameraToWorld);
}

Vec3 Camera::WorldToScreenPoint(Vec3 worldPoint) const {
  const Vec4 view = worldToCameraMatrix() * Vec4(worldPoint, 1);
  const Vec4 clip = projectionMatrix() * view;
  // In this projection w is the distance ahead of the camera, so a point level with it would
  // divide by 0. Behind the camera w stays negative and x and y come out mirrored; callers can
  // tell by the negative z returned.
  const float w = std::abs(clip.w) > 1e-6f ? clip.w : 1e-6f;
  const Vec2 ndc(clip.x / w, clip.y / w);
  const Vec2 origin = PictureOrigin(*this);
  // An ndc.x of 0.5 on a picture 800 wide lands 0.75 * 800 = 600 from its left edge. z is the
  // distance ahead, as ScreenToWorldPoint expects it.
  return {origin.x + (ndc.x * 0.5f + 0.5f) * static_cast<float>(pixelWidth()),
          origin.y + (ndc.y * 0.5f + 0.5f) * static_cast<float>(pixelHeight()), view.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screenPoint) const {
  const Vec2 origin = PictureOrigin(*this);
  const float nx = (screenPoint.x - origin.x) / static_cast<float>(pixelWidth()) * 2 - 1;
  const float ny = (screenPoint.y - origin.y) / static_cast<float>(pixelHeight()) * 2 - 1;
  // Half the picture's height at distance z is tan(fov / 2) * z, so no matrix needs inverting.
  // With 90 degrees and z = 10 the top edge is 10 up; at z = 0 every pixel gives the camera's
  // position.
  const float tanHalf = std::tan(glm::radians(SafeFov(*this)) * 0.5f);
  const Vec3 view(nx * tanHalf * aspect() * screenPoint.z, ny * tanHalf * screenPoint.z, screenPoint.z);
  return transform().position() + transform().rotation() * view;
}

Ray Camera::ScreenPointToRay(Vec3 screenPoint) const {
  // Two points under the same pixel, one unit of depth apart, give the direction, so the z passed
  // in has no effect. The ray starts on the near plane, not at the camera.
  const Vec3 nearPoint = ScreenToWorldPoint({screenPoint.x, screenPoint.y, SafeNear(*this)});
  const Vec3 farPoint = ScreenToWorldPoint({screenPoint.x, screenPoint.y, SafeNear(*this) + 1});
  return Ray(nearPoint, farPoint - nearPoint);
}

Ray Camera::ViewportPointToRay(Vec3 viewportPoint) const {
  const Vec2 origin = PictureOrigin(*this);
  return ScreenPointToRay({origin.x + viewportPoint.x * static_cast<float>(pixelWidth()),
                           origin.y + viewportPoint.y * static_cast<float>(pixelHeight()), 0});
}

void Camera::Describe(ComponentType<Camera>& type) {
  type.Field("fieldOfView", &Camera::fieldOfView)
      .Field("nearClipPlane", &Camera::nearClipPlane)
      .Field("farClipPlane", &Camera::farClipPlane)
      .Field("depth", &Camera::depth)
      .Field("targetTexture", &Camera::targetTexture)
      .Field("clearFlags", &Camera::clearFlags)
      .Field("backgroundColor", &Camera::backgroundColor)
      .Field("cullingMask", &Camera::cullingMask)
      .Field("viewport", &Camera::viewport);
}

// ---- image effects and 3D texts ---------------------------------------------------------------

bool ImageEffect::isSupported() const {
  // Once there is a material, its shader decides; the shader field counts only until
  // PrepareImageEffects makes a material from it.
  const std::string& name = material ? material.shaderName() : shader;
  return IsShaderSupported(name);
}

void ImageEffect::Describe(ComponentType<ImageEffect>& type) {
  type.Field("shader", &ImageEffect::shader).Field("material", &ImageEffect::material);
}

void TextMesh::Describe(ComponentType<TextMesh>& type) {
  type.Field("text", &TextMesh::text)
      .Field("font", &TextMesh::font)
      .Field("fontSize", &TextMesh::fontSize)
      .Field("characterSize", &TextMesh::characterSize)
      .Field("lineSpacing", &TextMesh::lineSpacing)
      .Field("anchor", &TextMesh::anchor)
      .Field("alignment", &TextMesh::alignment)
      .Field("color", &TextMesh::color);
}

HW_REGISTER_COMPONENT(MeshFilter);
HW_REGISTER_COMPONENT(MeshRenderer);
HW_REGISTER_COMPONENT(Light);
HW_REGISTER_COMPONENT(Camera);
HW_REGISTER_COMPONENT(ImageEffect);
HW_REGISTER_COMPONENT(TextMesh);

// ---- for both renderers -----------------------------------------------------------------------

void render::PrepareImageEffects(World& world) {
  for (ImageEffect* effect : world.FindComponents<ImageEffect>()) {
    // An effect switched off below fails this test on the next call, which keeps its error from
    // repeating each frame.
    if (!effect->isActiveAndEnabled()) continue;
    // Made once and kept, so a later change of shader does not reach it. It comes before the
    // support check, which judges the material's shader.
    if (!effect->material && !effect->shader.empty()) effect->material = Material::Create(effect->shader);
    if (!effect->gameObject().GetComponent<Camera>()) {
      // Said once per effect: it stays switched off until a camera is added.
      log::Error("{}: ImageEffect needs a Camera on the same object", effect->gameObject().Path());
      effect->SetEnabled(false);
      continue;
    }
    if (!effect->isSupported()) {
      log::Error("{}: shader \"{}\" is not supported here; the effect switches itself off", effect->gameObject().Path(),
                 effect->material.shaderName());
      effect->SetEnabled(false);
      continue;
    }
    world.Guard(*effect, "OnRenderImage", [&] { effect->OnRenderImage(); });
  }
}

std::vector<Camera*> render::CamerasInOrder(World& world) {
  std::vector<Camera*> cameras;
  for (Camera* camera : world.FindComponents<Camera>()) {
    if (camera->isActiveAndEnabled()) cameras.push_back(camera);
  }
  // Stable, so cameras of equal depth keep the order they were found in; std::sort could swap two
  // of depth 0 and change which is drawn later.
  std::stable_sort(cameras.begin(), cameras.end(),
                   [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  return cameras;
}

}  // namespace hw
