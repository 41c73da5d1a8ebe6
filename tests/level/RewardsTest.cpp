// The kill rewards: each popup's text, its payment into the primary weapon's ammunition
// (capped at 999), "GoldLevel" and "Gold", and the gold counter redrawn.
#include "level/LevelFixture.h"

#include <gtest/gtest.h>

#include <climits>

namespace hw::test {
namespace {

// Activating a popup object is the whole trigger: within that call it writes its text, pays the
// weapon named by "Weapon", adds to both gold keys and redraws the counter. The tests therefore
// run one frame for scene start, set the amounts, activate the popup and check without another
// frame. That first frame matters, because scene start clears "GoldLevel". The remaining tests
// cover the popup's facing, a missing primary weapon and when the counter is redrawn.
TEST(Rewards, APopupPaysItsAmountIntoThePrimaryWeaponAndBothGoldKeys) {
  struct Case {
    const char* note;
    bool headshot;
    int score, weapon, weapon2, ammoBefore, ammoAfter, goldBefore;
    const char* text;
  } cases[] = {
      {"995 rounds reach the cap", false, 10, 5, 1, 995, 999, 100, "+10"},
      {"above the cap before, at it after", false, 10, 5, 1, 1200, 999, 100, "+10"},
      {"well below the cap", false, 10, 5, 1, 500, 510, 0, "+10"},
      {"989 + 10 is exactly the cap", false, 10, 6, 1, 989, 999, 0, "+10"},
      {"the headshot popup pays its own amount", true, 25, 6, 1, 100, 125, 40, "HEADSHOT \n +25"},
      {"a katana kill still refills the primary", false, 10, 3, 9, 300, 310, 0, "+10"},
      {"gold saturates at the 32-bit limit", false, 10, 2, 1, 0, 10, INT_MAX - 5, "+10"},
  };
  for (const Case& c : cases) {
    Level level(AtLevel(1, {{"Weapon", c.weapon}, {"Weapon2", c.weapon2}, {"Gold", c.goldBefore}}));
    level.Frames(1);
    WeaponBehavior& primary = *level.weapons[static_cast<size_t>(c.weapon)];
    primary.ammo = c.ammoBefore;
    const int secondaryAmmo = level.weapons[static_cast<size_t>(c.weapon2)]->ammo;
    // The cast gives both arms of the conditional one common type, so the shared checks can work
    // on either popup.
    KillPopup& popup = c.headshot ? static_cast<KillPopup&>(*level.headshot) : *level.score;
    // The two amounts differ so that a popup paying the other's score would show.
    level.score->score = 10;
    level.headshot->score = 25;
    popup.gameObject().SetActive(true);

    EXPECT_EQ(primary.ammo, c.ammoAfter) << c.note;
    EXPECT_EQ(level.weapons[static_cast<size_t>(c.weapon2)]->ammo, secondaryAmmo) << c.note;
    // The comparison comes before the addition to keep the test's own sum from overflowing:
    // INT_MAX - 5 is greater than INT_MAX - 10, so INT_MAX is expected.
    const int gold = c.goldBefore > INT_MAX - c.score ? INT_MAX : c.goldBefore + c.score;
    EXPECT_EQ(level.prefs.GetInt("Gold"), gold) << c.note;
    EXPECT_EQ(level.prefs.GetInt("GoldLevel"), c.score) << c.note;
    EXPECT_EQ(level.Text(level.gold->guiTextComponent), std::to_string(gold)) << c.note;
    EXPECT_EQ(popup.gameObject().GetComponent<TextMesh>()->text, c.text) << c.note;
    EXPECT_EQ(popup.weapon, c.weapon) << c.note;
  }
}

// Weapon 4 starts with 400 rounds, so the headshot makes 425 and the ordinary popup 435; neither
// replaces the other.
TEST(Rewards, TheOrdinaryAndTheHeadshotPopupOfOneZombiePayTheirOwnAmounts) {
  Level level(AtLevel(1, {{"Weapon", 4}}));
  level.Frames(1);
  level.score->score = 10;
  level.headshot->score = 25;
  level.headshot->gameObject().SetActive(true);
  EXPECT_EQ(level.prefs.GetInt("GoldLevel"), 25);
  EXPECT_EQ(level.weapons[4]->ammo, 425);
  level.score->gameObject().SetActive(true);
  EXPECT_EQ(level.prefs.GetInt("GoldLevel"), 35);
  EXPECT_EQ(level.weapons[4]->ammo, 435);
}

TEST(Rewards, APopupTurnsToTheCamera) {
  Level level(AtLevel(1));
  level.Frames(1);
  GameObject& camera = *level.world.Find("Main Camera");
  // The camera moves after the first frame, so the popup must find its direction when it is
  // activated.
  camera.transform.SetPosition({3, 1.6f, -4});
  GameObject& popup = level.score->gameObject();
  popup.SetActive(true);
  const Vec3 toCamera = glm::normalize(camera.transform.position() - popup.transform.position());
  // The dot product of two unit vectors is 1 when they point the same way.
  EXPECT_NEAR(glm::dot(popup.transform.forward(), toCamera), 1, 1e-4);
}

TEST(Rewards, WithoutAPrimaryWeaponThePopupStillPaysGold) {
  Level level(AtLevel(1));  // "Weapon" 0: the empty hands, which hold no entry here
  level.Frames(1);
  level.score->score = 10;
  level.score->gameObject().SetActive(true);
  EXPECT_EQ(level.prefs.GetInt("Gold"), 10);
  EXPECT_EQ(level.prefs.GetInt("GoldLevel"), 10);
}

TEST(Rewards, TheGoldCounterShowsTheGoldAtSceneStartAndIsNotRedrawnEveryFrame) {
  Level level(AtLevel(1, {{"Gold", 1234}}));
  level.Frames(1);
  EXPECT_EQ(level.Text(level.gold->guiTextComponent), "1234");
  // Writing the store directly leaves the counter stale; code that changes "Gold" has to call
  // UpdateGold for the new amount to show.
  level.prefs.SetInt("Gold", 5);
  level.Frames(3);
  EXPECT_EQ(level.Text(level.gold->guiTextComponent), "1234");
  level.gold->UpdateGold();
  EXPECT_EQ(level.Text(level.gold->guiTextComponent), "5");
}

TEST(Rewards, ANewLevelStartsTheLevelGoldAgainWhileTheGoldStays) {
  Level level(AtLevel(1, {{"Gold", 500}, {"GoldLevel", 180}}));
  level.Frames(1);
  EXPECT_EQ(level.prefs.GetInt("GoldLevel"), 0);
  EXPECT_EQ(level.prefs.GetInt("Gold"), 500);
}

}  // namespace
}  // namespace hw::test
