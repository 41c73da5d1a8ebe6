#pragma once
// User-interface elements beside UI.h's Button and Text: canvases and their rectangles,
// images with a fill amount, scrollbars and scroll areas, and screen texts placed by
// pixel offset.
//
// Layout. A Canvas turns the screen into a rectangle of user-interface units (UI
// units); every object under it with a RectTransform gets a rectangle inside its
// parent's. UI.h's Button and Text, and the Image, Scrollbar and ScrollRect below, are
// drawn and hit-tested in their object's rectangle. The object's Transform localScale
// scales the rectangle about its pivot (x and y; z is ignored); its position is not
// used. Elements are drawn in scene order, so a later sibling is drawn over an earlier
// one (GameObject::SetSiblingIndex changes the order).
//
// Input. A click or touch goes to the topmost element under it whose `raycastTarget`
// is set: a Button there is pressed when the press is released over it; a Scrollbar or
// ScrollRect there is dragged. Headless, the automation script presses buttons by path.
//
// Screen texts (ScreenText) are placed in pixels, not by a canvas, and drawn over
// everything else.
#include "platform/Geometry.h"
#include "platform/Object.h"
#include "platform/Registry.h"
#include "platform/Render.h"
#include "platform/Value.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace hw {

/// Pixels per UI unit for a canvas designed at `referenceResolution` shown on a screen
/// of `screenSize` pixels: the width ratio (`matchWidthOrHeight` 0), the height ratio
/// (1), or in between on a logarithmic scale. 1 for sizes that are not positive.
inline float CanvasScaleFactor(Vec2 screenSize, Vec2 referenceResolution, float matchWidthOrHeight) {
  if (!(screenSize.x > 0 && screenSize.y > 0 && referenceResolution.x > 0 && referenceResolution.y > 0)) return 1;
  const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  const float logWidth = std::log2(screenSize.x / referenceResolution.x);
  const float logHeight = std::log2(screenSize.y / referenceResolution.y);
  return std::exp2(logWidth + (logHeight - logWidth) * match);
}

/// The root of a user interface: its object's RectTransform covers the whole screen, in
/// UI units scaled so the layout looks the same on every screen size.
class Canvas : public Component {
 public:
  /// The screen size the layout was made for. [Units: pixels]
  Vec2 referenceResolution{1280, 720};
  /// 0 scales with the screen's width, 1 with its height. [Limit: 0 to 1]
  float matchWidthOrHeight = 0.5f;
  /// Canvases are drawn in this order, lowest first; equal orders in scene order.
  int sortingOrder = 0;
  /// A panel that stops play (the pause panel, the options, the results) is drawn over
  /// the screen texts of the hud, which otherwise come over every canvas; such canvases
  /// keep their `sortingOrder` among themselves.
  bool overScreenTexts = false;

  /// Pixels per UI unit now (CanvasScaleFactor with the current Screen size).
  float scaleFactor() const;

  static void Describe(ComponentType<Canvas>& type);
};

/// A user-interface rectangle, placed in its parent's rectangle (the parent's
/// RectTransform, or the canvas's screen rectangle). Anchors are fractions of the parent
/// rectangle; positions and sizes are in UI units.
///
/// Where the anchors coincide, the rectangle has size `sizeDelta` and its pivot sits
/// `anchoredPosition` from the anchor point; where they differ on an axis, the rectangle
/// stretches with the parent on that axis and `sizeDelta` is added to the anchors' span.
class RectTransform : public Component {
 public:
  /// Lower-left and upper-right anchors in the parent's rectangle. [Limit: 0 to 1]
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  /// The point of this rectangle that `anchoredPosition` places, as fractions of its
  /// size; also the centre of scaling. (0, 0) is its lower-left corner.
  Vec2 pivot{0.5f, 0.5f};
  /// Offset of the pivot from the anchor point. [Units: UI units]
  Vec2 anchoredPosition{0, 0};
  /// Size beyond the anchors' span. [Units: UI units]
  Vec2 sizeDelta{100, 100};

  /// The rectangle within `parent`, by the rules in the class comment (scale not
  /// applied).
  static Rect Layout(const Rect& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 anchoredPosition,
                     Vec2 sizeDelta) {
    const Vec2 low = parent.min() + Vec2(parent.width, parent.height) * anchorMin;
    const Vec2 high = parent.min() + Vec2(parent.width, parent.height) * anchorMax;
    const Vec2 size = (high - low) + sizeDelta;
    const Vec2 pivotAt = low + (high - low) * pivot + anchoredPosition;
    const Vec2 corner = pivotAt - size * pivot;
    return {corner.x, corner.y, size.x, size.y};
  }

  /// This rectangle in its parent's rectangle's space. [Units: UI units]
  Rect rect() const;
  /// This rectangle on the screen, every parent's scale applied. [Units: pixels from the
  /// lower-left corner]
  Rect ScreenRect() const;
  /// Sets `sizeDelta` so the rectangle gets `size` with its current anchors.
  /// [Units: UI units]
  void SetSize(Vec2 size);
  /// Moves the object last among its siblings, so it is drawn over them.
  void SetAsLastSibling();

  static void Describe(ComponentType<RectTransform>& type);
};

enum class ImageType {
  /// The whole picture, stretched over the rectangle.
  Simple = 0,
  /// Only the part given by the fill amount.
  Filled = 1,
};
enum class FillMethod { Horizontal = 0, Vertical = 1 };
/// Where a Filled image starts to fill: the left (or bottom) edge, or the right (or
/// top) one.
enum class FillOrigin { Start = 0, End = 1 };

/// A picture in its object's rectangle, tinted by `color`. A Filled image shows only
/// the part given by its fill amount (a damage bar).
class Image : public Component {
 public:
  /// [opt] empty: a plain rectangle of `color`.
  Texture sprite;
  /// Multiplies the picture; alpha 0 is invisible.
  Color color{1, 1, 1, 1};
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  FillOrigin fillOrigin = FillOrigin::Start;
  /// Keeps the picture's proportions inside the rectangle.
  bool preserveAspect = false;
  /// Takes clicks and touches (and so hides what lies under it from them).
  bool raycastTarget = true;

  /// Shown part of a Filled image. [Limit: 0 to 1]
  float fillAmount() const { return fillAmount_; }
  /// Kept within 0 to 1; NaN counts as 0.
  void SetFillAmount(float amount) { fillAmount_ = amount > 0 ? std::min(amount, 1.0f) : 0.0f; }

  static void Describe(ComponentType<Image>& type);

 private:
  float fillAmount_ = 1;
};

enum class ScrollbarDirection { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

/// A bar with a handle the player drags; its value runs from 0 (handle at the start) to
/// 1 (at the end).
class Scrollbar : public Component {
 public:
  ScrollbarDirection direction = ScrollbarDirection::LeftToRight;
  /// Handle length as a fraction of the bar. [Limit: 0 to 1]
  float size = 0.2f;
  /// Values the handle snaps to when dragged (0 or 1: no snapping). [Limit: >= 0]
  int numberOfSteps = 0;
  bool interactable = true;
  /// Runs whenever the value changes (by dragging or by SetValue). [opt]
  Handler onValueChanged;

  /// [Limit: 0 to 1]
  float value() const { return value_; }
  /// Kept within 0 to 1; NaN counts as 0. Runs `onValueChanged` when the value changes.
  void SetValue(float value);

  static void Describe(ComponentType<Scrollbar>& type);

 private:
  float value_ = 0;
};

/// A window onto a larger `content` rectangle that the player drags, linked both ways to
/// scrollbars: every frame (late), a scrollbar value changed since the last frame moves
/// the content to match (0: content's left or bottom edge at the window's, 1: its right
/// or top edge at the window's); otherwise the scrollbar takes the value of the content's
/// position. Content smaller than the window stays where it is.
class ScrollRect : public Component {
 public:
  /// The rectangle that moves. [opt] nothing scrolls without it.
  RectTransform* content = nullptr;
  bool horizontal = true;
  bool vertical = false;
  /// [opt]
  Scrollbar* horizontalScrollbar = nullptr;
  /// [opt]
  Scrollbar* verticalScrollbar = nullptr;
  /// Runs once per frame while the player drags the content. [opt]
  Handler onDrag;

  /// Whether a finger or the mouse is dragging the content now.
  bool dragging() const;

  void LateUpdate() override;
  static void Describe(ComponentType<ScrollRect>& type);

 private:
  // Scrollbar values as last seen, to tell a moved bar from a moved content.
  float lastHorizontal_ = -1;
  float lastVertical_ = -1;
};

/// A text placed on the screen by a pixel offset from its lower-left corner, with its
/// own font size and colour. It keeps no layout of its own: the game recomputes the
/// offset and size from the screen size when it wants them to follow it. Its object's
/// transform is not used. Lines break at "\n".
class ScreenText : public Component {
 public:
  std::string text;
  /// [opt] empty: the default font.
  Font font;
  /// [Units: pixels] [Limit: >= 1]; smaller sizes draw at 1.
  int fontSize = 16;
  Color color{1, 1, 1, 1};
  /// Where `anchor`'s point of the text block sits. [Units: pixels from the lower-left
  /// corner of the screen]
  Vec2 pixelOffset{0, 0};
  TextAnchor anchor = TextAnchor::UpperLeft;
  TextAlignment alignment = TextAlignment::Left;
  /// Factor on the distance between lines.
  float lineSpacing = 1;
  /// Screen texts are drawn in this order, lowest first; equal orders in scene order. A
  /// text's drop shadow in a child object takes a lower order than the text, so it is drawn
  /// under it.
  int sortingOrder = 0;

  static void Describe(ComponentType<ScreenText>& type);
};

}  // namespace hw
