// Checks the pictures of the windowed gamepad and touch runs in City
// (tests/windowed/gamepad_city.hws and touch_city.hws): the gamepad's view moves and
// the touch kit stays hidden; the touch kit's buttons stand out where the layout puts
// them, its stick's knob follows the finger, and its move and look areas each keep to
// their half of the screen, clear of the buttons. The ctest cases windowed/gamepad_city
// and windowed/touch_city run the game under Xvfb, then these tests with
// HELLWAVE_WINDOWED_SHOTS naming the pictures' folder; without it they are skipped.
#include "support/Screenshot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace hw {
namespace {

constexpr std::string_view kKit = "PlayerTouchKit/";

// A screenshot with its layout, and the touch kit's controls in that layout.
struct Shot : test::Screenshot {
  // Object path (below the kit) -> rectangle.
  std::vector<std::pair<std::string, Rect>> KitControls() const {
    std::vector<std::pair<std::string, Rect>> out;
    for (const nlohmann::json& item : items) {
      const std::string path = item["object"].get<std::string>();
      if (item["kind"] != "rectangle" || !path.starts_with(kKit)) continue;
      const nlohmann::json& r = item["rect"];
      out.emplace_back(path.substr(kKit.size()),
                       Rect{r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>()});
    }
    return out;
  }
};

// Loads NAME.png and NAME.ui.json from the shots folder; a fatal failure when either is missing.
void Load(const char* name, Shot& shot) {
  const std::string problem = test::LoadWindowedShot(name, shot);
  ASSERT_TRUE(problem.empty()) << problem;
}

float MeanDifference(const Shot& a, const Shot& b) {
  if (a.rgba.size() != b.rgba.size()) return 1;
  double sum = 0;
  for (size_t i = 0; i < a.rgba.size(); ++i) sum += std::abs(int(a.rgba[i]) - int(b.rgba[i]));
  return static_cast<float>(sum / (255.0 * static_cast<double>(a.rgba.size())));
}

float Overlap(const Rect& a, const Rect& b) {
  const Vec2 low = glm::max(a.min(), b.min());
  const Vec2 high = glm::min(a.max(), b.max());
  return std::max(0.0f, high.x - low.x) * std::max(0.0f, high.y - low.y);
}

// PREFIXStart, PREFIXWalked and PREFIXTurned: walking up the street changes the picture a
// little, a turn of 120 degrees and a look up change it a lot; the touch kit stays hidden.
void ExpectWalkedAndTurned(const std::string& prefix) {
  Shot start, walked, turned;
  ASSERT_NO_FATAL_FAILURE(Load((prefix + "Start").c_str(), start));
  ASSERT_NO_FATAL_FAILURE(Load((prefix + "Walked").c_str(), walked));
  ASSERT_NO_FATAL_FAILURE(Load((prefix + "Turned").c_str(), turned));
  for (const Shot* shot : {&start, &walked, &turned}) {
    EXPECT_TRUE(shot->KitControls().empty()) << "the touch kit is drawn without a touch";
  }
  EXPECT_GT(MeanDifference(start, walked), 0.02f);
  EXPECT_GT(MeanDifference(walked, turned), 0.1f);
}

TEST(WindowedGamepad, TheViewWalksAndTurnsWhileTheTouchKitStaysHidden) {
  if (!std::getenv("HELLWAVE_WINDOWED_SHOTS")) GTEST_SKIP() << "run by the ctest case windowed/gamepad_city";
  ExpectWalkedAndTurned("Pad");
}

TEST(WindowedKeyboard, TheViewWalksAndTurnsWhileTheTouchKitStaysHidden) {
  if (!std::getenv("HELLWAVE_WINDOWED_SHOTS")) GTEST_SKIP() << "run by the ctest case windowed/keyboard_city";
  ExpectWalkedAndTurned("Keys");
}

TEST(WindowedTouch, TheKitIsDrawnWhereItsControlsAreAndItsAreasKeepClearOfTheButtons) {
  if (!std::getenv("HELLWAVE_WINDOWED_SHOTS")) GTEST_SKIP() << "run by the ctest case windowed/touch_city";
  Shot stick;
  ASSERT_NO_FATAL_FAILURE(Load("TouchStick", stick));
  const auto controls = stick.KitControls();
  const float w = static_cast<float>(stick.width), h = static_cast<float>(stick.height);
  Rect move, look;
  int buttons = 0;
  for (const auto& [name, rect] : controls) {
    if (name == "Move Stick") move = rect;
    if (name == "Look Area") look = rect;
  }
  ASSERT_GT(move.width * move.height, 0) << "no move stick in the layout";
  ASSERT_GT(look.width * look.height, 0) << "no look area in the layout";
  // The move stick is the left half, the look area the right; each a good part of the screen.
  EXPECT_LE(move.max().x, w / 2 + 1);
  EXPECT_GE(look.x, w / 2 - 1);
  EXPECT_LE(look.max().x, w + 1);
  EXPECT_EQ(Overlap(move, look), 0);
  for (const Rect& area : {move, look}) EXPECT_GT(area.width * area.height, 0.15f * w * h);

  for (const auto& [name, rect] : controls) {
    if (name == "Move Stick" || name == "Look Area") continue;
    SCOPED_TRACE(name);
    ++buttons;
    // A finger meant for the view never lands on a button, nor one meant for a button on the view.
    EXPECT_EQ(Overlap(rect, look), 0);
    EXPECT_EQ(Overlap(rect, move), 0);
    // Its face is lighter than the ring just around it.
    const Rect inside{rect.x + 8, rect.y + 8, rect.width - 16, rect.height - 16};
    float around = 0;
    for (const Rect& side : {Rect{rect.x - 10, rect.y, 8, rect.height}, Rect{rect.max().x + 2, rect.y, 8, rect.height},
                             Rect{rect.x, rect.y - 10, rect.width, 8}, Rect{rect.x, rect.max().y + 2, rect.width, 8}}) {
      around += stick.Brightness(side) / 4;
    }
    EXPECT_GT(stick.Brightness(inside), around + 0.05f);
  }
  EXPECT_GE(buttons, 8);

  // The finger landed at (0.3, 0.95) of the window from the top-left, on plain street, and
  // was dragged 108 pixels up, past the stick's range of 60: the knob sits 60 pixels above
  // the landing, lighter than the street beside it and than the landing point.
  const Vec2 knob(0.3f * w, (1 - 0.95f) * h + 60);
  const float atKnob = stick.Brightness({knob.x - 15, knob.y - 15, 30, 30});
  EXPECT_GT(atKnob, stick.Brightness({knob.x + 85, knob.y - 15, 30, 30}) + 0.05f) << "no knob where the finger is";
  EXPECT_GT(atKnob, stick.Brightness({knob.x - 15, knob.y - 75, 30, 30}) + 0.05f) << "the knob stayed at the landing";
}

}  // namespace
}  // namespace hw
