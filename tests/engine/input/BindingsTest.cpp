// The player's bindings file: written with the defaults when missing, read when edited,
// kept aside whole and replaced by the defaults when bad.
#include "engine/input/Bindings.h"
#include "engine/input/DeviceInput.h"
#include "engine/input/InputState.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "support/ErrorLines.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace hw {
namespace {

namespace fs = std::filesystem;

// Runs the bindings loader against real files in a scratch folder that belongs to one test. A test
// puts text on disk with Write, loads it, then checks three things: the returned LoadedBindings,
// the bytes now on disk through Read, and the error lines gathered in errors. Text can also go
// straight to ParseBindings without touching the disk, and one test carries loaded bindings on
// through DeviceInput and InputState to see SDL key events arrive as named buttons.
struct BindingsFile : ::testing::Test {
  // The running test's name keeps tests apart when they run in parallel processes, as in
  // "hw-bindings-AnUnreadableFileIsKeptAsideToo".
  fs::path dir = fs::temp_directory_path() /
                 (std::string("hw-bindings-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
  // The last test points XDG_CONFIG_HOME at dir and expects exactly this path, so the two levels
  // below dir have to match DefaultBindingsPath.
  fs::path file = dir / "hellwave" / "bindings.json";
  test::ErrorLines errorLines;
  // An alias, so errors.clear() empties the collector itself. It has to stay declared after
  // errorLines, since members are initialised in that order.
  std::vector<std::string>& errors = errorLines.lines;

  // Removes what an interrupted run may have left. The folder is not made again here, so a test
  // that never calls Write starts without even the parent folder.
  BindingsFile() {
    fs::remove_all(dir);
  }
  ~BindingsFile() override {
    fs::remove_all(dir);
  }
  // An ofstream creates no folders, hence the first step. The temporary stream closes at the end
  // of its statement, so the text is on disk before the caller loads it.
  void Write(const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }
  // Gives an empty string when the file is missing, so comparing with the expected JSON also
  // proves that the file exists.
  std::string Read() const {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST_F(BindingsFile, AMissingFileIsWrittenWithTheDefaultsAndReadsBackTheSame) {
  const LoadedBindings first = LoadBindings(file);
  EXPECT_TRUE(first.wroteDefaults);
  EXPECT_TRUE(first.error.empty());
  EXPECT_EQ(first.bindings, DefaultBindings());
  ASSERT_TRUE(fs::exists(file));
  EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), {}), 1) << "no temporary file left";

  const LoadedBindings second = LoadBindings(file);
  EXPECT_FALSE(second.wroteDefaults);
  EXPECT_TRUE(second.error.empty()) << second.error;
  EXPECT_EQ(second.bindings, DefaultBindings());
  EXPECT_TRUE(errors.empty());
}

TEST_F(BindingsFile, EveryNamedButtonHasADefaultKeyOrMouseButtonAndEveryAxisADefaultControl) {
  const InputBindings defaults = DefaultBindings();
  // Searches the targets of each control for the name. With desktopOnly set, "pad:" controls don't
  // count: a button must be reachable without a gamepad, while an axis may have its only default
  // there.
  auto bound = [&](std::string_view name, bool desktopOnly) {
    for (const auto& [control, targets] : defaults.controls) {
      if (desktopOnly && control.starts_with("pad:")) continue;
      for (const BindingTarget& t : targets) {
        if (t.name == name) return true;
      }
    }
    return false;
  };
  for (std::string_view b : NamedButtons()) EXPECT_TRUE(bound(b, true)) << b;
  for (std::string_view a : NamedAxes()) EXPECT_TRUE(bound(a, false)) << a;
}

/// The files beside the bindings file that hold a damaged one kept aside.
std::vector<fs::path> KeptAside(const fs::path& file) {
  std::vector<fs::path> kept;
  for (const auto& entry : fs::directory_iterator(file.parent_path())) {
    // Matches by prefix, so "bindings.json.damaged-" may be followed by anything and the test
    // doesn't depend on how the suffix is chosen.
    if (entry.path().filename().string().starts_with(file.filename().string() + ".damaged-")) kept.push_back(entry.path());
  }
  return kept;
}

TEST_F(BindingsFile, ABadFileIsReportedByNameKeptAsideWholeAndTheDefaultsAreUsedAndWritten) {
  struct Case {
    std::string text;
    std::string says;
  };
  // The two huge numbers fail at different stages: 1e300 fits a double, so it parses and then
  // breaks the 0 to 100 range, while 1e400 is beyond a double (about 1.8e308) and is refused by
  // the JSON parser.
  const Case cases[] = {
      {"{ \"keyboard\": { \"W\": \"Forward\" ", "not valid JSON"},
      {"[1, 2]", "must be a JSON object"},
      {R"({"keybord": {}})", "unknown key \"keybord\""},
      {R"({"keyboard": {"NoSuchKey": "Jump"}})", "\"NoSuchKey\" is not a known control"},
      {R"({"keyboard": {"K": "Jumpp"}})", "\"Jumpp\" is not a named button or axis"},
      {R"({"gamepad": {"a": "-Jump"}})", "cannot be turned round"},
      {R"({"mouse": {"Left": 3}})", "mouse.Left"},
      {R"({"mouse": {"Left": ["Fire", 3]}})", "every target must be a string"},
      {R"({"mouseSensitivity": -1})", "mouseSensitivity"},
      {R"({"mouseSensitivity": 1e300})", "must be a number from 0 to 100"},
      {R"({"mouseSensitivity": 1e400})", "number overflow"},
      {R"({"gamepad": []})", "\"gamepad\" must be an object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Write(c.text);
    errors.clear();
    const LoadedBindings loaded = LoadBindings(file);
    EXPECT_EQ(loaded.bindings, DefaultBindings());
    EXPECT_TRUE(loaded.wroteDefaults);
    EXPECT_NE(loaded.error.find(file.string()), std::string::npos) << loaded.error;
    EXPECT_NE(loaded.error.find(c.says), std::string::npos) << loaded.error;
    ASSERT_EQ(errors.size(), 1u) << "one line in the log";
    // The player's file is never overwritten: it is kept aside, named in the message.
    const std::vector<fs::path> kept = KeptAside(file);
    // Fatal, because kept[0] is used right below. The count is one only because each round removes
    // its kept file at the end.
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_NE(loaded.error.find(kept[0].string()), std::string::npos) << loaded.error;
    std::ifstream in(kept[0], std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.text);
    fs::remove(kept[0]);
    // The defaults took its place and are read back without a word next time.
    EXPECT_EQ(Read(), BindingsToJson(DefaultBindings()));
    // Drops the line logged by the first load, so the check below speaks for the second load
    // alone.
    errors.clear();
    EXPECT_TRUE(LoadBindings(file).error.empty());
    EXPECT_TRUE(errors.empty());
  }
}

TEST_F(BindingsFile, AFolderInItsPlaceIsKeptAsideWithWhatItHolds) {
  // Makes bindings.json itself a folder, with another inside it.
  fs::create_directories(file / "inside");
  const LoadedBindings loaded = LoadBindings(file);
  EXPECT_EQ(loaded.bindings, DefaultBindings());
  EXPECT_NE(loaded.error.find("cannot be read"), std::string::npos) << loaded.error;
  ASSERT_EQ(KeptAside(file).size(), 1u);
  EXPECT_TRUE(fs::is_directory(KeptAside(file)[0] / "inside")) << "kept whole, with what it held";
  EXPECT_EQ(Read(), BindingsToJson(DefaultBindings()));
}

TEST_F(BindingsFile, AnUnreadableFileIsKeptAsideToo) {
  // Permission bits don't stop root, so the load would find a readable file and nothing would be
  // kept aside.
  if (::geteuid() == 0) GTEST_SKIP() << "root can read any file";
  Write("{}");
  fs::permissions(file, fs::perms::none);
  const LoadedBindings loaded = LoadBindings(file);
  EXPECT_EQ(loaded.bindings, DefaultBindings());
  EXPECT_NE(loaded.error.find("Permission denied"), std::string::npos) << loaded.error;
  ASSERT_EQ(KeptAside(file).size(), 1u);
  EXPECT_EQ(Read(), BindingsToJson(DefaultBindings()));
}

TEST_F(BindingsFile, AControlWithAnEmptyListIsUnboundAndTheFileWritesBackTheSame) {
  const LoadedBindings loaded = ParseBindings(R"({"gamepad": {"a": "Jump", "righttrigger": []}})", "b.json");
  ASSERT_TRUE(loaded.error.empty()) << loaded.error;
  EXPECT_FALSE(loaded.bindings.controls.contains("pad:righttrigger"));
  // Compares parsed bindings rather than text, so the layout of the JSON may change as long as the
  // unbound trigger stays unbound.
  EXPECT_EQ(ParseBindings(BindingsToJson(loaded.bindings), "b.json").bindings, loaded.bindings);
}

TEST_F(BindingsFile, AnEditedSectionReplacesThatDevicesDefaultsAndTheOthersStay) {
  Write(R"({"keyboard": {"k": "Jump", "Left Shift": ["Sprint", "Forward"]}, "mouseSensitivity": 0.5})");
  const LoadedBindings loaded = LoadBindings(file);
  ASSERT_TRUE(loaded.error.empty()) << loaded.error;
  EXPECT_FALSE(loaded.bindings.controls.contains("key:W")) << "the keyboard defaults are gone";
  EXPECT_TRUE(loaded.bindings.controls.contains("mouse:Left")) << "the mouse keeps its defaults";
  EXPECT_EQ(loaded.bindings.mouseSensitivity, 0.5f);

  InputState input;
  DeviceInput devices(input, loaded.bindings);
  World world{World::Services{nullptr, nullptr, &input, {}}};
  world.AddSystem(devices);
  world.AddSystem(input);
  // One event is reused for all the keys. No key-up is sent before the first frame, so K, Left
  // Shift and W are all held during it.
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = SDL_SCANCODE_K;  // written "k": names are matched without case
  devices.HandleEvent(e);
  e.key.keysym.scancode = SDL_SCANCODE_LSHIFT;
  devices.HandleEvent(e);
  e.key.keysym.scancode = SDL_SCANCODE_W;
  devices.HandleEvent(e);
  world.Frame(1.0 / 60);
  EXPECT_TRUE(input.GetButton("Jump"));
  EXPECT_TRUE(input.GetButton("Sprint"));
  EXPECT_TRUE(input.GetButton("Forward")) << "from Left Shift, not from W";
  // Only Left Shift is released. W is still down, so Forward would stay pressed here if the
  // default key had survived.
  e.type = SDL_KEYUP;
  e.key.keysym.scancode = SDL_SCANCODE_LSHIFT;
  devices.HandleEvent(e);
  world.Frame(1.0 / 60);
  EXPECT_FALSE(input.GetButton("Forward")) << "W is no longer bound";
}

TEST_F(BindingsFile, TheFileLivesUnderTheXdgConfigFolder) {
  const char* old = std::getenv("XDG_CONFIG_HOME");
  // Copied because setenv may invalidate the pointer getenv returned; afterwards old only tells
  // whether the variable was set.
  const std::string saved = old ? old : "";
  setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  // A non-fatal check, so the variable is still restored below when it fails.
  EXPECT_EQ(DefaultBindingsPath(), file);
  if (old) {
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  } else {
    unsetenv("XDG_CONFIG_HOME");
  }
  EXPECT_EQ(LoadBindings({}).bindings, DefaultBindings()) << "no path: defaults, nothing written";
}

}  // namespace
}  // namespace hw
