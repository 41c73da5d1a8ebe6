#pragma once
// The player's hold on the game clock: the pause toggle, the options overlay toggle and
// slow motion ("bullet time").
//
// Pausing sets the time scale to 0 and gives back the scale it found, a slow one
// included. Slow motion eases the time scale toward `bulletTimeSpeed` and back to 1 by
// 3 × the frame time per frame, and shortens the physics step with it so physics keeps
// its steps per real second; the step is put back when the player goes, so the next
// level does not take a short step as its normal one.
//
// The state is FPSPlayer's registered fields (`paused`, `pauseTime`, `menuDisplayed`,
// `bulletTimeActive`, `initialFixedTime`, ...). This class is a part of FPSPlayer and lives
// as long as it: its timed sequence runs on the player component.
#include "platform/Sequence.h"

namespace hw {

class FPSPlayer;

class PauseAndSlowMotion {
 public:
  explicit PauseAndSlowMotion(FPSPlayer& player) : player_(player) {}

  /// Level start: time scale 1; the physics step now is the normal one.
  void Start();
  /// Every frame, first of the player's steps: the pause and menu buttons, then slow motion.
  void Update();
  /// Slow motion for `duration` scaled seconds; nothing when it is already on.
  void Activate(float duration);
  /// The player goes: the physics step it took as the normal one is put back.
  void End();
  /// Pauses or resumes as the pause button does, when the level is not already so (and
  /// never while the options overlay holds the clock).
  void SetPaused(bool paused);

 private:
  /// Stops the clock, keeping the time scale it found in `pauseTime`, or gives that back.
  void StopClock(bool stop);
  void TogglePause();
  void ToggleMenu();
  void ToggleSlowMotion();
  /// The player's sound sources play at the pitch of the time scale.
  void FollowTimeScaleWithPitch();
  void EaseTimeScale();
  Sequence SlowMotionFor(float duration);

  FPSPlayer& player_;
  bool fixedTimeTaken_ = false;
};

}  // namespace hw
