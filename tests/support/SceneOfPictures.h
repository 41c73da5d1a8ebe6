#pragma once
// A scene of a windowed run's content, built headless and laid out as for its pictures:
// an object is drawn where the scene's main camera projects it.
#include "engine/content/ContentLibrary.h"
#include "engine/content/ContentPaths.h"
#include "platform/Render.h"
#include "platform/Screen.h"
#include "platform/World.h"
#include "support/Screenshot.h"

#include <filesystem>
#include <string_view>

namespace hw::test {

struct SceneOfPictures {
  ContentLibrary library;
  World world{World::Services{nullptr, &library, nullptr, {}}};
  const Camera* camera = nullptr;

  SceneOfPictures(const char* content, std::string_view scene, const Screenshot& shot) : library(ContentRoot(content)) {
    Screen::SetSize(shot.width, shot.height);
    world.LoadSceneNow(scene);
    camera = MainCamera(world);
  }
  ~SceneOfPictures() { Screen::SetSize(1280, 720); }
  SceneOfPictures(const SceneOfPictures&) = delete;
  SceneOfPictures& operator=(const SceneOfPictures&) = delete;

  /// Where the main camera draws `p`. [Units: pixels from the lower-left corner]
  Vec2 PixelOf(Vec3 p) const {
    const Vec3 s = camera->WorldToScreenPoint(p);
    return Vec2(s.x, s.y);
  }
  Vec2 PixelOf(std::string_view object) const { return PixelOf(world.Find(object)->transform.position()); }
};

}  // namespace hw::test
