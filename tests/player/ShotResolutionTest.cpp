// What pellets, sweeps, arrows, grenades and blasts touch and deliver.
#include "ShotFixture.h"
#include "WeaponFixture.h"

#include "props/AppleFall.h"

#include <gtest/gtest.h>

#include <cmath>

namespace hw::test {
namespace {

using S = ShotLevel;
using L = ZombieLevel;

// A zombie with a lot of hit points, so no hit knocks it down, standing `z` ahead.
GameObject& ToughZombie(S& f, float z = 10) {
  ZombieOptions o;
  o.position = {0, 0, z};
  // Far above the largest damage dealt to such a zombie here, so the loss of hit points can be
  // read as the exact damage.
  o.initialHitPoints = 20000;
  GameObject& zombie = f.level.Zombie(o);
  // The tag goes on the body parts, since those are the objects a shot touches, and it selects the
  // flesh effect and sound.
  for (LocationDamage* part : zombie.GetComponentsInChildren<LocationDamage>()) part->gameObject().SetTag("Flesh");
  f.level.Seconds(0.1);
  // Stops whatever the AI began in the 0.1 s before, so the zombie stays where the test aims.
  L::Ai(zombie).StopAllSequences();
  return zombie;
}

// Gives the position at the time of the call, so it must be asked after the zombie has settled.
// The zombie has to have a "Hips/Chest" child, as the result is used unchecked.
Vec3 ChestOf(GameObject& zombie) { return zombie.FindChild("Hips/Chest")->transform.position(); }

TEST(ShotResolution, EightPelletsIntoOneZombieDamageItEightTimesStampTheMarkerOnceAndBleedOnce) {
  S f;
  GameObject& zombie = ToughZombie(f);
  f.AimAt(ChestOf(zombie));
  f.weapon->damage = 10;
  const float before = L::Damage(zombie).hitPoints;
  // An old time and a marker state of true are both values the hit has to overwrite, so neither
  // check can pass on what was there before.
  f.level.fps->hitTime = -10;
  f.level.fps->hitMarkerState = true;
  f.Shoot(8);
  EXPECT_FLOAT_EQ(before - L::Damage(zombie).hitPoints, 80) << "every pellet's damage arrives";
  EXPECT_FLOAT_EQ(f.level.fps->hitTime, f.level.Now()) << "the hit marker is stamped";
  EXPECT_FALSE(f.level.fps->hitMarkerState);
  // Shoot sets the count to 0 before its first pellet, so 8 is this volley alone.
  EXPECT_EQ(f.weapon->hitCount, 8);
  EXPECT_EQ(S::Bursts(f.effect["flesh"]), 1) << "a volley bleeds once";
  ASSERT_EQ(f.PlayingSounds().size(), 1u);
  EXPECT_TRUE(f.MarkedSlots().empty()) << "flesh is never marked";
}

TEST(ShotResolution, EveryShotgunPelletIntoTheSlenderCreatureFillsItsBar) {
  S f;
  f.level.world.prefs().SetInt("LevelUnlock", 5);
  GameObject& inventory = f.world().CreateObject("Inventory");
  inventory.AddComponent<PlayerWeapons>().CurrentWeaponBehaviorComponent = f.weapon;
  // ShotLevel's Build gives the effects no inventory, so the test links one whose current weapon
  // is the gun being fired.
  f.effects->PlayerWeaponsComponent = inventory.GetComponent<PlayerWeapons>();
  f.Box("Slender", {0, 1.5f, 8}, {1, 3, 1}, "Slender");
  f.AimAt({0, 1.5f, 8});
  f.weapon->damage = 50;
  f.Shoot(8);
  EXPECT_EQ(f.bar->slenderAdds, 8);
  // Each pellet adds 0.05, 0.4 in all, while the gun's damage is 50. The tolerance covers the
  // rounding of eight float additions.
  EXPECT_NEAR(f.bar->slender, 8 * 0.05f, 1e-5f);
}

TEST(ShotResolution, AShotIntoWaterMakesEffectsAtTheSurfaceAndDamagesBelowItWithoutEffects) {
  S f;
  GameObject& zombie = ToughZombie(f);
  // A water surface between the camera and the zombie, on the water layer.
  f.Box("Pond", {0, 1.4f, 5}, {4, 2, 0.1f}, "Water", 18);
  f.AimAt(ChestOf(zombie));
  const float before = L::Damage(zombie).hitPoints;
  f.Shoot(1);
  // 20 is the damage Build gives the gun, so the water takes nothing off the pellet.
  EXPECT_FLOAT_EQ(before - L::Damage(zombie).hitPoints, 20) << "what lies below takes the damage";
  EXPECT_EQ(S::Bursts(f.effect["water"]), 1) << "the surface gets the effect";
  EXPECT_EQ(S::Bursts(f.effect["flesh"]), 0) << "the hit below makes none";
  ASSERT_EQ(f.PlayingSounds().size(), 1u);
  // Each sound list holds one clip named after it, so the clip's name tells which list was used.
  EXPECT_EQ(f.PlayingSounds()[0].clip, "water");
  EXPECT_TRUE(f.MarkedSlots().empty());
}

TEST(ShotResolution, APelletReachesNoFurtherThanRange) {
  struct Case {
    float range;
    bool hits;
  };
  // The target's near face is at z = 10 − 0.1 = 9.9, between the reaches of the two ranges.
  for (const Case c : {Case{9.0f, false}, Case{11.0f, true}}) {
    SCOPED_TRACE(c.range);
    S f;
    GameObject& target = f.Box("Target", {0, 1.5f, 10}, {2, 2, 0.2f}, "Untagged", 1);
    auto& breakable = target.AddComponent<BreakableObject>();
    breakable.hitPoints = 100;
    f.AimAt({0, 1.5f, 10});
    f.weapon->range = c.range;
    f.Shoot(1);
    EXPECT_EQ(breakable.hitPoints < 100, c.hits);
    EXPECT_EQ(S::Bursts(f.effect["metal"]), c.hits ? 1 : 0);
  }
}

TEST(ShotResolution, ASweepReachesRangeTimesOneAndAHalfOfTheHeightMod) {
  // The reach is range × (1 + height mod / 2): 2 × 1.5 = 3, and 1.5 × 1.2 = 1.8.
  EXPECT_FLOAT_EQ(ShotResolution::SweepReach(2, 0), 2);
  EXPECT_FLOAT_EQ(ShotResolution::SweepReach(2, 1), 3);
  EXPECT_FLOAT_EQ(ShotResolution::SweepReach(1.5f, 0.4f), 1.8f);
  // The sweep's sphere (0.3 × the capsule's 0.5 radius) reaches its radius past its path.
  struct Case {
    float heightMod, face;
    bool hits;
  };
  // The sphere's radius is 0.3 × 0.5 = 0.15, so a range of 2 touches up to 2.15, between the faces
  // at 2.1 and 2.3. With height mod 1 the limit is 3.15, between 3.1 and 3.3.
  for (const Case c : {Case{0, 2.1f, true}, Case{0, 2.3f, false}, Case{1, 3.1f, true}, Case{1, 3.3f, false}}) {
    SCOPED_TRACE(testing::Message() << "height mod " << c.heightMod << ", face at " << c.face);
    S f;
    f.weapon->meleeSwingDelay = 0.2f;
    f.weapon->range = 2;
    f.weapon->damage = 5;
    const Vec3 eye = f.Eye();
    // Half the wall's thickness, 0.1, is added so that `face` is the distance from the eye to its
    // near side.
    GameObject& wall = f.Box("Wall", eye + Vec3(0, 0, c.face + 0.1f), {3, 3, 0.2f}, "Wood", 1);
    auto& breakable = wall.AddComponent<BreakableObject>();
    breakable.hitPoints = 100;
    f.AimAt(eye + Vec3(0, 0, 10));
    f.weapon->FPSWalkerComponent->playerHeightMod = c.heightMod;
    f.Shoot(1, ShotKind::MeleeSweep);
    EXPECT_EQ(breakable.hitPoints < 100, c.hits);
    EXPECT_EQ(f.MarkedSlots(), c.hits ? std::vector<int>{S::kWoodMeleeMarks} : std::vector<int>{}) << "a blade's mark";
  }
}

TEST(ShotResolution, AQuickAttackReachesTheOffhandRangeAndDealsTheOffhandDamage) {
  S f;
  // The gun's own range and damage differ clearly from the off-hand ones: using its damage of 20
  // would leave 80 instead of 100 − 70 = 30, and using its range would hit the moved box.
  f.weapon->range = 100;
  f.weapon->offhandMeleeRange = 1.5f;
  f.weapon->offhandMeleeDamage = 70;
  const Vec3 eye = f.Eye();
  GameObject& near = f.Box("Near", eye + Vec3(0, 0, 1.3f), {3, 3, 0.2f}, "Untagged", 1);
  auto& breakable = near.AddComponent<BreakableObject>();
  breakable.hitPoints = 100;
  f.AimAt(eye + Vec3(0, 0, 10));
  f.Shoot(1, ShotKind::MeleeSweep, true);
  EXPECT_FLOAT_EQ(breakable.hitPoints, 30);
  // The near face moves from 1.2 to 2.4 ahead of the eye, beyond the off-hand reach of 1.5 even
  // with the sweep's radius added.
  near.transform.SetPosition(eye + Vec3(0, 0, 2.5f));
  PhysicsOf(f.world()).SyncTransforms();
  f.Shoot(1, ShotKind::MeleeSweep, true);
  EXPECT_FLOAT_EQ(breakable.hitPoints, 30) << "out of the off-hand reach";
}

TEST(ShotResolution, AHitPushesABodyThatUsesGravityAndAFruitFallsAtAnyDamage) {
  S f;
  GameObject& fruit = f.Box("Apple", f.Eye() + Vec3(0, 0, 4), {0.3f, 0.3f, 0.3f});
  auto& body = fruit.AddComponent<Rigidbody>();
  // Kinematic keeps the fruit hanging in the air until it is hit; gravity is already switched on,
  // so it falls as soon as the body is released.
  body.isKinematic = true;
  body.useGravity = true;
  auto& apple = fruit.AddComponent<AppleFall>();
  f.level.Seconds(0.04);
  f.AimAt(fruit.transform.position());
  f.level.fps->hitTime = -10;
  f.Shoot(1);
  EXPECT_TRUE(apple.fallen);
  EXPECT_FALSE(body.isKinematic);
  EXPECT_FLOAT_EQ(f.level.fps->hitTime, f.level.Now());
  const float startY = fruit.transform.position().y;
  f.level.Seconds(0.5);
  // The bound is loose: at ordinary gravity half a second of free fall covers more than a metre.
  EXPECT_LT(fruit.transform.position().y, startY - 0.3f) << "it falls";
}

// ---- spray -----------------------------------------------------------------------------------

// The spray's sideways part for the weapon as it is, with the same random draws each time.
float SideSpray(S& f) {
  // Seeding before every call repeats the same draws, so dividing two results cancels the
  // randomness and leaves only the factor between them.
  f.level.world.random.Seed(77);
  return f.weapon->SprayDirection().x;
}

TEST(SprayDirection, RecoilIsOnePointTwoForTheFirstFiveShotsThenGrowsByThePowerOfTheVolley) {
  S f;
  f.weapon->shotSpread = 0.1f;
  f.weapon->useRecoilIncrease = false;
  const float plain = SideSpray(f);
  // The baseline is a divisor below, so a draw of 0 would make the ratios meaningless.
  ASSERT_NE(plain, 0);
  f.weapon->useRecoilIncrease = true;
  f.weapon->shotsBeforeRecoil = 4;
  f.weapon->aimDirRecoilIncrease = 2;
  // Indexed by the shots fired before this one. 0 to 4 give 1.2; 5 gives 2^0.6, about 1.52; 6
  // gives 3^0.6, about 1.93.
  const float expected[] = {1.2f, 1.2f, 1.2f, 1.2f, 1.2f, std::pow(2.0f, 0.6f), std::pow(3.0f, 0.6f)};
  for (int fired = 0; fired < 7; ++fired) {
    f.weapon->bulletsJustFired = fired;
    EXPECT_NEAR(SideSpray(f) / plain, expected[fired], 1e-4f) << "shot " << fired + 1;
  }
}

TEST(SprayDirection, SpreadIsThreeQuartersCrouchedAThirdZoomedAndAFifthZoomedInSelectableSemiAutomatic) {
  struct Case {
    const char* what;
    bool crouched, zoomed, selectable, semi;
    float swingDelay, factor;
  };
  // Crouching multiplies with the rest, 0.75 / 5 = 0.15, but zooming and selectable semi-automatic
  // do not multiply with each other: together they give 1/5, not 1/3 × 1/2.
  const Case cases[] = {
      {"standing", false, false, false, false, 0, 1},
      {"crouched", true, false, false, false, 0, 0.75f},
      {"zoomed", false, true, false, false, 0, 1.0f / 3},
      {"zoomed semi-automatic, fixed mode", false, true, false, true, 0, 1.0f / 3},
      {"zoomed selectable semi-automatic", false, true, true, true, 0, 1.0f / 5},
      {"selectable semi-automatic", false, false, true, true, 0, 0.5f},
      {"crouched and zoomed selectable semi-automatic", true, true, true, true, 0, 0.75f / 5},
      {"a blade is never a zoomed gun", false, true, false, false, 0.2f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    S f;
    f.weapon->shotSpread = 0.08f;
    f.weapon->FPSWalkerComponent->crouched = c.crouched;
    f.level.fps->zoomed = c.zoomed;
    f.weapon->fireModeSelectable = c.selectable;
    f.weapon->semiAuto = c.semi;
    f.weapon->meleeSwingDelay = c.swingDelay;
    // `shotSpreadAmt` is worked out by this call, so it has to come before the checks. Crouched
    // and zoomed in selectable semi-automatic it becomes 0.08 × 0.15 = 0.012.
    const Vec3 d = f.weapon->SprayDirection();
    EXPECT_NEAR(f.weapon->shotSpreadAmt, 0.08f * c.factor, 1e-6f);
    // The sideways part is random, so only its bound can be checked. The forward part stays 1,
    // which means the direction is not normalized.
    EXPECT_LE(std::abs(d.x), f.weapon->shotSpreadAmt + 1e-6f);
    EXPECT_FLOAT_EQ(d.z, 1);
  }
}

// The spray of a shot is taken before the shot counts toward the volley: a held rifle's
// pellets see 0, 1, 2, ... shots fired before them.
class VolleyRecorder final : public Component, public ShotResolver {
 public:
  std::vector<int> seen;
  void ResolveShot(const ShotRequest& s) override {
    seen.push_back(s.weapon->bulletsJustFired);
    // Takes the spray at the moment the count is recorded and drops the result; only the count
    // matters to the test.
    s.weapon->SprayDirection();
  }
};

TEST(SprayDirection, TheFirstShotOfAVolleySeesNoShotFiredBeforeIt) {
  VolleyRecorder* recorder = nullptr;
  WeaponFixture w([&](WeaponFixture& fx) {
    fx.AddWeapon(5, "AK47", [](WeaponBehavior& gun) {
      WeaponFixture::Rifle(gun);
      gun.useRecoilIncrease = true;
    });
    fx.f.world.prefs().SetInt("Weapon", 5);
    // The rig's own resolver is switched off and the gun pointed at the recorder, so the shots
    // arrive here.
    fx.rig->GetComponent<RecordingResolver>()->SetEnabled(false);
    recorder = &fx.weapons[5]->gameObject().AddComponent<VolleyRecorder>();
    fx.weapons[5]->shotResolver = recorder;
  });
  w.PastLevelStart();
  w.f.Hold("Fire");
  w.RunAt(50, 0.65);
  w.f.Release("Fire");
  // Stops the test before the loop would read past the end of a shorter volley.
  ASSERT_GE(recorder->seen.size(), 6u);
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(recorder->seen[i], static_cast<int>(i));
}

// ---- projectiles --------------------------------------------------------------------------------

TEST(Grenade, AFullyDrawnGrenadeExplodesAFifthOfASecondAfterTheThrowPlusTheDamageDelay) {
  struct Case {
    // The blast comes after fuse × (1 − hold) + 0.2 plus the damage delay: a full draw gives 0 +
    // 0.2 + 0.1 = 0.3 s, half a draw 1.5 + 0.2 + 0.1 = 1.8 s.
    float hold, expected;
  };
  // Fuse 3 s, damage delay 0.1 s.
  for (const Case c : {Case{1, 0.3f}, Case{0.5f, 1.8f}}) {
    SCOPED_TRACE(c.hold);
    S f;
    f.weapon->projectilePoolIndex = S::kGrenadeSlot;
    f.weapon->fuseTime = 3;
    f.weapon->projectileForce = 15;  // far enough that the blast spares the thrower
    f.weapon->fireHoldMult = c.hold;
    f.AimAt(f.Eye() + Vec3(0, 0.5f, 10));
    // Taken before the launch, so the time measured below covers the whole fuse.
    const double thrownAt = f.level.world.time.time;
    f.Shoot(1, ShotKind::Launch);
    GameObject* grenade = f.weapon->projectile;
    ASSERT_NE(grenade, nullptr);
    auto* charge = grenade->GetComponent<ExplosiveObject>();
    EXPECT_FLOAT_EQ(grenade->GetComponent<GrenadeObject>()->fuseTimeAmt, 3 * (1 - c.hold) + 0.2f);
    EXPECT_EQ(f.weapon->fireHoldMult, 0) << "the draw is spent";
    ASSERT_GT(f.level.Until([&] { return charge->audioPlayed; }, 3), 0);
    // The explosion happens on a frame, not at the exact moment, hence the small tolerance.
    EXPECT_NEAR(f.level.world.time.time - thrownAt, c.expected, 0.021);
    EXPECT_EQ(S::Bursts(f.effect["explosion"]), 1);
  }
}

TEST(Arrow, AnUpgradedBowsDamageDoesNotChangeItsArrowsWhichDealTheirOwnPlusTheDraw) {
  // Both bows must leave the target with the same 930 hit points; if the bow's 5000 counted, they
  // would go far below zero.
  for (int bowDamage : {10, 5000}) {
    SCOPED_TRACE(bowDamage);
    S f;
    GameObject& target = f.Box("Target", f.Eye() + Vec3(0, 0, 6), {2, 2, 0.3f}, "Wood", 1);
    auto& breakable = target.AddComponent<BreakableObject>();
    breakable.hitPoints = 1000;
    f.weapon->projectilePoolIndex = S::kArrowSlot;
    f.weapon->projectileForce = 30;
    f.weapon->damage = bowDamage;
    f.weapon->fireHoldMult = 0.5f;
    f.AimAt(target.transform.position());
    f.Shoot(1, ShotKind::Launch);
    auto* arrow = f.weapon->projectile->GetComponent<ArrowObject>();
    ASSERT_NE(arrow, nullptr);
    // Half a draw of the arrow's 60: 60 × 0.5 = 30.
    EXPECT_FLOAT_EQ(arrow->damageAddAmt, 30);
    ASSERT_GT(f.level.Until([&] { return arrow->hit; }, 2), 0);
    EXPECT_FLOAT_EQ(breakable.hitPoints, 1000 - (40 + 30)) << "damage 40 plus half of damageAdd 60";
    EXPECT_TRUE(arrow->myRigid->isKinematic) << "stuck";
    EXPECT_TRUE(arrow->gameObject().CompareTag("Usable")) << "can be picked up";
    // The box is 0.3 deep, so its near face lies 0.15 before its centre.
    EXPECT_NEAR(arrow->transform().position().z, target.transform.position().z - 0.15f, 0.05f) << "at the face";
    EXPECT_EQ(S::Bursts(f.effect["wood"]), 1);
  }
}

TEST(Arrow, AnArrowInAZombieMovesWithItsBodyPartAndPickingUpAStuckArrowGivesTheBowOne) {
  S f;
  GameObject& zombie = ToughZombie(f, 6);
  f.weapon->projectilePoolIndex = S::kArrowSlot;
  f.weapon->projectileForce = 30;
  // A full draw adds all of the 60 to the arrow's 40, which gives the 100 the zombie loses below.
  f.weapon->fireHoldMult = 1;
  f.AimAt(ChestOf(zombie));
  const float before = L::Damage(zombie).hitPoints;
  f.Shoot(1, ShotKind::Launch);
  auto* arrow = f.weapon->projectile->GetComponent<ArrowObject>();
  ASSERT_GT(f.level.Until([&] { return arrow->hit; }, 2), 0);
  EXPECT_FLOAT_EQ(before - L::Damage(zombie).hitPoints, 100);
  ASSERT_NE(arrow->gameObject().parent(), nullptr);
  EXPECT_EQ(arrow->gameObject().parent()->layer(), 13) << "set into the body part";

  WeaponBehavior& bow = f.level.world.CreateObject("Bow").AddComponent<WeaponBehavior>();
  bow.SetEnabled(false);
  bow.ammo = 3;
  GameObject& inventoryObject = f.level.world.CreateObject("Inventory");
  auto& inventory = inventoryObject.AddComponent<PlayerWeapons>();
  inventory.weaponOrder.assign(14, nullptr);
  // The arrow's pickup gives its ammo to the weapon in slot 8; the other slots stay null.
  inventory.weaponOrder[8] = &bow.gameObject();
  f.level.fps->PlayerWeaponsComponent = &inventory;
  // Sent by name, so the test needs no pickup type; the player goes along as the one who picks it
  // up.
  arrow->gameObject().SendMessage("PickUpItem", Value(f.level.player));
  EXPECT_EQ(bow.ammo, 4);
  EXPECT_FALSE(arrow->gameObject().activeSelf()) << "back in the pool";
}

// ---- blasts ----------------------------------------------------------------------------------------

TEST(Explosion, ABlastHurtsThePlayerAndZombiesInsideItsRadiusAndGivesNothingBelowOneAtTheEdge) {
  S f;
  // The player stands at the origin; the charge 2 ahead of him on the ground.
  ExplosiveObject* charge = nullptr;
  {
    World::Build build(f.world());
    GameObject& barrel = f.world().CreateObject("Barrel");
    barrel.transform.SetPosition({0, 1, 2});
    barrel.AddComponent<BoxCollider>().size = {0.6f, 1, 0.6f};
    charge = &barrel.AddComponent<ExplosiveObject>();
    charge->explosionDamage = 100;
    charge->radius = 6;
    // Both values are set so the barrel starts at a known 10: the first hit leaves 6, and the
    // second brings it to exactly 0, which is enough to detonate it.
    charge->hitPoints = charge->initialHitPoints = 10;
    build.Commit();
  }
  ZombieOptions nearOne;
  nearOne.position = {2, 0, 4};
  nearOne.initialHitPoints = 20000;
  GameObject& near = f.level.Zombie(nearOne, "Near");
  ZombieOptions farOne = nearOne;
  // 5.99 from the charge the share would be 100 × (1 − 5.99 / 6), about 0.17, which is under 1 and
  // so dropped.
  farOne.position = {0, 0, 7.99f};
  GameObject& far = f.level.Zombie(farOne, "Far");  // its body parts between 5.99 and 6.1 units from the charge
  f.level.Seconds(0.1);
  const float playerBefore = f.level.fps->hitPoints;
  const float playerDistance = glm::length(f.level.player->transform.position() - Vec3(0, 1, 2));
  const float nearBefore = L::Damage(near).hitPoints, farBefore = L::Damage(far).hitPoints;
  charge->ApplyDamage(4);
  EXPECT_FALSE(charge->detonated) << "6 hit points left";
  charge->ApplyDamage(6);
  EXPECT_TRUE(charge->detonated);
  f.level.Seconds(0.1);
  // Damage falls off in a straight line from the charge to its radius: at 3 of 6 units it would be
  // 50.
  EXPECT_NEAR(playerBefore - f.level.fps->hitPoints, 100 * (1 - playerDistance / 6), 0.01f);
  EXPECT_LT(L::Damage(near).hitPoints, nearBefore);
  EXPECT_FLOAT_EQ(L::Damage(far).hitPoints, farBefore) << "below 1 at the edge: nothing";
  EXPECT_EQ(S::Bursts(f.effect["explosion"]), 1);
  EXPECT_FALSE(charge->gameObject().GetComponent<BoxCollider>()->enabled()) << "a placed charge stops colliding";
}

TEST(Explosion, AWallShieldsFromTheBlastAndABlastSetsOffTheNextBarrel) {
  S f;
  ExplosiveObject* first = nullptr;
  ExplosiveObject* second = nullptr;
  BreakableObject* crate = nullptr;
  {
    World::Build build(f.world());
    auto barrel = [&](const char* name, Vec3 at) {
      GameObject& b = f.world().CreateObject(name);
      b.transform.SetPosition(at);
      b.AddComponent<BoxCollider>().size = {0.6f, 1, 0.6f};
      auto& e = b.AddComponent<ExplosiveObject>();
      e.radius = 4;
      e.explosionDamage = 100;
      e.damageDelay = 0.2f;
      return &e;
    };
    // The second barrel is 2 units from the first and the crate 3, both inside the radius of 4.
    // The second barrel is also only about 3.6 from the crate, and the wall, from x 7 to 13,
    // stands between the crate and both.
    first = barrel("First", {10, 0.5f, 10});
    second = barrel("Second", {12, 0.5f, 10});
    GameObject& wall = f.world().CreateObject("Wall");
    wall.transform.SetPosition({10, 1, 11.5f});
    wall.AddComponent<BoxCollider>().size = {6, 3, 0.3f};
    GameObject& box = f.world().CreateObject("Crate");
    box.transform.SetPosition({10, 0.5f, 13});
    box.AddComponent<BoxCollider>().size = {0.8f, 0.8f, 0.8f};
    crate = &box.AddComponent<BreakableObject>();
    build.Commit();
  }
  f.level.Seconds(0.05);
  first->ApplyDamage(5);
  f.level.Seconds(0.1);
  EXPECT_FALSE(second->detonated) << "the blast waits its delay";
  // 0.25 s after the hit the first barrel's 0.2 s delay is over, so its blast has reached the
  // second.
  f.level.Seconds(0.15);
  EXPECT_TRUE(second->detonated) << "set off by the first";
  EXPECT_FALSE(crate->broken) << "behind the wall";
  // The second barrel waits its own 0.2 s, so it explodes around 0.4 s, before the 0.55 s reached
  // here.
  f.level.Seconds(0.3);
  EXPECT_TRUE(second->audioPlayed);
}

TEST(NPCAttack, AZombiesStrikeIntoABreakableWallHurtsTheWallNotThePlayer) {
  BreakableObject* wall = nullptr;
  S f([&](World& world) {
    // The planks stand at z = 1, between the player at 0 and the zombie at 2, so the strike has to
    // meet them first.
    GameObject& o = world.CreateObject("Planks");
    o.transform.SetPosition({0, 1, 1});
    o.SetTag("Wood");
    o.AddComponent<BoxCollider>().size = {4, 3, 0.2f};
    wall = &o.AddComponent<BreakableObject>();
    wall->hitPoints = 100;
  });
  ZombieOptions o;
  o.position = {0, 0, 2};
  GameObject& z = f.level.Zombie(o);
  f.level.Seconds(0.1);
  AI& ai = L::Ai(z);
  ai.StopAllSequences();
  // With the AI stopped nothing picks a target, so the test supplies the player and the point
  // where he was last seen.
  ai.target = f.level.player;
  ai.lastVisibleTargetPosition = f.level.player->transform.position() + Vec3(0, 0.5f, 0);
  auto* attack = z.GetComponent<NPCAttack>();
  attack->isMeleeAttack = false;
  attack->WeaponEffectsComponent = f.effects;
  const float hp = f.level.fps->hitPoints;
  attack->FireOneShot();
  EXPECT_FLOAT_EQ(f.level.fps->hitPoints, hp);
  EXPECT_LE(wall->hitPoints, 90) << "a strike deals 10 to 20";
  EXPECT_EQ(S::Bursts(f.effect["wood"]), 1) << "a ranged strike asks for the wall's effect";
  EXPECT_FLOAT_EQ(f.effects->hitVolumeAmt, 1);
  EXPECT_TRUE(f.MarkedSlots().empty()) << "strikes leave no marks";
}

TEST(BreakableObject, ItBreaksOnceIntoPiecesThatFlyAndStopsColliding) {
  S f;
  GameObject& crate = f.Box("Crate", f.Eye() + Vec3(0, -0.5f, 5), {1, 1, 1}, "Wood");
  auto& breakable = crate.AddComponent<BreakableObject>();
  breakable.hitPoints = 30;
  GameObject* pieces = nullptr;
  {
    World::Build build(f.world());
    GameObject& intact = f.world().CreateObject("Intact", &crate);
    intact.AddComponent<MeshRenderer>();
    pieces = &f.world().CreateObject("Pieces", &crate);
    for (int i = 0; i < 4; ++i) {
      GameObject& piece = f.world().CreateObject("Piece", pieces);
      // Puts one piece in each quarter of the crate. The centres are 0.5 apart and the pieces 0.4
      // wide, so they do not touch before the break.
      piece.transform.SetLocalPosition({i % 2 ? 0.25f : -0.25f, 0, i < 2 ? 0.25f : -0.25f});
      piece.AddComponent<BoxCollider>().size = Vec3(0.4f);
      // The pieces begin kinematic, so the check after the break shows that breaking released
      // them.
      piece.AddComponent<Rigidbody>().isKinematic = true;
    }
    pieces->SetActive(false);
    breakable.intactObject = &intact;
    breakable.brokenObject = pieces;
    build.Commit();
  }
  f.AimAt(crate.transform.position());
  // Two shots are needed: 30 − 20 leaves 10, and the second goes below zero.
  f.weapon->damage = 20;
  f.Shoot(1);
  EXPECT_FALSE(breakable.broken);
  f.Shoot(1);
  EXPECT_TRUE(breakable.broken);
  EXPECT_FALSE(crate.GetComponent<BoxCollider>()->enabled());
  EXPECT_FALSE(breakable.intactObject->activeSelf());
  EXPECT_TRUE(pieces->activeSelf());
  f.level.Seconds(0.3);
  for (Rigidbody* piece : pieces->GetComponentsInChildren<Rigidbody>()) EXPECT_FALSE(piece->isKinematic);
  breakable.ApplyDamage(50);
  EXPECT_TRUE(pieces->activeSelf()) << "it breaks only once";
}

}  // namespace
}  // namespace hw::test
