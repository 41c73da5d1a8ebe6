#pragma once
// The health text's display: shows the hit points it is given as "Health : N" on the
// screen text of its own object, placed by fractions of the screen size. The player's
// health component writes into two of them (the text and its second copy, a shadow).
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Registry.h"

namespace hw {

class ScreenText;

class HealthTextDisplay : public Component {
 public:
  /// The hit points shown.
  float healthGui = 0;
  /// Colour above 40 hit points (and always, without `healthColors`).
  Color textColor{1, 1, 1, 1};
  /// Red at or below 25 hit points and yellow at or below 40; off for a shadow copy.
  bool healthColors = true;
  /// Shows negative hit points as they are; otherwise as 0.
  bool showNegative = false;
  /// Where the text's upper-left corner sits. [Units: fractions of the screen width and
  /// height from the lower-left corner]
  float horizontalOffset = 0.0425f;
  float verticalOffset = 0.075f;
  /// Font size as a fraction of the screen height.
  float fontScale = 0.032f;

  void Update() override;

  /// Shows `hitPoints`; redraws only when the shown number or the screen width changed.
  void Show(float hitPoints);

  static void Describe(ComponentType<HealthTextDisplay>& type);

 private:
  void Redraw();
  ScreenText& TextOnObject();
  Color ColorFor(float hitPoints) const;

  ScreenText* text_ = nullptr;
  bool drawn_ = false;
  int drawnNumber_ = 0;
  int drawnWidth_ = 0;
  Color drawnColor_{0, 0, 0, 0};
};

}  // namespace hw
