// The settings file: what is written comes back, a damaged file is kept aside and the
// defaults take its place, and ApplySettings reaches the listeners and the file at once.
#include "engine/settings/SettingsFile.h"
#include "engine/settings/SettingsStore.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace hw::test {
namespace {

// Reads the bytes as they stand, with no newline translation, so texts can be compared exactly. A
// file that cannot be opened gives an empty string, not an error.
std::string Read(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Makes the parent folder first, since the stream would not create it. The stream is a temporary,
// closed at the end of the statement, so the text is in the file before LoadSettings reads it.
// Earlier contents are replaced.
void Write(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// Files beside `file` whose names start with its own and a ".damaged-" stamp.
std::vector<std::filesystem::path> KeptAside(const std::filesystem::path& file) {
  std::vector<std::filesystem::path> out;
  // The parent folder must exist, or the iterator throws. Entries come in no fixed order, so a
  // caller expecting more than one has to sort.
  for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
    if (entry.path().filename().string().starts_with(file.filename().string() + ".damaged-")) out.push_back(entry.path());
  }
  return out;
}

// The values lie inside the limits tested further down (95 is below 110, 0.75 above 0.5, 144 above
// 30), because ApplySettings would otherwise alter them and the comparison after reloading would
// fail. 0.8f and 0.4f have no short binary form, so equality also needs the JSON to keep enough
// digits.
GameSettings Changed() {
  GameSettings s;
  s.mouseSensitivity = 2.5f;
  s.gamepadSensitivity = 0.5f;
  s.touchSensitivity = 1.75f;
  s.invertLook = true;
  s.fieldOfView = 95;
  s.masterVolume = 0.8f;
  s.musicVolume = 0.25f;
  s.effectsVolume = 0.5f;
  s.displayMode = DisplayMode::Borderless;
  s.renderScale = 0.75f;
  s.vsync = false;
  s.frameRateCap = 144;
  s.qualityLevel = 1;
  s.touchOpacity = 0.4f;
  s.touchAutoFire = true;
  s.touchLayout["Fire"] = {{-20, 10}, 1.25f};
  s.touchLayout["MoveStick"] = {{15, 0}, 0.75f};
  s.colours = ColourScheme::ColourBlindSafe;
  return s;
}

// The current settings belong to the whole process, so the destructor resets them for the next
// test. `dir` is declared before `file` because the path is built from it.
struct SettingsFile : ::testing::Test {
  TempDir dir{"hellwave-settings"};
  std::filesystem::path file = dir.Path() / "hellwave" / "settings.json";
  ~SettingsFile() override { ResetSettings(); }
};

TEST_F(SettingsFile, EverySettingWrittenIsReadBackAndAMissingFileGetsTheDefaults) {
  const LoadedSettings first = LoadSettings(file);
  EXPECT_TRUE(first.problem.empty());
  EXPECT_TRUE(first.wroteDefaults);
  EXPECT_EQ(first.settings, GameSettings{});
  // The defaults are not just returned but also written, in exactly the text SettingsToJson makes.
  EXPECT_EQ(Read(file), SettingsToJson(GameSettings{}));

  // Must come before ApplySettings, which writes to the file named here and to none when no file
  // is set.
  SetSettingsFile(file);
  ApplySettings(Changed());
  const LoadedSettings again = LoadSettings(file);
  EXPECT_TRUE(again.problem.empty()) << again.problem;
  EXPECT_FALSE(again.wroteDefaults);
  EXPECT_EQ(again.settings, Changed());
  EXPECT_TRUE(KeptAside(file).empty());
}

// One unusable value costs the whole file: every case ends with the full defaults, even where only
// a single key is wrong. An empty file counts as damaged, unlike a missing one, which gets the
// defaults without a problem being reported.
TEST_F(SettingsFile, ADamagedFileIsKeptAsideNamedInTheMessageAndTheDefaultsTakeItsPlace) {
  struct Case {
    const char* what;
    std::string text;
    std::string named;  // what the message must name besides the file
  };
  const Case cases[] = {
      {"not JSON", "{\"fieldOfView\": 90,", "not valid JSON"},
      {"not an object", "[1, 2]", "JSON object"},
      {"a number of the wrong kind", "{\"fieldOfView\": \"wide\"}", "\"fieldOfView\""},
      {"a switch of the wrong kind", "{\"vsync\": 1}", "\"vsync\""},
      {"an unknown display mode", "{\"displayMode\": \"huge\"}", "\"displayMode\""},
      {"a bad touch place", "{\"touchLayout\": {\"Fire\": {\"offset\": [1]}}}", "\"Fire\""},
      {"empty", "", "not valid JSON"},
  };
  for (const Case& c : cases) {
    // Clears what the previous case kept aside, so that exactly one such file can be expected
    // below.
    std::filesystem::remove_all(file.parent_path());
    Write(file, c.text);
    const LoadedSettings loaded = LoadSettings(file);
    EXPECT_EQ(loaded.settings, GameSettings{}) << c.what;
    EXPECT_NE(loaded.problem.find(file.string()), std::string::npos) << c.what << ": " << loaded.problem;
    EXPECT_NE(loaded.problem.find(c.named), std::string::npos) << c.what << ": " << loaded.problem;
    const auto aside = KeptAside(file);
    ASSERT_EQ(aside.size(), 1u) << c.what;
    EXPECT_EQ(aside.front(), loaded.keptAside) << c.what;
    EXPECT_EQ(Read(aside.front()), c.text) << c.what << ": the original is kept as it was";
    EXPECT_NE(loaded.problem.find(aside.front().string()), std::string::npos) << c.what << ": says where it went";
    EXPECT_EQ(Read(file), SettingsToJson(GameSettings{})) << c.what;
  }
}

// The two loads follow each other closely, so the stamped names must differ even then, or the
// second original would replace the first.
TEST_F(SettingsFile, ADamagedFileFoundTwiceKeepsBothOriginals) {
  Write(file, "nonsense");
  LoadSettings(file);
  Write(file, "more nonsense");
  LoadSettings(file);
  std::vector<std::string> kept;
  for (const auto& p : KeptAside(file)) kept.push_back(Read(p));
  // Directory order is not fixed; sorted, "more nonsense" comes before "nonsense".
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (std::vector<std::string>{"more nonsense", "nonsense"}));
}

// A number of the right kind but out of range is moved to the nearest limit, for example 170 to
// 110 and 5 to 30, and the file stays in use. The touch entry gives a scale and no offset, which
// is accepted, while an offset with one number is damage.
TEST_F(SettingsFile, ValuesOutsideTheirLimitsAreBroughtWithinThemAndUnknownKeysIgnored) {
  Write(file, R"({"fieldOfView": 170, "mouseSensitivity": -3, "musicVolume": 4, "frameRateCap": 5,
                  "qualityLevel": 9, "renderScale": 0.1, "touchLayout": {"Fire": {"scale": 10}},
                  "fromANewerGame": true})");
  const LoadedSettings loaded = LoadSettings(file);
  EXPECT_TRUE(loaded.problem.empty()) << loaded.problem;
  EXPECT_FLOAT_EQ(loaded.settings.fieldOfView, 110);
  EXPECT_FLOAT_EQ(loaded.settings.mouseSensitivity, 0.1f);
  EXPECT_FLOAT_EQ(loaded.settings.musicVolume, 1);
  EXPECT_EQ(loaded.settings.frameRateCap, 30);
  EXPECT_EQ(loaded.settings.qualityLevel, 2);
  EXPECT_FLOAT_EQ(loaded.settings.renderScale, 0.5f);
  EXPECT_FLOAT_EQ(loaded.settings.touchLayout.at("Fire").scale, 2);
  EXPECT_TRUE(KeptAside(file).empty()) << "a usable file is not damaged";
}

// Comparing `heard` with a single 110 shows that registering the listener does not call it and
// that one ApplySettings calls it once. The revision is compared with its earlier value, so the
// test does not depend on where the count starts.
TEST_F(SettingsFile, ApplyingTellsEveryListenerAtOnceAndRaisesTheRevision) {
  std::vector<float> heard;
  SettingsListener listener([&](const GameSettings& s) { heard.push_back(s.fieldOfView); });
  const int before = SettingsRevision();
  GameSettings s;
  s.fieldOfView = 300;  // brought within the limits before anyone hears it
  ApplySettings(s);
  EXPECT_EQ(heard, std::vector<float>{110});
  EXPECT_FLOAT_EQ(Settings().fieldOfView, 110);
  EXPECT_EQ(SettingsRevision(), before + 1);
  EXPECT_FALSE(std::filesystem::exists(file)) << "no file set: nothing written";
}

}  // namespace
}  // namespace hw::test
