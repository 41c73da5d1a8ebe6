#pragma once
// The clocks of a frame. Read them through Component::time() (or World::time).
// Scaled clocks stand still at time scale 0; real clocks never do.

namespace hw {

struct Time {
  /// Scaled seconds since the game started. [Units: scaled seconds]
  double time = 0;
  /// Scaled length of this frame; inside a physics-step call, the fixed step. [Units: scaled seconds]
  float deltaTime = 0;
  /// Real length of this frame, clamped to maximumDeltaTime. [Units: real seconds]
  float unscaledDeltaTime = 0;
  /// deltaTime smoothed over the last frames, for camera and look smoothing. [Units: scaled seconds]
  float smoothDeltaTime = 0;
  /// Scaled seconds since the current scene was loaded. [Units: scaled seconds]
  double timeSinceLevelLoad = 0;
  /// Real seconds since the game started. [Units: real seconds]
  double realtimeSinceStartup = 0;
  /// Multiplies real time into scaled time. [Limit: >= 0] 0 pauses; 1 is normal speed.
  float timeScale = 1;
  /// Scaled length of one physics step. [Units: scaled seconds] [Limit: > 0]
  float fixedDeltaTime = 0.02f;
  /// Longest real frame the game accounts for; longer frames are cut to it. [Units: real seconds]
  float maximumDeltaTime = 1.0f / 3.0f;
  /// The audio device's clock: real seconds of sound played, never scaled. Headless, it
  /// advances with real frame time. [Units: real seconds]
  double audioTime = 0;
  /// Frames completed since start.
  long frameCount = 0;
};

}  // namespace hw
