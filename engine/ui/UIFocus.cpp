#include "engine/ui/UIFocus.h"

#include "engine/ui/UILayout.h"
#include "engine/ui/UIPointer.h"
#include "platform/Input.h"
#include "platform/UI.h"

#include <cmath>
#include <limits>
#include <vector>

namespace hw::ui {

namespace {

struct FocusState {
  /// Compared only; forgotten before its object goes.
  Button* focused = nullptr;
  bool shown = false;
  std::optional<Vec2> mouseSeen;
  /// Stick and d-pad directions held in the last frame: a held stick moves once.
  Vec2 heldAxes{0};
};
FocusState& State() {
  static FocusState state;
  return state;
}

Button* ButtonOf(GameObject* o) {
  for (; o; o = o->parent()) {
    if (Button* b = o->GetComponent<Button>(); b && b->isActiveAndEnabled()) return b;
  }
  return nullptr;
}

// Buttons a click at their middle would press, with their rectangles, in drawing order.
void Focusable(const std::vector<DrawItem>& items, std::vector<Button*>& buttons, std::vector<Rect>& rects) {
  for (const DrawItem& item : items) {
    if (!item.raycastTarget || item.kind != ItemKind::Rectangle) continue;
    Button* button = ButtonOf(item.object);
    if (!button || !button->interactable || &button->gameObject() != item.object) continue;
    if (std::find(buttons.begin(), buttons.end(), button) != buttons.end()) continue;
    const DrawItem* hit = HitTest(items, item.rect.center());
    if (!hit || ButtonOf(hit->object) != button) continue;
    buttons.push_back(button);
    rects.push_back(item.rect);
  }
}

// One step of a stick or d-pad axis pair: a direction when it has just gone past half way.
Vec2 AxisStep(const Input& input, Vec2& held) {
  const Vec2 now(input.GetAxis("Xbox Dpad X") + input.GetAxis("Joystick Move X"),
                 input.GetAxis("Xbox Dpad Y") + input.GetAxis("Joystick Move Y"));
  Vec2 step(0);
  for (int k = 0; k < 2; ++k) {
    const float v = now[k];
    if (std::abs(v) > 0.5f && std::abs(held[k]) <= 0.5f) step[k] = v > 0 ? 1.0f : -1.0f;
  }
  held = now;
  return step;
}

}  // namespace

bool IsFocused(const Button& button) { return State().shown && State().focused == &button; }

int NextFocus(std::span<const Rect> buttons, int current, Vec2 direction) {
  if (buttons.empty()) return -1;
  if (current < 0 || static_cast<size_t>(current) >= buttons.size()) {
    int best = 0;
    for (size_t i = 1; i < buttons.size(); ++i) {
      const Rect& a = buttons[i];
      const Rect& b = buttons[static_cast<size_t>(best)];
      // Top first (screen y grows upward), then left.
      if (a.max().y > b.max().y + 0.5f || (std::abs(a.max().y - b.max().y) <= 0.5f && a.x < b.x)) best = static_cast<int>(i);
    }
    return best;
  }
  const Vec2 from = buttons[static_cast<size_t>(current)].center();
  const Vec2 dir = glm::length(direction) > 0 ? glm::normalize(direction) : Vec2(1, 0);
  int best = current;
  float bestScore = std::numeric_limits<float>::max();
  for (size_t i = 0; i < buttons.size(); ++i) {
    if (static_cast<int>(i) == current) continue;
    const Vec2 d = buttons[i].center() - from;
    const float along = glm::dot(d, dir);
    if (along <= 1) continue;
    const float aside = std::abs(d.x * dir.y - d.y * dir.x);
    const float score = along + 2 * aside;  // sideways costs more: stay in the row or column
    if (score < bestScore) {
      bestScore = score;
      best = static_cast<int>(i);
    }
  }
  return best;
}

void FocusSystem::SampleInput(World& world) {
  FocusState& st = State();
  const Input& input = world.input();
  // The mouse moved: its hover look takes over from the focus frame.
  if (const std::optional<Vec2> mouse = MousePosition(); mouse && mouse != st.mouseSeen) {
    st.shown = false;
    st.mouseSeen = mouse;
  }
  Vec2 step(0);
  if (input.GetButtonDown("Forward")) step.y += 1;
  if (input.GetButtonDown("Back")) step.y -= 1;
  if (input.GetButtonDown("Left")) step.x -= 1;
  if (input.GetButtonDown("Right")) step.x += 1;
  step += AxisStep(input, st.heldAxes);
  const bool press = input.GetButtonDown("Submit") || input.GetButtonDown("Jump");
  if (step == Vec2(0) && !press) return;

  std::vector<Button*> buttons;
  std::vector<Rect> rects;
  Focusable(BuildDrawList(world), buttons, rects);
  if (buttons.empty()) {
    st.shown = false;
    return;
  }
  int current = -1;
  for (size_t i = 0; i < buttons.size(); ++i) {
    if (buttons[i] == st.focused) current = static_cast<int>(i);
  }
  // Keys pick up from the button under the mouse when the focus was not shown.
  if (!st.shown) {
    for (size_t i = 0; i < buttons.size(); ++i) {
      if (IsHovered(*buttons[i])) current = static_cast<int>(i);
    }
  }
  if (step != Vec2(0)) {
    // The first key only shows where the focus is.
    const int next = st.shown && current >= 0 ? NextFocus(rects, current, step) : current >= 0 ? current : NextFocus(rects, -1, step);
    st.focused = buttons[static_cast<size_t>(next)];
    st.shown = true;
    return;
  }
  if (st.shown && current >= 0) buttons[static_cast<size_t>(current)]->Press();
}

FocusSystem::~FocusSystem() { State() = {}; }

void FocusSystem::SceneChanged(World&) {
  State().focused = nullptr;
  State().shown = false;
}

void FocusSystem::ObjectRemoved(World&, GameObject& object) {
  if (State().focused && &State().focused->gameObject() == &object) {
    State().focused = nullptr;
    State().shown = false;
  }
}

}  // namespace hw::ui
