#include "engine/ui/UIFocus.h"

#include "engine/input/InputState.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UIPointer.h"
#include "platform/UI.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace hw::ui {

namespace {

// The frame is the theme's (UILayout.h): the accent of the menus' titles and gold.
constexpr Color kFrameColour = theme::kFocusColor;
// [Units: pixels at the canvas's reference size]
constexpr float kFrameWidth = theme::kFocusFrameWidth;
// A stick or d-pad past this moves the focus once; it must come back before it moves again.
constexpr float kAxisStep = 0.5f;
// How many buttons that had the focus are remembered to go back to.
constexpr size_t kHistory = 16;

struct FocusState {
  /// Compared and followed only while in the scene: forgotten before their objects go.
  Button* focused = nullptr;
  std::vector<Button*> history;  // most recent last
  bool shown = false;
  /// The focus is on the menu's first button by the rule, not by the player: it follows
  /// the first button while the menu settles (a lock hidden in the menu's first frames).
  bool onFirst = false;
  unsigned pointerEvents = 0;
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

struct Focusable {
  std::vector<Button*> buttons;
  std::vector<Rect> rects;
  int IndexOf(const Button* b) const {
    const auto it = std::find(buttons.begin(), buttons.end(), b);
    return it == buttons.end() ? -1 : static_cast<int>(it - buttons.begin());
  }
};

// Buttons a click at their middle would press, with their rectangles, in drawing order.
Focusable FindFocusable(const std::vector<DrawItem>& items) {
  Focusable out;
  for (const DrawItem& item : items) {
    if (!item.raycastTarget || item.kind != ItemKind::Rectangle || !item.object) continue;
    Button* button = ButtonOf(item.object);
    if (!button || !button->interactable || &button->gameObject() != item.object) continue;
    if (out.IndexOf(button) >= 0) continue;
    const DrawItem* hit = HitTest(items, item.rect.center());
    if (!hit || ButtonOf(hit->object) != button) continue;
    out.buttons.push_back(button);
    out.rects.push_back(item.rect);
  }
  return out;
}

// One step of the d-pad and the left stick: a direction when an axis has just gone past half way.
Vec2 AxisStep(const Input& input, Vec2& held) {
  const Vec2 now(input.GetAxis("Xbox Dpad X") + input.GetAxis("Joystick Move X"),
                 input.GetAxis("Xbox Dpad Y") + input.GetAxis("Joystick Move Y"));
  Vec2 step(0);
  for (int k = 0; k < 2; ++k) {
    if (std::abs(now[k]) > kAxisStep && std::abs(held[k]) <= kAxisStep) step[k] = now[k] > 0 ? 1.0f : -1.0f;
  }
  held = now;
  return step;
}

void Focus(Button* button) {
  FocusState& st = State();
  if (st.focused == button) return;
  if (st.focused) {
    st.focused->focused = false;
    std::erase(st.history, st.focused);
    st.history.push_back(st.focused);
    if (st.history.size() > kHistory) st.history.erase(st.history.begin());
  }
  st.focused = button;
  if (button) button->focused = true;
}

void FocusFirst(const Focusable& f);

// The focused button is no longer shown: back to the latest earlier one that is, else the first.
void Refocus(const Focusable& f) {
  FocusState& st = State();
  for (auto it = st.history.rbegin(); it != st.history.rend(); ++it) {
    if (f.IndexOf(*it) >= 0) {
      Button* back = *it;
      st.history.erase(std::next(it).base());
      Focus(back);
      st.onFirst = false;
      return;
    }
  }
  FocusFirst(f);
}

void FocusFirst(const Focusable& f) {
  const int first = NextFocus(f.rects, -1, Vec2(0));
  Focus(first >= 0 ? f.buttons[static_cast<size_t>(first)] : nullptr);
  State().onFirst = true;
}

void Forget(FocusState& st) {
  if (st.focused) st.focused->focused = false;
  st.focused = nullptr;
  st.onFirst = false;
  st.history.clear();
  st.heldAxes = Vec2(0);
}

}  // namespace

bool IsFocused(const Button& button) { return State().shown && State().focused == &button; }
bool FocusShown() { return State().shown; }

int NextFocus(std::span<const Rect> buttons, int current, Vec2 direction) {
  if (buttons.empty()) return -1;
  if (current < 0 || static_cast<size_t>(current) >= buttons.size()) {
    int best = 0;
    for (size_t i = 1; i < buttons.size(); ++i) {
      const Rect& a = buttons[i];
      const Rect& b = buttons[static_cast<size_t>(best)];
      // Top first (screen y grows upward), then left.
      const bool higher = a.max().y > b.max().y + 0.5f;
      const bool level = std::abs(a.max().y - b.max().y) <= 0.5f;
      if (higher || (level && a.x < b.x)) best = static_cast<int>(i);
    }
    return best;
  }
  if (!(glm::length(direction) > 0)) return current;
  const Rect& here = buttons[static_cast<size_t>(current)];
  const Vec2 from = here.center();
  const Vec2 dir = glm::normalize(direction);
  const bool across = std::abs(dir.x) >= std::abs(dir.y);
  // Buttons in the beam (overlapping this one's rows for a move across, its columns for a
  // move up or down) come first: right goes along the row, not to a nearer one below.
  auto inBeam = [&](const Rect& r) {
    return across ? r.y < here.max().y && r.max().y > here.y : r.x < here.max().x && r.max().x > here.x;
  };
  int best = current;
  bool bestInBeam = false;
  float bestScore = std::numeric_limits<float>::max();
  for (size_t i = 0; i < buttons.size(); ++i) {
    if (static_cast<int>(i) == current) continue;
    const Vec2 d = buttons[i].center() - from;
    const float along = glm::dot(d, dir);
    if (along <= 1) continue;
    const float aside = std::abs(d.x * dir.y - d.y * dir.x);
    const float score = along + 2 * aside;  // sideways costs more: stay in the row or column
    const bool beam = inBeam(buttons[i]);
    if ((beam && !bestInBeam) || (beam == bestInBeam && score < bestScore)) {
      bestScore = score;
      bestInBeam = beam;
      best = static_cast<int>(i);
    }
  }
  return best;
}

void AddFocusFrame(GameObject& object, const Rect& r, float scale, std::vector<DrawItem>& out) {
  const float w = std::max(1.0f, std::round(kFrameWidth * scale));
  const Rect sides[] = {{r.x - w, r.y - w, r.width + 2 * w, w},
                        {r.x - w, r.y + r.height, r.width + 2 * w, w},
                        {r.x - w, r.y, w, r.height},
                        {r.x + r.width, r.y, w, r.height}};
  for (const Rect& side : sides) {
    DrawItem item;
    item.object = &object;
    item.rect = item.drawn = side;
    item.color = kFrameColour;
    out.push_back(std::move(item));
  }
}

void FocusSystem::SampleInput(World& world) {
  FocusState& st = State();
  const Input& input = input_;
  if (const unsigned seen = PointerUseCount(); seen != st.pointerEvents) {
    st.pointerEvents = seen;
    st.shown = false;  // the mouse or a finger took over
  }
  Vec2 step(0);
  if (input.GetButtonDown("Menu Up")) step.y += 1;
  if (input.GetButtonDown("Menu Down")) step.y -= 1;
  if (input.GetButtonDown("Menu Left")) step.x -= 1;
  if (input.GetButtonDown("Menu Right")) step.x += 1;
  step += AxisStep(input, st.heldAxes);
  const bool submit = input.GetButtonDown("Submit");
  const bool cancel = input.GetButtonDown("Cancel");

  const Focusable f = FindFocusable(BuildDrawList(world));
  if (f.IndexOf(st.focused) < 0) {
    Refocus(f);
  } else if (st.onFirst) {
    FocusFirst(f);
  }
  if (!st.focused || (step == Vec2(0) && !submit && !cancel)) return;

  Button* back = nullptr;
  for (auto it = f.buttons.rbegin(); it != f.buttons.rend() && !back; ++it) {
    if ((*it)->cancel) back = *it;
  }
  // A way back the screen does not have is left to the game (Escape pauses a level).
  if (cancel && !back && step == Vec2(0) && !submit) return;

  // The menus take this frame's presses: the game does not also act on them.
  input_.ConsumePresses();
  const bool wasShown = st.shown;
  st.shown = true;
  if (cancel && back) {
    back->Press();
    return;
  }
  if (submit) {
    st.focused->Press();
    return;
  }
  // The first move only shows where the focus is.
  if (!wasShown) return;
  const int next = NextFocus(f.rects, f.IndexOf(st.focused), step);
  Focus(f.buttons[static_cast<size_t>(next)]);
  st.onFirst = false;
}

FocusSystem::~FocusSystem() {
  Forget(State());
  State().shown = false;
}

void FocusSystem::SceneChanged(World&) { Forget(State()); }

void FocusSystem::ObjectRemoved(World&, GameObject& object) {
  FocusState& st = State();
  std::erase_if(st.history, [&](const Button* b) { return &b->gameObject() == &object; });
  if (st.focused && &st.focused->gameObject() == &object) st.focused = nullptr;
}

}  // namespace hw::ui
