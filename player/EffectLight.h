#pragma once
// A short flash of light for an effect (an explosion, a muzzle): each time its object
// becomes active the light on it jumps to `peakIntensity` and fades to nothing over
// `duration`, then switches off.
#include "platform/Object.h"
#include "platform/Registry.h"

namespace hw {

class Light;

class EffectLight : public Component {
 public:
  /// The light; on its own object when unset.
  Light* flashLight = nullptr;
  float peakIntensity = 4;
  /// [Units: scaled seconds]
  float duration = 0.25f;

  void OnEnable() override;
  void Update() override;

  static void Describe(ComponentType<EffectLight>& type);

 private:
  float age_ = 0;
};

}  // namespace hw
