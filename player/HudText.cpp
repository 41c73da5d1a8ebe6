#include "player/HudText.h"

#include "platform/Screen.h"
#include "platform/UIElements.h"

#include <algorithm>
#include <cmath>

namespace hw {

int HudFontSize(float fontScale, int screenHeight) {
  const double size = std::round(static_cast<double>(fontScale) * screenHeight);
  // NaN and absurd scales from scene data end up as a readable 1 or a screen-sized font.
  if (!(size >= 1)) return 1;
  return static_cast<int>(std::min(size, 4.0 * std::max(screenHeight, 1)));
}

void PlaceHudText(ScreenText& text, float horizontal, float vertical, float fontScale) {
  text.pixelOffset = Vec2(horizontal * static_cast<float>(Screen::width()), vertical * static_cast<float>(Screen::height()));
  text.fontSize = HudFontSize(fontScale, Screen::height());
}

}  // namespace hw
