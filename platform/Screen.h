#pragma once
// The screen: size and pixel density of what the game draws on.
//
// One per process (the window, or the headless stand-in). Sampled at the start of each
// frame (step 1), so every reader in a frame sees the same size even while the window is
// being resized. Headless the screen is 1280 × 720 pixels at 96 dots per inch unless the
// engine is told otherwise.
namespace hw {

struct Screen {
  /// Drawable width. [Units: pixels] [Limit: >= 1]
  static int width();
  /// Drawable height. [Units: pixels] [Limit: >= 1]
  static int height();
  /// Pixel density; 96 when the device does not say. [Units: dots per inch]
  static float dpi();

  /// Engine and tests: the size from the next frame on (the window backend calls it in
  /// step 1). Sizes below 1 are raised to 1; a dpi at or below 0 becomes 96.
  static void SetSize(int width, int height, float dpi = 96);
};

}  // namespace hw
