#pragma once
// The in-level gold counter: "Gold" in plain decimal on the screen text of its object,
// drawn when the scene starts and again after each kill reward (not every frame).
#include "level/HudTextPlacement.h"
#include "platform/Object.h"
#include "platform/Registry.h"

namespace hw {

class GoldText : public Component, public HudTextPlacement {
 public:
  GoldText() : HudTextPlacement(0.95f, 0.075f) {}

  void Start() override;
  /// Re-reads "Gold" and redraws the counter.
  void UpdateGold();

  static void Describe(ComponentType<GoldText>& type);
};

}  // namespace hw
