#pragma once
// The two renderers: OpenGL 3.3 core in a window, and the null renderer headless. Both
// are WorldSystems whose Render step is frame step 6, and both keep the rules game code
// can see (image effects get OnRenderImage once per frame, scene render settings are
// applied when a scene loads, the debug view's lines are cleared each frame).
#include "engine/input/TouchKit.h"
#include "platform/World.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace hw {

namespace render {

/// Headless: lays out nothing, draws nothing.
class NullRenderer final : public WorldSystem {
 public:
  void Render(World& world) override;

 private:
  std::string appliedScene_;
};

/// Draws cameras, the user interface, screen texts, the touch kit and the debug view
/// with the OpenGL context current on the calling thread.
class GlRenderer final : public WorldSystem {
 public:
  /// The context must be current and stay so while this lives. Throws std::runtime_error
  /// when a shader of its own does not compile (a broken driver).
  GlRenderer();
  ~GlRenderer() override;
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  /// Step 6: draws the frame into the back buffer (the window swaps it after the frame).
  void Render(World& world) override;

  /// Draws the world as it is now and writes the picture as a PNG file (folders made
  /// as needed). False, with the reason logged, when it could not be written.
  bool Screenshot(World& world, const std::filesystem::path& file);

  /// Where the touch kit's controls are, to draw them over the user interface [opt].
  void SetTouchKitSource(std::function<std::vector<TouchControlView>(const World&)> views) {
    touchViews_ = std::move(views);
  }

  /// Frame counters for the debug overlay and benchmarks.
  struct Stats {
    int drawCalls = 0;
    int meshesDrawn = 0;
    int lightsUsed = 0;
    int particlesDrawn = 0;
    int decalsDrawn = 0;
    int renderWidth = 0;
    int renderHeight = 0;
  };
  const Stats& lastFrameStats() const;

 private:
  struct Impl;
  void Draw(World& world);
  std::unique_ptr<Impl> impl_;
  std::function<std::vector<TouchControlView>(const World&)> touchViews_;
  std::string appliedScene_;
};

/// Writes RGBA8 pixels (rows from the top) as a PNG file, making folders as needed.
/// False, with the reason logged, when it could not.
bool WritePng(const std::filesystem::path& file, int width, int height, const std::vector<unsigned char>& rgba);
/// Reads a PNG file as RGBA8 (rows from the top). False when it cannot.
bool ReadPng(const std::filesystem::path& file, int& width, int& height, std::vector<unsigned char>& rgba);

}  // namespace render
}  // namespace hw
