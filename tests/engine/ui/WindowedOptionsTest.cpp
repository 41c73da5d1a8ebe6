// Checks of the windowed menu runs by keyboard and gamepad (tests/windowed/options_*.hws):
// every picture of the options screen, the pause panel and the screenshot note at the size
// its name gives, with its controls, texts and focus frame showing and nothing cut off;
// and the files the runs left: the settings kept, the bindings reset, the F12 picture.
#include "engine/input/Bindings.h"
#include "engine/input/Rebinding.h"
#include "engine/settings/SettingsFile.h"
#include "support/PictureChecks.h"
#include "support/Screenshot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

namespace hw::test {
namespace {

struct WindowedWork {
  std::filesystem::path shots, work;
};

std::optional<WindowedWork> WindowedRun() {
  const char* shots = std::getenv("HELLWAVE_WINDOWED_SHOTS");
  const char* work = std::getenv("HELLWAVE_WINDOWED_WORK");
  if (!shots || !work) return std::nullopt;
  return WindowedWork{shots, work};
}

std::string Read(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The focus frame's colour (engine/ui/UIFocus.cpp).
const Vec3 kFocusFrame(1.0f, 0.80f, 0.32f);

// One picture named NAME-WIDTHxHEIGHT[-...][-focus].png. Returns how many were checked.
int CheckPictures(const std::filesystem::path& shots, const std::string& size) {
  int checked = 0;
  for (const auto& entry : std::filesystem::directory_iterator(shots)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".png") continue;
    SCOPED_TRACE(name);
    EXPECT_NE(name.find("-" + size), std::string::npos) << "every picture of this run is at " << size;
    Screenshot pic;
    const std::string problem = LoadScreenshot(entry.path(), pic);
    EXPECT_TRUE(problem.empty()) << problem;
    if (!problem.empty()) continue;
    EXPECT_EQ(std::to_string(pic.width) + "x" + std::to_string(pic.height), size);
    ++checked;
    if (name.starts_with("Note-")) {
      // The screenshot note over the level, in its colour where the layout puts it.
      bool noted = false;
      for (const nlohmann::json& item : pic.items) {
        if (item["object"] != "ScreenNote" || item["kind"] != "label") continue;
        noted = true;
        EXPECT_GT(pic.CountNear(RectOf(item["box"]), kFocusFrame, 0.3f), 50) << "the note is not drawn";
        EXPECT_NE(item["text"].get<std::string>().find("Screenshot saved: hellwave-"), std::string::npos);
      }
      EXPECT_TRUE(noted);
      continue;
    }
    ExpectControlsAndTextsShow(pic);
    const Rect screen{0, 0, static_cast<float>(pic.width), static_cast<float>(pic.height)};
    int frameSides = 0;
    for (size_t i = 0; i < pic.items.size(); ++i) {
      const nlohmann::json& item = pic.items[i];
      const Rect rect = RectOf(item["rect"]);
      if (CoveredLater(pic.items, i, rect.center())) continue;
      const std::string path = item["object"].get<std::string>();
      if (item["kind"] == "rectangle" && item["button"].get<bool>()) {
        EXPECT_TRUE(screen.Contains(rect.min()) && rect.max().x <= screen.width + 0.5f &&
                    rect.max().y <= screen.height + 0.5f)
            << path << " is cut off by the edge of the window";
        const Vec3 colour(item["color"][0].get<float>(), item["color"][1].get<float>(), item["color"][2].get<float>());
        if (glm::distance(colour, kFocusFrame) < 0.02f &&
            std::min(rect.width, rect.height) <= 8) {
          ++frameSides;
          EXPECT_GE(pic.CountNear(rect, kFocusFrame, 0.15f), static_cast<int>(rect.width * rect.height * 0.3f))
              << "the focus frame of " << path << " is not drawn";
        }
      }
      // Screen texts have no place of their own to overflow (their rectangle is empty).
      if (item["kind"] == "label" && item.contains("box") && rect.width > 1) {
        const Rect box = RectOf(item["box"]);
        EXPECT_LE(box.width, rect.width + 1) << "text " << item["text"] << " of " << path << " overflows its place";
      }
    }
    if (name.find("-focus") != std::string::npos) {
      EXPECT_EQ(frameSides, 4) << "one button framed by the keyboard and gamepad focus";
    }
  }
  return checked;
}

TEST(WindowedOptionsKeyboard, ThePicturesShowTheMenusAndTheSettingAndTheScreenshotAreKept) {
  const std::optional<WindowedWork> run = WindowedRun();
  if (!run) GTEST_SKIP() << "run by the ctest case windowed/options_keyboard";
  EXPECT_GE(CheckPictures(run->shots, "1280x720"), 4);

  // The field of view stepped up twice on the options screen is in the settings file.
  GameSettings kept;
  std::string error;
  const std::filesystem::path settings = run->work / "config" / "hellwave" / "settings.json";
  ASSERT_TRUE(ParseSettings(Read(settings), settings.string(), kept, error)) << error;
  EXPECT_FLOAT_EQ(kept.fieldOfView, 75);

  // F12: one dated picture in the pictures folder's Hellwave/, without the tests' layout file.
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(run->work / "pictures" / "Hellwave")) {
    files.push_back(e.path().filename().string());
  }
  ASSERT_EQ(files.size(), 1u);
  EXPECT_TRUE(std::regex_match(files[0], std::regex(R"(hellwave-\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d\.png)"))) << files[0];
  Screenshot shot;
  const std::string problem = LoadScreenshot(run->work / "pictures" / "Hellwave" / files[0], shot, false);
  ASSERT_TRUE(problem.empty()) << problem;
  EXPECT_EQ(shot.width, 1280);
  // The log went to the state folder.
  EXPECT_TRUE(std::filesystem::exists(run->work / "state" / "hellwave" / "hellwave.log"));
}

TEST(WindowedOptionsGamepad, ThePicturesFitTheSmallWindowAndTheBindingsWereResetAndKept) {
  const std::optional<WindowedWork> run = WindowedRun();
  if (!run) GTEST_SKIP() << "run by the ctest case windowed/options_gamepad";
  EXPECT_GE(CheckPictures(run->shots, "854x480"), 4);
  const std::filesystem::path file = run->work / "config" / "hellwave" / "bindings.json";
  const LoadedBindings kept = ParseBindings(Read(file), file.string());
  ASSERT_TRUE(kept.error.empty()) << kept.error;
  EXPECT_EQ(kept.bindings, DefaultBindings()) << "the reset was kept in the file";
}

}  // namespace
}  // namespace hw::test
