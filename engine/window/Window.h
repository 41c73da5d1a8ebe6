#pragma once
// The game's window: SDL2 with an OpenGL 3.3 core context (through libepoxy), resizable,
// with a fullscreen toggle (F11 and Alt+Enter), the debug view toggle (F3) and a
// screenshot key (F12).
// Its event pump hands every SDL event to the input devices and turns mouse and touch
// events into user-interface pointer events.
#include "engine/ui/UIPointer.h"
#include "platform/Math.h"
#include "platform/Settings.h"

#include <SDL.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace hw {

struct DeviceAction;

struct WindowOptions {
  /// Window size in screen points (the drawable may have more pixels on high-density
  /// screens). [Limit: 64 to 16384]
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  /// How a fullscreen window is (Fullscreen or Borderless); Windowed counts as Borderless.
  DisplayMode fullscreenMode = DisplayMode::Borderless;
  /// Wait for the display's refresh when presenting a frame.
  bool vsync = true;
  std::string title = "Hellwave";
};

class Window {
 public:
  /// Opens the window and makes its context current. Null, with `error` saying why, when
  /// there is no display or no OpenGL 3.3 core context.
  static std::unique_ptr<Window> Open(const WindowOptions& options, std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  /// Handles every pending event and sets Screen to the drawable size. Returns false
  /// once the window has been closed.
  bool PumpEvents();
  /// Shows the frame drawn into the back buffer.
  void Present();
  void SetFullscreen(bool fullscreen);
  bool fullscreen() const { return fullscreen_; }
  /// Windowed; fullscreen at the desktop's resolution with the display to itself; or a
  /// borderless window covering the desktop. Logged and left as it was when refused.
  void SetDisplayMode(DisplayMode mode);
  DisplayMode displayMode() const { return mode_; }
  /// Wait for the display's refresh when presenting a frame.
  void SetVsync(bool vsync);

  /// Every SDL event, in order (the input devices' HandleEvent). [opt]
  std::function<void(const SDL_Event&)> onEvent;
  /// The screenshot key was pressed. [opt]
  std::function<void()> onScreenshotKey;
  /// F11 or Alt+Enter was pressed: the player wants the other of windowed and fullscreen.
  /// Unset, the window switches itself. [opt]
  std::function<void()> onFullscreenKey;

  /// Pushes a pointer event as a real mouse event through SDL's queue, so that it reaches
  /// the game as a player's click does (the automation script's click-at).
  void PushPointerEvent(const ui::PointerEvent& event);

  /// A script's gamepad or touch action as a real device's input (the automation
  /// script's gamepad-* and touch-* commands): the gamepad is a virtual SDL game
  /// controller, so the game sees it arrive, its sticks and buttons move and it leave
  /// through SDL's own events; fingers are SDL finger events pushed through the queue.
  /// False, with `error` saying why, when SDL refuses or the action does not fit (no
  /// gamepad connected, an unknown control name).
  bool InjectDevice(const DeviceAction& action, std::string& error);

  /// Drawable size. [Units: pixels]
  int drawableWidth() const;
  int drawableHeight() const;

 private:
  Window() = default;
  /// True when the event was the window's own (Alt+Enter) and goes nowhere else.
  bool HandleOwnEvent(const SDL_Event& event);
  Vec2 ToPixels(int x, int y) const;
  bool ConnectGamepad(std::string& error);
  void DisconnectGamepad();
  bool PushKeyboardOrMouseEvent(const DeviceAction& action, std::string& error);
  bool PushFingerEvent(const DeviceAction& action, std::string& error);

  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  bool fullscreen_ = false;
  DisplayMode mode_ = DisplayMode::Windowed;
  bool open_ = true;
  SDL_Joystick* pad_ = nullptr;  // the script's virtual gamepad
  std::map<int, Vec2> fingers_;   // the script's fingers down, fractions of the window
};

/// The player's pictures folder as `xdg-user-dir PICTURES` gives it: XDG_PICTURES_DIR from
/// $XDG_CONFIG_HOME/user-dirs.dirs (~/.config when unset), else from the environment, else
/// the home folder (a relative folder is never taken).
std::filesystem::path PicturesFolder();

/// Where the screenshot key saves: PicturesFolder()/Hellwave/hellwave-YYYY-MM-DD_HH-MM-SS.png
/// (local time; "-2", "-3", ... added when that name is taken). The folder may not exist yet.
std::filesystem::path ScreenshotKeyFile();

}  // namespace hw
