#pragma once
// The user interface as drawn: one list of rectangles and texts in screen pixels (from
// the lower-left corner), in drawing order. The renderer draws this list and pointer
// input hit-tests the same list, so a click lands on what the player sees.
#include "platform/Geometry.h"
#include "platform/Render.h"
#include "platform/UI.h"
#include "platform/UIElements.h"

#include <optional>
#include <string>
#include <vector>

namespace hw::ui {

/// The one look of every screen's controls: what the engine draws for a button or bar
/// without a picture of its own, and how any button shows that it is under the mouse,
/// held down, focused by the keyboard or gamepad, or not available. The scenes' own
/// colours follow the same palette (docs/rendering.md).
namespace theme {
inline constexpr Color kButtonFace{0.24f, 0.23f, 0.27f, 0.95f};
inline constexpr Color kTrack{0.12f, 0.12f, 0.14f, 0.9f};
inline constexpr Color kHandle{0.80f, 0.80f, 0.82f, 1};
/// The focus frame, in the accent colour of the menus' titles and gold.
inline constexpr Color kFocusColor{1.0f, 0.80f, 0.32f, 1};
/// [Units: UI units]
inline constexpr float kFocusFrameWidth = 3;
/// Share of the way to white a hovered (or focused) button's colour moves.
inline constexpr float kHoverLighten = 0.22f;
inline constexpr float kPressedDarken = 0.65f;
inline constexpr float kDisabledDarken = 0.55f;
}  // namespace theme

enum class ItemKind {
  /// A filled rectangle, optionally textured (`texture`, `uvMin`..`uvMax`).
  Rectangle,
  /// A text block laid out in `rect`.
  Label,
};

struct DrawItem {
  ItemKind kind = ItemKind::Rectangle;
  GameObject* object = nullptr;
  /// The whole rectangle of the element (the hit area). [Units: pixels]
  Rect rect;
  /// The part drawn: all of `rect`, or a filled image's shown part.
  Rect drawn;
  Color color{1, 1, 1, 1};
  Texture texture;
  Vec2 uvMin{0, 0}, uvMax{1, 1};
  /// Takes clicks and touches.
  bool raycastTarget = false;
  /// Only this part of the screen shows it and takes its clicks: the window of the scroll
  /// area it is in. [opt]
  std::optional<Rect> clip;
  // Labels:
  std::string text;
  Font font;
  int pixelSize = 16;
  TextAnchor anchor = TextAnchor::MiddleCenter;
  TextAlignment alignment = TextAlignment::Center;
  float lineSpacing = 1;
};

/// Everything the user interface draws now, bottom first: canvases by sorting order
/// (scene order among equals), each in scene order, then the screen texts. Uses the
/// current Screen size. Cost: one walk of the scene.
std::vector<DrawItem> BuildDrawList(const World& world);

/// The topmost raycast target under `point` (inside its clip) [Units: pixels from the
/// lower-left corner]; null when there is none. The one hit test of the user interface.
const DrawItem* HitTest(const std::vector<DrawItem>& items, Vec2 point);

/// The object's user-interface rectangle on the screen, every parent's scale applied, as
/// BuildDrawList places it; nothing for an object outside any user interface (no
/// RectTransform, Canvas or UI element on it or its parents).
std::optional<Rect> ScreenRectOf(const GameObject& object);

/// The list as JSON, for checking a screenshot against what was laid out: {"items": [{
/// "object": path, "kind": "rectangle" | "label", "rect": [x, y, w, h], "drawn": [...],
/// "color": [r, g, b, a], "button": whether a Button on it or a parent takes its clicks,
/// "text": ..., "box": the laid-out text's bounds}]} in drawing order.
std::string DescribeDrawList(const std::vector<DrawItem>& items);

/// Whether the button is held down by the mouse or a finger now (its pressed look).
bool IsHeldDown(const Button& button);

}  // namespace hw::ui
