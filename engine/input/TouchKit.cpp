/*
 * Turns the fingers on a world's touch screen into stick, look and button input. Sample drops the
 * last "touch" input, applies the player's layout, frees the fingers of hidden controls, gives new
 * fingers to controls, then reads the held controls and writes named axes and buttons to
 * InputState. Between calls the state lives on the controls themselves (finger_, value_, centre_,
 * held_) and in placed_; Views reads it for drawing, so it shows the last Sample. The touch
 * sources and the two touch-use flags are shared by the whole process.
 */
#include "engine/input/TouchKit.h"

#include "engine/input/InputState.h"
#include "engine/ui/UILayout.h"
#include "platform/Settings.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Screen.h"
#include "platform/World.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <variant>

namespace hw {

namespace {

// Lets TouchesOf return a reference for a world without a touch source, so Sample needs no null
// check. With a count of 0 Sample never asks it for a touch.
class NoTouches final : public TouchScreen {
 public:
  int touchCount() const override { return 0; }
  Touch GetTouch(int) const override { return {-1, {0, 0}, {0, 0}, TouchPhase::Canceled}; }
};

// Built on first use, so static initialisers elsewhere may call it. The pointers are not owned: an
// entry must be removed before its touch source is destroyed, which ClearTouchSource does.
std::map<const World*, TouchScreen*>& TouchSources() {
  static std::map<const World*, TouchScreen*> sources;
  return sources;
}

bool touchControlsForced = false;
bool touchInUse = false;

using Control = TouchKit::Control;

// The kit's controls that take part now, in scene order (the last is drawn on top).
void CollectControls(const GameObject& object, std::vector<Control>& out) {
  // An inactive object ends the walk here, with its whole subtree; a disabled component below is
  // skipped alone.
  if (!object.activeInHierarchy()) return;
  for (const auto& c : object.components()) {
    if (!c->enabled()) continue;
    if (auto* stick = dynamic_cast<TouchStick*>(c.get())) out.emplace_back(stick);
    if (auto* look = dynamic_cast<TouchLookArea*>(c.get())) out.emplace_back(look);
    if (auto* button = dynamic_cast<TouchButton*>(c.get())) out.emplace_back(button);
  }
  // Children follow their parent's own controls, which gives the drawing order that Sample walks
  // backwards.
  for (const auto& child : object.children()) CollectControls(*child, out);
}

std::vector<Control> VisibleControls(const World& world) {
  std::vector<Control> out;
  for (TouchControlKit* kit : world.FindComponents<TouchControlKit>()) {
    if (kit->visible()) CollectControls(kit->gameObject(), out);
  }
  return out;
}

// Every control anywhere, shown or not: a hidden one must let go of its finger.
std::vector<Control> AllControls(const World& world) {
  std::vector<Control> out;
  world.ForEachObject([&](GameObject& o) {
    for (const auto& c : o.components()) {
      if (auto* stick = dynamic_cast<TouchStick*>(c.get())) out.emplace_back(stick);
      if (auto* look = dynamic_cast<TouchLookArea*>(c.get())) out.emplace_back(look);
      if (auto* button = dynamic_cast<TouchButton*>(c.get())) out.emplace_back(button);
    }
  });
  return out;
}

// The visitor names Component* as its return type because std::visit needs the same type from each
// alternative.
Component& AsComponent(const Control& c) {
  return *std::visit([](auto* p) -> Component* { return p; }, c);
}

Rect AreaOf(const Component& c) { return ui::ScreenRectOf(c.gameObject()).value_or(Rect{}); }

// Pixels per UI unit at the control: the canvas factor and every scale under it.
float PixelsPerUnit(const GameObject& object) {
  // A stick scaled 2 in a panel scaled 0.5, under a canvas of factor 1.5, gives 2 × 0.5 × 1.5 =
  // 1.5. The canvas object's own local scale is not multiplied in.
  float scale = 1;
  for (const GameObject* o = &object; o; o = o->parent()) {
    if (const Canvas* canvas = o->GetComponent<Canvas>(); canvas && canvas->enabled()) {
      return scale * canvas->scaleFactor();
    }
    // The absolute value keeps a mirrored control's length positive.
    scale *= std::abs(o->transform.localScale().x);
  }
  // Outside any canvas the layout uses a default canvas, and so does this.
  const Vec2 screen(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
  return scale * CanvasScaleFactor(screen, {1280, 720}, 0.5f);
}

// Sample divides by this, so a range of zero or less is raised to 0.001 units.
float StickRangePixels(const TouchStick& stick) {
  return std::max(stick.range, 1e-3f) * PixelsPerUnit(stick.gameObject());
}

// Sample checks names on every call, so each pair of object path and name is remembered and logged
// once per run.
void ReportBadName(const Component& c, const std::string& name, const char* what) {
  static std::set<std::string> reported;
  const std::string key = c.gameObject().Path() + "|" + name;
  if (reported.insert(key).second) {
    log::Error("{}: touch control feeds \"{}\", which is not a named {}", c.gameObject().Path(), name, what);
  }
}

}  // namespace

void TouchKit::Release(const Control& control) {
  std::visit(
      [](auto* c) {
        c->finger_ = -1;
        using T = std::remove_pointer_t<decltype(c)>;
        // Each type has only its own fields, so the other branches must be discarded at compile
        // time. centre_ stays as it was: the next finger to land sets it again.
        if constexpr (std::is_same_v<T, TouchStick>) c->value_ = {0, 0};
        if constexpr (std::is_same_v<T, TouchButton>) {
          if (!c->toggle) c->held_ = false;
        }
      },
      control);
}

int TouchKit::FingerOf(const Control& control) {
  return std::visit([](auto* c) { return c->finger_; }, control);
}

TouchScreen& TouchesOf(World& world) {
  static NoTouches none;
  auto& sources = TouchSources();
  auto it = sources.find(&world);
  return it != sources.end() && it->second ? *it->second : none;
}

void SetTouches(World& world, TouchScreen* touches) {
  if (touches) {
    TouchSources()[&world] = touches;
  } else {
    TouchSources().erase(&world);
  }
}

// Searches by value, since one source may serve several worlds.
void ClearTouchSource(const TouchScreen* touches) {
  std::erase_if(TouchSources(), [&](const auto& entry) { return entry.second == touches; });
}

bool TouchControlsForced() { return touchControlsForced; }
void SetTouchControlsForced(bool forced) { touchControlsForced = forced; }
bool TouchInUse() { return touchInUse; }
void SetTouchInUse(bool inUse) { touchInUse = inUse; }

bool TouchControlKit::visible() const {
  if (!isActiveAndEnabled()) return false;
  switch (visibility) {
    case TouchKitVisibility::Always:
      return true;
    case TouchKitVisibility::Never:
      return false;
    case TouchKitVisibility::WhenTouchUsed:
      return TouchControlsForced() || TouchInUse();
  }
  // Reached only when visibility holds none of the named values.
  return false;
}

void TouchKit::Sample(World& world, InputState& input) {
  // The code below only sets values and never lets go of one, so whatever is not set again this
  // time has to be cleared here.
  input.ReleaseAll("touch");
  TouchScreen& screen = TouchesOf(world);
  std::vector<Touch> touches;
  for (int i = 0, n = std::max(screen.touchCount(), 0); i < n; ++i) touches.push_back(screen.GetTouch(i));
  // Comes before the visible controls are gathered, so the first tap shows the kits that wait for
  // touch and can already land on one of their controls.
  if (std::any_of(touches.begin(), touches.end(), [](const Touch& t) { return t.phase == TouchPhase::Began; })) {
    SetTouchInUse(true);
  }

  // Moves the controls before their areas are read, so fingers are tested against the places the
  // player chose.
  ApplyPlayerLayout(world);
  const std::vector<Control> shown = VisibleControls(world);
  // The later loops visit shown controls only, so one hidden while held would otherwise keep its
  // finger and value until it was shown again.
  for (const Control& c : AllControls(world)) {
    if (FingerOf(c) >= 0 && std::find(shown.begin(), shown.end(), c) == shown.end()) Release(c);
  }

  // New fingers go to the topmost free control under them.
  for (const Touch& t : touches) {
    // Only a finger that has just landed can take a control; sliding onto one later does not press
    // it.
    if (t.phase != TouchPhase::Began || t.fingerId < 0) continue;
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
      // A control that already has a finger is passed over, so a second finger there goes to the
      // next free control beneath.
      if (FingerOf(*it) >= 0 || !AreaOf(AsComponent(*it)).Contains(t.position)) continue;
      std::visit([&](auto* c) { c->finger_ = t.fingerId; }, *it);
      // A floating stick starts at zero deflection under the finger; a fixed one measures from the
      // middle of its area, so an off-centre tap deflects it at once.
      if (auto* stick = std::get_if<TouchStick*>(&*it)) {
        (*stick)->centre_ = (*stick)->floating ? t.position : AreaOf(**stick).center();
      }
      // A toggle flips on landing. In the loop over held controls it would flip again on every
      // call.
      if (auto* button = std::get_if<TouchButton*>(&*it); button && (*button)->toggle) {
        (*button)->held_ = !(*button)->held_;
      }
      break;
    }
  }

  // Values are summed by name, since several controls may feed one axis, and each name is then set
  // once.
  std::map<std::string, float> axes;
  for (const Control& c : shown) {
    const int finger = FingerOf(c);
    if (finger < 0) continue;
    const auto touch = std::find_if(touches.begin(), touches.end(), [&](const Touch& t) { return t.fingerId == finger; });
    // A finger missing from the list counts as lifted, so a control is not left held when no Ended
    // touch arrives.
    if (touch == touches.end() || touch->phase == TouchPhase::Ended || touch->phase == TouchPhase::Canceled) {
      Release(c);
      continue;
    }
    if (auto* stick = std::get_if<TouchStick*>(&c)) {
      Vec2 v = (touch->position - (*stick)->centre_) / StickRangePixels(**stick);
      // Limits the length, not each axis, so the direction is kept. With a range of 100 pixels, a
      // finger 150 to the right gives (1.5, 0), cut to (1, 0); one at (30, 40) gives (0.3, 0.4),
      // which stays.
      const float length = glm::length(v);
      if (length > 1) v /= length;
      (*stick)->value_ = v;
    } else if (auto* look = std::get_if<TouchLookArea*>(&c)) {
      // A negative sensitivity counts as 0 and so cannot reverse the look. The movement is fed,
      // not the position: a resting finger adds nothing.
      const float s = std::max((*look)->sensitivity, 0.0f) * Settings().touchSensitivity;
      axes[(*look)->axisX] += touch->deltaPosition.x * s;
      axes[(*look)->axisY] += touch->deltaPosition.y * s;
    } else if (auto* button = std::get_if<TouchButton*>(&c); button && !(*button)->toggle) {
      (*button)->held_ = true;
    }
  }

  // Runs over controls without a finger too: a toggle can be on with none, and a free stick still
  // writes 0 to its axes.
  for (const Control& c : shown) {
    if (auto* stick = std::get_if<TouchStick*>(&c)) {
      axes[(*stick)->axisX] += (*stick)->value_.x;
      axes[(*stick)->axisY] += (*stick)->value_.y;
    } else if (auto* button = std::get_if<TouchButton*>(&c)) {
      if (!IsNamedButton((*button)->button)) {
        if (!(*button)->reported_) {
          (*button)->reported_ = true;
          log::Error("{}: TouchButton.button \"{}\" is not a named button", (*button)->gameObject().Path(),
                     (*button)->button);
        }
      } else if ((*button)->held_) {
        input.SetButton("touch", (*button)->button, true);
      }
    }
  }
  // Names are checked whether or not a control is held, so a bad one is reported as soon as its
  // control is shown.
  for (const Control& c : shown) {
    auto check = [&](const std::string& name) {
      if (!IsNamedAxis(name)) ReportBadName(AsComponent(c), name, "axis");
    };
    if (auto* stick = std::get_if<TouchStick*>(&c)) check((*stick)->axisX), check((*stick)->axisY);
    if (auto* look = std::get_if<TouchLookArea*>(&c)) check((*look)->axisX), check((*look)->axisY);
  }
  for (const auto& [name, value] : axes) {
    // Unknown names were summed with the rest and are dropped here.
    if (IsNamedAxis(name)) input.SetAxis("touch", name, value);
  }
}

// For a control that stays shown, each call starts from the kit's position in placed_, not the
// current one, so the offset does not pile up: kit 100 and offset 20 set 120, and the next call
// finds 120 unchanged and sets 100 + 20 again.
void TouchKit::ApplyPlayerLayout(const World& world) {
  const GameSettings& settings = Settings();
  std::map<const GameObject*, Placed> seen;
  for (const Control& c : VisibleControls(world)) {
    GameObject& o = AsComponent(c).gameObject();
    RectTransform* rt = o.GetComponent<RectTransform>();
    if (!rt) continue;
    Image* face = o.GetComponent<Image>();
    auto it = placed_.find(&o);
    Placed p = it != placed_.end() ? it->second : Placed{};
    const bool moved = it == placed_.end() || rt->anchoredPosition != p.setPosition ||
                       o.transform.localScale() != p.setScale || (face && face->color.w != p.setAlpha);
    if (moved) p = {rt->anchoredPosition, rt->anchoredPosition, o.transform.localScale(), o.transform.localScale(),
                    face ? face->color.w : 1, face ? face->color.w : 1};
    // The layout is keyed by object name, so controls with the same name share one entry.
    const auto place = settings.touchLayout.find(o.name());
    const TouchControlPlace chosen = place != settings.touchLayout.end() ? place->second : TouchControlPlace{};
    p.setPosition = p.kitPosition + chosen.offset;
    p.setScale = p.kitScale * Vec3(chosen.scale, chosen.scale, 1);
    rt->anchoredPosition = p.setPosition;
    o.transform.SetLocalScale(p.setScale);
    if (face) {
      p.setAlpha = p.kitAlpha * settings.touchOpacity;
      face->color.w = p.setAlpha;
    }
    seen[&o] = p;
  }
  // Controls no longer shown (or gone) are forgotten: their objects may not outlive this.
  placed_ = std::move(seen);
}

std::vector<TouchControlView> TouchKit::Views(const World& world) const {
  std::vector<TouchControlView> out;
  for (const Control& c : VisibleControls(world)) {
    TouchControlView v;
    const Component& component = AsComponent(c);
    v.object = &component.gameObject();
    v.area = AreaOf(component);
    v.centre = v.knob = v.area.center();
    v.held = FingerOf(c) >= 0;
    if (auto* stick = std::get_if<TouchStick*>(&c)) {
      v.kind = TouchControlView::Kind::Stick;
      v.rangePixels = StickRangePixels(**stick);
      // A free floating stick is drawn at its area's centre, because centre_ still holds the last
      // landing point.
      if (v.held) v.centre = (*stick)->centre_;
      // Uses the range that Sample divides by, so the knob stays under the finger up to full
      // deflection: a value of 0.5 at 100 pixels puts it 50 from the centre.
      v.knob = v.centre + (*stick)->value_ * v.rangePixels;
    } else if (std::holds_alternative<TouchLookArea*>(c)) {
      v.kind = TouchControlView::Kind::LookArea;
    } else {
      v.kind = TouchControlView::Kind::Button;
      // Replaces the finger test, since a toggle can be on without a finger and off under one.
      v.held = std::get<TouchButton*>(c)->held_;
    }
    out.push_back(v);
  }
  return out;
}

void TouchControlKit::Describe(ComponentType<TouchControlKit>& type) { type.Field("visibility", &TouchControlKit::visibility); }

// Only the settings are registered; the finger, value and centre are running state that Sample
// keeps.
void TouchStick::Describe(ComponentType<TouchStick>& type) {
  type.Field("axisX", &TouchStick::axisX)
      .Field("axisY", &TouchStick::axisY)
      .Field("range", &TouchStick::range)
      .Field("floating", &TouchStick::floating);
}

void TouchLookArea::Describe(ComponentType<TouchLookArea>& type) {
  type.Field("axisX", &TouchLookArea::axisX)
      .Field("axisY", &TouchLookArea::axisY)
      .Field("sensitivity", &TouchLookArea::sensitivity);
}

void TouchButton::Describe(ComponentType<TouchButton>& type) {
  type.Field("button", &TouchButton::button).Field("toggle", &TouchButton::toggle);
}

HW_REGISTER_COMPONENT(TouchControlKit);
HW_REGISTER_COMPONENT(TouchStick);
HW_REGISTER_COMPONENT(TouchLookArea);
HW_REGISTER_COMPONENT(TouchButton);

}  // namespace hw
