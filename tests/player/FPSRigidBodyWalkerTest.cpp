/*
 * Drives a simulated player through scripted input and compares its speed, stance, stamina, jumps,
 * falls, breath and health with fixed numbers. Each test builds its own PlayerFixture, usually
 * runs a second so the player settles on the floor, then presses buttons and advances frames.
 * Input set through the fixture takes effect only when frames run, so each press is followed by
 * frames before the walker's flags are read. Values that must be in place before the scene starts
 * go in the configure callback, while others are written straight to the components.
 */
#include "PlayerFixture.h"

#include "player/WeaponBehavior.h"

#include <gtest/gtest.h>

namespace hw::test {
namespace {

/// Horizontal distance the player covers in `seconds`. [Units: world units]
float Covered(PlayerFixture& f, double seconds) {
  // This is the straight-line distance between start and end, not the path length, so it equals
  // the speed only for a one-second run in a constant direction. Height is dropped, so falling or
  // a capsule resize adds nothing.
  const Vec3 a = f.player->transform.position();
  f.Seconds(seconds);
  const Vec3 b = f.player->transform.position();
  return glm::length(Vec2(b.x - a.x, b.z - a.z));
}

TEST(FPSRigidBodyWalkerSpeed, EachStanceAndDirectionWalksAtItsSpeedWithinTwoPercent) {
  struct Case {
    const char* what;
    std::vector<const char*> held;
    const char* tapFirst;  // a stance or sprint tap before walking
    float expected;        // units per second
  };
  // The diagonal expects 4, the same as forward: two held directions must not add up to 4 * 1.414,
  // about 5.66. The tolerance scales with the case, from about 0.02 for prone to 0.18 for
  // sprinting.
  const Case cases[] = {
      {"forward", {"Forward"}, nullptr, 4},
      {"sprinting", {"Forward"}, "Sprint", 9},
      {"backward", {"Back"}, nullptr, 2.4f},
      {"strafing only sideways", {"Right"}, nullptr, 3.2f},
      {"crouched", {"Forward"}, "Crouch", 2.2f},
      {"prone", {"Forward"}, "Prone", 0.99f},
      {"diagonally", {"Forward", "Left"}, nullptr, 4},
  };
  for (const Case& c : cases) {
    PlayerFixture f;
    f.Seconds(1);
    for (const char* b : c.held) f.Hold(b);
    // The direction is already held for two frames when the tap comes, so a sprint is asked for by
    // a player who is walking.
    f.Frames(2);
    if (c.tapFirst) f.Tap(c.tapFirst);
    // This wait and the measured second use about 2.5 s of sprint, half of the 5 s of stamina, so
    // the sprinting case is measured before it runs out.
    f.Seconds(1.5);  // speed factors ease in at 1 per second
    const float speed = Covered(f, 1);
    EXPECT_NEAR(speed, c.expected, 0.02f * c.expected) << c.what;
  }
}

TEST(FPSRigidBodyWalkerSpeed, AStickInsideTheDeadZoneDoesNotMoveAndAFullOneWalksAtFullSpeed) {
  PlayerFixture f;
  f.Seconds(1);
  // 0.2 lies under the 0.25 dead zone, so a settled player should stay in place apart from
  // rounding.
  f.Axis("Joystick Move Y", 0.2f);
  EXPECT_LT(Covered(f, 1), 1e-4f);
  f.Axis("Joystick Move Y", 1);
  f.Seconds(0.5);
  EXPECT_NEAR(Covered(f, 1), 4, 0.08f);
}

TEST(FPSRigidBodyWalkerSpeed, AFullStickDiagonalWalksAtFullSpeedAsTheKeysDiagonalDoes) {
  struct Case {
    const char* what;
    std::vector<const char*> held;
    Vec2 stick;
    float expected;  // units per second
  };
  // The corner (1, 1) has length 1.414 and must be held to 1. The half-way stick has length
  // 0.6364, which the dead zone rescales to 0.3864 / 0.75 = 0.515, so about 2.06 units per second
  // are expected.
  const Case cases[] = {
      {"stick fully deflected on the diagonal", {}, {-0.7071f, 0.7071f}, 4},
      {"stick in its corner (longer than 1)", {}, {1, 1}, 4},
      {"keys on the diagonal", {"Forward", "Left"}, {0, 0}, 4},
      {"stick half way on the diagonal", {}, {0.45f, 0.45f}, 4 * (0.6364f - 0.25f) / 0.75f},
  };
  for (const Case& c : cases) {
    PlayerFixture f;
    f.Seconds(1);
    for (const char* b : c.held) f.Hold(b);
    f.Axis("Joystick Move X", c.stick.x);
    f.Axis("Joystick Move Y", c.stick.y);
    f.Seconds(1.5);
    EXPECT_NEAR(Covered(f, 1), c.expected, 0.02f * c.expected) << c.what;
  }
}

TEST(FPSRigidBodyWalkerSpeed, ButtonsAndStickTogetherAreNoFasterThanEither) {
  PlayerFixture f;
  f.Seconds(1);
  // Key and stick each ask for 1 forward. Their plain sum of 2 would give about 8 units per
  // second, so 4 shows that the total is limited.
  f.Hold("Forward");
  f.Axis("Joystick Move Y", 1);
  f.Seconds(0.5);
  EXPECT_NEAR(Covered(f, 1), 4, 0.08f);
}

TEST(FPSRigidBodyWalkerSprint, ATapTogglesTheSprintASecondTapStopsItAndALongHoldEndsOnRelease) {
  PlayerFixture f;
  f.WalkForwardAndTapSprint();
  f.Seconds(1);
  EXPECT_TRUE(f.walker->sprintActive);
  f.Tap("Sprint");
  // Tap returns with the button just released, and the extra frames let the toggle reach the
  // walker before the flag is read.
  f.Frames(2);
  EXPECT_FALSE(f.walker->sprintActive);

  f.Hold("Sprint");
  f.Seconds(0.6);
  EXPECT_TRUE(f.walker->sprintActive) << "sprints while held";
  f.Release("Sprint");
  f.Frames(2);
  EXPECT_FALSE(f.walker->sprintActive) << "a hold longer than 0.4 s ends on release";
}

TEST(FPSRigidBodyWalkerSprint, HoldAndToggleModesFollowTheirDelay) {
  struct Case {
    SprintMode mode;
    bool afterTap;      // sprinting after a short tap
    bool afterLongHold; // sprinting after a 1 s hold is released
  };
  // Hold sprints only during the press, Toggle keeps the state that a press switched on, and Both
  // toggles on a short press but ends a long one on release.
  const Case cases[] = {{SprintMode::Hold, false, false}, {SprintMode::Toggle, true, true}, {SprintMode::Both, true, false}};
  for (const Case& c : cases) {
    PlayerFixture f([&](PlayerFixture& p) { p.walker->sprintMode = c.mode; });
    f.Seconds(1);
    f.Hold("Forward");
    f.Frames(2);
    f.Tap("Sprint");
    f.Frames(3);
    EXPECT_EQ(f.walker->sprintActive, c.afterTap) << "mode " << static_cast<int>(c.mode);
    // Toggle and Both are still sprinting after the first tap. Ending that here makes the long
    // hold start from walking in all three modes.
    if (f.walker->sprintActive) {
      f.Tap("Sprint");  // back to walking before the long hold
      f.Frames(3);
    }
    f.Hold("Sprint");
    f.Seconds(1);
    EXPECT_TRUE(f.walker->sprintActive) << "every mode sprints while the press lasts";
    f.Release("Sprint");
    f.Frames(3);
    EXPECT_EQ(f.walker->sprintActive, c.afterLongHold) << "mode " << static_cast<int>(c.mode);
  }
}

TEST(FPSRigidBodyWalkerSprint, ACrouchPressEndsTheSprintAndASprintStandsACrouchedPlayerUp) {
  PlayerFixture f;
  f.WalkForwardAndTapSprint();
  f.Frames(3);
  ASSERT_TRUE(f.walker->sprintActive);
  f.Tap("Crouch");
  EXPECT_TRUE(f.walker->crouched);
  EXPECT_FALSE(f.walker->sprintActive);
  f.Frames(2);
  // The fixture has no ceiling unless a test sets one, so there is room to stand and the sprint
  // can clear the crouch.
  f.Tap("Sprint");
  f.Frames(3);
  EXPECT_FALSE(f.walker->crouched) << "with room, a sprint stands the player up";
  EXPECT_TRUE(f.walker->sprintActive);
}

TEST(FPSRigidBodyWalkerSprint, StaminaLastsFiveSecondsThenRefillsAtOnceThreeSecondsAfterStopping) {
  PlayerFixture f;
  f.fps->catchBreath = AssetRef{"audio/breath.wav"};
  f.WalkForwardAndTapSprint();
  // The two waits bracket the 5 s of stamina: at 4.8 s the run is still at full speed, and at 5.2
  // s it is over.
  f.Seconds(4.8);
  EXPECT_TRUE(f.walker->canRun);
  EXPECT_NEAR(f.GroundSpeed(), 9, 0.05f);
  f.Seconds(0.4);
  EXPECT_FALSE(f.walker->sprintActive) << "stamina used up";
  EXPECT_TRUE(f.walker->staminaDepleted);
  EXPECT_EQ(std::count(f.sounds.begin(), f.sounds.end(), "audio/breath.wav"), 1);
  const float stopped = f.walker->sprintStopTime;

  // A sprint press one second into the wait must neither start a run nor bring any stamina back.
  f.Seconds(1);
  f.Tap("Sprint");
  f.Frames(5);
  EXPECT_FALSE(f.walker->canRun) << "no sprint before the refill";
  EXPECT_FLOAT_EQ(f.walker->staminaForSprintAmt, 0);

  while (f.Now() - stopped < 2.9f) f.Frames(1);
  EXPECT_FLOAT_EQ(f.walker->staminaForSprintAmt, 0);
  // The loop above stops within a frame of 2.9 s after the stamp, so this step crosses the 3 s
  // mark. Stamina reads 0 before it and the full 5 after it, which a gradual refill would not
  // give.
  f.Seconds(0.2);
  EXPECT_FLOAT_EQ(f.walker->staminaForSprintAmt, 5) << "refilled at once";
  f.Tap("Sprint");
  f.Frames(3);
  EXPECT_TRUE(f.walker->canRun);
}

TEST(FPSRigidBodyWalkerSprint, TheEndOfARunIsStampedOnceOnTheFirstStepAfterIt) {
  PlayerFixture f;
  f.WalkForwardAndTapSprint();
  f.Seconds(1);
  ASSERT_TRUE(f.walker->canRun);
  EXPECT_FALSE(f.walker->sprintStopState) << "running: the stop is not stamped yet";
  f.Tap("Sprint");  // a tap toggles the sprint off, at the next step
  f.Frames(1);
  ASSERT_FALSE(f.walker->canRun);
  EXPECT_TRUE(f.walker->sprintStopState);
  const float stopped = f.walker->sprintStopTime;
  // The stamp may be up to one frame older than the current time; the small extra term covers
  // float rounding.
  EXPECT_NEAR(stopped, f.Now(), PlayerFixture::kFrame + 1e-4);
  f.Seconds(1);
  EXPECT_FLOAT_EQ(f.walker->sprintStopTime, stopped) << "walking on does not stamp it again";
}

TEST(FPSRigidBodyWalkerSprint, WithoutTheRefillWaitEachTimeTheStaminaRunsOutCatchesBreathAgain) {
  PlayerFixture f;
  f.fps->catchBreath = AssetRef{"audio/breath.wav"};
  f.walker->sprintRegenWait = false;
  f.WalkForwardAndTapSprint();
  // 5.5 s outlasts the 5 s of stamina, and the 6 s of walking below is enough to fill it again.
  // Two exhausted runs must give two breath sounds, so a refill has to rearm the sound.
  f.Seconds(5.5);
  EXPECT_FALSE(f.walker->sprintActive) << "stamina used up";
  f.Seconds(6);  // refilled while walking
  EXPECT_FLOAT_EQ(f.walker->staminaForSprintAmt, 5);
  f.Tap("Sprint");
  f.Seconds(5.5);
  EXPECT_FALSE(f.walker->sprintActive);
  EXPECT_EQ(std::count(f.sounds.begin(), f.sounds.end(), "audio/breath.wav"), 2);
}

// A weapon that counts the reload checks the walker asks of it during a sprint; its object
// stays inactive, so it does nothing else.
class TestReloadWeapon : public WeaponBehavior {
 public:
  int checks = 0;
  bool CheckForReload() override {
    ++checks;
    return false;
  }
};

TEST(FPSRigidBodyWalkerSprint, AReloadPressDuringASprintIsCheckedOnceWhateverTheStepsPerFrame) {
  // Two physics steps a frame, and about two frames a step.
  for (const float step : {0.01f, 0.035f}) {
    SCOPED_TRACE(step);
    PlayerFixture f([step](PlayerFixture& p) {
      p.world.time.fixedDeltaTime = step;
      GameObject& held = p.world.CreateObject("Weapon");
      // The object is switched off before the component is added, so the weapon never sits on an
      // active object.
      held.SetActive(false);
      p.fps->WeaponBehaviorComponent = &held.AddComponent<TestReloadWeapon>();
    });
    auto* weapon = static_cast<TestReloadWeapon*>(f.fps->WeaponBehaviorComponent);
    f.Seconds(1);
    f.Hold("Forward");
    f.Hold("Sprint");  // a short press, held over several steps: the sprint toggles on
    // Five frames are 0.1 s, under the 0.4 s limit, so the release leaves the sprint on. At 0.035
    // s per step a one-frame tap could fall between two steps.
    f.Frames(5);
    f.Release("Sprint");
    f.Seconds(1);
    ASSERT_TRUE(f.walker->sprintActive);
    for (int press = 0; press < 4; ++press) {
      // The tap is down for one frame, which spans two steps at 0.01 s and possibly none at 0.035
      // s. Reading the press separately in each step could therefore count 8 checks or fewer than
      // 4.
      f.Tap("Reload");
      f.Frames(3);
    }
    EXPECT_EQ(weapon->checks, 4);
  }
}

TEST(FPSRigidBodyWalkerSprint, FireWhileSprintingEndsTheSprint) {
  PlayerFixture f;
  f.WalkForwardAndTapSprint();
  f.Seconds(1);
  ASSERT_TRUE(f.walker->canRun);
  f.Hold("Fire");
  f.Frames(2);
  EXPECT_FALSE(f.walker->sprintActive);
  f.Release("Fire");
  f.Seconds(1);
  EXPECT_NEAR(f.GroundSpeed(), 4, 0.05f) << "back to walking";
}

/// Runs frames until the player has landed from a jump (at most 3 s).
void UntilLanded(PlayerFixture& f) {
  // Reaching the limit is not reported here, so a caller that depends on the landing has to assert
  // grounded itself.
  for (int i = 0; i < 150 && (f.walker->jumping || !f.walker->grounded); ++i) f.Frames(1);
}

TEST(FPSRigidBodyWalkerJump, AJumpWithinTheAntiBunnyHopTimeOfLandingIsRefused) {
  PlayerFixture f;
  f.Seconds(1);
  f.Tap("Jump");
  f.Frames(2);
  EXPECT_TRUE(f.walker->jumping);
  EXPECT_GT(f.physics.velocity.y, 0);
  UntilLanded(f);
  ASSERT_TRUE(f.walker->grounded);
  f.Seconds(0.2);
  f.Tap("Jump");
  f.Frames(2);
  EXPECT_FALSE(f.walker->jumping) << "0.2 s after landing";
  EXPECT_LE(f.physics.velocity.y, 0.01f);
  // The refused press and its frames took 0.06 s, so the next press comes about 0.56 s after
  // landing. A refused jump must not start the wait again.
  f.Seconds(0.3);
  f.Tap("Jump");
  f.Frames(2);
  EXPECT_TRUE(f.walker->jumping) << "0.5 s after landing";
}

TEST(FPSRigidBodyWalkerJump, HoldingJumpJumpsOnceAndTheJumpHasTheCorrectedTakeOffSpeed) {
  PlayerFixture f;
  f.fps->jumpfx = AssetRef{"hop"};
  f.Seconds(1);
  EXPECT_NEAR(f.walker->jumpSpeed, 4 / 1.12f, 1e-4) << "4 becomes about 3.57";
  f.Hold("Jump");
  int takeOffs = 0;
  float topSpeed = 0;
  bool rising = false;
  // 200 frames are 4 s, while the jump lasts about 1.7 s. That leaves over two seconds on the
  // ground in which a still-held button could wrongly jump again.
  for (int i = 0; i < 200; ++i) {
    f.Frames(1);
    const bool up = f.physics.velocity.y > 0.1f;
    // Counts changes from not rising to rising, so one ascent over many frames is one take-off.
    if (up && !rising) ++takeOffs;
    rising = up;
    topSpeed = std::max(topSpeed, f.physics.velocity.y);
  }
  EXPECT_EQ(takeOffs, 1);
  EXPECT_EQ(std::count(f.sounds.begin(), f.sounds.end(), "hop"), 1) << "one jump sound per jump";
  // jumpSpeed enters as a height: sqrt(2 * 3.571 * 9.81) is about 8.37. Two steps of gravity take
  // off 0.39, so the fastest sampled speed is about 7.98.
  EXPECT_NEAR(topSpeed, std::sqrt(2 * (4 / 1.12f) * 9.81f) - 2 * 9.81f * 0.02f, 0.05f);
}

TEST(FPSRigidBodyWalkerFall, FallsCostTwiceTheirHeightPastFiveAndAHalfButNothingIntoWater) {
  struct Case {
    float height;
    bool water;
    float hitPointsAfter;
  };
  // Past 5.5 the whole height counts, not just the excess: 6 costs 12 and leaves 88, and 10 costs
  // 20 and leaves 80.
  const Case cases[] = {{5, false, 100}, {6, false, 88}, {6, true, 100}, {10, false, 80}};
  for (const Case& c : cases) {
    PlayerFixture f([&](PlayerFixture& p) {
      // The position is the capsule's centre and half its height is 1, so the feet start exactly
      // the given height above the floor.
      p.player->transform.SetPosition({0, 1 + c.height, 0});
      p.walker->inWater = c.water;
    });
    f.Seconds(3);
    EXPECT_TRUE(f.walker->grounded);
    EXPECT_NEAR(f.fps->hitPoints, c.hitPointsAfter, 1e-3) << "a fall of " << c.height << (c.water ? " into water" : "");
    EXPECT_EQ(f.walker->fallingDistance, 0);
  }
}

TEST(FPSRigidBodyWalkerFall, LandingsSoundByTheGroundsTagOncePerTimeInTheAir) {
  struct Case {
    const char* what;
    float fallHeight;  // 0: a jump from the floor
    const char* groundTag;
    bool water;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"a jump onto wood", 0, "Wood", false, {"wood"}},
      {"a jump onto metal", 0, "Metal", false, {"metal"}},
      {"a 3-unit fall onto stone", 3, "Stone", false, {"stone"}},
      {"a fall onto an untagged floor", 3, "", false, {"dirt"}},
      {"a fall onto glass takes the dirt sound", 3, "Glass", false, {"dirt"}},
      {"a jump onto a water-tagged surface", 0, "Water", false, {"splash"}},
      {"a 1.5-unit drop without a jump", 1.5f, "Stone", false, {}},
      {"a jump inside a water volume", 0, "Stone", true, {}},
  };
  for (const Case& c : cases) {
    PlayerFixture f([&](PlayerFixture& p) {
      p.player->transform.SetPosition({0, 1 + c.fallHeight, 0});
      p.physics.groundTag = c.groundTag;
      p.walker->inWater = c.water;
      p.walker->landDirt = AssetRef{"dirt"};
      p.walker->landWood = AssetRef{"wood"};
      p.walker->landMetal = AssetRef{"metal"};
      p.walker->landStone = AssetRef{"stone"};
      p.walker->landWater = AssetRef{"splash"};
    });
    f.Seconds(2);
    if (c.fallHeight == 0) {
      f.Tap("Jump");
      f.Seconds(2);
    }
    // The whole list is compared, so a repeated landing sound or one from the initial settling
    // fails the case too.
    EXPECT_EQ(f.sounds, c.expected) << c.what;
  }
}

TEST(FPSRigidBodyWalkerWater, UnderWaterTheFirstFifteenSecondsAreFreeThenSevenEveryOneAndThreeQuarterSeconds) {
  PlayerFixture f;
  f.fps->gasp = AssetRef{"audio/gasp.wav"};
  f.Seconds(1);
  f.walker->holdingBreath = true;
  // The checks bracket each limit: drowning starts between 9.9 and 10.1 s, and the first 7 points
  // go between 14.9 and 15.1 s. Later losses follow at intervals of about 1.75 s.
  f.Seconds(9.9);
  EXPECT_FALSE(f.walker->drowning);
  f.Seconds(0.2);
  EXPECT_TRUE(f.walker->drowning) << "after 15 / 1.5 s";
  f.Seconds(4.8);
  EXPECT_FLOAT_EQ(f.fps->hitPoints, 100);
  f.Seconds(0.2);
  EXPECT_FLOAT_EQ(f.fps->hitPoints, 93);
  f.Seconds(1.65);
  EXPECT_FLOAT_EQ(f.fps->hitPoints, 93);
  f.Seconds(0.1);
  EXPECT_FLOAT_EQ(f.fps->hitPoints, 86);
  f.Seconds(1.75);
  EXPECT_FLOAT_EQ(f.fps->hitPoints, 79);
  EXPECT_TRUE(f.walker->hideWeapon);

  f.walker->holdingBreath = false;
  f.Frames(2);
  EXPECT_FALSE(f.walker->drowning);
  EXPECT_EQ(std::count(f.sounds.begin(), f.sounds.end(), "audio/gasp.wav"), 1);
}

TEST(FPSRigidBodyWalkerStance, CrouchedUnderALowCeilingStaysCrouchedUntilThereIsRoom) {
  PlayerFixture f;
  f.Seconds(1);
  f.Tap("Crouch");
  EXPECT_TRUE(f.walker->crouched);
  f.Seconds(1);
  EXPECT_NEAR(f.physics.height, 1.25f, 1e-4);
  // 1.5 lies between the crouched height of 1.25 and the standing height of 2, so the player fits
  // crouched but cannot rise.
  f.physics.ceiling = 1.5f;
  f.Tap("Crouch");
  f.Frames(2);
  EXPECT_TRUE(f.walker->crouched);
  f.Hold("Jump");
  f.Frames(2);
  EXPECT_TRUE(f.walker->crouched) << "jump cannot stand up either";
  f.Release("Jump");
  f.physics.ceiling.reset();
  f.Seconds(0.5);
  f.Tap("Crouch");
  EXPECT_FALSE(f.walker->crouched);
  // The crouched flag clears within the tap's frame, but the capsule is given a second to grow
  // back to 2.
  f.Seconds(1);
  EXPECT_NEAR(f.physics.height, 2, 1e-4);
}

TEST(FPSRigidBodyWalkerStance, FromProneCrouchCrouchesProneStandsAndJumpStands) {
  struct Case {
    const char* press;
    bool crouched, prone;
  };
  const Case cases[] = {{"Crouch", true, false}, {"Prone", false, false}, {"Jump", false, false}};
  for (const Case& c : cases) {
    PlayerFixture f;
    f.Seconds(1);
    f.Tap("Prone");
    ASSERT_TRUE(f.walker->prone);
    f.Frames(2);
    f.Tap(c.press);
    f.Frames(1);
    EXPECT_EQ(f.walker->crouched, c.crouched) << c.press;
    EXPECT_EQ(f.walker->prone, c.prone) << c.press;
    EXPECT_FALSE(f.walker->jumping) << "standing up from prone is not a jump";
  }
}

TEST(FPSRigidBodyWalkerStance, CrouchButtonLooksFollowTheStance) {
  // The configure callback fills both pointers while the fixture is being constructed, so they are
  // valid once it returns.
  GameObject* on = nullptr;
  GameObject* off = nullptr;
  PlayerFixture f([&](PlayerFixture& p) {
    on = &p.world.CreateObject("CrouchOn");
    off = &p.world.CreateObject("CrouchOff");
    p.walker->crouchtrue = on;
    p.walker->crouchfalse = off;
  });
  f.Frames(1);
  EXPECT_FALSE(on->activeSelf());
  EXPECT_TRUE(off->activeSelf());
  f.Tap("Crouch");
  EXPECT_TRUE(on->activeSelf());
  EXPECT_FALSE(off->activeSelf());
}

TEST(FPSRigidBodyWalkerStance, ProneLookingUpMoreThan25DegreesCannotCrawl) {
  PlayerFixture f;
  f.Seconds(1);
  f.Tap("Prone");
  ASSERT_TRUE(f.walker->prone);
  f.look->rotationY = 30;
  f.Hold("Forward");
  f.Seconds(0.5);
  EXPECT_LT(Covered(f, 1), 1e-3f);
  // Forward is still held, so lowering the view is enough to crawl again. The bound of 0.5 is
  // about half the prone speed of 0.99.
  f.look->rotationY = 10;
  f.Seconds(1);
  EXPECT_GT(Covered(f, 1), 0.5f);
}

TEST(FPSRigidBodyWalkerDeath, AtOneHitPointThePlayerStandsStillButStillLooksAround) {
  struct Case {
    float hitPoints;
    bool moves, looks;
  };
  for (const Case& c : {Case{1.5f, true, true}, Case{1, false, true}, Case{0.5f, false, false}}) {
    PlayerFixture f;
    f.Seconds(1);
    // Writing the value directly bypasses ApplyDamage, so the result depends on the hit points
    // alone: moving needs more than 1, while looking still works at exactly 1.
    f.fps->hitPoints = c.hitPoints;
    f.Hold("Forward");
    f.Seconds(1);
    EXPECT_EQ(f.GroundSpeed() > 1, c.moves) << c.hitPoints;
    EXPECT_EQ(f.look->enabled(), c.looks) << c.hitPoints;
  }
}

TEST(FPSRigidBodyWalkerDeath, ADeadPlayerStopsAndItsLookIsSwitchedOff) {
  PlayerFixture f;
  f.Seconds(1);
  f.Hold("Forward");
  f.Seconds(1);
  f.fps->ApplyDamage(200, nullptr, false);
  // The second hit lands on a player who is already dead and must not undo the stop or the
  // disabled look.
  f.fps->ApplyDamage(200, nullptr, false);
  f.Seconds(1);
  EXPECT_LT(Covered(f, 1), 1e-3f);
  EXPECT_FALSE(f.look->enabled());
}

}  // namespace
}  // namespace hw::test
