/*
 * Gathers SDL events into per-device control states and hands them to InputState once a frame.
 * HandleEvent records presses, positions and summed motion; SampleInput then builds the touch
 * frame, runs the touch kit, and pushes keyboard, mouse and merged gamepads through the bindings.
 * A press that ends before the next sample is remembered, so quick taps still count. Losing the
 * window's focus or the gamepad in use sets a flag, which the next SampleInput turns into a
 * message to the world's objects, as events arrive without a world.
 */
#include "engine/input/DeviceInput.h"

#include "engine/input/InputState.h"
#include "platform/Log.h"
#include "platform/Screen.h"
#include "platform/Settings.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <limits>

namespace hw {

namespace {

// PushSource releases and sets each of these sources separately, so letting go of a key does not
// depend on the state of a gamepad.
constexpr const char* kKeyboard = "keyboard";
constexpr const char* kMouse = "mouse";
constexpr const char* kGamepad = "gamepad";
// The mouse, acting as a finger while the touch kit is forced.
constexpr SDL_FingerID kMouseFinger = std::numeric_limits<SDL_FingerID>::min();
// A stick pushed this far counts as the player using the gamepad (for the touch kit's
// hiding); smaller values are drift.
constexpr float kStickUseThreshold = 0.5f;

// Gives the exact keys of the bindings map, so the spelling must agree with the mouse names in
// Bindings.cpp. Null means a button that cannot be bound.
const char* MouseButtonName(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return "mouse:Left";
    case SDL_BUTTON_MIDDLE: return "mouse:Middle";
    case SDL_BUTTON_RIGHT: return "mouse:Right";
    case SDL_BUTTON_X1: return "mouse:X1";
    case SDL_BUTTON_X2: return "mouse:X2";
    default: return nullptr;
  }
}

// Sums what one source's controls feed, then hands it to InputState in one go.
struct Feed {
  // Values add up here: two controls feeding one axis with 1 and -1 give 0.
  std::map<std::string, float> axes;
  // Holds just the buttons that are down; the others are absent and get released by the ReleaseAll
  // in PushSource.
  std::map<std::string, bool> buttons;
};

}  // namespace

/// The fingers on the window, turned into the frames of TouchScreen: a finger that lands
/// and lifts between two frames is still seen Began in one frame and Ended in the next.
class DeviceInput::SdlTouches final : public TouchScreen {
 public:
  int touchCount() const override { return static_cast<int>(frame_.size()); }
  Touch GetTouch(int index) const override {
    // An index out of range gives a cancelled touch with id -1, a number NextId does not hand out.
    if (index < 0 || index >= touchCount()) return {-1, {0, 0}, {0, 0}, TouchPhase::Canceled};
    return frame_[static_cast<size_t>(index)];
  }

  void Down(SDL_FingerID id, Vec2 position) {
    // If SDL reuses a finger id that is still tracked, the old entry is replaced and the new
    // contact gets a number of its own.
    Finger& f = fingers_[id];
    f = Finger{NextId(), position, position, true, false};
  }
  void Move(SDL_FingerID id, Vec2 position) {
    // Motion for an unknown finger is ignored, as can happen after LiftAll ended it while it still
    // rests on the screen.
    if (auto it = fingers_.find(id); it != fingers_.end()) it->second.position = position;
  }
  void Up(SDL_FingerID id, Vec2 position) {
    if (auto it = fingers_.find(id); it != fingers_.end()) {
      it->second.position = position;
      // Just marked here; BuildFrame removes the finger once it has reported the end. Erasing it
      // now would lose a tap that fits between two frames.
      it->second.lifted = true;
    }
  }
  void LiftAll() {
    for (auto& [id, f] : fingers_) f.lifted = true;
  }
  // Stays true after a lift until BuildFrame has reported the end.
  bool IsDown(SDL_FingerID id) const { return fingers_.contains(id); }

  void BuildFrame() {
    frame_.clear();
    for (auto it = fingers_.begin(); it != fingers_.end();) {
      Finger& f = it->second;
      Touch t{f.id, f.position, f.position - f.reported, TouchPhase::Stationary};
      // Tested before the lift, so a new finger reports Began even if it is already up. A finger
      // landing at (10, 10) and lifting at (14, 10) before the first frame gives Began at (14, 10)
      // with no movement, then Ended in the next frame.
      if (f.fresh) {
        t.phase = TouchPhase::Began;
        t.deltaPosition = {0, 0};
        f.fresh = false;
      } else if (f.lifted) {
        t.phase = TouchPhase::Ended;
      } else if (t.deltaPosition != Vec2(0, 0)) {
        t.phase = TouchPhase::Moved;
      }
      // The next frame's movement is measured from here, so several moves within one frame come
      // out as one total.
      f.reported = f.position;
      frame_.push_back(t);
      it = t.phase == TouchPhase::Ended ? fingers_.erase(it) : std::next(it);
    }
  }

 private:
  struct Finger {
    int id = 0;
    Vec2 position{0, 0};
    Vec2 reported{0, 0};  // where the last frame saw it
    bool fresh = true;    // not yet reported
    bool lifted = false;
  };
  int NextId() {
    // Runs 1, 2, 3 and so on, and goes to 0 after INT_MAX, since overflowing a signed int is
    // undefined.
    nextId_ = nextId_ == INT_MAX ? 0 : nextId_ + 1;
    return nextId_;
  }
  std::map<SDL_FingerID, Finger> fingers_;
  std::vector<Touch> frame_;
  int nextId_ = 0;
};

DeviceInput::DeviceInput(InputState& input, InputBindings bindings, bool openControllers)
    : input_(input), bindings_(std::move(bindings)), touches_(std::make_unique<SdlTouches>()) {
  if (!openControllers) return;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    log::Error("gamepads unavailable ({}); keyboard, mouse and touch still work", SDL_GetError());
    return;
  }
  // Tells the destructor that the subsystem was started here; it must not quit one this object did
  // not start.
  startedControllers_ = true;
  for (int i = 0, n = SDL_NumJoysticks(); i < n; ++i) OpenController(i);
}

DeviceInput::~DeviceInput() {
  // The touch source is withdrawn before touches_ is destroyed, so it is not left registered. The
  // controllers are closed before their subsystem is shut down.
  ClearTouchSource(touches_.get());
  for (auto& [id, controller] : controllers_) SDL_GameControllerClose(controller);
  if (startedControllers_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void DeviceInput::SetControl(Controls& controls, const std::string& name, float value) {
  Control& c = controls[name];
  // Notes the moment the value rises past the threshold: 0.05 to 0.3 sets the flag, 0.3 to 0.6
  // does not. The flag outlives a release, so a key pressed and let go between samples still
  // counts as held for one.
  if (value > kAxisHeldThreshold && !(c.value > kAxisHeldThreshold)) c.tappedDown = true;
  c.value = value;
}

// Asked for presses only. Releases go straight to SetControl, so a control that was already held
// cannot stick.
bool DeviceInput::Taken(const std::string& control) const { return takeControl && takeControl(control); }

void DeviceInput::NoteDeviceUsed(std::optional<SDL_JoystickID> pad) {
  // The touch kit hides while another device is in use, unless it is forced.
  SetTouchInUse(false);
  // Empty when the keyboard or mouse was used, so unplugging an idle gamepad does not count as
  // lost attention.
  padInUse_ = pad;
}

void DeviceInput::TellAttentionLost(World& world) {
  std::vector<GameObject*> objects;
  world.ForEachObject([&](GameObject& o) { objects.push_back(&o); });
  // Collected first: a receiver may change the scene's objects.
  for (GameObject* o : objects) {
    // An earlier receiver may have destroyed this object, so it is asked again just before its
    // turn.
    if (!o->destroyed()) o->SendMessage("OnApplicationPause", Value(true));
  }
}

void DeviceInput::OpenController(int deviceIndex) {
  if (!SDL_IsGameController(deviceIndex)) return;
  // A device index can change as gamepads come and go. The instance id stays with one connection
  // and is what later events carry, so it is the key of both maps.
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  // SDL also announces gamepads that were present at the start, which the constructor has opened
  // already.
  if (controllers_.contains(id)) return;
  SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
  if (!controller) {
    log::Error("gamepad {}: cannot be opened ({})", deviceIndex, SDL_GetError());
    return;
  }
  controllers_[id] = controller;
  log::Info("gamepad connected: {}", SDL_GameControllerName(controller) ? SDL_GameControllerName(controller) : "?");
}

void DeviceInput::CloseController(SDL_JoystickID instance) {
  if (auto it = controllers_.find(instance); it != controllers_.end()) {
    SDL_GameControllerClose(it->second);
    controllers_.erase(it);
    log::Info("gamepad disconnected");
  }
  // Just the gamepad last used counts here. The message waits for SampleInput, which has the
  // world.
  if (padInUse_ == instance) {
    attentionLost_ = true;
    padInUse_.reset();
  }
  pads_.erase(instance);  // whatever it held is let go
}

void DeviceInput::ReleaseEverything() {
  keyboard_.clear();
  mouse_.clear();
  for (auto& [id, controls] : pads_) controls.clear();
  mouseDx_ = mouseDy_ = wheel_ = 0;
  // Fingers are lifted, not dropped, so the touch kit sees each one end in a coming frame. The
  // cleared controls lose their pending taps too.
  touches_->LiftAll();
}

Vec2 DeviceInput::ToPixels(Uint32 windowId, float x, float y) const {
  // Mouse positions come in window points; the screen is in drawable pixels, which
  // differ on high-density displays.
  float sx = 1, sy = 1;
  if (SDL_Window* window = SDL_GetWindowFromID(windowId)) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    if (w > 0 && h > 0) {
      sx = static_cast<float>(Screen::width()) / static_cast<float>(w);
      sy = static_cast<float>(Screen::height()) / static_cast<float>(h);
    }
  }
  // Flips y, as SDL counts from the top and the screen from the bottom. With a window of 800 by
  // 600 points and a screen of 1600 by 1200 pixels, the point (100, 50) becomes (200, 1100).
  return {x * sx, static_cast<float>(Screen::height()) - y * sy};
}

void DeviceInput::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // The system's key repeat is not a new press; the key is already recorded as down.
      if (event.key.repeat) return;
      const char* name = SDL_GetScancodeName(event.key.keysym.scancode);
      if (!name || !*name) return;
      const bool down = event.type == SDL_KEYDOWN;
      if (down && Taken(std::string("key:") + name)) return;
      SetControl(keyboard_, std::string("key:") + name, down ? 1.0f : 0.0f);
      if (down) NoteDeviceUsed();
      return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (event.button.which == SDL_TOUCH_MOUSEID) return;  // SDL's copy of a touch
      const bool down = event.type == SDL_MOUSEBUTTONDOWN;
      if (TouchControlsForced()) {
        // While touch is forced, the left button stands for the finger and the other buttons do
        // nothing.
        if (event.button.button != SDL_BUTTON_LEFT) return;
        const Vec2 at = ToPixels(event.button.windowID, static_cast<float>(event.button.x),
                                 static_cast<float>(event.button.y));
        if (down) {
          touches_->Down(kMouseFinger, at);
          SetTouchInUse(true);
        } else {
          touches_->Up(kMouseFinger, at);
        }
        return;
      }
      const char* name = MouseButtonName(event.button.button);
      if (name && down && Taken(name)) return;
      if (name) SetControl(mouse_, name, down ? 1.0f : 0.0f);
      if (down) NoteDeviceUsed();
      return;
    }
    case SDL_MOUSEMOTION:
      if (event.motion.which == SDL_TOUCH_MOUSEID) return;
      if (TouchControlsForced()) {
        // Moving with no button down is hovering, which a finger cannot do.
        if (touches_->IsDown(kMouseFinger)) {
          touches_->Move(kMouseFinger, ToPixels(event.motion.windowID, static_cast<float>(event.motion.x),
                                                static_cast<float>(event.motion.y)));
        }
        return;
      }
      // Several motion events can arrive in one frame, so they are summed until SampleInput takes
      // them.
      mouseDx_ += static_cast<float>(event.motion.xrel);
      mouseDy_ += static_cast<float>(event.motion.yrel);
      return;
    case SDL_MOUSEWHEEL: {
      if (event.wheel.which == SDL_TOUCH_MOUSEID) return;
      // The precise value keeps the fractions of smooth scrolling; the whole notches serve where
      // it is zero.
      const float notches = event.wheel.preciseY != 0 ? event.wheel.preciseY : static_cast<float>(event.wheel.y);
      // A flipped direction means the system has reversed the wheel's sign, so it is turned back.
      wheel_ += event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -notches : notches;
      return;
    }
    case SDL_CONTROLLERDEVICEADDED:
      // For this event "which" is a device index, while for the removal below it is an instance
      // id. The two must not be swapped.
      OpenController(event.cdevice.which);
      return;
    case SDL_CONTROLLERDEVICEREMOVED:
      CloseController(event.cdevice.which);
      return;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const char* name =
          SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(event.cbutton.button));
      if (!name) return;
      const bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
      if (down && Taken(std::string("pad:") + name)) return;
      SetControl(pads_[event.cbutton.which], std::string("pad:") + name, down ? 1.0f : 0.0f);
      if (down) NoteDeviceUsed(event.cbutton.which);
      return;
    }
    case SDL_CONTROLLERAXISMOTION: {
      const char* name = SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(event.caxis.axis));
      if (!name) return;
      // -32768 would be a hair past -1.
      const float value = std::clamp(static_cast<float>(event.caxis.value) / 32767.0f, -1.0f, 1.0f);
      const std::string control = std::string("pad:") + name;
      const bool trigger = event.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT ||
                           event.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
      const float before = pads_[event.caxis.which][control].value;
      // A trigger is offered as a press when it crosses half way, for example from 0.4 to 0.6.
      // Sticks are not offered.
      if (trigger && value > 0.5f && before <= 0.5f && Taken(control)) return;
      SetControl(pads_[event.caxis.which], control, value);
      if (std::abs(value) > kStickUseThreshold) NoteDeviceUsed(event.caxis.which);
      return;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) return;  // SDL's copy of the mouse
      // Finger positions are fractions of the window, from its top-left corner.
      const Vec2 at{event.tfinger.x * static_cast<float>(Screen::width()),
                    (1 - event.tfinger.y) * static_cast<float>(Screen::height())};
      if (event.type == SDL_FINGERDOWN) {
        touches_->Down(event.tfinger.fingerId, at);
        SetTouchInUse(true);
      } else if (event.type == SDL_FINGERMOTION) {
        touches_->Move(event.tfinger.fingerId, at);
      } else {
        touches_->Up(event.tfinger.fingerId, at);
      }
      return;
    }
    case SDL_WINDOWEVENT:
      // Keys released while another window has the focus never reach us.
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        ReleaseEverything();
        focused_ = false;
        attentionLost_ = true;
      }
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) focused_ = true;
      return;
    default:
      return;
  }
}

// Sends one source's state through the bindings. Axes receive the control's value times the
// target's scale, buttons receive held or not: a trigger at 0.05 moves its axis but does not hold
// its button. `deltas` carries motion that belongs to this frame alone and has no stored state.
void DeviceInput::PushSource(std::string_view source, Controls& controls, const std::map<std::string, float>& deltas) {
  Feed feed;
  auto add = [&](const std::string& control, float value, bool held) {
    const auto it = bindings_.controls.find(control);
    if (it == bindings_.controls.end()) return;
    for (const BindingTarget& t : it->second) {
      if (t.axis) {
        feed.axes[t.name] += value * t.scale;
      } else if (held) {
        feed.buttons[t.name] = true;
      }
    }
  };
  for (auto& [name, c] : controls) {
    add(name, c.value, c.value > kAxisHeldThreshold || c.tappedDown);
    // The remembered tap is used up, so it holds its button for a single sample.
    c.tappedDown = false;
  }
  for (const auto& [name, value] : deltas) add(name, value, value > kAxisHeldThreshold);
  // Must come before the sets: the feed lists just what is active now, and anything from the last
  // frame that is missing from it has to be let go.
  input_.ReleaseAll(source);
  for (const auto& [name, held] : feed.buttons) input_.SetButton(source, name, held);
  for (const auto& [name, value] : feed.axes) input_.SetAxis(source, name, value);
}

void DeviceInput::SampleInput(World& world) {
  if (touchesWorld_ != &world) {
    // The touch source is withdrawn before it is given to the new world, so one world at a time
    // reads it.
    ClearTouchSource(touches_.get());
    SetTouches(world, touches_.get());
    touchesWorld_ = &world;
  }
  // Built before the touch kit samples, so the kit sees this frame's fingers and not the last
  // frame's.
  touches_->BuildFrame();
  touchKit_.Sample(world, input_);

  PushSource(kKeyboard, keyboard_, {});
  // The file's value and the player's setting multiply: 10 pixels at 0.1 and a setting of 2 give
  // 2. The wheel counts notches and is left unscaled.
  const float sensitivity = bindings_.mouseSensitivity * Settings().mouseSensitivity;
  PushSource(kMouse, mouse_,
             {{"mouse:X", mouseDx_ * sensitivity}, {"mouse:Y", mouseDy_ * sensitivity}, {"mouse:Wheel", wheel_}});
  mouseDx_ = mouseDy_ = wheel_ = 0;
  // Every controller feeds the one "gamepad" source: merge them first.
  Controls merged;
  for (auto& [id, controls] : pads_) {
    for (auto& [name, c] : controls) {
      Control& m = merged[name];
      // The value furthest from rest wins, whatever its sign: -0.8 on one gamepad beats 0.3 on
      // another, so an idle gamepad cannot cancel the one being played.
      m.value = std::abs(c.value) > std::abs(m.value) ? c.value : m.value;
      m.tappedDown = m.tappedDown || c.tappedDown;
      // Cleared on the gamepad itself, because PushSource clears just the merged copy and the tap
      // would come again next frame.
      c.tappedDown = false;
    }
  }
  PushSource(kGamepad, merged, {});
  ApplyCapture(world);
  if (attentionLost_) {
    // Cleared before the messages go out, so a loss noted while they run is kept for the next
    // sample.
    attentionLost_ = false;
    TellAttentionLost(world);
  }
}

void DeviceInput::ApplyCapture(World& world) {
  // Another window has the keyboard: the pointer is the desktop's.
  const bool want = forcedCapture_.value_or(WantsMouseCapture(world) && focused_);
  if (want == captured_) return;
  // Stored before SDL is asked, so a refusal is logged once for each change and not every frame.
  captured_ = want;
  mouseDx_ = mouseDy_ = 0;  // the jump of the cursor being caught is not a look
  // Without SDL video there is no pointer to catch, and the call is left out.
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_SetRelativeMouseMode(want ? SDL_TRUE : SDL_FALSE) != 0) {
    log::Error("mouse capture not available ({})", SDL_GetError());
  }
}

bool WantsMouseCapture(const World& world) {
  static constexpr std::array<std::string_view, 3> kGameplayScenes{"City", "Town", "Hospital"};
  const bool inLevel = std::find(kGameplayScenes.begin(), kGameplayScenes.end(), world.ActiveScene()) !=
                       kGameplayScenes.end();
  // A stopped clock frees the pointer, as does forced touch, where the mouse has to point at
  // places on the screen.
  return inLevel && world.time.timeScale > 0 && !TouchControlsForced();
}

}  // namespace hw
