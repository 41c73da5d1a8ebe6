#pragma once
// A scene of a windowed run's content, built headless and laid out as for its pictures:
// an object is drawn where the scene's main camera projects it. Assets (models, clips,
// pictures) load from the same content folder while it lives.
#include "engine/animation/AnimationClipData.h"
#include "engine/content/ContentLibrary.h"
#include "engine/render/AssetData.h"
#include "platform/Render.h"
#include "platform/Screen.h"
#include "platform/World.h"
#include "support/Screenshot.h"

#include <filesystem>
#include <string_view>

namespace hw::test {

struct SceneOfPictures {
  std::filesystem::path assetsBefore = render::AssetRoot();
  std::filesystem::path clipsBefore = ClipContentDir();
  ContentLibrary library;
  World world{World::Services{nullptr, &library, nullptr, {}}};
  const Camera* camera = nullptr;

  SceneOfPictures(const char* content, std::string_view scene, const Screenshot& shot) : library(content) {
    render::SetAssetRoot(content);
    SetClipContentDir(content);
    Screen::SetSize(shot.width, shot.height);
    world.LoadSceneNow(scene);
    camera = MainCamera(world);
  }
  ~SceneOfPictures() {
    Screen::SetSize(1280, 720);
    render::SetAssetRoot(assetsBefore);
    SetClipContentDir(clipsBefore);
  }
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
