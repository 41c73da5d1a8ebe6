// Checks the picture of tests/windowed/skinned_models.hws: the zombie held in a pose by a
// clip is drawn where the same pose, skinned on the processor (the reference the GPU's
// skinning must match), puts its triangles; the walking one stands, the one at the end
// of its "die" clip lies. Run by the ctest case windowed/skinned_models, skipped
// otherwise.
#include "engine/animation/AnimationSystem.h"
#include "engine/render/ModelData.h"
#include "support/SceneOfPictures.h"
#include "support/Screenshot.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace hw {
namespace {

// Which pixels of a `width` × `height` picture (rows from the bottom) the triangles cover.
std::vector<bool> Rasterise(const std::vector<Vec2>& corners, int width, int height) {
  std::vector<bool> mask(static_cast<size_t>(width) * static_cast<size_t>(height), false);
  for (size_t i = 0; i + 2 < corners.size(); i += 3) {
    const Vec2 a = corners[i], b = corners[i + 1], c = corners[i + 2];
    const float area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
    if (std::abs(area) < 1e-6f) continue;
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
    const int x1 = std::min(width - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
    const int y1 = std::min(height - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        const Vec2 p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
        const float u = ((b.x - p.x) * (c.y - p.y) - (c.x - p.x) * (b.y - p.y)) / area;
        const float v = ((c.x - p.x) * (a.y - p.y) - (a.x - p.x) * (c.y - p.y)) / area;
        if (u >= 0 && v >= 0 && u + v <= 1) mask[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = true;
      }
    }
  }
  return mask;
}

// The model's triangles skinned on the processor in the pose its objects are in,
// projected by the camera: three screen points a triangle.
std::vector<Vec2> SkinnedTriangles(const ModelRenderer& renderer, const test::SceneOfPictures& scene) {
  std::vector<Vec2> out;
  std::vector<Mat4> world, joints;
  EXPECT_TRUE(renderer.NodeWorldMatrices(world));
  const Model::Data& data = *renderer.model.data();
  std::vector<Vec3> positions, normals;
  for (size_t n = 0; n < data.nodes.size(); ++n) {
    const ModelNodeInfo& node = data.nodes[n];
    if (node.mesh < 0 || node.skin < 0) continue;
    skinning::JointMatrices(data.skins[static_cast<size_t>(node.skin)], world, joints);
    for (const ModelPrimitive& prim : data.meshes[static_cast<size_t>(node.mesh)].primitives) {
      skinning::SkinVertices(prim, joints, positions, normals);
      for (uint32_t index : prim.geometry.indices()) out.push_back(scene.PixelOf(positions[index]));
    }
  }
  return out;
}

TEST(WindowedModels, TheGpuSkinsAsTheProcessorDoesAndClipsPoseTheOthers) {
  const char* shots = std::getenv("HELLWAVE_WINDOWED_SHOTS");
  const char* content = std::getenv("HELLWAVE_WINDOWED_CONTENT");
  if (!shots || !content) GTEST_SKIP() << "run by the ctest case windowed/skinned_models";
  test::Screenshot shot;
  const std::string problem = test::LoadScreenshot(std::filesystem::path(shots) / "Zombies.png", shot);
  ASSERT_TRUE(problem.empty()) << problem;
  test::SceneOfPictures scene(content, "Main", shot);
  ASSERT_NE(scene.camera, nullptr);
  // One frame of the animation backend puts the held pose on the bones.
  AnimationSystem animation(scene.world);
  scene.world.Frame(1.0 / 60);

  const Vec3 background = shot.At(1, 1);
  auto drawn = [&](int x, int y) { return glm::distance(shot.At(x, y), background) > 0.25f; };

  const auto* posed = scene.world.Find("Posed")->GetComponent<ModelRenderer>();
  ASSERT_NE(posed, nullptr);
  const std::vector<bool> reference = Rasterise(SkinnedTriangles(*posed, scene), shot.width, shot.height);
  int both = 0, either = 0, referenceCount = 0;
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      // Only round the posed zombie: the middle third of the picture.
      if (x < shot.width / 3 || x >= shot.width * 2 / 3) continue;
      const bool cpu = reference[static_cast<size_t>(y) * static_cast<size_t>(shot.width) + static_cast<size_t>(x)];
      const bool gpu = drawn(x, y);
      both += cpu && gpu;
      either += cpu || gpu;
      referenceCount += cpu;
    }
  }
  ASSERT_GT(referenceCount, 5000) << "the posed zombie covers a good part of the picture";
  // Edges differ by a pixel here and there; a wrong bone moves whole limbs.
  EXPECT_GT(static_cast<float>(both) / static_cast<float>(either), 0.93f) << both << " of " << either << " pixels agree";

  // The walker stands: its drawn pixels reach from its feet to head height; the one at
  // the end of "die" lies low.
  auto height = [&](std::string_view name) {
    const Vec2 at = scene.PixelOf(name);
    int low = shot.height, high = -1;
    for (int y = 0; y < shot.height; ++y) {
      for (int x = static_cast<int>(at.x) - 160; x <= static_cast<int>(at.x) + 160; ++x) {
        if (x < 0 || x >= shot.width || !drawn(x, y)) continue;
        low = std::min(low, y);
        high = std::max(high, y);
      }
    }
    return high - low;
  };
  const float metre = scene.PixelOf(Vec3(-2, 1, 1.2f)).y - scene.PixelOf(Vec3(-2, 0, 1.2f)).y;
  EXPECT_GT(height("Walker"), static_cast<int>(metre * 1.5f));
  EXPECT_GT(height("Lying"), 0) << "the lying zombie is drawn";
  EXPECT_LT(height("Lying"), static_cast<int>(metre * 0.8f));
}

}  // namespace
}  // namespace hw
