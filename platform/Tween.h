#pragma once
// Tweens: a number moved from a start value to an end value over a duration along an
// easing curve, reported every frame.
//
// A tween is a timed sequence of the component that starts it (Sequence.h): it lives
// and dies with that component, stands still at time scale 0 (unless `realTime`), and
// can be stopped by name. Each frame from the one after it starts (step 4), it reports
// the eased value for the time elapsed; its last report is exactly `to`, followed by
// the completion calls.
//
//   StartTween(*this, {.from = 0, .to = -translateValue, .duration = easeTime, .ease = ease,
//                      .onUpdate = [this](float f) { UpdateOpenDoor(f); },
//                      .onComplete = [this] { EndOpen(); }},
//              {.onStart = "StartOpen"});
#include "platform/Object.h"
#include "platform/Sequence.h"

#include <functional>
#include <string>
#include <string_view>

namespace hw {

/// Easing curves. In: slow start; Out: slow end; InOut: both. The numbers are stable
/// (scene data stores a curve as its number).
enum class Ease {
  Linear = 0,
  InQuad = 1, OutQuad = 2, InOutQuad = 3,
  InCubic = 4, OutCubic = 5, InOutCubic = 6,
  InQuart = 7, OutQuart = 8, InOutQuart = 9,
  InQuint = 10, OutQuint = 11, InOutQuint = 12,
  InSine = 13, OutSine = 14, InOutSine = 15,
  InExpo = 16, OutExpo = 17, InOutExpo = 18,
  InCirc = 19, OutCirc = 20, InOutCirc = 21,
  /// Overshoots backwards before going (In) or past the end before settling (Out).
  InBack = 22, OutBack = 23, InOutBack = 24,
  /// Springs about the start (In) or the end (Out).
  InElastic = 25, OutElastic = 26, InOutElastic = 27,
  /// Bounces at the start (In) or the end (Out).
  InBounce = 28, OutBounce = 29, InOutBounce = 30,
};

/// The eased progress at `t`: 0 at t = 0 and 1 at t = 1, with Back and Elastic leaving
/// 0 to 1 on the way. [Limit: t from 0 to 1]; t outside is clamped first. An unknown
/// curve number eases linearly.
float EaseProgress(Ease curve, float t);

/// What a tween moves and whom it tells.
struct TweenSettings {
  float from = 0;
  float to = 1;
  /// [Units: scaled seconds, or real seconds with `realTime`] [Limit: >= 0]; 0 (or less)
  /// reports `to` at once.
  float duration = 1;
  Ease ease = Ease::Linear;
  /// Wait before it starts. [Units: as `duration`] [Limit: >= 0]
  float delay = 0;
  /// Runs on real time, also at time scale 0.
  bool realTime = false;
  /// Each frame's value. [opt]
  std::function<void(float)> onUpdate;
  /// After the last value. [opt]
  std::function<void()> onComplete;
};

/// The same calls as messages by name (GameObject::SendMessage), for tweens driven from
/// scene data or shared with receivers the starter does not know. Empty names send
/// nothing; a message nobody receives is fine.
struct TweenMessages {
  /// Receives the messages; null: the starting component's object.
  GameObject* target = nullptr;
  /// Sent when the tween starts (after `delay`), without an argument.
  std::string onStart;
  /// Sent each frame with the value as a float argument.
  std::string onUpdate;
  /// Sent after the last value, without an argument.
  std::string onComplete;
};

/// The tween as a sequence, to co_await inside another or to start by hand. The
/// callbacks and messages run in this order each time: function first, then message.
Sequence RunTween(Component& owner, TweenSettings tween, TweenMessages messages = {});

/// Starts the tween on `owner` under `name` (StopSequence(name) ends it without its
/// completion calls). Several tweens may run at once, also under the same name. On an
/// inactive object it logs an error and does nothing, as StartSequence does.
void StartTween(Component& owner, TweenSettings tween, TweenMessages messages = {}, std::string_view name = "Tween");

}  // namespace hw
