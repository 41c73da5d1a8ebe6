/*
 * Runs a frame without drawing anything, and writes RGBA pixels out as PNG files. A frame applies
 * the active scene's render settings if the scene changed, then prepares image effects, then
 * clears the debug shapes. The caller owns the name of the scene last applied, so each renderer
 * notices changes for itself.
 */
#include "engine/debug/DebugDraw.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Renderers.h"
#include "engine/content/ContentLibrary.h"
#include "platform/Log.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace hw::render {

namespace {
void ApplySettingsOnSceneChange(World& world, std::string& appliedScene) {
  if (world.ActiveScene() == appliedScene) return;
  // Noted before the settings are read, so a scene whose settings fail to load logs one error, not
  // one every frame.
  appliedScene = world.ActiveScene();
  const nlohmann::json* settings = nullptr;
  if (auto* library = dynamic_cast<ContentLibrary*>(world.content())) {
    try {
      settings = library->SceneSettings(appliedScene);
    } catch (const ContentError& e) {
      log::Error("{}", e.what());
    }
  }
  ApplySceneRenderSettings(world, settings, appliedScene);
}
}  // namespace

void ApplySceneSettingsIfChanged(World& world, std::string& appliedScene) {
  ApplySettingsOnSceneChange(world, appliedScene);
}

void NullRenderer::Render(World& world) {
  ApplySettingsOnSceneChange(world, appliedScene_);
  PrepareImageEffects(world);
  debug::Clear();
}

bool WritePng(const std::filesystem::path& file, int width, int height, const std::vector<unsigned char>& rgba) {
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) {
    log::Error("screenshot {}: cannot make its folder: {}", file.string(), ec.message());
    return false;
  }
  // stb takes no buffer length, so the size is checked here: 2 x 2 pixels need exactly 16 bytes.
  if (width < 1 || height < 1 || rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
    log::Error("screenshot {}: no picture to write", file.string());
    return false;
  }
  if (!stbi_write_png(file.string().c_str(), width, height, 4, rgba.data(), width * 4)) {
    log::Error("screenshot {}: cannot write the file", file.string());
    return false;
  }
  return true;
}

}  // namespace hw::render
