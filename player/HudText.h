#pragma once
// Placement shared by the HUD's counter texts (health, ammunition): a screen text placed
// by fractions of the screen size and sized by a fraction of its height, so it keeps its
// place and proportion on any window size.
#include "platform/Math.h"

namespace hw {

class ScreenText;

/// The font size for `fontScale` × screen height, rounded to the nearest pixel; never
/// below 1.
int HudFontSize(float fontScale, int screenHeight);

/// Puts `text` at (`horizontal` × screen width, `vertical` × screen height) from the
/// lower-left corner with the font size of `fontScale`, for the current screen.
void PlaceHudText(ScreenText& text, float horizontal, float vertical, float fontScale);

}  // namespace hw
