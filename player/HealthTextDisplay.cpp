#include "player/HealthTextDisplay.h"

#include "platform/Screen.h"
#include "platform/UIElements.h"
#include "player/FPSPlayer.h"
#include "player/HudText.h"

namespace hw {

void HealthTextDisplay::Awake() {
  text_ = gameObject().GetComponent<ScreenText>();
  if (!text_) text_ = &gameObject().AddComponent<ScreenText>();
}

void HealthTextDisplay::Update() {
  if (drawn_ && drawnWidth_ != Screen::width()) Redraw();
}

void HealthTextDisplay::Show(float hitPoints) {
  healthGui = hitPoints;
  // The colour follows the hit points themselves, so 25.2 shown as "25" is yellow.
  if (!drawn_ || drawnNumber_ != RoundHalfToEven(hitPoints) || drawnWidth_ != Screen::width() ||
      (healthColors && text_ && text_->color != HealthColor(hitPoints, textColor))) {
    Redraw();
  }
}

void HealthTextDisplay::Redraw() {
  if (!text_) Awake();
  drawn_ = true;
  drawnNumber_ = RoundHalfToEven(healthGui);
  drawnWidth_ = Screen::width();
  text_->text = HealthLabel(healthGui, showNegative);
  text_->color = healthColors ? HealthColor(healthGui, textColor) : textColor;
  PlaceHudText(*text_, horizontalOffset, verticalOffset, fontScale);
}

void HealthTextDisplay::Describe(ComponentType<HealthTextDisplay>& type) {
  type.Field("healthGui", &HealthTextDisplay::healthGui)
      .Field("textColor", &HealthTextDisplay::textColor)
      .Field("healthColors", &HealthTextDisplay::healthColors)
      .Field("showNegative", &HealthTextDisplay::showNegative)
      .Field("horizontalOffset", &HealthTextDisplay::horizontalOffset)
      .Field("verticalOffset", &HealthTextDisplay::verticalOffset)
      .Field("fontScale", &HealthTextDisplay::fontScale)
      .Op("Show", &HealthTextDisplay::Show);
}

HW_REGISTER_COMPONENT(HealthTextDisplay);

}  // namespace hw
