#pragma once
// The ammunition text of the HUD: the loaded count, " / " and the reserve when the
// weapon has magazines (`showMags`), only the reserve otherwise, on the screen text of
// its own object, placed by fractions of the screen size. The current weapon writes
// into two of them every frame (the text and a shadow copy).
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Registry.h"

#include <string>

namespace hw {

class ScreenText;

/// "12 / 90" with magazines, "90" without.
std::string AmmoLabel(int loaded, int reserve, bool showMags);

class AmmoText : public Component {
 public:
  /// Rounds in the magazine.
  int ammoGui = 0;
  /// Rounds in reserve.
  int ammoGui2 = 0;
  bool showMags = true;
  Color textColor{1, 1, 1, 1};
  /// Where the text's upper-left corner sits. [Units: fractions of the screen width and
  /// height from the lower-left corner]
  float horizontalOffset = 0.68f;
  float verticalOffset = 0.05f;
  /// Font size as a fraction of the screen height.
  float fontScale = 0.032f;

  void Update() override;
  /// Shows the counts; redraws only when one of them or the screen width changed.
  void Show(int loaded, int reserve, bool magazines);
  /// Shows nothing (a weapon without ammunition to count: empty hands, a blade).
  void Clear();

  static void Describe(ComponentType<AmmoText>& type);

 private:
  void Redraw();
  ScreenText& TextOnObject();

  ScreenText* text_ = nullptr;
  bool drawn_ = false;
  int drawnLoaded_ = 0, drawnReserve_ = 0, drawnWidth_ = 0;
  bool drawnMags_ = true;
};

}  // namespace hw
