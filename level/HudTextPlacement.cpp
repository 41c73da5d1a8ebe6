/*
 * Keeps a screen text placed and sized in proportion to the screen. FindText comes first, since
 * the other two methods do nothing without the text it stores. Draw works from the current screen
 * size, so a resize takes effect at the next call.
 */
#include "level/HudTextPlacement.h"

#include "platform/Log.h"
#include "platform/Object.h"
#include "platform/Screen.h"
#include "platform/UIElements.h"
#include "player/HudText.h"

namespace hw {

void HudTextPlacement::FindText(GameObject& owner, std::string_view component) {
  guiTextComponent = owner.GetComponent<ScreenText>();
  if (!guiTextComponent) {
    log::Error("{}: {} needs a ScreenText on its object; one is added", owner.Path(), component);
    // Leaves the pointer set after every call, which GoldText::UpdateGold relies on when it writes
    // the text unchecked.
    guiTextComponent = &owner.AddComponent<ScreenText>();
  }
  guiTextComponent->fontSize = HudFontSize(fontScale, Screen::height());
}

void HudTextPlacement::PlaceOffset(float vertical) const {
  if (!guiTextComponent) return;
  // Offsets are fractions of the screen: 0.5 on a width of 1920 gives 960 pixels.
  guiTextComponent->pixelOffset = Vec2(horizontalOffsetAmt * static_cast<float>(Screen::width()),
                                       vertical * static_cast<float>(Screen::height()));
}

void HudTextPlacement::Draw(float vertical) const {
  if (!guiTextComponent) return;
  guiTextComponent->color = textColor;
  PlaceOffset(vertical);
  guiTextComponent->fontSize = HudFontSize(fontScale, Screen::height());
}

}  // namespace hw
