#pragma once
// The level's wave banner: "Kill Zombies" during the warm-up, "WELCOME TO HELL" when the
// wave begins, "LEVEL COMPLETE" when the level is won. It redraws only when the warm-up
// time pushed by the wave keeper changed or the screen width did; the keeper fades it
// out itself. The keeper's banner template carries two: the main text on its root and a
// second one (a shadow) in a child.
#include "level/HudTextPlacement.h"
#include "platform/Object.h"
#include "platform/Registry.h"

#include <string_view>

namespace hw {

class WarmupText : public Component, public HudTextPlacement {
 public:
  /// The warm-up time left, pushed by the keeper; a change makes the banner redraw.
  /// [Units: scaled seconds]
  float warmupGui = 0;
  /// `warmupGui` at the last redraw; reset whenever the component is enabled.
  float oldWarmup = kNeverDrawn;
  /// The warm-up is over.
  bool waveBegins = false;
  /// The level is won.
  bool waveComplete = false;
  /// Screen width at the last redraw. [Units: pixels]
  float oldWidth = 0;

  /// `oldWarmup` of a banner that must redraw at its next frame.
  static constexpr float kNeverDrawn = -512;

  WarmupText() : HudTextPlacement(0.65f, 0.96f) {}

  /// The banner's words for its state.
  std::string_view Label() const;

  void OnEnable() override;
  void Update() override;

  static void Describe(ComponentType<WarmupText>& type);
};

}  // namespace hw
