// The user-interface components beside Button and Text: canvases, rectangles, images,
// scrollbars, scroll areas and screen texts. Their drawing and hit-testing is
// UILayout's; what is here is their fields and the rules that hold headless too.
#include "platform/UIElements.h"

#include "engine/ui/UILayout.h"
#include "engine/ui/UIPointer.h"
#include "platform/Screen.h"

#include <cmath>

namespace hw {

namespace ui::detail {
Rect LocalRectOf(const GameObject& object);
}

// Worked out from the screen size at each call, so a resized window takes effect without any
// notification.
float Canvas::scaleFactor() const {
  return CanvasScaleFactor({static_cast<float>(Screen::width()), static_cast<float>(Screen::height())},
                           referenceResolution, matchWidthOrHeight);
}

void Canvas::Describe(ComponentType<Canvas>& type) {
  type.Field("referenceResolution", &Canvas::referenceResolution)
      .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
      .Field("sortingOrder", &Canvas::sortingOrder)
      .Field("overScreenTexts", &Canvas::overScreenTexts);
}

Rect RectTransform::rect() const { return ui::detail::LocalRectOf(gameObject()); }

// An object with no screen rectangle gives an all-zero one, which callers cannot tell from a real
// empty rectangle.
Rect RectTransform::ScreenRect() const { return ui::ScreenRectOf(gameObject()).value_or(Rect{}); }

void RectTransform::SetSize(Vec2 size) {
  const Rect now = rect();
  // Adds the difference instead of assigning, so any part of the size that does not come from
  // sizeDelta is kept. Going from 100 by 40 to 150 by 40 adds (50, 0).
  sizeDelta += size - Vec2(now.width, now.height);
}

void RectTransform::SetAsLastSibling() {
  const GameObject* parent = gameObject().parent();
  // The count includes this object, hence the last index is count - 1. An object without a parent
  // is ordered among the world's roots.
  const int count = parent ? parent->childCount() : static_cast<int>(world().roots().size());
  gameObject().SetSiblingIndex(count - 1);
}

void RectTransform::Describe(ComponentType<RectTransform>& type) {
  type.Field("anchorMin", &RectTransform::anchorMin)
      .Field("anchorMax", &RectTransform::anchorMax)
      .Field("pivot", &RectTransform::pivot)
      .Field("anchoredPosition", &RectTransform::anchoredPosition)
      .Field("sizeDelta", &RectTransform::sizeDelta)
      .Op("SetAsLastSibling", &RectTransform::SetAsLastSibling);
}

void Image::Describe(ComponentType<Image>& type) {
  type.Field("sprite", &Image::sprite)
      .Field("color", &Image::color)
      .Field("type", &Image::type)
      .Field("fillMethod", &Image::fillMethod)
      .Field("fillOrigin", &Image::fillOrigin)
      .Field("preserveAspect", &Image::preserveAspect)
      .Field("raycastTarget", &Image::raycastTarget)
      .Field("fillAmount", &Image::fillAmount_);
}

void Scrollbar::SetValue(float value) {
  // Written so that NaN fails the comparison and becomes 0; 1.3 becomes 1.
  const float v = value > 0 ? std::min(value, 1.0f) : 0.0f;
  // An unchanged value stops here, so ScrollRect can set the bar every frame without calling the
  // handler each time.
  if (v == value_) return;
  // Stored before the handler runs, so a handler that reads the bar sees the new value.
  value_ = v;
  if (!onValueChanged.empty()) InvokeHandler(onValueChanged);
}

// The "value" field is tied to value_ itself; clamping and the handler belong to SetValue.
void Scrollbar::Describe(ComponentType<Scrollbar>& type) {
  type.Field("direction", &Scrollbar::direction)
      .Field("size", &Scrollbar::size)
      .Field("numberOfSteps", &Scrollbar::numberOfSteps)
      .Field("interactable", &Scrollbar::interactable)
      .Field("onValueChanged", &Scrollbar::onValueChanged)
      .Field("value", &Scrollbar::value_)
      .Op("SetValue", &Scrollbar::SetValue);
}

bool ScrollRect::dragging() const { return ui::IsDragging(*this); }

// Ties content and scrollbars in both directions. Whichever moved since the last frame leads: a
// bar whose value differs from the remembered one moves the content, otherwise the bar follows the
// content.
void ScrollRect::LateUpdate() {
  if (!content) return;
  const std::optional<Rect> window = ui::ScreenRectOf(gameObject());
  const std::optional<Rect> inside = ui::ScreenRectOf(content->gameObject());
  if (!window || !inside) return;
  const Canvas* canvas = gameObject().GetComponentInParent<Canvas>();
  // Rectangles are in screen pixels but anchoredPosition is in canvas units, so moves are divided
  // by this factor.
  const float sf = canvas ? canvas->scaleFactor() : 1.0f;
  // One axis: 0 puts the content's low edge at the window's, 1 its high edge at the window's.
  auto link = [&](bool on, Scrollbar* bar, float& last, float windowLow, float windowSize, float contentLow,
                  float contentSize, float& position) {
    if (!on || !bar) return;
    const float slack = contentSize - windowSize;
    // Content that fits its window has nothing to scroll, and slack is a divisor below; bar and
    // content stay as they are.
    if (slack <= 0) return;
    if (bar->value() != last) {
      // With the window's low edge at 100, size 200 and content size 500, slack is 300 and a bar
      // at 0.5 wants the content's low edge at -50. If that edge is at 100 and the factor is 2,
      // the position changes by -75.
      const float wantLow = windowLow - slack * bar->value();
      position += (wantLow - contentLow) / (sf > 0 ? sf : 1.0f);
    } else {
      // The inverse of the step above: a low edge at -50 gives 150 / 300 = 0.5. SetValue clamps
      // content dragged beyond its ends.
      bar->SetValue((windowLow - contentLow) / slack);
    }
    // Read back from the bar, since SetValue may have clamped; remembering the unclamped number
    // would look like a bar move next frame.
    last = bar->value();
  };
  link(horizontal, horizontalScrollbar, lastHorizontal_, window->x, window->width, inside->x, inside->width,
       content->anchoredPosition.x);
  // Uses the rectangles measured at the top, as the horizontal link itself writes only x.
  link(vertical, verticalScrollbar, lastVertical_, window->y, window->height, inside->y, inside->height,
       content->anchoredPosition.y);
}

void ScrollRect::Describe(ComponentType<ScrollRect>& type) {
  type.Field("content", &ScrollRect::content)
      .Field("horizontal", &ScrollRect::horizontal)
      .Field("vertical", &ScrollRect::vertical)
      .Field("horizontalScrollbar", &ScrollRect::horizontalScrollbar)
      .Field("verticalScrollbar", &ScrollRect::verticalScrollbar)
      .Field("onDrag", &ScrollRect::onDrag);
}

void ScreenText::Describe(ComponentType<ScreenText>& type) {
  type.Field("text", &ScreenText::text)
      .Field("font", &ScreenText::font)
      .Field("fontSize", &ScreenText::fontSize)
      .Field("color", &ScreenText::color)
      .Field("pixelOffset", &ScreenText::pixelOffset)
      .Field("anchor", &ScreenText::anchor)
      .Field("alignment", &ScreenText::alignment)
      .Field("lineSpacing", &ScreenText::lineSpacing)
      .Field("sortingOrder", &ScreenText::sortingOrder);
}

HW_REGISTER_COMPONENT(Canvas);
HW_REGISTER_COMPONENT(RectTransform);
HW_REGISTER_COMPONENT(Image);
HW_REGISTER_COMPONENT(Scrollbar);
HW_REGISTER_COMPONENT(ScrollRect);
HW_REGISTER_COMPONENT(ScreenText);

}  // namespace hw
