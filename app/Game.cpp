#include "app/Game.h"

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
#include "engine/navigation/GameNavigation.h"
#include "engine/physics/BulletPhysics.h"
#include "engine/content/ContentLibrary.h"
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

  std::unique_ptr<SqlitePrefStore> store;
  try {
    store = SqlitePrefStore::Open(options.store.empty() ? DefaultStorePath() : options.store);
  } catch (const StoreError& e) {
    std::cerr << "hellwave: " << e.what() << "\n";
    return ExitBadData;
  }

  bool headless = options.headless;
  std::optional<double> seconds = options.seconds;
  std::unique_ptr<Window> window;
  if (!headless) {
    std::string why;
    window = Window::Open({options.width, options.height, options.fullscreen, options.vsync, "Hellwave"}, why);
    if (!window) {
      // No display (a server, CI without Xvfb): say so and show the headless demo.
      std::cerr << "hellwave: " << why << "; running the headless demo instead\n";
      headless = true;
      if (!seconds && !options.frames && options.script.empty()) seconds = kDemoSeconds;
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
  ui::FocusSystem focus;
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
    devices = std::make_unique<DeviceInput>(input, LoadBindings(DefaultBindingsPath()).bindings, /*openControllers=*/true);
    window->onEvent = [&devices](const SDL_Event& e) { devices->HandleEvent(e); };
    glRenderer->SetTouchKitSource([&devices](const World& w) { return devices->touchKit().Views(w); });
  }
  // Without a window there is no sound device: the null device keeps the audio clock.
  AudioSystem audio(!headless);
  World world(World::Services{store.get(), &content, &input, audio.ClockFunction()});
  if (devices) world.AddSystem(*devices);  // before InputState, which samples what it pushed
  world.AddSystem(input);
  world.AddSystem(pointer);
  world.AddSystem(focus);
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
  auto screenshot = [&](const std::string& file) { return glRenderer && glRenderer->Screenshot(world, file); };
  // One frame: the window's events (step 1 samples them), the frame, the picture shown.
  auto runFrame = [&](double dt) {
    if (window && !window->PumpEvents()) windowClosed = true;
    world.Frame(dt);
    if (screenshotKey) {
      screenshotKey = false;
      const std::filesystem::path file = ScreenshotKeyFile();
      if (screenshot(file.string())) log::Info("screenshot saved as {}", file.string());
    }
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
  content.ForgetTemplates();
  return rc;
}

}  // namespace hw
