#pragma once
// The placement scheme the level's screen texts share (the countdown, the gold counter,
// the wave banner and the kill counter): a base position as fractions of the screen
// width and height, a working copy of it that the component moves, and a font size as a
// fraction of the screen height. When drawn, the pixel offset is fraction × screen size
// and the font size is fontScale × screen height, rounded to the nearest integer.
//
// A component derives from it beside Component and registers its fields with
// DescribePlacement, so every such text has the same field names in scenes and scripts.
#include "platform/Math.h"
#include "platform/Registry.h"

#include <string_view>

namespace hw {

class GameObject;
class ScreenText;

class HudTextPlacement {
 public:
  Color textColor{1, 1, 1, 1};
  /// Base position. [Units: fractions of the screen width and height from the lower-left
  /// corner]
  float horizontalOffset;
  float verticalOffset;
  /// Position in use; copied from the base position when the text is set up.
  float horizontalOffsetAmt = 0.78f;
  float verticalOffsetAmt = 0.1f;
  /// Font size as a fraction of the screen height.
  float fontScale = 0.032f;
  /// The screen text on the component's own object, found when it is set up.
  ScreenText* guiTextComponent = nullptr;

  HudTextPlacement(float baseHorizontal, float baseVertical)
      : horizontalOffset(baseHorizontal), verticalOffset(baseVertical) {}

  /// Position in use ← base position.
  void ResetPosition() {
    horizontalOffsetAmt = horizontalOffset;
    verticalOffsetAmt = verticalOffset;
  }
  /// Finds the screen text on `owner` and sizes its font. An object without one is a
  /// content error: it is logged, naming the object and `component`, and a text is added so
  /// the value still shows.
  void FindText(GameObject& owner, std::string_view component);
  /// The text's pixel offset from the position in use, with `vertical` in place of the
  /// vertical position in use. Nothing without a text.
  void PlaceOffset(float vertical) const;
  void PlaceOffset() const { PlaceOffset(verticalOffsetAmt); }
  /// Colour ← textColor, the pixel offset as PlaceOffset, and the font size.
  void Draw(float vertical) const;
  void Draw() const { Draw(verticalOffsetAmt); }

  template <class T>
  static void DescribePlacement(ComponentType<T>& type) {
    type.Field("textColor", &HudTextPlacement::textColor)
        .Field("horizontalOffset", &HudTextPlacement::horizontalOffset)
        .Field("verticalOffset", &HudTextPlacement::verticalOffset)
        .Field("horizontalOffsetAmt", &HudTextPlacement::horizontalOffsetAmt)
        .Field("verticalOffsetAmt", &HudTextPlacement::verticalOffsetAmt)
        .Field("fontScale", &HudTextPlacement::fontScale)
        .Field("guiTextComponent", &HudTextPlacement::guiTextComponent);
  }

 protected:
  ~HudTextPlacement() = default;
};

}  // namespace hw
