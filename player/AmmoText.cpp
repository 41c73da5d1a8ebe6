/*
 * Keeps a HUD ammunition label in step with the counts handed to it, doing the text and layout
 * work only on a change. Show stores the new counts and compares them with the values last drawn;
 * Update watches for a new screen width between calls. Both end in Redraw, which records what it
 * drew for the next comparison.
 */
#include "player/AmmoText.h"

#include "platform/Screen.h"
#include "platform/UIElements.h"
#include "player/HudText.h"

namespace hw {

std::string AmmoLabel(int loaded, int reserve, bool showMags) {
  return showMags ? std::to_string(loaded) + " / " + std::to_string(reserve) : std::to_string(reserve);
}

ScreenText& AmmoText::TextOnObject() {
  if (!text_) text_ = gameObject().GetComponent<ScreenText>();
  if (!text_) text_ = &gameObject().AddComponent<ScreenText>();
  return *text_;
}

void AmmoText::Update() {
  // After Clear, drawn_ is false, so a resize does not bring the erased label back.
  if (drawn_ && drawnWidth_ != Screen::width()) Redraw();
}

void AmmoText::Show(int loaded, int reserve, bool magazines) {
  ammoGui = loaded;
  ammoGui2 = reserve;
  showMags = magazines;
  // Testing drawn_ first makes the label return after Clear even when the counts are the same as
  // before.
  if (!drawn_ || drawnLoaded_ != loaded || drawnReserve_ != reserve || drawnMags_ != magazines ||
      drawnWidth_ != Screen::width()) {
    Redraw();
  }
}

void AmmoText::Clear() {
  drawn_ = false;
  TextOnObject().text.clear();
}

void AmmoText::Redraw() {
  ScreenText& text = TextOnObject();
  drawn_ = true;
  drawnLoaded_ = ammoGui;
  drawnReserve_ = ammoGui2;
  drawnMags_ = showMags;
  drawnWidth_ = Screen::width();
  text.text = AmmoLabel(ammoGui, ammoGui2, showMags);
  text.color = textColor;
  PlaceHudText(text, horizontalOffset, verticalOffset, fontScale);
}

void AmmoText::Describe(ComponentType<AmmoText>& type) {
  type.Field("ammoGui", &AmmoText::ammoGui)
      .Field("ammoGui2", &AmmoText::ammoGui2)
      .Field("showMags", &AmmoText::showMags)
      .Field("textColor", &AmmoText::textColor)
      .Field("horizontalOffset", &AmmoText::horizontalOffset)
      .Field("verticalOffset", &AmmoText::verticalOffset)
      .Field("fontScale", &AmmoText::fontScale)
      .Op("Show", &AmmoText::Show)
      .Op("Clear", &AmmoText::Clear);
}

HW_REGISTER_COMPONENT(AmmoText);

}  // namespace hw
