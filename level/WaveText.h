#pragma once
// The level's kill counter: "Level N - Kill Zombies: K/O", redrawn every frame from the
// numbers the wave keeper pushes into it. The keeper's counter template carries two: the
// main text on its root and a second one (a shadow) in a child.
#include "level/HudTextPlacement.h"
#include "platform/Object.h"
#include "platform/Registry.h"

#include <string>

namespace hw {

class WaveText : public Component, public HudTextPlacement {
 public:
  /// The level number.
  int waveGui = 0;
  /// The kills.
  int waveGui2 = 0;
  /// The objective.
  int waveGui3 = 0;
  /// Copies of "Page" and "Kid"; not shown.
  int waveGui4 = 0;
  int waveGui5 = 0;

  /// The counter's height on the screen, whatever `verticalOffsetAmt` holds. [Units:
  /// fraction of the screen height]
  static constexpr float kHeight = 0.8f;

  WaveText() : HudTextPlacement(0.95f, 0.075f) {}

  /// "Level 4 - Kill Zombies: 7/20".
  static std::string Label(int level, int kills, int objective);

  void OnEnable() override;
  void Update() override;

  static void Describe(ComponentType<WaveText>& type);
};

}  // namespace hw
