// What the renderer keeps headless: built-in shapes and the text mesh format, camera
// projections, materials, quality presets and the layout of texts.
#include "engine/content/ContentPaths.h"
#include "engine/render/AssetData.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Renderers.h"
#include "support/TempDir.h"

#include <nlohmann/json.hpp>
#include "engine/ui/TextLayout.h"
#include "platform/Render.h"
#include "platform/Screen.h"
#include "platform/World.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <optional>

namespace hw {
namespace {

TEST(BuiltinMeshes, HaveTheDocumentedSizesAndOutwardNormals) {
  struct Case {
    const char* name;
    Vec3 size;
  };
  for (const Case& c : {Case{"Box", {1, 1, 1}}, Case{"Sphere", {1, 1, 1}}, Case{"Capsule", {1, 2, 1}},
                        Case{"Cylinder", {1, 2, 1}}, Case{"Plane", {10, 0, 10}}}) {
    SCOPED_TRACE(c.name);
    const Mesh mesh = render::BuiltinMesh(c.name);
    // An assertion rather than an expectation: the bounds and vertex lists below need a mesh, so a
    // missing shape ends the test here.
    ASSERT_TRUE(mesh);
    EXPECT_NEAR(mesh.bounds().size().x, c.size.x, 1e-4);
    EXPECT_NEAR(mesh.bounds().size().y, c.size.y, 1e-4);
    EXPECT_NEAR(mesh.bounds().size().z, c.size.z, 1e-4);
    EXPECT_NEAR(glm::length(mesh.bounds().center), 0, 1e-4);
    // Every triangle winds so that its face normal agrees with its vertices' normals.
    const auto v = mesh.vertices();
    const auto n = mesh.normals();
    const auto idx = mesh.indices();
    int disagreeing = 0;
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
      // The cross product of two edges points along the face normal by the right-hand rule and is
      // twice the triangle's area long, so a near-zero length leaves no usable direction to
      // compare.
      const Vec3 face = glm::cross(v[idx[i + 1]] - v[idx[i]], v[idx[i + 2]] - v[idx[i]]);
      if (glm::length(face) < 1e-8f) continue;  // the poles' slivers
      // The sum of the three vertex normals serves as the triangle's outward direction, since on a
      // curved shape a single one need not match the flat face.
      if (glm::dot(face, n[idx[i]] + n[idx[i + 1]] + n[idx[i + 2]]) <= 0) ++disagreeing;
    }
    EXPECT_EQ(disagreeing, 0);
  }
  EXPECT_FALSE(render::BuiltinMesh("Teapot"));
  EXPECT_EQ(render::BuiltinMesh("Box"), render::BuiltinMesh("Box"));  // made once, shared
}

TEST(MeshText, ReadsVerticesAndTrianglesAndRefusesWhatDoesNotFit) {
  std::string error;
  const Mesh tri = render::ParseMeshText("# one triangle\nv 0 0 0\nv 1 0 0\nv 0 1 0\nt 0 0\nt 1 0\nt 0 1\nf 0 1 2\n",
                                         "tri.mesh", error);
  ASSERT_TRUE(tri) << error;
  EXPECT_EQ(tri.triangleCount(), 1);
  EXPECT_EQ(tri.uvs().size(), 3u);
  EXPECT_NEAR(tri.normals()[0].z, 1, 1e-5);  // computed from the winding
  EXPECT_EQ(render::ParseMeshText("primitive Sphere\n", "s.mesh", error), render::BuiltinMesh("Sphere"));

  // `says` is a piece the error message must contain. The cases include a vertex with two
  // coordinates, an index beyond the single vertex, a fractional index, two normals for three
  // vertices and a coordinate that is not a number.
  struct Bad {
    const char* text;
    const char* says;
  };
  for (const Bad& b :
       {Bad{"v 0 0\n", "line 1"}, Bad{"v 0 0 0\nf 0 0 1\n", "line 2"},
        Bad{"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 1 2.5\n", "line 4"}, Bad{"vt 0 0\n", "unknown line kind"},
        Bad{"primitive Teapot\n", "Teapot"}, Bad{"v 0 0 0\nn 0 0 1\nn 0 0 1\nv 1 1 1\nv 0 1 0\nf 0 1 2\n", "normals"},
        Bad{"", "no vertices"}, Bad{"v 1 nan 0\nv 0 0 0\nv 1 1 1\nf 0 1 2\n", "line 1"}}) {
    SCOPED_TRACE(b.text);
    // Emptied for each case, or the previous message could satisfy the search.
    error.clear();
    EXPECT_FALSE(render::ParseMeshText(b.text, "bad.mesh", error));
    EXPECT_NE(error.find(b.says), std::string::npos) << error;
  }
}

// Places an unrotated camera at (1, 2, -10), looking along +z. The screen size is static state
// shared between tests, so it is set for each one: a 1280 × 720 picture has its middle at (640,
// 360), which the checks below expect.
struct CameraFixture : ::testing::Test {
  World world{World::Services{}};
  Camera* camera = nullptr;
  CameraFixture() {
    Screen::SetSize(1280, 720);
    GameObject& o = world.CreateObject("Eye");
    o.transform.SetPosition({1, 2, -10});
    camera = &o.AddComponent<Camera>();
  }
};

TEST_F(CameraFixture, ProjectsPointsOntoTheScreenAndRaysBackThroughThem) {
  // Straight ahead lands in the middle, at its distance in front.
  const Vec3 ahead = camera->WorldToScreenPoint({1, 2, 0});
  EXPECT_NEAR(ahead.x, 640, 1e-3);
  EXPECT_NEAR(ahead.y, 360, 1e-3);
  EXPECT_NEAR(ahead.z, 10, 1e-4);
  // Right and up in the world are right and up on the screen.
  const Vec3 upRight = camera->WorldToScreenPoint({3, 3, 0});
  EXPECT_GT(upRight.x, 640);
  EXPECT_GT(upRight.y, 360);
  EXPECT_LT(camera->WorldToScreenPoint({1, 2, -20}).z, 0);  // behind
  // The three points lie 10, 35 and 1 units in front of the camera. The z from WorldToScreenPoint
  // carries that depth, which lets ScreenToWorldPoint undo the projection.
  for (Vec3 p : {Vec3(3, 3, 0), Vec3(-4, 0.5f, 25), Vec3(1.5f, 2, -9)}) {
    const Vec3 s = camera->WorldToScreenPoint(p);
    const Vec3 back = camera->ScreenToWorldPoint(s);
    EXPECT_NEAR(glm::distance(back, p), 0, 1e-3);
    const Ray ray = camera->ScreenPointToRay(s);
    // For a direction of length 1 this is the sine of the angle between the ray and the line to
    // the point, so the tolerance means the same for near and far points.
    EXPECT_NEAR(glm::length(glm::cross(ray.direction, p - ray.origin)) / glm::length(p - ray.origin), 0, 1e-4);
  }
  // Turned a quarter to the right, the camera sees +x in the middle.
  camera->transform().SetEulerAngles({0, 90, 0});
  EXPECT_NEAR(camera->WorldToScreenPoint({11, 2, -10}).x, 640, 1e-3);
}

TEST_F(CameraFixture, ARenderTextureGivesTheCameraItsSizeAndAspect) {
  camera->targetTexture = RenderTexture::Create(256, 128);
  EXPECT_EQ(camera->pixelWidth(), 256);
  EXPECT_FLOAT_EQ(camera->aspect(), 2);
  EXPECT_NEAR(camera->WorldToScreenPoint({1, 2, 0}).x, 128, 1e-3);
  EXPECT_FALSE(RenderTexture::Create(0, 10));
  EXPECT_FALSE(RenderTexture::Create(9000, 10));
  camera->targetTexture = {};
  // The right half of the screen: 0.5 × 1280 = 640 pixels wide, starting at 640, so its middle is
  // 640 + 320 = 960.
  camera->viewport = {0.5f, 0, 0.5f, 1};
  EXPECT_EQ(camera->pixelWidth(), 640);
  EXPECT_NEAR(camera->WorldToScreenPoint({1, 2, 0}).x, 960, 1e-3);
}

TEST(Materials, ShareStateUntilClonedAndReadUnsetParametersAsZero) {
  Material a = Material::Create("Standard");
  a.SetColor(Color(1, 0, 0, 1));
  a.SetFloat("_Intensity", 2);
  // A copy is a second handle on the same state, so a write through `shared` shows in `a`; Clone
  // below makes separate state that starts with the values of that moment.
  Material shared = a;
  shared.SetFloat("_Intensity", 3);
  EXPECT_EQ(a.GetFloat("_Intensity"), 3);
  Material own = a.Clone();
  own.SetFloat("_Intensity", 4);
  EXPECT_EQ(a.GetFloat("_Intensity"), 3);
  EXPECT_EQ(own.shaderName(), "Standard");
  EXPECT_EQ(own.color(), Color(1, 0, 0, 1));
  EXPECT_EQ(a.GetFloat("_Missing"), 0);
  EXPECT_EQ(a.GetColor("_Intensity"), Color(0));  // a float read as a colour
  EXPECT_FALSE(a.GetTexture("_MainTex"));
  Material none;
  none.SetFloat("_Intensity", 1);  // nothing happens
  EXPECT_EQ(none.GetFloat("_Intensity"), 0);
  EXPECT_TRUE(IsShaderSupported("Custom/VHSeffect"));
  EXPECT_FALSE(IsShaderSupported("Custom/Nope"));
}

TEST(Quality, PresetsSpendMoreAsTheyRiseAndRefuseOtherLevels) {
  // The level is process-wide, so it is remembered here and put back at the end for the tests that
  // follow. The checks between are expectations, which do not stop the test, so a failed one still
  // reaches the last line.
  const int before = QualitySettings::GetQualityLevel();
  QualitySettings::SetQualityLevel(0);
  // Level 7 must be ignored, not pulled down to the highest one: the level set just before stays.
  QualitySettings::SetQualityLevel(7);
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
  QualitySettings::SetQualityLevel(-1);
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
  for (int level = 1; level < QualitySettings::kLevelCount; ++level) {
    const render::QualityCosts low = render::CostsOf(level - 1), high = render::CostsOf(level);
    EXPECT_LT(low.renderScale, high.renderScale);
    EXPECT_LT(low.maxLights, high.maxLights);
  }
  EXPECT_FALSE(render::CostsOf(0).imageEffects);
  // Shadows: none at Low, a bigger map reaching further at each level up.
  EXPECT_EQ(render::CostsOf(0).shadowMapSize, 0);
  EXPECT_LT(render::CostsOf(1).shadowMapSize, render::CostsOf(2).shadowMapSize);
  EXPECT_LT(render::CostsOf(1).shadowDistance, render::CostsOf(2).shadowDistance);
  EXPECT_LE(render::CostsOf(1).shadowFilter, render::CostsOf(2).shadowFilter);
  EXPECT_EQ(QualitySettings::LevelName(1), "Medium");
  EXPECT_EQ(QualitySettings::LevelName(3), "");
  QualitySettings::SetQualityLevel(before);
}

TEST(TextLayout, PlacesTheAnchorPointAndBreaksLines) {
  const text::Block one = text::Layout({}, 32, "Hello", {500, 300}, TextAnchor::MiddleCenter, TextAlignment::Center, 1);
  ASSERT_FALSE(one.quads.empty()) << "the default font (DejaVu Sans) is needed";
  float left = 1e9f, right = -1e9f;
  for (const text::Quad& q : one.quads) {
    left = std::min(left, q.screen.x);
    right = std::max(right, q.screen.x + q.screen.width);
  }
  EXPECT_NEAR((left + right) / 2, 500, 3);
  const text::Block two =
      text::Layout({}, 32, "Hello\nHello", {500, 300}, TextAnchor::LowerLeft, TextAlignment::Left, 1);
  EXPECT_NEAR(two.size.x, one.size.x, 1e-3);
  // A line break adds one line height to the block and nothing else. Five letters make quads 0 to
  // 4, so quads[5] below is the H that opens the second line.
  EXPECT_NEAR(two.size.y - one.size.y, one.font->lineHeight, 1e-3);
  // The second line is below the first; lower-left: nothing is left of or below the point.
  EXPECT_LT(two.quads[5].screen.y, two.quads[0].screen.y);
  for (const text::Quad& q : two.quads) EXPECT_GE(q.screen.y, 300 - one.font->descent - 1);
  // Every glyph on whole pixels, at the size of its baked bitmap: texels land one to one
  // on the screen's pixels, wherever the anchor point falls.
  const text::BakedFont* small = text::Bake({}, 19);
  ASSERT_NE(small, nullptr);
  for (const Vec2 at : {Vec2(500, 300), Vec2(500.37f, 300.81f)}) {
    for (const text::Quad& q : text::Layout({}, 19, "Sharp at 19 px", at, TextAnchor::MiddleCenter, TextAlignment::Center, 1).quads) {
      EXPECT_EQ(q.screen.x, std::round(q.screen.x));
      EXPECT_EQ(q.screen.y, std::round(q.screen.y));
      // Texture coordinates run from 0 to 1 over the atlas, so their difference times its width is
      // the glyph's width in texels, which must equal its width on the screen.
      EXPECT_NEAR(q.screen.width, (q.uvMax.x - q.uvMin.x) * static_cast<float>(small->atlasWidth), 1e-3);
    }
  }
  // Bigger sizes make bigger blocks; malformed UTF-8 still lays out.
  EXPECT_GT(text::Layout({}, 64, "Hello", {0, 0}, TextAnchor::UpperLeft, TextAlignment::Left, 1).size.x,
            one.size.x * 1.8f);
  // The byte 0xFF never occurs in valid UTF-8, yet it gets a quad of its own between a and b. The
  // literal is split because b is a hex digit and would otherwise be read as part of the escape.
  EXPECT_EQ(text::Layout({}, 16,
                         "a\xff"
                         "b",
                         {0, 0}, TextAnchor::UpperLeft, TextAlignment::Left, 1)
                .quads.size(),
            3u);
}

// Counts its per-picture calls and sets a parameter in them, as game effects do.
class CountingEffect : public ImageEffect {
 public:
  int pictures = 0;
  // Counts up before storing, so the parameter equals the number of calls so far: 3 after three
  // frames.
  void OnRenderImage() override { material.SetFloat("_Intensity", static_cast<float>(++pictures)); }
};

TEST(NullRenderer, GivesEffectsOneCallPerFrameAndSwitchesOffThoseThatCannotRun) {
  // Declared before the world because locals are destroyed in reverse order, and the world has it
  // as a system until RemoveSystem.
  render::NullRenderer renderer;
  World world{World::Services{}};
  world.AddSystem(renderer);
  GameObject& eye = world.CreateObject("Eye");
  eye.AddComponent<Camera>();
  auto& effect = eye.AddComponent<CountingEffect>();
  effect.shader = "Custom/VHSeffect";
  // The two that cannot run fail for different reasons: this one names an unsupported shader on an
  // object with a camera, the next sits on an object without one.
  auto& unknown = eye.AddComponent<CountingEffect>();
  unknown.shader = "Custom/Nope";
  GameObject& lonely = world.CreateObject("Lonely");
  auto& noCamera = lonely.AddComponent<CountingEffect>();
  noCamera.shader = "Custom/Grayscale";
  for (int i = 0; i < 3; ++i) world.Frame(1.0 / 60);
  EXPECT_EQ(effect.pictures, 3);
  EXPECT_EQ(effect.material.GetFloat("_Intensity"), 3);  // its own material, made from the shader name
  EXPECT_EQ(effect.material.shaderName(), "Custom/VHSeffect");
  EXPECT_FALSE(unknown.enabled());
  EXPECT_FALSE(noCamera.enabled());
  EXPECT_EQ(unknown.pictures + noCamera.pictures, 0);
  effect.SetEnabled(false);  // switched off: skipped
  world.Frame(1.0 / 60);
  EXPECT_EQ(effect.pictures, 3);
  world.RemoveSystem(renderer);
}

TEST(TextureFiles, LoadOnceFromTheContentFolderAndRefuseOtherPaths) {
  test::TempDir dir;
  std::vector<unsigned char> rgba(3 * 2 * 4, 200);
  // One differing byte at the front shows the row order: pixels[0] is 10 only if the top row is
  // still first after loading; with the rows flipped it would be 200.
  rgba[0] = 10;  // top-left red
  ASSERT_TRUE(render::WritePng(dir.Path() / "textures" / "a.png", 3, 2, rgba));
  std::filesystem::create_directories(dir.Path() / "screens");
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before anything loads it.
  std::ofstream(dir.Path() / "screens" / "tv.rendertexture") << R"({"width": 64, "height": 32})";
  std::ofstream(dir.Path() / "screens" / "bad.rendertexture") << R"({"width": 64})";
  const ContentRoot root(dir.Path());
  const Texture a = Texture::Load(root, {"textures/a.png"});
  ASSERT_TRUE(a);
  EXPECT_EQ(a.width(), 3);
  EXPECT_EQ(a.height(), 2);
  EXPECT_EQ(a.data()->pixels[0], 10);
  EXPECT_EQ(a.asset().path, "textures/a.png");
  EXPECT_EQ(Texture::Load(root, {"textures/a.png"}), a);  // read once, shared
  // A camera's target and a material's texture of one file are one texture.
  const RenderTexture target = RenderTexture::Load(root, {"screens/tv.rendertexture"});
  ASSERT_TRUE(target);
  EXPECT_EQ(Texture::Load(root, {"screens/tv.rendertexture"}), target);
  EXPECT_TRUE(target.isRenderTarget());
  EXPECT_EQ(target.width(), 64);
  for (const char* bad : {"textures/missing.png", "../a.png", "/etc/passwd", "screens/bad.rendertexture"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(Texture::Load(root, {bad}));
  }
  EXPECT_FALSE(Texture::Load(root, {""}));
}

TEST(SceneRenderSettings, AreReadFromTheSceneAndBadValuesKeepTheDefaults) {
  World world{World::Services{}};
  // Switched on beforehand, or the check after the empty scene would pass even if nothing were
  // reset.
  RenderSettingsOf(world).fog = true;
  render::ApplySceneRenderSettings(world, nullptr, "Empty");
  EXPECT_FALSE(RenderSettingsOf(world).fog);  // a scene without settings gets the defaults
  // Two kinds of bad value are told apart: one of the wrong type, like the word for fogColor,
  // leaves the default, while a number out of range, like -2 for fogDensity, is moved to the
  // nearest limit.
  const auto settings = nlohmann::json::parse(R"({"render": {"fog": true, "fogMode": 0, "fogEndDistance": 40,
      "ambientLight": [0.1, 0.2, 0.3, 1], "fogColor": "grey", "fogDensity": -2}})");
  render::ApplySceneRenderSettings(world, &settings, "City");
  const RenderSettings& r = RenderSettingsOf(world);
  EXPECT_TRUE(r.fog);
  EXPECT_EQ(r.fogMode, FogMode::Linear);
  EXPECT_EQ(r.fogEndDistance, 40);
  EXPECT_EQ(r.ambientLight, Color(0.1f, 0.2f, 0.3f, 1));
  EXPECT_EQ(r.fogColor, RenderSettings{}.fogColor);  // refused, default kept
  EXPECT_EQ(r.fogDensity, 0);                        // kept at the lower limit
  EXPECT_EQ(r.skyColor, RenderSettings{}.skyColor) << "a scene without sky keys keeps the default sky";
  const auto sky = nlohmann::json::parse(R"({"render": {"skyColor": [0.1, 0.2, 0.5, 1], "skyHorizonColor": [0.6, 0.6, 0.6, 1],
      "skyGroundColor": 3, "skyClouds": 4}})");
  render::ApplySceneRenderSettings(world, &sky, "Town");
  EXPECT_EQ(RenderSettingsOf(world).skyColor, Color(0.1f, 0.2f, 0.5f, 1));
  EXPECT_EQ(RenderSettingsOf(world).skyHorizonColor, Color(0.6f, 0.6f, 0.6f, 1));
  EXPECT_EQ(RenderSettingsOf(world).skyGroundColor, RenderSettings{}.skyGroundColor);  // refused
  EXPECT_EQ(RenderSettingsOf(world).skyClouds, 1) << "cloud cover is at most the whole sky";
}

TEST(LightFlashes, FadeOverTheirDurationInScaledTimeAndKeepToTheLimit) {
  World world{World::Services{}};
  FlashLight(world, {Vec3(1, 2, 3), Color(1, 0.5f, 0.2f, 1), 4, 6, 0.1f});
  ASSERT_EQ(ActiveLightFlashes(world).size(), 1u);
  EXPECT_FLOAT_EQ(ActiveLightFlashes(world)[0].intensity, 4) << "at full strength when lit";
  // Moving the clock by hand is enough, without running a frame, since the flashes follow the
  // world's time when asked for. Half of the 0.1 s has gone; a straight fade would leave 2.
  world.time.time += 0.05;
  const float halfway = ActiveLightFlashes(world).at(0).intensity;
  EXPECT_GT(halfway, 0);
  EXPECT_LT(halfway, 2) << "it falls off quickly";
  world.time.time += 0.06;
  EXPECT_TRUE(ActiveLightFlashes(world).empty()) << "gone after its duration";
  // Nothing to shine: ignored.
  for (const LightFlash& bad : {LightFlash{Vec3(0), Color(1), 2, 8, 0}, LightFlash{Vec3(0), Color(1), 0, 8, 1},
                                LightFlash{Vec3(0), Color(1), 2, 0, 1},
                                LightFlash{Vec3(std::numeric_limits<float>::quiet_NaN()), Color(1), 2, 8, 1}}) {
    // Each case spoils one value: the duration, the intensity, the fourth number or the position.
    FlashLight(world, bad);
  }
  EXPECT_TRUE(ActiveLightFlashes(world).empty());
  // Beyond the limit a new flash takes the place of the one nearest its end.
  for (int i = 0; i < kMaxLightFlashes; ++i) FlashLight(world, {Vec3(static_cast<float>(i)), Color(1), 1, 5, 1.0f + static_cast<float>(i)});
  // The loop gave flash i a duration of 1 + i seconds, so the one at position 0 has the least time
  // left and must make room.
  FlashLight(world, {Vec3(99), Color(1), 1, 5, 5});
  const std::vector<LightFlash> lit = ActiveLightFlashes(world);
  ASSERT_EQ(lit.size(), static_cast<size_t>(kMaxLightFlashes));
  EXPECT_TRUE(std::none_of(lit.begin(), lit.end(), [](const LightFlash& f) { return f.position == Vec3(0); }))
      << "the shortest went";
  EXPECT_TRUE(std::any_of(lit.begin(), lit.end(), [](const LightFlash& f) { return f.position == Vec3(99); }));
}

TEST(LightFlashes, AndTheSceneLightingGoWithTheirWorld) {
  // A world made where the last one lay, with its clock already running, starts dark and
  // with the default lighting.
  std::optional<World> world;
  // An optional keeps its value in its own storage, so a second emplace builds the next world at
  // the same address. State looked up by address alone would pass from the first world to the
  // second.
  world.emplace(World::Services{});
  world->time.time = 1;
  FlashLight(*world, {Vec3(1), Color(1), 4, 6, 10});
  RenderSettingsOf(*world).fogEndDistance = 12;
  const World* first = &*world;
  world.reset();
  world.emplace(World::Services{});
  ASSERT_EQ(&*world, first) << "the case needs the same address";
  // The flash lit at time 1 for 10 s would burn until 11, so at 2 it would still show if it had
  // survived its world.
  world->time.time = 2;
  EXPECT_TRUE(ActiveLightFlashes(*world).empty());
  EXPECT_EQ(RenderSettingsOf(*world).fogEndDistance, RenderSettings{}.fogEndDistance);
}

}  // namespace
}  // namespace hw
