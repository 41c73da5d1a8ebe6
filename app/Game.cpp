#include "app/Game.h"

#include "engine/automation/Script.h"
#include "engine/input/InputState.h"
#include "engine/scene/ContentLibrary.h"
#include "engine/store/SqlitePrefStore.h"
#include "platform/Log.h"
#include "platform/System.h"
#include "platform/World.h"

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
  const std::filesystem::path contentDir = FindContentDir(options, executable);
  if (options.checkContent) {
    const std::string problem = CheckContent(contentDir);
    if (!problem.empty()) {
      std::cerr << "hellwave: " << problem << "\n";
      return ExitBadData;
    }
    ContentLibrary library(contentDir);
    std::cout << "content OK: " << library.SceneNames().size() << " scenes, " << library.TemplateNames().size()
              << " templates in " << contentDir.string() << "\n";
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
  if (!headless) {
    // The window backend is not part of this build yet: say so and show the headless demo.
    std::cerr << "hellwave: no window backend in this build; running the headless demo\n";
    headless = true;
    if (!seconds && !options.frames && options.script.empty()) seconds = kDemoSeconds;
  }

  ContentLibrary content(contentDir);
  InputState input;
  World world(World::Services{store.get(), &content, &input, {}});
  world.AddSystem(input);
  // ---- simulation backends (physics, navigation) are added here ----
  // ---- end of simulation backends ----
  world.random.Seed(options.seed.value_or(headless ? 1u : static_cast<unsigned>(std::chrono::steady_clock::now()
                                                                                      .time_since_epoch()
                                                                                      .count())));
  const double step = 1.0 / options.fps;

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
    ScriptHost host{world, input, *store, [&] { world.Frame(step); }, options.fps, {}, std::cout, std::cerr};
    rc = RunScriptFile(options.script, host);
  } else {
    long limit = -1;
    if (options.frames) limit = *options.frames;
    if (seconds) limit = static_cast<long>(std::llround(*seconds * options.fps));
    for (long frame = 0; (limit < 0 || frame < limit) && !interrupted && !QuitRequested(); ++frame) world.Frame(step);
  }
  content.ForgetTemplates();
  return rc;
}

}  // namespace hw
