#include "app/Game.h"

#include "app/ProgressCommands.h"
#include "app/ScreenNote.h"

#include "engine/animation/AnimationSystem.h"
#include "engine/audio/AudioSystem.h"
#include "engine/automation/Script.h"
#include "engine/debug/DebugDraw.h"
#include "engine/render/Renderers.h"
#include "engine/ui/UIFocus.h"
#include "engine/ui/UIPointer.h"
#include "engine/window/Window.h"
#include "engine/input/DeviceInput.h"
#include "engine/input/InputState.h"
#include "engine/input/PlayerBindings.h"
#include "engine/log/LogFile.h"
#include "engine/navigation/GameNavigation.h"
#include "engine/physics/BulletPhysics.h"
#include "engine/content/ContentLibrary.h"
#include "engine/settings/SettingsFile.h"
#include "engine/settings/SettingsStore.h"
#include "engine/store/SqlitePrefStore.h"
#include "engine/system/DesktopOpener.h"
#include "platform/Log.h"
#include "platform/System.h"
#include "platform/TouchControls.h"
#include "platform/World.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <iostream>
#include <thread>
#include <unistd.h>

namespace hw {

namespace {
volatile std::sig_atomic_t interrupted = 0;
extern "C" void OnSignal(int) { interrupted = 1; }

// Without a window backend the play command runs the headless demo this long.
constexpr double kDemoSeconds = 5.0;
}  // namespace

std::filesystem::path FindContentDir(const Options& options, const std::filesystem::path& executable) {
  namespace fs = std::filesystem;
  if (!options.content.empty()) return options.content;
  std::error_code ec;
  const fs::path dir = fs::weakly_canonical(executable, ec).parent_path();
  for (const fs::path& candidate : {dir / "content", dir / ".." / "share" / "hellwave" / "content",
                                    fs::path(HELLWAVE_INSTALL_CONTENT)}) {
    if (fs::is_directory(candidate / "scenes", ec)) return candidate;
  }
  return dir / "content";
}

int RunGame(const Options& options, const std::filesystem::path& executable) {
  // The one content folder of the run: scenes, templates and every asset they name.
  const ContentRoot contentRoot(FindContentDir(options, executable));
  if (options.checkContent) {
    const std::string problem = CheckContent(contentRoot);
    if (!problem.empty()) {
      std::cerr << "hellwave: " << problem << "\n";
      return ExitBadData;
    }
    ContentLibrary library(contentRoot);
    std::cout << "content OK: " << library.SceneNames().size() << " scenes, " << library.TemplateNames().size()
              << " templates in " << contentRoot.folder().string() << "\n";
    return ExitOk;
  }

  std::string storePath;
  std::unique_ptr<SqlitePrefStore> store;
  try {
    storePath = options.store.empty() ? DefaultStorePath() : options.store;
    if (options.restoreProgress) return RestoreProgressCommand(storePath, std::cout, std::cerr);
    store = SqlitePrefStore::Open(storePath);
  } catch (const StoreError& e) {
    std::cerr << "hellwave: " << e.what() << "\n";
    if (const std::string advice = RecoveryAdvice(storePath, options.store); !advice.empty()) {
      std::cerr << "hellwave: " << advice << "\n";
    }
    return ExitBadData;
  }
  if (options.writePrefs > 0) return WritePrefsCommand(*store, options.writePrefs, STDOUT_FILENO);

  bool headless = options.headless;
  std::optional<double> seconds = options.seconds;
  std::unique_ptr<Window> window;
  if (!headless) {
    // A player's run: the log kept in a file, the player's settings read (and the
    // defaults written on the first run). Headless runs use neither, so they never depend
    // on a player's files.
    if (const std::filesystem::path logs = log::DefaultLogFolder(); !logs.empty()) log::OpenLogFile(logs);
    UseSettings(LoadSettings(DefaultSettingsPath()).settings);
    const GameSettings& s = Settings();
    WindowOptions wo;
    wo.width = options.width;
    wo.height = options.height;
    // --fullscreen and --no-vsync hold for this run only; the settings stay as they are.
    wo.fullscreen = options.fullscreen || s.displayMode != DisplayMode::Windowed;
    wo.fullscreenMode = options.fullscreen ? DisplayMode::Borderless : s.displayMode;
    wo.vsync = options.vsync && s.vsync;
    std::string why;
    window = Window::Open(wo, why);
    if (!window) {
      // No display (a server, CI without Xvfb): say so and show the headless demo.
      std::cerr << "hellwave: " << why << "; running the headless demo instead\n";
      headless = true;
      UseSettings(GameSettings{});
      if (!seconds && !options.frames && options.script.empty()) seconds = kDemoSeconds;
    } else {
      SetSettingsFile(DefaultSettingsPath());
    }
  }
  // In a window, store links open in the desktop's browser; headless they are only logged.
  if (window) SetUrlOpener([](std::string_view url) { OpenWithDesktop(url); });
  if (window && options.debugView) debug::SetEnabled(true);
  if (options.touch) SetTouchControlsForced(true);

  ContentLibrary content(contentRoot);
  InputState input;
  // Systems are made before the world: it calls them while its objects go.
  ui::PointerSystem pointer;
  ui::FocusSystem focus(input);
  render::NullRenderer nullRenderer;
  std::unique_ptr<render::GlRenderer> glRenderer;
  std::unique_ptr<DeviceInput> devices;
  if (window) {
    try {
      glRenderer = std::make_unique<render::GlRenderer>();
    } catch (const std::exception& e) {
      std::cerr << "hellwave: " << e.what() << "\n";
      return ExitFailed;
    }
    // Keyboard, mouse, gamepads and fingers: every event of the window's pump.
    const std::filesystem::path bindingsFile = DefaultBindingsPath();
    PlayerBindings& bindings = PlayerBindings::Instance();
    bindings.Use(LoadBindings(bindingsFile).bindings, bindingsFile);
    devices = std::make_unique<DeviceInput>(input, bindings.bindings(), /*openControllers=*/true);
    bindings.onChange = [&devices](const InputBindings& b) { devices->SetBindings(b); };
    devices->takeControl = [](const std::string& control) { return PlayerBindings::Instance().Offer(control); };
    window->onEvent = [&devices](const SDL_Event& e) { devices->HandleEvent(e); };
    glRenderer->SetTouchKitSource([&devices](const World& w) { return devices->touchKit().Views(w); });
  }
  // Without a window there is no sound device: the null device keeps the audio clock.
  AudioSystem audio(!headless);
  World world(World::Services{store.get(), &content, &input, audio.ClockFunction()});
  if (devices) world.AddSystem(*devices);  // before InputState, which samples what it pushed
  world.AddSystem(input);
  world.AddSystem(pointer);
  world.AddSystem(focus);  // after the input it reads and the pointer that hides it
  world.AddSystem(audio);
  // Physics, navigation and animation need the world to start; they leave it again when they go.
  const std::unique_ptr<WorldSystem> physics = StartPhysics(world);
  const std::unique_ptr<WorldSystem> navigation = StartNavigation(world, content);
  AnimationSystem animation(world);
  world.random.Seed(options.seed.value_or(headless ? 1u : static_cast<unsigned>(std::chrono::steady_clock::now()
                                                                                      .time_since_epoch()
                                                                                      .count())));
  const double step = 1.0 / options.fps;

  if (glRenderer) {
    world.AddSystem(*glRenderer);
    // A script's click-at reaches the game as real mouse events through the window.
    ui::SetPointerInjector([&window](const ui::PointerEvent& e) { window->PushPointerEvent(e); });
  } else {
    world.AddSystem(nullRenderer);
  }
  bool windowClosed = false;
  bool screenshotKey = false;
  if (window) window->onScreenshotKey = [&screenshotKey] { screenshotKey = true; };
  // The window follows the display settings when they change (the options screen), and
  // F11 or Alt+Enter change them, so the choice is kept.
  std::optional<SettingsListener> windowFollowsSettings;
  if (window) {
    windowFollowsSettings.emplace([&window, &options, last = Settings()](const GameSettings& s) mutable {
      if (s.displayMode != last.displayMode) window->SetDisplayMode(s.displayMode);
      if (s.vsync != last.vsync) window->SetVsync(s.vsync && options.vsync);
      last = s;
    });
    window->onFullscreenKey = [&window] {
      GameSettings s = Settings();
      const DisplayMode full = s.displayMode == DisplayMode::Windowed ? DisplayMode::Borderless : s.displayMode;
      s.displayMode = window->displayMode() == DisplayMode::Windowed ? full : DisplayMode::Windowed;
      window->SetDisplayMode(s.displayMode);
      ApplySettings(s);
    };
  }
  ScreenNote note;
  const auto realNow = [] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  };
  auto screenshot = [&](const std::string& file) { return glRenderer && glRenderer->Screenshot(world, file); };
  // One frame: the window's events (step 1 samples them), the frame, the picture shown.
  auto runFrame = [&](double dt) {
    // Ctrl-C or a TERM signal ends a script or a game as quitting does: this frame
    // runs to its end, then the script and the main loop stop and the game exits 0.
    if (interrupted) Quit();
    if (window && !window->PumpEvents()) windowClosed = true;
    world.Frame(dt);
    if (screenshotKey) {
      screenshotKey = false;
      const std::filesystem::path file = ScreenshotKeyFile();
      std::error_code ec;
      std::filesystem::create_directories(file.parent_path(), ec);
      if (screenshot(file.string())) {
        // The layout the renderer writes beside a picture is for the tests' checks, not
        // for the player's pictures folder.
        std::filesystem::path layout = file;
        std::filesystem::remove(layout.replace_extension(".ui.json"), ec);
        log::Info("screenshot saved as {}", file.string());
        note.Show(world, "Screenshot saved: " + file.filename().string(), realNow());
      } else {
        note.Show(world, "The screenshot could not be saved in " + file.parent_path().string(), realNow());
      }
    }
    note.Update(world, realNow());
    if (window) window->Present();
  };

  try {
    world.LoadSceneNow(options.scene);
  } catch (const ContentError& e) {
    std::cerr << "hellwave: " << e.what() << "\n";
    return ExitBadData;
  }
  log::Info("scene \"{}\" loaded", options.scene);

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  int rc = ExitOk;
  if (!options.script.empty()) {
    ScriptHost host{world, input, *store, [&] { runFrame(step); }, options.fps, {}, std::cout, std::cerr};
    if (glRenderer) host.screenshot = screenshot;
    // Its gamepad and fingers reach the game as a real pad's and touch screen's, through SDL.
    if (window) {
      host.devices = [&window](const DeviceAction& a, std::string& error) { return window->InjectDevice(a, error); };
    }
    rc = RunScriptFile(options.script, host);
  } else if (window) {
    // A player's game: real frame times (capped, so a stall is not one huge step).
    long limit = -1;
    if (options.frames) limit = *options.frames;
    if (seconds) limit = static_cast<long>(std::llround(*seconds * options.fps));
    auto last = std::chrono::steady_clock::now();
    for (long frame = 0; (limit < 0 || frame < limit) && !interrupted && !QuitRequested() && !windowClosed; ++frame) {
      const auto now = std::chrono::steady_clock::now();
      const double dt = std::clamp(std::chrono::duration<double>(now - last).count(), 1e-4, 0.1);
      last = now;
      runFrame(limit >= 0 ? step : dt);
      // The player's frame-rate cap: the rest of the frame's time is slept away.
      if (const int cap = Settings().frameRateCap; cap > 0) {
        std::this_thread::sleep_until(now + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                std::chrono::duration<double>(1.0 / cap)));
      }
    }
  } else {
    long limit = -1;
    if (options.frames) limit = *options.frames;
    if (seconds) limit = static_cast<long>(std::llround(*seconds * options.fps));
    for (long frame = 0; (limit < 0 || frame < limit) && !interrupted && !QuitRequested(); ++frame) world.Frame(step);
  }
  if (!options.screenshot.empty()) {
    if (!glRenderer) {
      std::cerr << "hellwave: --screenshot " << options.screenshot << " skipped: no renderer (headless)\n";
    } else if (!screenshot(options.screenshot)) {
      rc = rc == ExitOk ? ExitFailed : rc;
    }
  }
  ui::SetPointerInjector({});
  PlayerBindings::Instance().onChange = nullptr;
  SetSettingsFile({});
  content.ForgetTemplates();
  return rc;
}

}  // namespace hw
