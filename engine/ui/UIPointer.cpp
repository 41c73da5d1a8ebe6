#include "engine/ui/UIPointer.h"

#include "engine/ui/UILayout.h"
#include "platform/UI.h"
#include "platform/UIElements.h"

#include <map>
#include <optional>
#include <vector>

namespace hw::ui {

namespace {

struct Press {
  // Objects are only compared, never followed, unless still in the scene (ObjectRemoved
  // forgets them before they go).
  GameObject* object = nullptr;
  Button* button = nullptr;
  Scrollbar* bar = nullptr;
  ScrollRect* area = nullptr;
  Vec2 last{0};
  /// Where on the handle the pointer took it, as a fraction of the handle length.
  float grip = 0.5f;
};

struct PointerState {
  std::vector<PointerEvent> queue;
  std::map<int, Press> presses;
  std::function<void(const PointerEvent&)> injector;
  unsigned used = 0;
  std::optional<Vec2> mouseAt;  // where the mouse was last seen
  /// The button under the mouse (its hover look); compared only, forgotten when it goes.
  const Button* hovered = nullptr;
};
PointerState& State() {
  static PointerState state;
  return state;
}

template <class T>
T* InParents(GameObject* o) {
  for (; o; o = o->parent()) {
    if (T* t = o->GetComponent<T>(); t && t->isActiveAndEnabled()) return t;
  }
  return nullptr;
}

bool Horizontal(ScrollbarDirection d) {
  return d == ScrollbarDirection::LeftToRight || d == ScrollbarDirection::RightToLeft;
}

// Puts the scrollbar's handle (taken at `grip` of its length) under the pointer.
void DragBar(Scrollbar& bar, Vec2 point, float grip) {
  const std::optional<Rect> track = ScreenRectOf(bar.gameObject());
  if (!track || !bar.interactable) return;
  const bool h = Horizontal(bar.direction);
  const float length = h ? track->width : track->height;
  const float handle = length * std::clamp(bar.size, 0.0f, 1.0f);
  const float travel = length - handle;
  if (travel <= 0) return;
  const float along = (h ? point.x - track->x : point.y - track->y) - handle * grip;
  float t = std::clamp(along / travel, 0.0f, 1.0f);
  if (bar.direction == ScrollbarDirection::RightToLeft || bar.direction == ScrollbarDirection::TopToBottom) t = 1 - t;
  if (bar.numberOfSteps > 1) {
    const float steps = static_cast<float>(bar.numberOfSteps - 1);
    t = std::round(t * steps) / steps;
  }
  bar.SetValue(t);
}

void DragArea(ScrollRect& area, Vec2 delta) {
  if (!area.content) return;
  const Canvas* canvas = area.content->gameObject().GetComponentInParent<Canvas>();
  const float sf = canvas ? canvas->scaleFactor() : 1.0f;
  Vec2 move = delta / (sf > 0 ? sf : 1.0f);
  if (!area.horizontal) move.x = 0;
  if (!area.vertical) move.y = 0;
  area.content->anchoredPosition += move;
  if (!area.onDrag.empty()) InvokeHandler(area.onDrag);
}

void Down(const std::vector<DrawItem>& items, const PointerEvent& e) {
  Press press;
  press.last = e.position;
  if (const DrawItem* hit = HitTest(items, e.position)) {
    press.object = hit->object;
    press.button = InParents<Button>(hit->object);
    if (press.button && !press.button->interactable) press.button = nullptr;
    press.bar = InParents<Scrollbar>(hit->object);
    if (!press.button) press.area = InParents<ScrollRect>(hit->object);
    if (press.bar) {
      // Taken on the handle: keep the grip; on the track: the handle's middle jumps there.
      const std::optional<Rect> track = ScreenRectOf(press.bar->gameObject());
      if (track && hit->rect != *track) {
        const bool h = Horizontal(press.bar->direction);
        press.grip = h ? (e.position.x - hit->rect.x) / std::max(hit->rect.width, 1e-3f)
                       : (e.position.y - hit->rect.y) / std::max(hit->rect.height, 1e-3f);
      }
      DragBar(*press.bar, e.position, press.grip);
    }
  }
  State().presses[e.pointer] = press;
}

void Move(const PointerEvent& e) {
  auto it = State().presses.find(e.pointer);
  if (it == State().presses.end()) return;
  Press& press = it->second;
  if (press.bar) DragBar(*press.bar, e.position, press.grip);
  if (press.area) DragArea(*press.area, e.position - press.last);
  press.last = e.position;
}

void Up(const std::vector<DrawItem>& items, const PointerEvent& e) {
  auto it = State().presses.find(e.pointer);
  if (it == State().presses.end()) return;
  const Press press = it->second;
  State().presses.erase(it);
  if (!press.button) return;
  // A press counts only when let go over the same button it began on.
  const DrawItem* hit = HitTest(items, e.position);
  if (hit && InParents<Button>(hit->object) == press.button) press.button->Press();
}

// A press, a finger, or the mouse moved from where it was seen last. The window's own
// motion when it appears under a still pointer is not the player using the mouse.
void CountUse(const PointerEvent& e) {
  PointerState& st = State();
  if (e.pointer == 0 && e.type == PointerEvent::Type::Move) {
    const bool moved = st.mouseAt && glm::distance(*st.mouseAt, e.position) > 0.5f;
    st.mouseAt = e.position;
    if (!moved) return;
  }
  ++st.used;
}

}  // namespace

void QueuePointerEvent(const PointerEvent& event) { State().queue.push_back(event); }

void SetPointerInjector(std::function<void(const PointerEvent&)> injector) { State().injector = std::move(injector); }

void InjectPointerEvent(const PointerEvent& event) {
  if (State().injector) {
    State().injector(event);
  } else {
    QueuePointerEvent(event);
  }
}

bool IsHeldDown(const Button& button) {
  for (const auto& [pointer, press] : State().presses) {
    if (press.button == &button) return true;
  }
  return false;
}

bool IsHovered(const Button& button) { return State().hovered == &button; }

bool IsDragging(const ScrollRect& area) {
  for (const auto& [pointer, press] : State().presses) {
    if (press.area == &area) return true;
  }
  return false;
}

void PointerSystem::SampleInput(World& world) {
  auto events = std::move(State().queue);
  State().queue.clear();
  for (const PointerEvent& e : events) {
    CountUse(e);
    if (e.pointer == 0) State().mouseAt = e.position;
    // Rebuilt per event: a press may change what is shown (a panel opens).
    const std::vector<DrawItem> items = BuildDrawList(world);
    switch (e.type) {
      case PointerEvent::Type::Down:
        Down(items, e);
        break;
      case PointerEvent::Type::Move:
        Move(e);
        break;
      case PointerEvent::Type::Up:
        Up(items, e);
        break;
    }
  }
  // What is under the mouse changes when it moves and when the picture does (a panel
  // opens under it), so it is found again every frame once there is a mouse.
  State().hovered = nullptr;
  if (State().mouseAt) {
    const std::vector<DrawItem> items = BuildDrawList(world);
    if (const DrawItem* hit = HitTest(items, *State().mouseAt)) {
      const Button* button = InParents<Button>(hit->object);
      if (button && button->interactable) State().hovered = button;
    }
  }
}

PointerSystem::~PointerSystem() {
  State().presses.clear();
  State().queue.clear();
  State().mouseAt.reset();
  State().hovered = nullptr;
}

void PointerSystem::SceneChanged(World&) {
  State().presses.clear();
  State().hovered = nullptr;
}

void PointerSystem::ObjectRemoved(World&, GameObject& object) {
  for (auto& [pointer, press] : State().presses) {
    auto drop = [&](auto*& component) {
      if (component && &component->gameObject() == &object) component = nullptr;
    };
    drop(press.button);
    drop(press.bar);
    drop(press.area);
    if (press.object == &object) press.object = nullptr;
  }
  if (State().hovered && &State().hovered->gameObject() == &object) State().hovered = nullptr;
}

unsigned PointerUseCount() { return State().used; }

}  // namespace hw::ui
