/*
 * Draws a hit point count into a screen text and rewrites it only when the drawing would differ.
 * Show stores the new value and compares its rounded number, its colour and the screen width with
 * the record of the last drawing; Redraw writes the text and renews that record. Update catches a
 * width change between two calls of Show, and does nothing before the first drawing.
 */
#include "player/HealthTextDisplay.h"

#include "platform/Screen.h"
#include "platform/UIElements.h"
#include "player/PlayerHud.h"
#include "player/HudText.h"

namespace hw {

ScreenText& HealthTextDisplay::TextOnObject() {
  // Found (or added) on first use: the player may write into a display before it wakes.
  if (!text_) text_ = gameObject().GetComponent<ScreenText>();
  if (!text_) text_ = &gameObject().AddComponent<ScreenText>();
  return *text_;
}

Color HealthTextDisplay::ColorFor(float hitPoints) const {
  return healthColors ? HealthColor(hitPoints, textColor) : textColor;
}

void HealthTextDisplay::Update() {
  if (drawn_ && drawnWidth_ != Screen::width()) Redraw();
}

void HealthTextDisplay::Show(float hitPoints) {
  // Stored before the comparison because Redraw takes its value from healthGui, also when Update
  // calls it later. A fall from 25.2 to 25 keeps the number but turns yellow to red, so it still
  // redraws.
  healthGui = hitPoints;
  // The colour follows the hit points themselves, so 25.2 shown as "25" is yellow.
  if (!drawn_ || drawnNumber_ != RoundHalfToEven(hitPoints) || drawnWidth_ != Screen::width() ||
      drawnColor_ != ColorFor(hitPoints)) {
    Redraw();
  }
}

void HealthTextDisplay::Redraw() {
  ScreenText& text = TextOnObject();
  drawn_ = true;
  drawnNumber_ = RoundHalfToEven(healthGui);
  drawnWidth_ = Screen::width();
  drawnColor_ = ColorFor(healthGui);
  text.text = HealthLabel(healthGui, showNegative);
  text.color = drawnColor_;
  PlaceHudText(text, horizontalOffset, verticalOffset, fontScale);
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
