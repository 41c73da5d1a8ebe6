// Checks the pictures of the windowed click-throughs (tests/windowed/): each scene's
// picture differs from the others, its buttons stand out from the background and its
// texts are drawn where the layout written beside the picture puts them. The ctest cases
// windowed/... run the game under Xvfb and then these tests with HELLWAVE_WINDOWED_SHOTS
// naming the pictures' folder (and HELLWAVE_WINDOWED_CONTENT the content); without them
// they are skipped.
#include "engine/content/ContentLibrary.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/UILayout.h"
#include "platform/Render.h"
#include "platform/Screen.h"
#include "platform/UI.h"
#include "platform/World.h"
#include "support/PictureChecks.h"
#include "support/SceneOfPictures.h"
#include "support/Screenshot.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>

namespace hw {
namespace {

using Picture = test::Screenshot;

using test::SceneOfPictures;

TEST(WindowedFrontEnd, EachPictureShowsItsSceneWithVisibleButtonsAndTexts) {
  const char* shots = std::getenv("HELLWAVE_WINDOWED_SHOTS");
  if (!shots) GTEST_SKIP() << "run by the ctest cases windowed/*front_end*";
  std::vector<Picture> pictures;
  for (const char* scene : {"Main", "Menu", "Levels"}) {
    SCOPED_TRACE(scene);
    // The picture and what the user interface laid out when it was taken.
    Picture pic;
    const std::string problem = test::LoadScreenshot(std::filesystem::path(shots) / (std::string(scene) + ".png"), pic);
    ASSERT_TRUE(problem.empty()) << problem;

    test::ExpectControlsAndTextsShow(pic);
    pictures.push_back(std::move(pic));
  }
  // Three different scenes, three different pictures.
  for (size_t a = 0; a < pictures.size(); ++a) {
    for (size_t b = a + 1; b < pictures.size(); ++b) EXPECT_NE(pictures[a].rgba, pictures[b].rgba);
  }
}

// The lit 3D scene of tests/fixtures/render, drawn with and without its red point light.
// Its monitor camera draws into a render texture that a box's material shows; a user
// interface image shows a picture file.
TEST(WindowedRender, MeshesTextsAndLightsShowWhereTheCameraProjectsThem) {
  const char* shots = std::getenv("HELLWAVE_WINDOWED_SHOTS");
  const char* content = std::getenv("HELLWAVE_WINDOWED_CONTENT");
  if (!shots || !content) GTEST_SKIP() << "run by the ctest case windowed/render_scene";
  Picture lit, unlit;
  for (auto [file, shot] : {std::pair{"High.png", &lit}, std::pair{"NoRedLight.png", &unlit}}) {
    const std::string problem = test::LoadScreenshot(std::filesystem::path(shots) / file, *shot, false);
    ASSERT_TRUE(problem.empty()) << problem;
  }
  const SceneOfPictures scene(content, "Main", lit);
  ASSERT_NE(scene.camera, nullptr);
  const World& world = scene.world;
  const Vec3 background = lit.At(1, 1);
  for (int i = 0; i < 8; ++i) {
    const GameObject* thing = world.Find("Thing" + std::to_string(i));
    ASSERT_NE(thing, nullptr);
    const Vec2 at = scene.PixelOf(thing->transform.position());
    EXPECT_GT(glm::distance(lit.Mean({at.x - 3, at.y - 3, 6, 6}), background), 0.1f)
        << thing->name() << " is not drawn";
  }
  // The 3D text in its own colour around where its object projects.
  const Vec2 sign = scene.PixelOf("Sign");
  EXPECT_GT(lit.CountNear({sign.x - 150, sign.y - 40, 300, 80}, {1, 0.8f, 0.2f}, 0.2f), 200);
  // The red point light reddens the ground beneath it, and only while it shines.
  const Vec2 ground = scene.PixelOf(world.Find("Red")->transform.position() * Vec3(1, 0, 1) + Vec3(1.5f, 0, 0));
  const Vec3 warm = lit.Mean({ground.x - 4, ground.y - 4, 8, 8});
  const Vec3 plain = unlit.Mean({ground.x - 4, ground.y - 4, 8, 8});
  EXPECT_GT(warm.x - warm.z, 0.15f);
  EXPECT_GT((warm.x - warm.z) - (plain.x - plain.z), 0.15f);
  // The TV shows what the monitor camera draws into its render texture (its green clear colour).
  const Vec2 tv = scene.PixelOf("TV");
  EXPECT_GT(lit.CountNear({tv.x - 80, tv.y - 45, 160, 90}, {0, 0.3f, 0.1f}, 0.08f), 300);
  // The picture of the badge stands the right way up: its white mark top-left, red above blue.
  const std::optional<Rect> badge = ui::ScreenRectOf(*world.Find("Badge"));
  ASSERT_TRUE(badge);
  const float cell = badge->width / 8;  // the mark is an eighth of the picture
  EXPECT_GT(lit.Mean({badge->x + 2, badge->max().y - cell + 2, cell - 4, cell - 4}).z, 0.9f);
  EXPECT_GT(lit.Mean({badge->max().x - cell, badge->max().y - cell, cell - 2, cell - 2}).x, 0.7f);
  EXPECT_GT(lit.Mean({badge->x + cell, badge->y + 2, cell, cell}).z, 0.7f);
  // The screen text in the upper-left corner.
  EXPECT_GT(lit.CountNear({20, 660, 180, 40}, {1, 1, 1}, 0.2f), 30);
}

// Scene "LateMonitor" of tests/fixtures/render: the TV shows a render texture whose
// camera draws after the main camera, so on the first picture the texture is made in the
// middle of the main camera's meshes. The crate, after the TV in scene order, is still
// drawn into the picture and not into the texture.
TEST(WindowedLateRenderTexture, MeshesAfterAScreenWhoseCameraHasNotDrawnYetStillShow) {
  const char* shots = std::getenv("HELLWAVE_WINDOWED_SHOTS");
  const char* content = std::getenv("HELLWAVE_WINDOWED_CONTENT");
  if (!shots || !content) GTEST_SKIP() << "run by the ctest case windowed/render_texture_first_draw";
  Picture first;
  const std::string problem = test::LoadScreenshot(std::filesystem::path(shots) / "FirstDraw.png", first, false);
  ASSERT_TRUE(problem.empty()) << problem;
  const SceneOfPictures scene(content, "LateMonitor", first);
  ASSERT_NE(scene.camera, nullptr);
  const Vec2 crate = scene.PixelOf("Crate");
  const Vec3 background = first.At(first.width / 2, 2);
  EXPECT_GT(glm::distance(first.Mean({crate.x - 10, crate.y - 10, 20, 20}), background), 0.2f)
      << "the crate is not in the picture";
}

}  // namespace
}  // namespace hw
