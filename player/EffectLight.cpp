/*
 * Runs the flash by age: OnEnable sets the light to its peak and zeroes the age, then Update dims
 * it each frame until the age reaches the duration.
 */
#include "player/EffectLight.h"

#include "platform/Render.h"
#include "platform/Time.h"

#include <algorithm>

namespace hw {

void EffectLight::OnEnable() {
  if (!flashLight) flashLight = gameObject().GetComponent<Light>();
  age_ = 0;
  if (flashLight) {
    flashLight->intensity = peakIntensity;
    flashLight->SetEnabled(true);
  }
}

void EffectLight::Update() {
  if (!flashLight || !flashLight->enabled()) return;
  age_ += time().deltaTime;
  // A duration of 0 or less gives 0 at once; halfway through, left is 0.5 and a peak of 4 gives an
  // intensity of 1.
  const float left = duration > 0 ? std::clamp(1 - age_ / duration, 0.0f, 1.0f) : 0;
  flashLight->intensity = peakIntensity * left * left;
  if (left <= 0) flashLight->SetEnabled(false);
}

void EffectLight::Describe(ComponentType<EffectLight>& type) {
  type.Field("flashLight", &EffectLight::flashLight)
      .Field("peakIntensity", &EffectLight::peakIntensity)
      .Field("duration", &EffectLight::duration);
}

HW_REGISTER_COMPONENT(EffectLight);

}  // namespace hw
