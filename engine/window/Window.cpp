/*
 * Opens an SDL window with an OpenGL context and brings its events to the game. PumpEvents offers
 * each event first to the window itself, which deals with quitting, its function keys and the
 * pointer queue, and then passes it to onEvent unless it was held back; at the end it refreshes
 * the shared Screen size. Scripted keys, mouse and fingers are pushed into SDL's own queue and so
 * come back through the same path, while the scripted gamepad is a virtual joystick whose state is
 * set directly. The two functions at the end choose where a screenshot is saved.
 */
#include "engine/window/Window.h"

#include "engine/automation/Script.h"
#include "engine/debug/DebugDraw.h"
#include "platform/Log.h"
#include "platform/Screen.h"

#include <epoxy/gl.h>

#include <fmt/format.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string_view>

namespace hw {

namespace {
// The touch device the script's fingers are on; any id but SDL's mouse stand-ins.
constexpr SDL_TouchID kScriptTouchId = 0x4857;
}  // namespace

// On failure the result is null and the reason is in error.
std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = fmt::format("no display: {}", SDL_GetError());
    return nullptr;
  }
  // SDL falls back to drivers that show nothing (no X or Wayland server): that is no display.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if (driver != "x11" && driver != "wayland" && driver != "KMSDRM" && driver != "cocoa" && driver != "windows" &&
      driver != "android") {
    error = fmt::format("no display (video driver \"{}\")", driver);
    // The start itself succeeded, only with a driver that shows nothing, so it is undone before
    // giving up.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  // SDL reads these when it makes the window and the context, so they have to be set before
  // SDL_CreateWindow.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  const int width = std::clamp(options.width, 64, 16384);
  const int height = std::clamp(options.height, 64, 16384);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  // fullscreenMode counts only when fullscreen is asked for, and each value of it but Fullscreen
  // then means Borderless.
  const DisplayMode mode = !options.fullscreen ? DisplayMode::Windowed
                           : options.fullscreenMode == DisplayMode::Fullscreen ? DisplayMode::Fullscreen
                                                                               : DisplayMode::Borderless;
  // Only borderless is a flag at creation. For Fullscreen the window opens windowed and is
  // switched further down, where SetDisplayMode also picks the resolution.
  if (mode == DisplayMode::Borderless) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  std::unique_ptr<Window> w(new Window());
  w->window_ =
      SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
  if (!w->window_) {
    error = fmt::format("cannot open a window: {}", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (!w->context_) {
    error = fmt::format("no OpenGL 3.3 core context: {}", SDL_GetError());
    return nullptr;  // the destructor closes the window
  }
  // epoxy gives the version as major * 10 + minor, so 33 is 3.3 and 46 is 4.6. It asks the current
  // context, which SDL_GL_CreateContext has just made current.
  if (epoxy_gl_version() < 33) {
    error = fmt::format("OpenGL {}.{} is too old (3.3 is needed)", epoxy_gl_version() / 10, epoxy_gl_version() % 10);
    return nullptr;
  }
  w->SetVsync(options.vsync);
  w->fullscreen_ = mode == DisplayMode::Borderless;
  // States what the window is at this moment. If it said Fullscreen already, the SetDisplayMode
  // call below would see no change and return without switching.
  w->mode_ = w->fullscreen_ ? DisplayMode::Borderless : DisplayMode::Windowed;
  if (mode == DisplayMode::Fullscreen) w->SetDisplayMode(mode);
  // Set here so that the size is right even before the first PumpEvents. Pixels, not window
  // points: on a high-density display a 1280 x 720 window can have 2560 x 1440 of them.
  Screen::SetSize(w->drawableWidth(), w->drawableHeight());
  log::Info("window {} x {} ({} x {} pixels) on {}, OpenGL {}", width, height, w->drawableWidth(), w->drawableHeight(),
            driver, reinterpret_cast<const char*>(glGetString(GL_VERSION)));
  return w;
}

// The context goes before the window it draws to, and the video subsystem last. The null checks
// let a window whose context could not be made be closed here too.
Window::~Window() {
  DisconnectGamepad();
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// At least 1, because PushPointerEvent divides by it.
int Window::drawableWidth() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return std::max(1, w);
}
int Window::drawableHeight() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return std::max(1, h);
}

// Window points (top-left origin) to drawable pixels (bottom-left origin).
Vec2 Window::ToPixels(int x, int y) const {
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  const float sx = ww > 0 ? static_cast<float>(drawableWidth()) / static_cast<float>(ww) : 1.0f;
  const float sy = wh > 0 ? static_cast<float>(drawableHeight()) / static_cast<float>(wh) : 1.0f;
  // The half aims at the middle of the point, and y is turned over because SDL counts from the
  // top. In a 1280 x 720 window with 2560 x 1440 pixels, point (0, 0) gives pixel (1, 1439).
  return {(static_cast<float>(x) + 0.5f) * sx,
          static_cast<float>(drawableHeight()) - (static_cast<float>(y) + 0.5f) * sy};
}

// The way back from ToPixels, for injected pointer events. They go out as mouse events whatever
// pointer number they carry, and reach the pointer queue once PumpEvents reads them.
void Window::PushPointerEvent(const ui::PointerEvent& e) {
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  const float sx = static_cast<float>(ww) / static_cast<float>(drawableWidth());
  const float sy = static_cast<float>(wh) / static_cast<float>(drawableHeight());
  // Cut to whole points: at two pixels per point, pixel (1, 1439) of a 1440 high drawable gives
  // (0.5, 0.5) and so point (0, 0), the one ToPixels started from.
  const int x = static_cast<int>(e.position.x * sx);
  const int y = static_cast<int>((static_cast<float>(drawableHeight()) - e.position.y) * sy);
  // The pointer moves there first, as a real mouse would.
  SDL_WarpMouseInWindow(window_, x, y);
  // Pushed explicitly, so that a motion event stands before the button event in the queue whether
  // or not the warp raises one.
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.windowID = SDL_GetWindowID(window_);
  motion.motion.x = x;
  motion.motion.y = y;
  SDL_PushEvent(&motion);
  if (e.type == ui::PointerEvent::Type::Move) return;
  SDL_Event button{};
  button.type = e.type == ui::PointerEvent::Type::Down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  button.button.windowID = SDL_GetWindowID(window_);
  button.button.button = SDL_BUTTON_LEFT;
  button.button.state = e.type == ui::PointerEvent::Type::Down ? SDL_PRESSED : SDL_RELEASED;
  button.button.clicks = 1;
  button.button.x = x;
  button.button.y = y;
  SDL_PushEvent(&button);
}

// False means that the action was not carried out, with the reason in error. Gamepad actions need
// a pad connected earlier by GamepadConnect.
bool Window::InjectDevice(const DeviceAction& action, std::string& error) {
  using Kind = DeviceAction::Kind;
  switch (action.kind) {
    case Kind::GamepadConnect:
      return ConnectGamepad(error);
    case Kind::GamepadDisconnect:
      if (!pad_) {
        error = "no gamepad is connected";
        return false;
      }
      DisconnectGamepad();
      return true;
    case Kind::GamepadAxis:
    case Kind::GamepadButton: {
      if (!pad_) {
        error = "no gamepad is connected";
        return false;
      }
      // The virtual pad's mapping puts SDL's controller axes and buttons in their own
      // order, so a controller name's number is the joystick's axis or button.
      int result = 0;
      if (action.kind == Kind::GamepadButton) {
        const SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(action.control.c_str());
        if (button == SDL_CONTROLLER_BUTTON_INVALID) {
          error = fmt::format("unknown gamepad button \"{}\"", action.control);
          return false;
        }
        // A button has two states, so a value above 0.5 presses it and the rest let it go. SDL
        // applies the new state at its next joystick update, not at once.
        result = SDL_JoystickSetVirtualButton(pad_, button, action.value > 0.5f ? SDL_PRESSED : SDL_RELEASED);
      } else {
        const SDL_GameControllerAxis axis = SDL_GameControllerGetAxisFromString(action.control.c_str());
        if (axis == SDL_CONTROLLER_AXIS_INVALID) {
          error = fmt::format("unknown gamepad axis \"{}\"", action.control);
          return false;
        }
        // Sticks are -1..1 over the joystick's whole range; a trigger's 0..1 spans it too
        // (-32768 let go), as on a real pad whose trigger is one full-range axis.
        const bool trigger = axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
        // The finite check comes first because a clamp would let a NaN through. Such a value
        // counts as 0: a centred stick or a trigger let go.
        const float v = std::isfinite(action.value) ? std::clamp(action.value, trigger ? 0.0f : -1.0f, 1.0f) : 0.0f;
        // A trigger at 1 gives -32768 + 65535 = 32767. A stick at -1 gives -32767, so both its
        // ends are equally far from the middle.
        const float raw = trigger ? -32768.0f + v * 65535.0f : v * 32767.0f;
        result = SDL_JoystickSetVirtualAxis(pad_, axis, static_cast<Sint16>(std::lround(raw)));
      }
      if (result != 0) {
        error = fmt::format("the gamepad refused {}: {}", action.control, SDL_GetError());
        return false;
      }
      return true;
    }
    case Kind::TouchDown:
    case Kind::TouchMove:
    case Kind::TouchUp:
      return PushFingerEvent(action, error);
    case Kind::Key:
    case Kind::MouseMove:
    case Kind::MouseButton:
    case Kind::MouseWheel:
      return PushKeyboardOrMouseEvent(action, error);
  }
  error = "unknown device action";
  return false;
}

// There is one scripted pad at most. A failed attempt leaves pad_ null and takes back what it had
// set up, so connecting can be tried again.
bool Window::ConnectGamepad(std::string& error) {
  if (pad_) {
    error = "a gamepad is connected already";
    return false;
  }
  // Counted: the game's own controller subsystem may come and go independently.
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
    error = fmt::format("no joystick support: {}", SDL_GetError());
    return false;
  }
  // Zeroed, so that the callbacks and other fields not set below are null.
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  // With SDL's full counts, each controller axis and button number is a valid index on this pad.
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = "Hellwave script gamepad";
  const int index = SDL_JoystickAttachVirtualEx(&desc);
  if (index >= 0) pad_ = SDL_JoystickOpen(index);
  if (!pad_) {
    // The message is read before the clean-up calls, which may replace SDL's last error.
    error = fmt::format("cannot attach a virtual gamepad: {}", SDL_GetError());
    // The device can be attached and still fail to open; it would stay listed as a joystick if it
    // were not detached.
    if (index >= 0) SDL_JoystickDetachVirtual(index);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    return false;
  }
  return true;
}

// Undoes ConnectGamepad. Without a pad it does nothing, so the destructor can call it in either
// case.
void Window::DisconnectGamepad() {
  if (!pad_) return;
  // Has to be read while the joystick is open; after the close it is the only mark by which the
  // device can be found.
  const SDL_JoystickID id = SDL_JoystickInstanceID(pad_);
  SDL_JoystickClose(pad_);
  pad_ = nullptr;
  // Device indices shift as devices come and go: find ours by its instance.
  for (int i = 0, n = SDL_NumJoysticks(); i < n; ++i) {
    if (SDL_JoystickGetDeviceInstanceID(i) == id) {
      SDL_JoystickDetachVirtual(i);
      // Detaching changes the device list, so the loop must not go on with the old count.
      break;
    }
  }
  // Gives back the one count that ConnectGamepad took.
  SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

// Builds one event and pushes it; SDL copies it, so a local is enough. A kind not tested for below
// is treated as mouse motion, the only other one InjectDevice sends here.
bool Window::PushKeyboardOrMouseEvent(const DeviceAction& action, std::string& error) {
  // Zeroed, so a scripted key carries no modifiers and does not count as a repeat.
  SDL_Event e{};
  if (action.kind == DeviceAction::Kind::Key) {
    // The names are SDL's scancode names, which stand for a place on the keyboard.
    const SDL_Scancode code = SDL_GetScancodeFromName(action.control.c_str());
    if (code == SDL_SCANCODE_UNKNOWN) {
      error = fmt::format("unknown key \"{}\"", action.control);
      return false;
    }
    const bool down = action.value > 0.5f;
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.timestamp = SDL_GetTicks();
    e.key.windowID = SDL_GetWindowID(window_);
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = code;
    // What that place types in the current layout. HandleOwnEvent compares this code and not the
    // scancode, so both have to be filled in.
    e.key.keysym.sym = SDL_GetKeyFromScancode(code);
  } else if (action.kind == DeviceAction::Kind::MouseButton) {
    // At the pointer's place, as a real click is.
    static constexpr std::pair<std::string_view, Uint8> kButtons[] = {
        {"Left", SDL_BUTTON_LEFT}, {"Right", SDL_BUTTON_RIGHT}, {"Middle", SDL_BUTTON_MIDDLE},
        {"X1", SDL_BUTTON_X1},     {"X2", SDL_BUTTON_X2}};
    const auto* found = std::find_if(std::begin(kButtons), std::end(kButtons),
                                     [&](const auto& b) { return b.first == action.control; });
    if (found == std::end(kButtons)) {
      error = fmt::format("unknown mouse button \"{}\"", action.control);
      return false;
    }
    const bool down = action.value > 0.5f;
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.timestamp = SDL_GetTicks();
    e.button.windowID = SDL_GetWindowID(window_);
    e.button.which = 0;
    e.button.button = found->second;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
  } else if (action.kind == DeviceAction::Kind::MouseWheel) {
    e.type = SDL_MOUSEWHEEL;
    e.wheel.timestamp = SDL_GetTicks();
    e.wheel.windowID = SDL_GetWindowID(window_);
    e.wheel.which = 0;
    // Whole steps only, the fraction is cut off: a value of 0.5 gives y 0, while preciseY keeps
    // the 0.5.
    e.wheel.y = static_cast<Sint32>(action.value);
    e.wheel.preciseY = action.value;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  } else {
    // Relative motion, as the captured mouse of gameplay reports it; the pointer's own
    // place moves with it, clamped to the window.
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetMouseState(&x, &y);
    SDL_GetWindowSize(window_, &w, &h);
    e.type = SDL_MOUSEMOTION;
    e.motion.timestamp = SDL_GetTicks();
    e.motion.windowID = SDL_GetWindowID(window_);
    e.motion.which = 0;
    // Cut toward zero to whole units: 2.7 moves by 2, and 0.9 does not move at all.
    e.motion.xrel = static_cast<Sint32>(action.at.x);
    e.motion.yrel = static_cast<Sint32>(action.at.y);
    // From x 1270 in a 1280 wide window a move of 20 ends at 1279. The inner max keeps the upper
    // limit from falling below the lower one, which std::clamp does not allow.
    e.motion.x = std::clamp(x + e.motion.xrel, 0, std::max(w - 1, 0));
    e.motion.y = std::clamp(y + e.motion.yrel, 0, std::max(h - 1, 0));
  }
  // SDL gives 1 when the event was queued, 0 when a filter dropped it and a negative number on an
  // error, so only 1 is success.
  if (SDL_PushEvent(&e) != 1) {
    error = fmt::format("the {} event was not queued: {}", action.kind == DeviceAction::Kind::Key ? "key" : "mouse",
                        SDL_GetError());
    return false;
  }
  return true;
}

// fingers_ holds the last place of each scripted finger that is down, in fractions of the window.
// The checks and the movement since the last event both come from it.
bool Window::PushFingerEvent(const DeviceAction& action, std::string& error) {
  using Kind = DeviceAction::Kind;
  const auto down = fingers_.find(action.finger);
  // The two sides are equal just when the action contradicts the state: putting down a finger that
  // is down already, or moving or lifting one that is not.
  if ((action.kind == Kind::TouchDown) == (down != fingers_.end())) {
    error = fmt::format("finger {} is {}", action.finger, down != fingers_.end() ? "down already" : "not down");
    return false;
  }
  // A finger that goes down has no earlier place, so it starts from its own and its dx and dy are
  // 0.
  const Vec2 from = down != fingers_.end() ? down->second : action.at;
  // A finger is lifted where it was last, whatever place the action names.
  const Vec2 to = action.kind == Kind::TouchUp ? from : action.at;
  SDL_Event e{};
  e.type = action.kind == Kind::TouchDown ? SDL_FINGERDOWN : action.kind == Kind::TouchMove ? SDL_FINGERMOTION
                                                                                           : SDL_FINGERUP;
  e.tfinger.timestamp = SDL_GetTicks();
  e.tfinger.touchId = kScriptTouchId;
  e.tfinger.fingerId = action.finger;
  e.tfinger.x = to.x;
  e.tfinger.y = to.y;
  // Movement since the last event, in fractions too: from 0.25 to 0.75 gives 0.5.
  e.tfinger.dx = to.x - from.x;
  e.tfinger.dy = to.y - from.y;
  e.tfinger.pressure = action.kind == Kind::TouchUp ? 0.0f : 1.0f;
  e.tfinger.windowID = SDL_GetWindowID(window_);
  if (SDL_PushEvent(&e) != 1) {
    error = fmt::format("the finger event was not queued: {}", SDL_GetError());
    return false;
  }
  // Recorded only once the event is queued, so after a failed push the finger's state is unchanged
  // and the action can be repeated.
  if (action.kind == Kind::TouchUp) {
    fingers_.erase(action.finger);
  } else {
    fingers_[action.finger] = to;
  }
  return true;
}

// True ends the event here. Only Alt+Enter does that; the other events go on to onEvent even when
// the window has acted on them.
bool Window::HandleOwnEvent(const SDL_Event& e) {
  using ui::PointerEvent;
  // A handler that is set takes the place of the switch: it has to change the mode itself.
  const auto fullscreenKey = [this] {
    if (onFullscreenKey) {
      onFullscreenKey();
    } else {
      SetFullscreen(!fullscreen_);
    }
  };
  switch (e.type) {
    case SDL_QUIT:
      // Only sets a flag: the events still queued are handled first, and PumpEvents then returns
      // false.
      open_ = false;
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Alt+Enter is the window's alone: its Return must not also press a menu's button.
      const bool altEnter = (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) &&
                            (e.key.keysym.mod & KMOD_ALT) != 0;
      // Only the first press switches the mode, but the repeats and the release are held back too,
      // so that the game does not see half a key press.
      if (altEnter && e.type == SDL_KEYDOWN && !e.key.repeat) fullscreenKey();
      if (altEnter) return true;
      // A held key would switch back and forth with each repeat. This is a break and not a return
      // of true, so the game still gets these events.
      if (e.type == SDL_KEYUP || e.key.repeat) break;
      if (e.key.keysym.sym == SDLK_F11) fullscreenKey();
      if (e.key.keysym.sym == SDLK_F3) debug::SetEnabled(!debug::Enabled());
      if (e.key.keysym.sym == SDLK_F12 && onScreenshotKey) onScreenshotKey();
      break;
    }
    // Mouse events SDL makes up from touches are left out: the finger events carry them.
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // The other mouse buttons are no clicks for the interface, but still reach onEvent.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      ui::QueuePointerEvent({e.type == SDL_MOUSEBUTTONDOWN ? PointerEvent::Type::Down : PointerEvent::Type::Up, 0,
                             ToPixels(e.button.x, e.button.y)});
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      ui::QueuePointerEvent({PointerEvent::Type::Move, 0, ToPixels(e.motion.x, e.motion.y)});
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
      const PointerEvent::Type type = e.type == SDL_FINGERDOWN ? PointerEvent::Type::Down
                                      : e.type == SDL_FINGERUP ? PointerEvent::Type::Up
                                                               : PointerEvent::Type::Move;
      // Fingers are numbered from 1; their coordinates are fractions of the window.
      const int finger = 1 + static_cast<int>(static_cast<uint64_t>(e.tfinger.fingerId) % 1000);
      // SDL's y runs from 0 at the top to 1 at the bottom and is turned over: 0.25 in a drawable
      // 720 high becomes 540.
      const Vec2 at(e.tfinger.x * static_cast<float>(drawableWidth()),
                    (1 - e.tfinger.y) * static_cast<float>(drawableHeight()));
      ui::QueuePointerEvent({type, finger, at});
      break;
    }
    default:
      break;
  }
  return false;
}

// Empties the queue, including events pushed while it is being read. False means that the window
// has been asked to close.
bool Window::PumpEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (HandleOwnEvent(e)) continue;
    if (onEvent) onEvent(e);
  }
  float dpi = 0;
  // Asked each time because the window may have been moved to another display. On failure 0 is
  // passed on, and Screen puts its default in place of it.
  if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(window_), &dpi, nullptr, nullptr) != 0) dpi = 0;
  // After the loop, so that a resize among the events counts from this frame on.
  Screen::SetSize(drawableWidth(), drawableHeight(), dpi);
  return open_;
}

// With vertical sync on, this call may wait for the display.
void Window::Present() { SDL_GL_SwapWindow(window_); }

// True means borderless; the exclusive mode is reached only through SetDisplayMode.
void Window::SetFullscreen(bool fullscreen) {
  SetDisplayMode(fullscreen ? DisplayMode::Borderless : DisplayMode::Windowed);
}

// The members change only after SDL has agreed. When a switch fails they still describe the window
// as it is, and the same mode can be asked for again.
void Window::SetDisplayMode(DisplayMode mode) {
  if (mode == mode_) return;
  // To SDL, 0 means windowed, so that mode needs no case of its own.
  Uint32 flags = 0;
  if (mode == DisplayMode::Borderless) flags = SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (mode == DisplayMode::Fullscreen) {
    // The display to itself, at the resolution the desktop has (no mode switch to fail).
    SDL_DisplayMode desktop{};
    if (SDL_GetDesktopDisplayMode(SDL_GetWindowDisplayIndex(window_), &desktop) == 0) {
      // Set before the switch below, which uses it. When the desktop's mode cannot be read, SDL's
      // own choice stands.
      SDL_SetWindowDisplayMode(window_, &desktop);
    }
    flags = SDL_WINDOW_FULLSCREEN;
  }
  if (SDL_SetWindowFullscreen(window_, flags) != 0) {
    log::Error("cannot switch the window to {}: {}",
               mode == DisplayMode::Windowed ? "windowed" : mode == DisplayMode::Fullscreen ? "fullscreen" : "borderless",
               SDL_GetError());
    return;
  }
  mode_ = mode;
  fullscreen_ = mode != DisplayMode::Windowed;
}

// An interval of -1 is adaptive sync, 1 waits for the refresh and 0 does not wait. SDL applies it
// to the current context, so Open calls this only once there is one.
void Window::SetVsync(bool vsync) {
  // Adaptive sync first (late frames are shown at once), else the plain wait.
  if (vsync && SDL_GL_SetSwapInterval(-1) == 0) return;
  // Some drivers (a virtual display) have no say in it: nothing the player can mend.
  if (SDL_GL_SetSwapInterval(vsync ? 1 : 0) != 0) log::Info("vertical sync stays as the driver has it ({})", SDL_GetError());
}

// The first candidate that is an absolute path wins. The folder is not created here.
std::filesystem::path PicturesFolder() {
  namespace fs = std::filesystem;
  const char* homeVar = std::getenv("HOME");
  // An unset HOME becomes an empty text, which the check below turns down; building a string from
  // the null pointer would be undefined.
  const std::string home = homeVar ? homeVar : "";
  // As xdg-user-dir reads it: user-dirs.dirs first (it may say "$HOME/..."), then the
  // environment, then the home folder. Only absolute folders are taken.
  auto usable = [](const std::string& dir) { return !dir.empty() && fs::path(dir).is_absolute(); };
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // A variable that is set but empty counts as unset and gives way to .config in the home folder.
  const fs::path dirs = (config && *config ? fs::path(config) : fs::path(home) / ".config") / "user-dirs.dirs";
  // A missing file needs no case of its own: the stream fails and the loop does not run.
  std::ifstream in(dirs);
  for (std::string line; std::getline(in, line);) {
    constexpr std::string_view kKey = "XDG_PICTURES_DIR=";
    // The key must begin the line, which also leaves out lines commented with a #.
    if (!line.starts_with(kKey)) continue;
    std::string value = line.substr(kKey.size());
    // The size check keeps a single quote mark from counting as both the first and the last, which
    // would make the length below wrap around.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    // The 5 is the length of $HOME: with the home folder /home/me, $HOME/Pictures becomes
    // /home/me/Pictures.
    if (value.starts_with("$HOME")) value = home + value.substr(5);
    // A value that is no absolute path does not end the search, as a later line may still give
    // one.
    if (usable(value)) return value;
  }
  if (const char* pictures = std::getenv("XDG_PICTURES_DIR"); pictures && usable(pictures)) return pictures;
  if (usable(home)) return home;
  std::error_code ec;
  // With an error code given, a failed lookup does not throw but returns an empty path.
  return fs::temp_directory_path(ec);
}

// Only chooses a name that is free at this moment; neither the file nor its folder is made here.
// The stamp is local time, down to the second.
std::filesystem::path ScreenshotKeyFile() {
  namespace fs = std::filesystem;
  const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[64];
  std::strftime(stamp, sizeof stamp, "hellwave-%Y-%m-%d_%H-%M-%S", &local);
  const fs::path folder = PicturesFolder() / "Hellwave";
  std::error_code ec;
  // Two in one second keep both.
  fs::path file = folder / (std::string(stamp) + ".png");
  // The second picture of a second ends in -2, the third in -3, and so on up to -999. A failing
  // exists call counts as not there and ends the search with the current name.
  for (int n = 2; fs::exists(file, ec) && n < 1000; ++n) file = folder / fmt::format("{}-{}.png", stamp, n);
  return file;
}

}  // namespace hw
