#pragma once
// Rendering: textures and render textures, materials with named shader parameters,
// meshes drawn by renderers, lights and the ambient light, cameras, full-screen image
// effects, 3D texts and the graphics quality presets.
//
// Drawing happens in frame step 6. Each enabled camera on an active object draws, in
// order of `depth` (lowest first), the enabled renderers, texts and lights of active
// objects on its culling layers, into its target texture or the screen; then its
// enabled image effects run in component order. The user interface and screen texts
// (UIElements.h) are drawn over the screen last.
//
// Headless, the null renderer draws nothing but keeps every rule that game code can
// see: cameras still project points and rays, image effects still get their
// OnRenderImage call once per frame, render textures keep their sizes.
//
// Shaders are known by name ("Custom/VHSeffect"); the engine ships every shader the
// content names, plus:
// - "Standard": lit, "_Color" (colour) times "_MainTex" (texture);
// - "Unlit": "_Color" times "_MainTex", no lighting;
// - "Standard/Bloom" and "Standard/NoiseAndScratches": ready-made image effects whose
//   parameters the content sets on their material.
// An unknown shader name draws in a plain error colour and logs one error naming it.
#include "platform/Assets.h"
#include "platform/Geometry.h"
#include "platform/Layers.h"
#include "platform/Object.h"
#include "platform/Registry.h"
#include "platform/World.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hw {

// ---- textures and fonts ----------------------------------------------------------------

/// A picture: an image file, or a render texture. See Assets.h for the rules all asset
/// handles share.
class Texture {
 public:
  struct Data;

  Texture() = default;
  /// Engine use: wraps loaded or created data.
  explicit Texture(std::shared_ptr<Data> data) : data_(std::move(data)) {}
  /// A .png or .jpg file under the content folder `root`.
  static Texture Load(const ContentRoot& root, const AssetRef& ref);
  /// A 1×1 texture of one colour (fades, flashes).
  static Texture Solid(Color color);

  bool empty() const { return !data_; }
  explicit operator bool() const { return !empty(); }
  const AssetRef& asset() const;
  /// [Units: pixels] 0 for an empty texture.
  int width() const;
  int height() const;
  /// A texture that cameras can draw into (see RenderTexture).
  bool isRenderTarget() const;

  bool operator==(const Texture& other) const { return data_ == other.data_; }
  /// Engine use: the shared data.
  const std::shared_ptr<Data>& data() const { return data_; }

 protected:
  std::shared_ptr<Data> data_;
};

/// A texture a camera draws into (Camera::targetTexture) and a material shows (a TV
/// screen). In scene data, the path of a small content file giving its size.
class RenderTexture : public Texture {
 public:
  RenderTexture() = default;
  /// Engine use: wraps created data.
  explicit RenderTexture(std::shared_ptr<Data> data) : Texture(std::move(data)) {}
  static RenderTexture Load(const ContentRoot& root, const AssetRef& ref);
  /// A new target of `width` × `height` pixels. [Limit: 1 to 8192 each]; other sizes log
  /// an error and give an empty texture.
  static RenderTexture Create(int width, int height);
};

/// A TrueType font. See Assets.h for the rules all asset handles share. An empty font
/// means the engine's default (DejaVu Sans).
class Font {
 public:
  struct Data;

  Font() = default;
  explicit Font(std::shared_ptr<const Data> data) : data_(std::move(data)) {}
  /// A .ttf file under the content folder `root`.
  static Font Load(const ContentRoot& root, const AssetRef& ref);

  bool empty() const { return !data_; }
  explicit operator bool() const { return !empty(); }
  const AssetRef& asset() const;
  bool operator==(const Font& other) const { return data_ == other.data_; }
  /// Engine use: the shared data.
  const std::shared_ptr<const Data>& data() const { return data_; }

 private:
  std::shared_ptr<const Data> data_;
};

// ---- materials --------------------------------------------------------------------------

/// Whether the named shader exists and runs on this device (headless: whether it
/// exists). Image effects switch themselves off where it is false.
bool IsShaderSupported(std::string_view shaderName);

/// A shader with parameter values: how a renderer's surface or an image effect looks.
///
/// A handle with shared state: copies refer to the same material, so a change shows on
/// every renderer that uses it (Clone first to change one alone). In scene data, the
/// path of a material file (shader name and parameters) under content/. Parameters are
/// known by name ("_Color", "_MainTex", "_Intensity"); a parameter the shader does not
/// declare is kept and ignored when drawing; one never set reads as 0, transparent black
/// or no texture.
class Material {
 public:
  struct Data;

  Material() = default;
  explicit Material(std::shared_ptr<Data> data) : data_(std::move(data)) {}
  /// A material file under the content folder `root`; its textures load from there too.
  static Material Load(const ContentRoot& root, const AssetRef& ref);
  /// A new material of the named shader with no parameters set.
  static Material Create(std::string_view shaderName);
  /// A new material with this one's shader and parameter values.
  Material Clone() const;

  bool empty() const { return !data_; }
  explicit operator bool() const { return !empty(); }
  const AssetRef& asset() const;
  const std::string& shaderName() const;

  // Setting a parameter on an empty material does nothing; reading gives the zero value.
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;
  void SetColor(std::string_view name, Color value);
  Color GetColor(std::string_view name) const;
  void SetVector(std::string_view name, Vec4 value);
  Vec4 GetVector(std::string_view name) const;
  void SetTexture(std::string_view name, const Texture& value);
  Texture GetTexture(std::string_view name) const;
  bool HasParameter(std::string_view name) const;

  /// "_Color" and "_MainTex", the parameters most shaders share.
  Color color() const { return GetColor("_Color"); }
  void SetColor(Color value) { SetColor("_Color", value); }
  Texture mainTexture() const { return GetTexture("_MainTex"); }
  void SetMainTexture(const Texture& value) { SetTexture("_MainTex", value); }

  bool operator==(const Material& other) const { return data_ == other.data_; }
  /// Engine use: the shared data.
  const std::shared_ptr<Data>& data() const { return data_; }

 private:
  std::shared_ptr<Data> data_;
};

// ---- renderers ----------------------------------------------------------------------------

/// Gives its object a mesh for a MeshRenderer to draw.
class MeshFilter : public Component {
 public:
  Mesh mesh;
  /// A built-in shape used when `mesh` is empty: "Box" (1 unit cube), "Sphere" (diameter
  /// 1), "Capsule" and "Cylinder" (height 2, diameter 1), "Plane" (10 by 10 on the xz
  /// plane, facing up). [opt] An unknown name logs an error naming the object.
  std::string primitive;

  void Awake() override;
  static void Describe(ComponentType<MeshFilter>& type);
};

/// Base of everything a camera draws as geometry. A disabled renderer is not drawn (the
/// way to hide a muzzle flash or an arrow's model); its object still exists.
class Renderer : public Component {
 public:
  /// One per sub-mesh; the first is `material()`.
  std::vector<Material> materials;
  bool castShadows = true;
  bool receiveShadows = true;

  /// The first material; empty when there is none.
  Material material() const { return materials.empty() ? Material() : materials.front(); }
  /// Box around what it draws, in world space.
  Bounds bounds() const;

 protected:
  Renderer() = default;
  /// Registers the fields every renderer shares; call from each renderer's Describe.
  template <class T>
  static void DescribeRenderer(ComponentType<T>& type) {
    type.Field("materials", &Renderer::materials)
        .Field("castShadows", &Renderer::castShadows)
        .Field("receiveShadows", &Renderer::receiveShadows);
  }
};

/// Draws the mesh of the MeshFilter on its object at the object's transform.
class MeshRenderer : public Renderer {
 public:
  static void Describe(ComponentType<MeshRenderer>& type);
};

// ---- lights -------------------------------------------------------------------------------

enum class LightType {
  /// Parallel rays from far away along the object's forward axis (the sun); no range.
  Directional = 0,
  /// From the object's position in every direction, out to `range`.
  Point = 1,
  /// A cone along the object's forward axis, `spotAngle` wide, out to `range`.
  Spot = 2,
};

/// Lights the scene from its object. A disabled light (Component::SetEnabled) gives no
/// light. How many lights light one object, and whether they cast shadows, is set by the
/// quality preset.
class Light : public Component {
 public:
  LightType type = LightType::Point;
  Color color{1, 1, 1, 1};
  /// Brightness multiplier. [Limit: >= 0] Values above 1 light more strongly; a lightning
  /// flash may go to 8.
  float intensity = 1;
  /// Reach of point and spot lights. [Units: world units] [Limit: >= 0]
  float range = 10;
  /// Full angle of a spot light's cone. [Units: degrees] [Limit: 1 to 179]
  float spotAngle = 30;
  bool shadows = false;

  static void Describe(ComponentType<Light>& type);
};

/// A short-lived point light: the flash of a shot, an explosion. It shines from
/// `position` and fades to nothing over `duration` seconds of scaled time; it is no object
/// and needs no clean-up. Lights objects as a point light does, within the quality
/// preset's lights per object.
struct LightFlash {
  Vec3 position{0};
  Color color{1, 0.8f, 0.55f, 1};
  /// At its start; it falls off to 0 by the end. [Limit: >= 0]
  float intensity = 2;
  /// [Units: world units] [Limit: >= 0]
  float range = 8;
  /// [Units: scaled seconds] [Limit: > 0]
  float duration = 0.08f;
};

/// Lights `flash` in `world` from now (any component may: a weapon at each shot, a
/// grenade when it goes off). At most kMaxLightFlashes shine at once; beyond that a new
/// flash takes the place of the one nearest its end. A flash with no duration, range or
/// intensity is ignored.
void FlashLight(World& world, const LightFlash& flash);
inline constexpr int kMaxLightFlashes = 16;
/// The flashes shining in `world` now, each with the intensity it has at this moment.
std::vector<LightFlash> ActiveLightFlashes(World& world);

enum class FogMode { Linear = 0, Exponential = 1, ExponentialSquared = 2 };

/// Scene-wide lighting and fog. Reached through RenderSettingsOf(world()); changes show
/// from the next frame. A scene load sets them from the scene data (the defaults below
/// where the scene gives none).
struct RenderSettings {
  /// Light that reaches every surface from everywhere.
  Color ambientLight{0.2f, 0.2f, 0.2f, 1};
  bool fog = false;
  Color fogColor{0.5f, 0.5f, 0.5f, 1};
  FogMode fogMode = FogMode::Exponential;
  /// For the exponential modes. [Limit: >= 0]
  float fogDensity = 0.01f;
  /// For the linear mode: fog begins and is full at these distances from the camera.
  /// [Units: world units]
  float fogStartDistance = 0;
  float fogEndDistance = 300;
  /// The sky that cameras clearing to the skybox show: `skyColor` overhead fading to
  /// `skyHorizonColor` at the horizon, `skyGroundColor` below it, with drifting clouds
  /// covering `skyClouds` of it. [Limit: 0 to 1] for the clouds.
  Color skyColor{0.30f, 0.42f, 0.62f, 1};
  Color skyHorizonColor{0.68f, 0.71f, 0.74f, 1};
  Color skyGroundColor{0.22f, 0.21f, 0.20f, 1};
  float skyClouds = 0.35f;
};

/// The render settings of `world`. (World.h has no slot for them, hence the free
/// accessor.)
RenderSettings& RenderSettingsOf(World& world);

// ---- cameras and image effects ----------------------------------------------------------

enum class CameraClearFlags {
  /// The scene's sky colour, then the scene.
  Skybox = 0,
  /// `backgroundColor`, then the scene.
  SolidColor = 1,
  /// Only depth: the scene is drawn over what lower-depth cameras drew.
  Depth = 2,
  /// Nothing is cleared.
  Nothing = 3,
};

/// Draws the scene as seen from its object, looking along the object's forward axis
/// with its up axis up, into `targetTexture` or the screen.
///
/// Screen coordinates: pixels from the lower-left corner of the screen (or of the
/// target texture); "viewport" coordinates: 0 to 1 across the camera's picture.
class Camera : public Component {
 public:
  /// Vertical field of view. [Units: degrees] [Limit: 1 to 179]
  float fieldOfView = 60;
  /// Nothing nearer than this is drawn. [Units: world units] [Limit: > 0]
  float nearClipPlane = 0.3f;
  /// Nothing farther than this is drawn. [Units: world units] [Limit: > nearClipPlane]
  float farClipPlane = 1000;
  /// Cameras draw in order of depth, lowest first (a higher one draws over).
  float depth = 0;
  /// Draw into this texture instead of the screen; empty for the screen. [opt]
  RenderTexture targetTexture;
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Color backgroundColor{0, 0, 0, 1};
  /// Layers of the objects it draws.
  LayerMask cullingMask = LayerMask::Everything();
  /// Part of the screen it draws into, in screen fractions (0, 0, 1, 1: all of it).
  Rect viewport{0, 0, 1, 1};

  /// Size of the picture it draws (the target texture's, or its part of the screen).
  /// [Units: pixels]
  int pixelWidth() const;
  int pixelHeight() const;
  /// pixelWidth / pixelHeight.
  float aspect() const;

  /// The ray from the camera through a screen point (x and y in pixels; z ignored),
  /// starting on the near clip plane.
  Ray ScreenPointToRay(Vec3 screenPoint) const;
  /// The ray through a viewport point (x and y from 0 to 1; z ignored).
  Ray ViewportPointToRay(Vec3 viewportPoint) const;
  /// A world point on the screen: x and y in pixels from the lower-left corner, z its
  /// distance in front of the camera in world units (negative behind it).
  Vec3 WorldToScreenPoint(Vec3 worldPoint) const;
  /// A screen point (x, y in pixels, z the distance in front) back into the world.
  Vec3 ScreenToWorldPoint(Vec3 screenPoint) const;
  Mat4 projectionMatrix() const;
  Mat4 worldToCameraMatrix() const;

  static void Describe(ComponentType<Camera>& type);
};

/// The scene's main camera: the first enabled Camera, in scene order, on an active object
/// tagged "MainCamera"; null when there is none. Cost: a search of the scene by tag; look
/// it up at Start and keep it rather than every frame.
inline Camera* MainCamera(const World& world) {
  for (GameObject* object : world.FindAllWithTag("MainCamera")) {
    if (Camera* camera = object->GetComponent<Camera>(); camera && camera->isActiveAndEnabled()) return camera;
  }
  return nullptr;
}

/// A full-screen pass on its object's camera: after the camera has drawn, its picture
/// is drawn again through `material` (the source picture bound as "_MainTex"). Effects on
/// one camera run in component order, each on the previous one's result. A disabled
/// effect is skipped: switching effects on and off is enabling the component.
///
/// Derive from it for an effect whose parameters change as it runs, and set them in
/// OnRenderImage. Without a Camera on the same object it logs an error naming the object
/// and does nothing. Where the shader is not supported it disables itself and logs once.
class ImageEffect : public Component {
 public:
  /// The fragment shader by name; used to make `material` when that is empty.
  std::string shader;
  /// The pass's material [opt]: set in the scene, or made from `shader` when the
  /// component is created. This effect's own: changing it changes no other.
  Material material;

  /// Called once per drawn picture of the camera, before the pass is drawn; the place to
  /// set `material`'s parameters. time().deltaTime is this frame's. Headless it is still
  /// called, once per frame. Exceptions are caught and logged like any component call's.
  virtual void OnRenderImage() {}
  /// Whether the shader runs here (IsShaderSupported).
  bool isSupported() const;

  static void Describe(ComponentType<ImageEffect>& type);
};

// ---- 3D text ---------------------------------------------------------------------------------

/// Which point of a text block sits at its position.
enum class TextAnchor {
  UpperLeft = 0, UpperCenter = 1, UpperRight = 2,
  MiddleLeft = 3, MiddleCenter = 4, MiddleRight = 5,
  LowerLeft = 6, LowerCenter = 7, LowerRight = 8,
};

/// How the lines of a text block line up with each other.
enum class TextAlignment { Left = 0, Center = 1, Right = 2 };

/// A text drawn in the world at its object's transform, facing along the object's
/// forward axis (turn the object toward the camera to face the player). Lines break at
/// "\n".
class TextMesh : public Component {
 public:
  std::string text;
  /// [opt] empty: the default font.
  Font font;
  /// Glyph resolution. [Units: points] [Limit: 1 to 256]
  int fontSize = 32;
  /// Height of one line in the world at scale 1. [Units: world units] [Limit: > 0]
  float characterSize = 0.1f;
  /// Factor on the distance between lines.
  float lineSpacing = 1;
  TextAnchor anchor = TextAnchor::MiddleCenter;
  TextAlignment alignment = TextAlignment::Center;
  Color color{1, 1, 1, 1};

  static void Describe(ComponentType<TextMesh>& type);
};

// ---- quality ---------------------------------------------------------------------------------

/// The graphics quality presets: 0 "Low", 1 "Medium", 2 "High". Each sets what the
/// renderer spends (shadows, lights per object, anti-aliasing, texture detail); what
/// exactly is the renderer's configuration. The level belongs to the process: it holds
/// across scene changes and is not written to the progress store. High at first.
struct QualitySettings {
  static constexpr int kLevelCount = 3;

  /// 0, 1 or 2.
  static int GetQualityLevel();
  /// Switches to `level`. With `applyExpensiveChanges` the costly changes (anti-aliasing,
  /// shadow maps) are made at once, otherwise at the next scene load. A level outside
  /// 0 to 2 logs an error naming it and changes nothing.
  static void SetQualityLevel(int level, bool applyExpensiveChanges = true);
  /// "Low", "Medium", "High"; empty for another level.
  static std::string_view LevelName(int level);
};

}  // namespace hw
