/*
 * Drives the player component through a small simulated world and checks its damage, aiming,
 * healing, HUD, sound, time, use, start and hunger rules. A test builds a PlayerFixture, whose
 * optional setup callback adds scene objects and sets fields, then runs a first frame in which the
 * player starts and copies its HUD templates. After that the test taps inputs, calls the
 * component's methods or writes its fields, and moves time on with Frames or Seconds. Results are
 * read from the component, the scene objects and the fixture's list of played sounds. Time limits
 * are often checked from both sides, just before and just after the moment.
 */
#include "PlayerFixture.h"

#include "platform/Physics.h"
#include "platform/PrefStore.h"
#include "platform/Screen.h"
#include "platform/UI.h"
#include "platform/UIElements.h"
#include "player/HealthTextDisplay.h"
#include "player/WeaponBehavior.h"

#include <gtest/gtest.h>

namespace hw::test {
namespace {

/// A blocking weapon (a shield) held but never run: its object stays inactive, so only the
/// values the health component reads matter.
WeaponBehavior& TestBlockWeapon(World& world, const char* name) {
  GameObject& object = world.CreateObject(name);
  // The object is switched off before the component is added, so the weapon is never active, not
  // even for a moment.
  object.SetActive(false);
  auto& weapon = object.AddComponent<WeaponBehavior>();
  weapon.zoomIsBlock = true;
  // Half of a blocked hit is taken off: a hit of 40 costs 20 and leaves 80 of 100 hit points.
  weapon.blockDefenseAmt = 0.5f;
  weapon.fireRate = 0.5f;
  // A swing at -16 is far more than the fire rate of 0.5 s before the start of the world, so no
  // test counts as just after a swing unless it sets this time itself.
  weapon.shootStartTime = -16;
  weapon.blockCoverage = 0.5f;
  weapon.canZoom = true;
  return weapon;
}

/// A drawer the use action reaches: counts the messages it gets.
class TestUsable : public Component {
 public:
  int pickUps = 0, activations = 0;
  GameObject* user = nullptr;
  void PickUpItem(GameObject* who) {
    ++pickUps;
    user = who;
  }
  void ActivateObject() { ++activations; }
  static void Describe(ComponentType<TestUsable>& t) {
    // The strings are the message names under which the use action finds these methods, so they
    // must match what the player sends.
    t.Op("PickUpItem", &TestUsable::PickUpItem).Op("ActivateObject", &TestUsable::ActivateObject);
  }
};
HW_REGISTER_COMPONENT(TestUsable);

/// HUD pieces as inactive scene objects the player copies, and the lose screen.
void AddHud(PlayerFixture& f) {
  // Has to run before the first frame, because the player makes its copies when it starts. The
  // copies are later looked up by these object names.
  World& w = f.world;
  GameObject& pain = w.CreateObject("PainFade");
  pain.AddComponent<Text>();
  pain.SetActive(false);
  // The health HUD: a shadow copy first (drawn under), then the text itself.
  GameObject& health = w.CreateObject("HealthHud");
  // The shadow comes first on purpose: a player that simply took the first display as its main
  // text would pick the wrong one, which the HUD tests can then tell.
  for (const char* name : {"Shadow", "Health"}) {
    GameObject& text = w.CreateObject(name, &health);
    text.AddComponent<ScreenText>();
    HealthTextDisplay& display = text.AddComponent<HealthTextDisplay>();
    display.textColor = std::string_view(name) == "Health" ? Color(0, 1, 0, 1) : Color(0, 0, 0, 1);
    // Only the main text changes colour with the hit points; the shadow stays black at any health.
    display.healthColors = std::string_view(name) == "Health";
  }
  health.SetActive(false);
  GameObject& lose = w.CreateObject("Lose");
  lose.SetActive(false);
  f.fps->painFadeObj = &pain;
  f.fps->healthGuiObj = &health;
  f.fps->lose = &lose;
}

// Checks the rule twice per case: in the free function HitPointsAfterHit, then through ApplyDamage
// on a running player, so the two cannot drift apart.
TEST(FPSPlayerDamage, AHitLargerThanTheHitPointsOfAPlayerAbove24LeavesExactly24) {
  struct Case {
    float hitPoints, damage, after;
    bool dies;
  };
  const Case cases[] = {
      {100, 150, 24, false},  // the rule
      {24, 150, -126, true},  // only above 24
      {100, 100, 0, true},    // the rule needs a hit larger than the hit points
      {30, 30, 0, true},
      {100, 30, 70, false},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(HitPointsAfterHit(c.hitPoints, c.damage), c.after);
    PlayerFixture f(AddHud);
    f.Frames(1);
    // Written after the first frame, so that starting the player cannot overwrite the case's
    // value.
    f.fps->hitPoints = c.hitPoints;
    f.fps->ApplyDamage(c.damage, nullptr, false);
    EXPECT_FLOAT_EQ(f.fps->hitPoints, c.after) << c.hitPoints << " hit by " << c.damage;
    // The lose screen appears about 2 s after death. The check at 1.9 s proves the delay, the one
    // at 2.1 s that it comes for a death and stays away for a survivor.
    f.Seconds(1.9);
    EXPECT_FALSE(f.fps->lose->activeSelf());
    f.Seconds(0.2);
    EXPECT_EQ(f.fps->lose->activeSelf(), c.dies) << c.hitPoints << " hit by " << c.damage;
  }
}

// The first hit of 150 stops at 24. The second finds the player not above 24, so the rule no
// longer helps: 24 - 30 is below zero and the player dies.
TEST(FPSPlayerDamage, AfterThe24RuleASecondHitKillsAndLaterHitsChangeNothing) {
  PlayerFixture f(AddHud);
  f.fps->showHpUnderZero = false;
  f.Frames(1);
  f.fps->ApplyDamage(150, nullptr, false);
  ASSERT_FLOAT_EQ(f.fps->hitPoints, 24);
  f.fps->ApplyDamage(30, nullptr, false);
  EXPECT_LT(f.fps->hitPoints, 1);
  EXPECT_EQ(std::count(f.sounds.begin(), f.sounds.end(), "audio/die.wav"), 0) << "no die clip set";
  // This hit lands on a dead player. It must not subtract again; it only leaves the shown value at
  // 0.
  f.fps->ApplyDamage(30, nullptr, false);
  EXPECT_FLOAT_EQ(f.fps->hitPoints, 0) << "without showHpUnderZero a dead player shows 0";
  f.fps->HealPlayer(50, false);
  EXPECT_FLOAT_EQ(f.fps->hitPoints, 0) << "no healing after death";
  f.Seconds(2.1);
  EXPECT_TRUE(f.fps->lose->activeSelf());
}

// The shield blocks when the attacker is in front, the last swing is older than the fire rate, and
// the hit is melee if the weapon blocks only melee. Blocked, 40 becomes 40 x 0.5 = 20 and leaves
// 80; otherwise the full 40 leaves 60 and the pain flash shows.
TEST(FPSPlayerDamage, BlockingReducesOnlyFrontalHitsOutsideTheWeaponsSwing) {
  struct Case {
    const char* what;
    Vec3 attackerAt;
    bool justSwung, onlyMelee, melee;
    float expected;
    bool painFlash;
  };
  const Case cases[] = {
      {"blocked in front", {0, 1, 5}, false, false, false, 80, false},
      {"from behind", {0, 1, -5}, false, false, false, 60, true},
      {"within the fire rate of a swing", {0, 1, 5}, true, false, false, 60, true},
      {"a ranged hit on a melee-only block", {0, 1, 5}, false, true, false, 60, true},
      {"a melee hit on a melee-only block", {0, 1, 5}, false, true, true, 80, false},
  };
  for (const Case& c : cases) {
    PlayerFixture f(AddHud);
    auto& weapon = TestBlockWeapon(f.world, "Shield");
    GameObject& zombie = f.world.CreateObject("Zombie");
    zombie.transform.SetPosition(c.attackerAt);
    f.Frames(1);
    f.fps->WeaponBehaviorComponent = &weapon;
    weapon.onlyBlockMelee = c.onlyMelee;
    // 0.1 s ago lies inside the fire rate of 0.5 s, so the block is not yet up again; -16 lies far
    // outside it.
    weapon.shootStartTime = c.justSwung ? f.Now() - 0.1f : -16;
    // Blocking is aiming with a weapon whose zoomIsBlock is set, so without this flag no case
    // would be blocked.
    f.fps->zoomed = true;
    // Counted against a baseline, so that other objects with the same name, such as the template,
    // do not pass for a flash.
    const int flashesBefore = f.CountObjects("PainFade");
    f.fps->ApplyDamage(40, &zombie, c.melee);
    EXPECT_FLOAT_EQ(f.fps->hitPoints, c.expected) << c.what;
    EXPECT_EQ(f.CountObjects("PainFade") > flashesBefore, c.painFlash) << c.what;
    EXPECT_FALSE(f.fps->blockState) << "without hitCancelsBlock the block state ends with the hit";
  }
}

// The hit that breaks the block is still reduced by it: 100 - 40 x 0.5 = 80. Afterwards aiming is
// off while blockState stays set, unlike with a weapon that keeps its block.
TEST(FPSPlayerDamage, AHitOnABlockThatCancelsEndsTheAiming) {
  PlayerFixture f(AddHud);
  auto& weapon = TestBlockWeapon(f.world, "Shield");
  weapon.hitCancelsBlock = true;
  GameObject& zombie = f.world.CreateObject("Zombie");
  zombie.transform.SetPosition({0, 1, 5});
  f.Frames(1);
  f.fps->WeaponBehaviorComponent = &weapon;
  f.fps->zoomed = true;
  f.fps->ApplyDamage(40, &zombie, true);
  EXPECT_FLOAT_EQ(f.fps->hitPoints, 80);
  EXPECT_TRUE(f.fps->blockState);
  EXPECT_FALSE(f.fps->zoomed);
}

TEST(FPSPlayerDamage, LowHealthOverlayComesOnAtOrBelow25AndRegenerationPast75ClearsIt) {
  PlayerFixture f(AddHud);
  f.fps->regenerateHealth = true;
  // The limit has to lie above 75, or regeneration would stop before the overlay could clear.
  f.fps->maxRegenHealth = 100;
  f.Frames(1);
  // Leaves exactly 25, the edge value, which still counts as low health.
  f.fps->ApplyDamage(75, nullptr, false);
  EXPECT_FLOAT_EQ(f.fps->hitPoints, 25);
  EXPECT_TRUE(f.fps->lowlife);
  f.Seconds(7 + 2.2);  // 25 + 25 per second × 2.2 s passes 75
  EXPECT_FALSE(f.fps->lowlife);
}

/// A weapon that aims rather than blocks, in the player's hands.
WeaponBehavior& HoldAimingRifle(PlayerFixture& f) {
  auto& weapon = TestBlockWeapon(f.world, "Rifle");
  // The shared helper makes a shield, so this one flag turns it into a weapon that aims. The
  // helper also runs the first frame, so callers must do any scene setup before calling it.
  weapon.zoomIsBlock = false;
  f.Frames(1);
  f.fps->WeaponBehaviorComponent = &weapon;
  return weapon;
}

// The same button works in two ways, told apart by how long it is down: up to 0.4 s toggles,
// longer aims only until release.
TEST(FPSPlayerAiming, ATapTogglesAimingAndALongHoldAimsOnlyWhileHeld) {
  PlayerFixture f;
  WeaponBehavior& weapon = HoldAimingRifle(f);
  f.Tap("Zoom");
  f.Frames(2);
  EXPECT_TRUE(f.fps->zoomed) << "a tap toggles aiming on";
  f.Tap("Zoom");
  f.Frames(2);
  EXPECT_FALSE(f.fps->zoomed) << "and off";

  f.Hold("Zoom");
  // One second is well past the 0.4 s limit, so the release must end the aiming instead of leaving
  // it toggled on.
  f.Seconds(1);
  EXPECT_TRUE(f.fps->zoomed) << "aims while held";
  f.Release("Zoom");
  f.Frames(2);
  EXPECT_FALSE(f.fps->zoomed) << "a hold longer than 0.4 s ends on release";

  weapon.canZoom = false;
  f.Tap("Zoom");
  f.Frames(2);
  EXPECT_FALSE(f.fps->zoomed) << "a weapon that cannot zoom";
}

TEST(FPSPlayerAiming, SprintingAndCrawlingEndTheAiming) {
  PlayerFixture f;
  HoldAimingRifle(f);
  f.Tap("Zoom");
  f.Frames(2);
  ASSERT_TRUE(f.fps->zoomed);
  // Sprinting needs movement, so Forward goes down first. It stays held to the end of the test,
  // which also makes the prone player crawl rather than lie still.
  f.Hold("Forward");
  f.Frames(2);
  f.Tap("Sprint");
  f.Frames(3);
  EXPECT_FALSE(f.fps->zoomed) << "running stops the aiming";

  f.Tap("Sprint");
  f.Frames(2);
  f.Tap("Prone");
  f.Seconds(0.5);
  f.Tap("Zoom");
  f.Frames(2);
  // Confirms that the player really is crawling; otherwise the check on aiming could pass for
  // another reason.
  EXPECT_TRUE(f.walker->proneMove);
  EXPECT_FALSE(f.fps->zoomed) << "no aiming while crawling";
}

TEST(FPSPlayerHealing, RegenerationWaitsSevenSecondsThenAdds25PerSecondUpToItsLimit) {
  PlayerFixture f(AddHud);
  f.fps->regenerateHealth = true;
  f.Frames(1);
  f.fps->hitPoints = 50;
  // The hit points were set by hand, not by a hit, so the time of the last damage has to be set
  // too; the seven seconds count from it.
  f.fps->timeLastDamaged = f.Now();
  f.Seconds(6.9);
  EXPECT_FLOAT_EQ(f.fps->hitPoints, 50);
  f.Seconds(1.1);  // 8 s since the hit: one second of regeneration
  // 50 + 25 x 1 s = 75. The tolerance of 0.6 is 0.024 s of regeneration, room for the step in
  // which it begins.
  EXPECT_NEAR(f.fps->hitPoints, 75, 0.6f);
  f.Seconds(3);
  EXPECT_GE(f.fps->hitPoints, 100);
  // Regeneration stops once the limit is reached but does not cut the last step back to it, so the
  // value may end slightly above 100.
  EXPECT_LT(f.fps->hitPoints, 100.6f) << "regeneration stops at maxRegenHealth";
}

TEST(FPSPlayerHealing, HealingStopsAtTheMaximumAndHungerDamageBypassesHitRules) {
  PlayerFixture f(AddHud);
  f.Frames(1);
  // 100 + 150 would be 250; the maximum of 200 cuts it.
  f.fps->HealPlayer(150, false);
  EXPECT_FLOAT_EQ(f.fps->hitPoints, 200);
  f.fps->hitPoints = 30;
  const int flashes = f.CountObjects("PainFade");
  // A negative heal is how hunger takes hit points. It reaches 25, where a hit through ApplyDamage
  // would turn on the low health overlay, yet lowlife stays false and no flash appears.
  f.fps->HealPlayer(-5, true);
  EXPECT_FLOAT_EQ(f.fps->hitPoints, 25);
  EXPECT_EQ(f.CountObjects("PainFade"), flashes) << "hunger damage shows no hit effects";
  EXPECT_FALSE(f.fps->lowlife);
}

TEST(FPSPlayerHud, HealthTextRoundsHalvesToEvenAndIsColouredByHitPoints) {
  struct Case {
    float hitPoints;
    bool showNegative;
    const char* text;
  };
  // Halves go to the even neighbour: 99.5 to 100, but 98.5 to 98 and 0.5 to 0. Rounding halves up
  // would give 99 and 1. Negative values show as 0 unless showNegative is set.
  const Case cases[] = {{99.5f, true, "Health : 100"}, {98.5f, true, "Health : 98"}, {0.5f, true, "Health : 0"},
                        {1.5f, true, "Health : 2"},    {98.4f, true, "Health : 98"}, {-3, false, "Health : 0"},
                        {-3, true, "Health : -3"},     {-2.5f, true, "Health : -2"}};
  for (const Case& c : cases) EXPECT_EQ(HealthLabel(c.hitPoints, c.showNegative), c.text) << c.hitPoints;

  const Color own{0, 1, 0, 1};
  // The bands include their upper edge: red up to 25, yellow up to 40, and the text's own colour
  // above that.
  EXPECT_EQ(HealthColor(25, own), Color(1, 0, 0, 1));
  EXPECT_EQ(HealthColor(25.5f, own), Color(1, 1, 0, 1));
  EXPECT_EQ(HealthColor(40, own), Color(1, 1, 0, 1));
  EXPECT_EQ(HealthColor(40.5f, own), own);

  PlayerFixture f(AddHud);
  f.Frames(1);
  ASSERT_NE(f.fps->HealthText, nullptr);
  ASSERT_NE(f.fps->HealthText2, nullptr);
  EXPECT_EQ(f.fps->HealthText->gameObject().name(), "Health") << "picked by name, not by order";
  const ScreenText* text = f.fps->HealthText->gameObject().GetComponent<ScreenText>();
  const ScreenText* shadow = f.fps->HealthText2->gameObject().GetComponent<ScreenText>();
  EXPECT_EQ(text->text, "Health : 100");
  EXPECT_EQ(text->color, own);
  // 150 is larger than 100 hit points, so the player keeps 24, which falls in the red band.
  f.fps->ApplyDamage(150, nullptr, false);
  EXPECT_EQ(text->text, "Health : 24");
  EXPECT_EQ(text->color, Color(1, 0, 0, 1));
  EXPECT_EQ(shadow->text, "Health : 24");
  EXPECT_EQ(shadow->color, Color(0, 0, 0, 1)) << "the shadow keeps its own colour";
}

// 24.8 and 25.2 both round to 25 but lie on either side of the red limit. A display that skipped
// its work whenever the number stayed the same would keep the wrong colour.
TEST(FPSPlayerHud, TheColourFollowsTheHitPointsEvenWhenTheShownNumberStaysTheSame) {
  PlayerFixture f(AddHud);
  f.Frames(1);
  const ScreenText* text = f.fps->HealthText->gameObject().GetComponent<ScreenText>();
  f.fps->HealthText->Show(24.8f);
  EXPECT_EQ(text->text, "Health : 25");
  EXPECT_EQ(text->color, Color(1, 0, 0, 1));
  f.fps->HealthText->Show(25.2f);
  EXPECT_EQ(text->text, "Health : 25");
  EXPECT_EQ(text->color, Color(1, 1, 0, 1));
}

TEST(FPSPlayerHud, WithoutADisplayNamedHealthTheFirstIsTheTextAndTheSecondItsCopy) {
  // The rename is done on the template, before the first frame, so the copy already carries the
  // new name when the player chooses its displays.
  PlayerFixture f([](PlayerFixture& p) {
    AddHud(p);
    for (const auto& child : p.fps->healthGuiObj->children()) {
      if (child->name() == "Health") child->SetName("Main");
    }
  });
  f.Frames(1);
  ASSERT_NE(f.fps->HealthText, nullptr);
  ASSERT_NE(f.fps->HealthText2, nullptr);
  EXPECT_EQ(f.fps->HealthText->gameObject().name(), "Shadow");
  EXPECT_EQ(f.fps->HealthText2->gameObject().name(), "Main");
}

TEST(FPSPlayerHud, HealthTextIsPlacedBySizeFractionsAndRedrawnOnlyWhenItsNumberOrTheWidthChanges) {
  PlayerFixture f(AddHud);
  // Set before the first frame, when the text is first placed. The expected offset is 42.5 by 37.5
  // pixels.
  Screen::SetSize(1000, 500);
  f.Frames(1);
  HealthTextDisplay* display = f.fps->HealthText;
  ASSERT_NE(display, nullptr);
  ScreenText* text = display->gameObject().GetComponent<ScreenText>();
  EXPECT_NEAR(text->pixelOffset.x, 0.0425f * 1000, 1e-3);
  EXPECT_NEAR(text->pixelOffset.y, 0.075f * 500, 1e-3);
  EXPECT_EQ(text->fontSize, 16) << "0.032 x 500";

  // The same shown number leaves the text alone (a script or a later part may move it).
  text->pixelOffset = Vec2(7, 7);
  // 99.6 still rounds to 100, so the label does not change and the offset of 7 by 7 set above must
  // survive.
  f.fps->hitPoints = 99.6f;
  f.fps->UpdateHealthHud();
  f.Frames(1);
  EXPECT_EQ(text->pixelOffset, Vec2(7, 7));
  // A new width places it again, at the new size.
  Screen::SetSize(1920, 1080);
  f.Frames(1);
  EXPECT_NEAR(text->pixelOffset.x, 0.0425f * 1920, 1e-3);
  EXPECT_EQ(text->fontSize, 35) << "0.032 x 1080 = 34.56";
  // The screen size is static and outlives the fixture, so tests that run later in the same
  // process start from this size.
  Screen::SetSize(1280, 720);
}

// A hit above 30 plays the big sound whatever health is left: 100 - 31 = 69. A small hit does so
// only when it leaves less than 40, as in 45 - 10 = 35. Under water the drowning sound replaces
// the little one.
TEST(FPSPlayerSounds, PainSoundsFollowTheHitAndComeAtMostOnceInHalfASecond) {
  struct Case {
    const char* what;
    float hitPoints, damage;
    bool underWater;
    const char* expected;
  };
  const Case cases[] = {
      {"a small hit", 100, 10, false, "little"},
      {"a hit above 30", 100, 31, false, "big"},
      {"a small hit below 40 hit points", 45, 10, false, "big"},
      {"under water", 100, 10, true, "drown"},
  };
  for (const Case& c : cases) {
    PlayerFixture f([](PlayerFixture& p) {
      p.fps->painLittle = AssetRef{"little"};
      p.fps->painBig = AssetRef{"big"};
      p.fps->painDrown = AssetRef{"drown"};
    });
    f.Frames(1);
    f.fps->hitPoints = c.hitPoints;
    f.walker->holdingBreath = c.underWater;
    f.fps->ApplyDamage(c.damage, nullptr, false);
    f.fps->ApplyDamage(1, nullptr, false);  // too soon for another
    ASSERT_EQ(f.sounds.size(), 1u) << c.what;
    EXPECT_EQ(f.sounds[0], c.expected) << c.what;
    // The longest gap between pain sounds is 0.75 s, so after 0.76 s the next hit must be heard.
    f.Seconds(0.76);
    f.fps->ApplyDamage(1, nullptr, false);
    EXPECT_EQ(f.sounds.size(), 2u) << c.what << ": the next one after at most 0.75 s";
  }
}

TEST(FPSPlayerSounds, DeathPlaysTheDrowningClipUnderWater) {
  for (bool drowning : {false, true}) {
    PlayerFixture f([](PlayerFixture& p) {
      p.fps->die = AssetRef{"die"};
      p.fps->dieDrown = AssetRef{"dieDrown"};
    });
    f.Frames(1);
    f.walker->drowning = drowning;
    // Equal to the hit points, not larger, so the rule that leaves 24 does not apply and one hit
    // kills. With no pain clips set, the death clip is the sound to look for.
    f.fps->ApplyDamage(100, nullptr, false);
    EXPECT_EQ(f.sounds.back(), drowning ? "dieDrown" : "die");
    EXPECT_EQ(std::count(f.sounds.begin(), f.sounds.end(), f.sounds.back()), 1);
  }
}

TEST(FPSPlayerTime, RestartMapFadesOutAndReloadsTheLevelAtNormalSpeed) {
  PlayerFixture f(AddHud);
  f.Frames(1);
  // Starts from slow motion, so the check after RestartMap shows that the time scale is put back
  // to 1 at once, without easing.
  f.Tap("Bullet Time");
  f.Seconds(1);
  FPSPlayer* before = f.fps;
  f.Hold("Fire");
  f.Frames(1);
  f.fps->RestartMap();
  EXPECT_EQ(f.world.time.timeScale, 1);
  EXPECT_TRUE(f.fps->restarting);
  f.Frames(1);
  EXPECT_FALSE(f.controls->fireHold) << "no firing while the level restarts";
  f.Seconds(1.9);
  EXPECT_EQ(f.world.FindComponent<FPSPlayer>(), before);
  f.Seconds(0.2);
  // The player is looked up again because the reload replaces the old level's component. A new one
  // could get the same address, so the test checks its restarting flag rather than comparing
  // pointers.
  FPSPlayer* after = f.world.FindComponent<FPSPlayer>();
  ASSERT_NE(after, nullptr);
  EXPECT_FALSE(after->restarting) << "a fresh level";
}

TEST(FPSPlayerTime, PausingTwiceReturnsToThePreviousTimeScaleIncludingSlowMotion) {
  PlayerFixture f(AddHud);
  GameObject& menu = f.world.CreateObject("PauseMenu");
  menu.SetActive(false);
  f.fps->pausemenu = &menu;
  f.Frames(1);

  f.Tap("Pause");
  EXPECT_EQ(f.world.time.timeScale, 0);
  EXPECT_TRUE(f.fps->paused);
  EXPECT_TRUE(menu.activeSelf());
  f.Frames(5);
  f.Tap("Pause");
  EXPECT_EQ(f.world.time.timeScale, 1);
  EXPECT_FALSE(menu.activeSelf());

  f.Tap("Bullet Time");
  f.Seconds(1);
  // Remembers the slowed scale. Resuming has to give back this value, not 1.
  const float slow = f.world.time.timeScale;
  ASSERT_LT(slow, 1);
  f.Tap("Pause");
  EXPECT_EQ(f.world.time.timeScale, 0);
  // Slow motion must not go on easing during the pause, or the scale after resuming would differ
  // from the remembered one.
  f.Frames(10);
  f.Tap("Pause");
  EXPECT_FLOAT_EQ(f.world.time.timeScale, slow);
  EXPECT_FALSE(f.fps->paused);
}

TEST(FPSPlayerTime, SlowMotionEasesTheTimeScaleAndThePhysicsStepAndBackToOne) {
  PlayerFixture f;
  f.Frames(1);
  f.Tap("Bullet Time");
  EXPECT_TRUE(f.fps->bulletTimeActive);
  EXPECT_FLOAT_EQ(f.walker->moveSpeedMult, 2);
  // Three seconds is long enough for the easing to finish, so exact end values can be compared.
  // The physics step shrinks with the time scale: 0.02 x 0.35 = 0.007. The speed multiplier, by
  // contrast, doubles at once.
  f.Seconds(3);
  EXPECT_FLOAT_EQ(f.world.time.timeScale, 0.35f);
  EXPECT_FLOAT_EQ(f.world.time.fixedDeltaTime, 0.02f * 0.35f);
  f.Tap("Bullet Time");
  f.Seconds(3);
  EXPECT_FLOAT_EQ(f.world.time.timeScale, 1);
  EXPECT_FLOAT_EQ(f.world.time.fixedDeltaTime, 0.02f);
  EXPECT_FLOAT_EQ(f.walker->moveSpeedMult, 1);
}

TEST(FPSPlayerTime, ALevelLeftInSlowMotionHandsTheNextOneTheNormalPhysicsStep) {
  PlayerFixture f;
  // An empty scene: nothing in it can set the physics step, so a normal value there must have been
  // restored as the old level went away.
  f.scenes.scenes["Next"] = [](World&) {};
  // The first round reloads the level, the second leaves it. Had the reload kept 0.007 as its
  // normal step, the second slow motion would give 0.007 x 0.35 and fail the assertion below.
  for (int level = 0; level < 2; ++level) {
    f.Frames(1);
    f.Tap("Bullet Time");
    f.Seconds(3);
    // The second time round: the reloaded level took 0.02 s as its normal step.
    ASSERT_FLOAT_EQ(f.world.time.fixedDeltaTime, 0.02f * 0.35f) << "level " << level;
    f.world.time.timeScale = 0;  // paused, or the results screen: slow motion stops easing
    f.world.LoadSceneNow(level == 0 ? "Level" : "Next");
    EXPECT_FLOAT_EQ(f.world.time.fixedDeltaTime, 0.02f) << "after level " << level;
  }
}

TEST(FPSPlayerTime, ActivateBulletTimeEndsAfterItsDurationAndDoesNotRestartWhileOn) {
  PlayerFixture f;
  f.Frames(1);
  f.fps->ActivateBulletTime(1);
  EXPECT_TRUE(f.fps->bulletTimeActive);
  f.fps->ActivateBulletTime(100);  // already on: nothing
  f.Seconds(0.5);                  // scaled time runs slower than this
  EXPECT_TRUE(f.fps->bulletTimeActive);
  // Even counted wholly at a scale of 0.35, a duration of 1 s lasts about 2.9 s, so it is over by
  // now. Had the second call taken effect, slow motion would still be on.
  f.Seconds(4);
  EXPECT_FALSE(f.fps->bulletTimeActive);
}

TEST(FPSPlayerUse, AUseTapOnAUsableObjectSendsPickUpOnceAndAHoldSendsNothing) {
  // Declared before the fixture because the ray cast callback keeps references to these pointers
  // and runs in later frames.
  GameObject* drawer = nullptr;
  TestUsable* usable = nullptr;
  PlayerFixture f([&](PlayerFixture& p) {
    drawer = &p.world.CreateObject("Drawer");
    drawer->SetTag("Usable");
    usable = &drawer->AddComponent<TestUsable>();
    // Stands in for the physics ray cast, so the drawer needs no collider. It reports a hit
    // whatever the ray's direction, and checks the length asked for: 2.1 - 0.24 = 1.86.
    p.fps->useRayCast = [&](const Ray&, float distance, LayerMask) -> std::optional<UseRayHit> {
      EXPECT_NEAR(distance, 2.1f - 0.24f, 1e-4) << "reach plus the height modifier";
      return UseRayHit{drawer, {0, 1, 1}};
    };
  });
  f.Frames(1);
  f.Tap("Use");
  f.Frames(1);
  EXPECT_EQ(usable->pickUps, 1);
  EXPECT_EQ(usable->activations, 1);
  EXPECT_EQ(usable->user, f.player);
  EXPECT_EQ(f.fps->objToPickup, nullptr) << "the use is spent: a pickup that takes itself away is not pointed at";
  f.Frames(10);
  EXPECT_EQ(usable->pickUps, 1);

  f.Hold("Use");
  f.Seconds(1);
  f.Release("Use");
  f.Frames(2);
  EXPECT_EQ(usable->pickUps, 1) << "a long hold is not a use";

  // The ray still hits the drawer, so the missing tag is the only thing that can stop this use.
  drawer->SetTag("Untagged");
  f.Tap("Use");
  f.Frames(1);
  EXPECT_EQ(usable->pickUps, 1) << "only objects tagged Usable";
}

TEST(FPSPlayerStart, TheSoldierObjectShowsOnlyWhenItWasBought) {
  for (int key : {0, 1, 2}) {
    GameObject* soldier = nullptr;
    PlayerFixture f([&](PlayerFixture& p) {
      // Stored before the first frame, since the player reads it when it starts. Only the value 1
      // counts as bought; 2 does not.
      p.world.prefs().SetInt("Soldier", key);
      soldier = &p.world.CreateObject("Soldier");
      soldier->SetActive(false);
      p.fps->Soldier = soldier;
    });
    f.Frames(1);
    EXPECT_EQ(soldier->activeSelf(), key == 1) << "Soldier = " << key;
  }
}

TEST(FPSPlayerStart, TheLevelFadesInFromBlackOverTwoSecondsAndTheLayerSwitchesAreSet) {
  PlayerFixture f([](PlayerFixture& p) {
    GameObject& fade = p.world.CreateObject("LevelFade");
    fade.AddComponent<Text>();
    fade.SetActive(false);
    p.fps->levelLoadFadeObj = &fade;
  });
  f.Frames(1);
  // Searches anew on each call, since the fade removes its own object and a kept pointer would
  // dangle. Objects already marked destroyed are passed over.
  auto fadeCopy = [&]() -> Text* {
    for (Text* t : f.world.FindComponents<Text>()) {
      if (t->gameObject().name() == "LevelFade" && !t->gameObject().destroyed()) return t;
    }
    return nullptr;
  };
  ASSERT_NE(fadeCopy(), nullptr);
  EXPECT_NEAR(fadeCopy()->color.w, 1, 0.02f);
  EXPECT_EQ(fadeCopy()->color.x, 0) << "black";
  f.Seconds(1);
  // Halfway through the two seconds, a steady fade from 1 to 0 has reached 0.5.
  EXPECT_NEAR(fadeCopy()->color.w, 0.5f, 0.03f);
  f.Seconds(1.1);
  EXPECT_EQ(fadeCopy(), nullptr) << "the fade removes itself";

  Physics& physics = PhysicsOf(f.world);
  for (auto [a, b] : {std::pair{11, 12}, {12, 12}, {8, 2}, {8, 13}, {8, 12}, {8, 11}, {8, 10}})
    EXPECT_TRUE(physics.GetIgnoreLayerCollision(a, b)) << a << " and " << b;
  // Shows that only chosen pairs ignore each other, not everything on layer 11.
  EXPECT_FALSE(physics.GetIgnoreLayerCollision(11, 0)) << "the player still stands on the scenery";
}

TEST(FPSPlayerHud, TheHitMarkerShowsBrieflyAfterAHitWithOneSound) {
  PlayerFixture f([](PlayerFixture& p) {
    GameObject& marker = p.world.CreateObject("Marker");
    marker.AddComponent<Text>();
    marker.SetActive(false);
    p.fps->hitmarkerGuiObj = &marker;
    p.fps->hitMarker = AssetRef{"tick"};
  });
  f.Frames(1);
  ASSERT_NE(f.fps->hitmarkerGuiObjInstance, nullptr);
  EXPECT_FALSE(f.fps->hitmarkerGuiObjInstance->activeSelf());
  f.fps->UpdateHitTime();
  f.Frames(1);
  EXPECT_TRUE(f.fps->hitmarkerGuiObjInstance->activeSelf());
  f.Seconds(0.2);
  // The marker is up for several frames, but the sound must play once per hit, not once per frame.
  EXPECT_EQ(std::count(f.sounds.begin(), f.sounds.end(), "tick"), 1);
  f.Seconds(0.2);
  EXPECT_FALSE(f.fps->hitmarkerGuiObjInstance->activeSelf());
}

TEST(FPSPlayerStart, TheRigLeavesItsParentWhichIsDestroyed) {
  // Built by hand instead of with the fixture, because here the player needs a parent. The world
  // holds pointers to the scenes and the input, so both are declared before it and outlive it.
  InputState input;
  FunctionScenes scenes;
  World world{World::Services{nullptr, &scenes, &input, {}}};
  scenes.scenes["S"] = [](World& w) {
    GameObject& rig = w.CreateObject("Rig");
    w.CreateObject("Player", &rig).AddComponent<FPSPlayer>();
    w.CreateObject("Main Camera", &rig);
  };
  world.LoadSceneNow("S");
  world.Frame(0.02);
  world.Frame(0.02);
  EXPECT_EQ(world.Find("Rig", true), nullptr);
  ASSERT_NE(world.Find("Player"), nullptr);
  EXPECT_EQ(world.Find("Player")->parent(), nullptr);
  // The camera was a child of the rig too; it survives only because it is detached before the rig
  // is destroyed.
  EXPECT_NE(world.Find("Main Camera"), nullptr);
}

TEST(FPSPlayerNeeds, HungerIsOffUnlessTheSceneTurnsItOnThenRisesAndStarves) {
  PlayerFixture off(AddHud);
  // At one point every 7 s, 30 s would bring four points if hunger were on.
  off.Seconds(30);
  EXPECT_EQ(off.fps->hungerPoints, 0);

  PlayerFixture f(AddHud);
  f.fps->usePlayerHunger = true;
  f.Frames(1);
  f.Seconds(7.1);
  EXPECT_FLOAT_EQ(f.fps->hungerPoints, 1);
  f.fps->hungerPoints = 99;
  // Stops on the very frame in which hunger reaches 100, so the immediate cost of 5 can be seen
  // before the next one. The limit of 400 frames makes a counter that never rises fail the test
  // rather than hang it.
  for (int i = 0; i < 400 && f.fps->hungerPoints < 100; ++i) f.Frames(1);
  EXPECT_FLOAT_EQ(f.fps->hungerPoints, 100);
  EXPECT_FLOAT_EQ(f.fps->hitPoints, 95) << "starving begins at once";
  f.Seconds(2.9);
  EXPECT_FLOAT_EQ(f.fps->hitPoints, 95);
  f.Seconds(0.2);
  EXPECT_FLOAT_EQ(f.fps->hitPoints, 90) << "then costs 5 every 3 s";
  f.fps->UpdateHunger(-250);
  EXPECT_FLOAT_EQ(f.fps->hungerPoints, 0) << "clamped at 0";
  // Like the health bands, these include their upper edge: own colour up to 65, yellow up to 85,
  // red above.
  EXPECT_EQ(NeedColor(65, Color(1)), Color(1));
  EXPECT_EQ(NeedColor(85, Color(1)), Color(1, 1, 0, 1));
  EXPECT_EQ(NeedColor(86, Color(1)), Color(1, 0, 0, 1));
}

/// Hears the message "Die" on the player object, beside the player component.
class TestDeathListener : public Component {
 public:
  int heard = 0;
  void Die() { ++heard; }
  // Makes Die reachable as a message by name. A direct call to the player's own Die does not pass
  // through here, which is how the test tells the two apart.
  static void Describe(ComponentType<TestDeathListener>& t) { t.Op("Die", &TestDeathListener::Die); }
};
HW_REGISTER_COMPONENT(TestDeathListener);

/// A HUD template for a need's text: a Text in its own colour.
GameObject& NeedHud(World& w, const char* name) {
  GameObject& hud = w.CreateObject(name);
  // Blue is neither the yellow nor the red of the warning bands, so a return to the template's own
  // colour can be recognised.
  hud.AddComponent<Text>().color = Color(0, 0, 1, 1);
  hud.SetActive(false);
  return hud;
}

TEST(FPSPlayerNeeds, HungerAndThirstRiseTheSameWayAndOnlyAStarvingDeathIsSentAsAMessage) {
  struct Case {
    const char* what;
    bool hunger;
    const char* label;
    int messagesHeard;  // a parched death calls Die directly: nothing else on the object hears it
  };
  const Case cases[] = {{"hunger", true, "Hunger", 1}, {"thirst", false, "Thirst", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestDeathListener* listener = nullptr;
    PlayerFixture f([&](PlayerFixture& p) {
      AddHud(p);
      listener = &p.player->AddComponent<TestDeathListener>();
      (c.hunger ? p.fps->hungerGuiObj : p.fps->thirstGuiObj) = &NeedHud(p.world, "NeedHud");
      (c.hunger ? p.fps->usePlayerHunger : p.fps->usePlayerThirst) = true;
    });
    f.Frames(1);
    // A reference, so the code below reads and writes the player's live counter for whichever need
    // the case is about.
    float& points = c.hunger ? f.fps->hungerPoints : f.fps->thirstPoints;
    const Text* text = c.hunger ? f.fps->HungerText : f.fps->ThirstText;
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, std::string(c.label) + " : 0");
    EXPECT_EQ(c.hunger ? f.fps->ThirstText : f.fps->HungerText, nullptr) << "the other need is off";

    f.Seconds(7.1);
    EXPECT_FLOAT_EQ(points, 1) << "one point every 7 s";
    points = 85;
    (c.hunger ? f.fps->UpdateHunger(1) : f.fps->UpdateThirst(1));
    EXPECT_EQ(text->text, std::string(c.label) + " : 86");
    EXPECT_EQ(text->color, Color(1, 0, 0, 1)) << "red above 85";
    (c.hunger ? f.fps->UpdateHunger(-21) : f.fps->UpdateThirst(-21));
    EXPECT_EQ(text->color, Color(0, 0, 1, 1)) << "its own colour up to 65";

    // Chosen so that three costs of 5 kill: 12 to 7 at once, to 2 after 3 s, and below 1 after 3 s
    // more.
    f.fps->hitPoints = 12;
    (c.hunger ? f.fps->UpdateHunger(100) : f.fps->UpdateThirst(100));
    f.Frames(1);
    EXPECT_FLOAT_EQ(f.fps->hitPoints, 7) << "at the maximum: 5 at once";
    f.Seconds(3.1);
    EXPECT_FLOAT_EQ(f.fps->hitPoints, 2) << "and 5 every 3 s";
    f.Seconds(3.1);
    EXPECT_LT(f.fps->hitPoints, 1);
    EXPECT_EQ(listener->heard, c.messagesHeard);
    f.Seconds(2.1);
    EXPECT_TRUE(f.fps->lose->activeSelf()) << "either way the player dies";
  }
}

/// The colours of the pain copies (the flash and the overlay) shown now.
std::vector<Color> PainCopies(PlayerFixture& f) {
  std::vector<Color> colours;
  for (Text* text : f.world.FindComponents<Text>()) {
    // The inactive template has the same name, so the check for active objects keeps it out of the
    // list.
    if (text->gameObject().name() == "PainFade" && text->gameObject().activeSelf()) colours.push_back(text->color);
  }
  return colours;
}

TEST(FPSPlayerHud, ThePainFlashIsDamageOverFiveInThePainHueAndTheLowHealthOverlayIsInItsOwnColour) {
  struct Case {
    const char* what;
    float damage;
    Color painColor;
    std::optional<Color> fadeColor;  // set by the scene; unset, the default
    float flashAlpha;
    std::optional<Color> overlay;  // the overlay left once the flash has faded
  };
  const Color red{0.8f, 0, 0, 1};
  const Color halfRed{0.8f, 0, 0, 0.5f};
  // The flash's opacity is damage / 5, at most 1: a hit of 2 gives 0.4, while 20 would give 4 and
  // is capped. A hit of 80 leaves 20 hit points, low enough for the overlay, which ignores the
  // pain colour.
  const Case cases[] = {
      {"a hit of 2", 2, red, {}, 0.4f, {}},
      {"a hit of 5", 5, red, {}, 1, {}},
      {"a hit of 20 is capped at 1", 20, red, {}, 1, {}},
      {"the pain colour's alpha does not scale the flash", 2, halfRed, {}, 0.4f, {}},
      {"a hit leaving 20: the overlay is white at full opacity", 80, halfRed, {}, 1, Color(1, 1, 1, 1)},
      {"a scene's own overlay colour", 80, red, Color(0.6f, 0, 0, 0.3f), 1, Color(0.6f, 0, 0, 0.3f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlayerFixture f(AddHud);
    f.fps->PainColor = c.painColor;
    // Written only when the case has a colour, so the other cases test the component's own
    // default, white.
    if (c.fadeColor) f.fps->painFadeColor = *c.fadeColor;
    f.Frames(1);
    f.fps->ApplyDamage(c.damage, nullptr, false);
    // Read before another frame runs, while the flash still has its full starting opacity.
    const std::vector<Color> shown = PainCopies(f);
    ASSERT_EQ(shown.size(), c.overlay ? 2u : 1u) << "the flash, and the overlay at 25 or below";
    // The flash is the first copy made.
    EXPECT_EQ(shown[0], Color(c.painColor.x, c.painColor.y, c.painColor.z, c.flashAlpha));
    f.Seconds(0.8);  // the flash fades out and goes
    const std::vector<Color> left = PainCopies(f);
    ASSERT_EQ(left.size(), c.overlay ? 1u : 0u);
    if (c.overlay) {
      EXPECT_EQ(left[0], *c.overlay);
    }
  }
}

TEST(FPSPlayerHud, ThePainPictureShowsOnTheFlashAndTheLowHealthOverlayWhenSet) {
  for (bool withPicture : {false, true}) {
    SCOPED_TRACE(withPicture);
    const Texture pain = Texture::Solid(Color(1, 0, 0, 1));
    PlayerFixture f([&](PlayerFixture& p) {
      // A plain rectangle: the template's own picture is none.
      GameObject& fade = p.world.CreateObject("PainImage");
      fade.AddComponent<Image>();
      fade.SetActive(false);
      p.fps->painFadeObj = &fade;
      if (withPicture) p.fps->painTexture = pain;
    });
    f.Frames(1);
    f.fps->ApplyDamage(80, nullptr, false);  // a flash, and the overlay at 20 hit points
    int copies = 0;
    for (Image* image : f.world.FindComponents<Image>()) {
      if (image->gameObject().name() != "PainImage" || !image->gameObject().activeSelf()) continue;
      ++copies;
      // Without a picture the copies must keep the template's empty one.
      EXPECT_EQ(image->sprite, withPicture ? pain : Texture());
    }
    // Guards the loop above, which would pass without checking anything if it found no copies.
    EXPECT_EQ(copies, 2) << "the flash and the overlay";
  }
}

}  // namespace
}  // namespace hw::test
