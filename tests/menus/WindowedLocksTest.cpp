// Checks the pictures of tests/windowed/locked_names.hws: every lock overlay shown on the
// map, level and shop screens draws its padlock and, beside it, the name of what it
// locks, where the layout written beside the picture puts them; what is open shows no
// lock. Run by the ctest case windowed/locked_names, skipped otherwise.
#include "support/Screenshot.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

namespace hw {
namespace {

Rect RectOf(const nlohmann::json& j) { return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j[3].get<float>()}; }

struct Lock {
  Rect padlock;
  std::string name;
  Rect nameBox;
  Vec3 nameColor{0};
};

// The locks drawn in a picture, by the path of their overlay.
std::map<std::string, Lock> LocksOf(const test::Screenshot& shot) {
  std::map<std::string, Lock> locks;
  for (const nlohmann::json& item : shot.items) {
    const std::string path = item["object"].get<std::string>();
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) continue;
    const std::string overlay = path.substr(0, slash), part = path.substr(slash + 1);
    if (part == "Padlock" && item["kind"] == "rectangle") locks[overlay].padlock = RectOf(item["drawn"]);
    if (part == "Name" && item["kind"] == "label") {
      Lock& lock = locks[overlay];
      lock.name = item["text"].get<std::string>();
      lock.nameBox = RectOf(item["box"]);
      lock.nameColor = Vec3(item["color"][0].get<float>(), item["color"][1].get<float>(), item["color"][2].get<float>());
    }
  }
  std::erase_if(locks, [](const auto& entry) { return entry.second.padlock.width <= 0; });
  return locks;
}

void ExpectLocksShowNames(const char* picture, const std::vector<std::string>& names) {
  SCOPED_TRACE(picture);
  test::Screenshot shot;
  const std::string problem = test::LoadScreenshot(std::filesystem::path(std::getenv("HELLWAVE_WINDOWED_SHOTS")) / picture, shot);
  ASSERT_TRUE(problem.empty()) << problem;
  const std::map<std::string, Lock> locks = LocksOf(shot);
  std::vector<std::string> shown;
  for (const auto& [overlay, lock] : locks) {
    shown.push_back(lock.name);
    // The padlock in the theme's amber, and the name's glyphs in its own colour, beside it.
    EXPECT_GT(shot.CountNear(lock.padlock, {1, 0.8f, 0.32f}, 0.25f), static_cast<int>(lock.padlock.width * lock.padlock.height * 0.15f))
        << overlay << ": no padlock drawn";
    EXPECT_GT(shot.CountNear(lock.nameBox, lock.nameColor, 0.25f), static_cast<int>(lock.nameBox.width * lock.nameBox.height * 0.05f))
        << overlay << ": the name \"" << lock.name << "\" is not drawn";
    const bool beside = lock.padlock.max().x <= lock.nameBox.x + 2 || lock.padlock.y >= lock.nameBox.max().y - 2;
    EXPECT_TRUE(beside) << overlay << ": the padlock covers the name";
  }
  EXPECT_THAT(shown, ::testing::UnorderedElementsAreArray(names));
}

TEST(WindowedLocks, LocksShowThePadlockBesideTheNameOfWhatTheyLock) {
  if (!std::getenv("HELLWAVE_WINDOWED_SHOTS")) GTEST_SKIP() << "run by the ctest case windowed/locked_names";
  ExpectLocksShowNames("Maps.png", {"Town", "Hospital"});
  // Three levels open: the row's locks are those of levels 4 to 10.
  ExpectLocksShowNames("Levels.png", {"Level 4", "Level 5", "Level 6", "Level 7", "Level 8", "Level 9", "Level 10"});
  ExpectLocksShowNames("Weapons.png", {"Shotgun", "MP5", "AK47", "M4", "Sniper"});
  ExpectLocksShowNames("Weapons2.png", {"Bow", "Katana", "Grenade", "Shield"});
}

}  // namespace
}  // namespace hw
