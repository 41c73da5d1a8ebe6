// Impact effects by surface: the effect object, the sound list and its volume, the marks
// and the surfaces that take none, and the two damage bars.
#include "ShotFixture.h"

#include <gtest/gtest.h>

namespace hw::test {

HW_REGISTER_COMPONENT(TestDamageBar);

namespace {

using S = ShotLevel;

// The tag and the kind of strike are the input; the other fields are expected results. The effect
// is a key into the fixture's effect objects and the mark slot an index into the pool's registry.
struct SurfaceCase {
  const char* tag;
  bool melee;
  const char* effect;
  const char* sound;
  int markSlot;  // 0: none
};

// The table of surfaces: which effect, which sound list, which mark list. Glass by a knife
// keeps the glass list and the glass marks; stone by a blade gets a dirt mark.
TEST(WeaponEffects, EachSurfaceGetsItsEffectSoundsAndMarks) {
  // Effect, sounds and marks are separate choices: an untagged surface shows the metal effect but
  // plays the default sounds and takes dirt marks.
  const SurfaceCase cases[] = {
      {"Untagged", false, "metal", "default", S::kDirtMarks},
      {"Dirt", false, "dirt", "default", S::kDirtMarks},
      {"Metal", false, "metal", "metal", S::kMetalMarks},
      {"Wood", false, "wood", "wood", S::kWoodMarks},
      {"Stone", false, "stone", "stone", S::kStoneMarks},
      {"Glass", false, "glass", "glass", S::kGlassMarks},
      {"Glass", true, "glass", "glass", S::kGlassMarks},
      {"Untagged", true, "metal", "default melee", S::kDirtMeleeMarks},
      {"Metal", true, "metal", "metal melee", S::kMetalMeleeMarks},
      {"Wood", true, "wood", "wood melee", S::kWoodMeleeMarks},
      {"Stone", true, "stone", "stone melee", S::kDirtMeleeMarks},
      {"Water", false, "water", "water", 0},
      {"Flesh", true, "flesh", "flesh melee", 0},
  };
  for (const SurfaceCase& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + (c.melee ? " by a blade" : " by a bullet"));
    // A new level for each row, so bursts, sounds and marks are counted from zero.
    S f;
    // The box is 0.5 deep around z = 6, so its near face lies at 5.75, where the impacts are
    // placed, with the normal pointing back along negative z.
    GameObject& wall = f.Box("Wall", {0, 1.5f, 6}, {4, 4, 0.5f}, c.tag);
    Collider* collider = wall.GetComponent<Collider>();
    EXPECT_TRUE(f.effects->ImpactEffects(collider, {0, 1.5f, 5.75f}, false, c.melee, {0, 0, -1}));
    RaycastHit hit = HitOn(&wall, {0, 1.5f, 5.75f}, {0, 0, -1});
    f.effects->BulletMarks(hit, c.melee);
    // Goes through all the kinds, so an extra effect fails as surely as a missing one. The
    // std::string makes this a comparison of text and not of pointers.
    for (const char* kind : S::kKinds) EXPECT_EQ(S::Bursts(f.effect[kind]), kind == std::string(c.effect) ? 1 : 0) << kind;
    EXPECT_EQ(f.effects->impactObj, f.effect[c.effect]);
    EXPECT_EQ(f.effects->hitSound.name(), c.sound);
    const auto played = f.PlayingSounds();
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].clip, c.sound);
    // Slot 0 turns into an empty list, so a surface without marks must leave no slot in use at
    // all.
    EXPECT_EQ(f.MarkedSlots(), c.markSlot ? std::vector<int>{c.markSlot} : std::vector<int>{});
  }
}

TEST(WeaponEffects, TheEffectTurnsItsUpAxisToTheNormalAndAZeroNormalGetsTheFixedTurn) {
  S f;
  GameObject& wall = f.Box("Wall", {0, 1.5f, 6}, {4, 4, 0.5f}, "Wood");
  // The normal has length 2 on purpose: only its direction may count, and the up axis must still
  // come out as a unit vector.
  f.effects->ImpactEffects(wall.GetComponent<Collider>(), {0, 1.5f, 5.75f}, false, false, {0, 0, -2});
  const Vec3 up = f.effect["wood"]->transform.up();
  EXPECT_NEAR(up.z, -1, 1e-4f);
  f.effects->ImpactEffects(wall.GetComponent<Collider>(), {0, 1.5f, 5.75f}, false, false, Vec3(0));
  const Quat fixed = EulerToQuat(Vec3(0, 1, 0));
  // A quaternion and its negative are the same rotation, hence the absolute value: a dot product
  // of 1 or -1 means equal turns.
  EXPECT_NEAR(std::abs(glm::dot(f.effect["wood"]->transform.rotation(), fixed)), 1, 1e-5f);
}

TEST(WeaponEffects, TheWoodEffectJumpsToTheSecondImpactAndRestarts) {
  S f;
  GameObject& wall = f.Box("Wall", {0, 1.5f, 6}, {4, 4, 0.5f}, "Wood");
  Collider* c = wall.GetComponent<Collider>();
  f.effects->ImpactEffects(c, {-1, 1, 5.75f}, false, false, {0, 0, -1});
  const ParticleSystem& p = *f.effect["wood"]->GetComponent<ParticleSystem>();
  // No frame runs between the two impacts, so no particle can age out and the first burst is still
  // there to be counted with the second.
  const int afterFirst = p.particleCount();
  ASSERT_GT(afterFirst, 0);
  f.effects->ImpactEffects(c, {1, 2, 5.75f}, false, false, {0, 0, -1});
  EXPECT_EQ(f.effect["wood"]->transform.position(), Vec3(1, 2, 5.75f)) << "one wood effect, at the latest impact";
  EXPECT_EQ(p.particleCount(), 2 * afterFirst) << "restarted: a second burst";
  // The second burst leaves from the second point.
  int nearSecond = 0;
  // The two impact points are about 2.2 apart, so a radius of 0.1 cannot take in particles of the
  // first burst.
  for (const auto& particle : p.particles()) nearSecond += glm::length(particle.position - Vec3(1, 2, 5.75f)) < 0.1f;
  EXPECT_EQ(nearSecond, afterFirst);
}

TEST(WeaponEffects, VolumeIsAFifthForAVolleyFourFifthsForAutomaticsAndFullForSemiAutomaticsStrikesAndQuickAttacks) {
  struct Case {
    const char* weapon;
    int pellets;
    bool semi, quick, npc;
    float volume;
  };
  // The rows also settle which rule wins. The shotgun is semi-automatic, yet its eight pellets
  // make it quiet; the zombie's strike is loud although the player's weapon has eight pellets; and
  // the quick attack is loud with an automatic rifle.
  const Case cases[] = {{"shotgun", 8, true, false, false, 0.2f},  {"rifle", 1, false, false, false, 0.8f},
                        {"pistol", 1, true, false, false, 1.0f},   {"rifle's quick attack", 1, false, true, false, 1.0f},
                        {"zombie's strike", 8, false, false, true, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.weapon);
    S f;
    GameObject& inventory = f.world().CreateObject("Inventory");
    auto& weapons = inventory.AddComponent<PlayerWeapons>();
    // The volume depends on the weapon in hand, which the effects reach through PlayerWeapons, so
    // both links are needed before the impact.
    weapons.CurrentWeaponBehaviorComponent = f.weapon;
    f.effects->PlayerWeaponsComponent = &weapons;
    f.weapon->projectileCount = c.pellets;
    f.weapon->semiAuto = c.semi;
    f.weapon->meleeActive = c.quick;
    GameObject& wall = f.Box("Wall", {0, 1.5f, 6}, {4, 4, 0.5f}, "Metal");
    f.effects->ImpactEffects(wall.GetComponent<Collider>(), {0, 1.5f, 5.75f}, c.npc, false, {0, 0, -1});
    EXPECT_FLOAT_EQ(f.effects->hitVolumeAmt, c.volume);
    ASSERT_EQ(f.PlayingSounds().size(), 1u);
    // The chosen amount and the volume of the sound actually playing are checked separately, since
    // the first could be right and never reach the source.
    EXPECT_FLOAT_EQ(f.PlayingSounds()[0].volume, c.volume);
  }
}

TEST(WeaponEffects, AnEmptySoundListMakesNoNewChoice) {
  S f;
  f.effects->stoneImpactSounds.clear();
  GameObject& metal = f.Box("Metal", {0, 1.5f, 6}, {4, 4, 0.5f}, "Metal");
  GameObject& stone = f.Box("Stone", {0, 1.5f, -6}, {4, 4, 0.5f}, "Stone");
  // The metal impact comes first so that there is an earlier clip to keep when the stone list
  // turns out empty.
  f.effects->ImpactEffects(metal.GetComponent<Collider>(), {0, 1.5f, 5.75f}, false, false, {0, 0, -1});
  EXPECT_EQ(f.effects->hitSound.name(), "metal");
  f.effects->ImpactEffects(stone.GetComponent<Collider>(), {0, 1.5f, -5.75f}, false, false, {0, 0, 1});
  EXPECT_EQ(f.effects->hitSound.name(), "metal") << "the earlier clip stays chosen";
  EXPECT_EQ(S::Bursts(f.effect["stone"]), 1) << "the effect still shows";
}

TEST(WeaponEffects, NoMarkOnWaterFleshCharactersLayerNineNoHitMarkOrPickUp) {
  struct Case {
    const char* tag;
    int layer;
  };
  // Tags are tried on layer 0 and layers with the tag "Untagged", so each row has a single reason
  // to refuse the mark.
  const Case cases[] = {{"Water", 0}, {"Flesh", 0},   {"Slender", 0}, {"kid", 0},
                        {"Untagged", 13}, {"Untagged", 9}, {"NoHitMark", 0}, {"PickUp", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + " on layer " + std::to_string(c.layer));
    S f;
    GameObject& surface = f.Box("Surface", {0, 1.5f, 6}, {4, 4, 0.5f}, c.tag, c.layer);
    f.effects->BulletMarks(HitOn(&surface, {0, 1.5f, 5.75f}, {0, 0, -1}), false);
    f.effects->BulletMarks(HitOn(&surface, {0, 1.5f, 5.75f}, {0, 0, -1}), true);
    EXPECT_TRUE(f.MarkedSlots().empty());
  }
  // Without this counter-check the rows above would also pass if BulletMarks never placed
  // anything.
  S f;  // and the same wall untagged on layer 0 takes one
  GameObject& wall = f.Box("Wall", {0, 1.5f, 6}, {4, 4, 0.5f});
  f.effects->BulletMarks(HitOn(&wall, {0, 1.5f, 5.75f}, {0, 0, -1}), false);
  EXPECT_EQ(f.MarkedSlots(), std::vector<int>{S::kDirtMarks});
}

TEST(WeaponEffects, AMarkLiesOnTheSurfaceMovesWithItAndKeepsItsSizeOnAScaledObject) {
  S f;
  GameObject& crate = f.Box("Crate", {0, 1.5f, 6}, {1, 1, 1}, "Wood");
  // A depth of 1 scaled by 4 reaches 2 either way from z = 6, which puts the near face at z = 4,
  // where the hit is placed.
  crate.transform.SetLocalScale({2, 3, 4});  // unevenly: the face hit is 2 wide and 3 high
  // The scale was set after the box was made, so physics has to be told of it before the hit.
  PhysicsOf(f.world()).SyncTransforms();
  f.effects->BulletMarks(HitOn(&crate, {0, 1.5f, 4}, {0, 0, -1}), false);
  GameObject* holder = f.pool->objRegistry[S::kWoodMarks]->pooledObjs[0];
  ASSERT_TRUE(holder->activeInHierarchy());
  EXPECT_EQ(holder->parent(), &crate);
  EXPECT_NEAR(glm::length(holder->transform.position() - Vec3(0, 1.5f, 4 - 0.025f)), 0, 1e-4f) << "lifted off the face";
  EXPECT_NEAR(holder->transform.up().z, -1, 1e-4f) << "its up axis is the normal";
  // Its axes in the world are a unit long each: the mark keeps its size and shape.
  const Mat4 m = holder->transform.localToWorldMatrix();
  // The columns of the matrix are the holder's axes in the world. The crate's scale has to be
  // cancelled axis by axis: the holder's up axis runs along the crate's z, which is scaled by 4,
  // so it needs a local scale of a quarter.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(glm::length(Vec3(m[i])), 1, 1e-4f) << "axis " << i;
  // The variation in size sits on the child and not on the holder, so it does not disturb the unit
  // axes checked above.
  const Vec3 markScale = holder->GetChild(0)->transform.localScale();
  EXPECT_GE(markScale.x, 0.75f);
  EXPECT_LE(markScale.x, 1.25f);
  EXPECT_EQ(markScale.x, markScale.z) << "the same size change across";
  crate.transform.SetPosition({3, 1.5f, 6});
  EXPECT_NEAR(holder->transform.position().x, 3, 1e-4f) << "it moves with the crate";
}

TEST(WeaponEffects, SlenderBarGrowsByTheWeaponsDamageScaledByLevelUnlockBand) {
  struct Case {
    int levelUnlock;
    float share;
  };
  // With 50 damage the bar gains a thousandth of it at level 5 (0.05), a ten-thousandth at 12
  // (0.005) and a hundred-thousandth at 21 (0.0005). Zero and negative levels add nothing.
  for (const Case& c : {Case{12, 0.005f}, Case{5, 0.05f}, Case{0, 0.0f}, Case{21, 0.0005f}, Case{-3, 0.0f}}) {
    SCOPED_TRACE(c.levelUnlock);
    // The formula is checked by itself first; the impact below then shows that the stored level
    // and the current weapon's damage are what goes into it.
    EXPECT_FLOAT_EQ(SlenderBarShare(50, c.levelUnlock), c.share);
    S f;
    f.level.world.prefs().SetInt("LevelUnlock", c.levelUnlock);
    GameObject& inventory = f.world().CreateObject("Inventory");
    auto& weapons = inventory.AddComponent<PlayerWeapons>();
    weapons.CurrentWeaponBehaviorComponent = f.weapon;
    f.effects->PlayerWeaponsComponent = &weapons;
    f.weapon->damage = 50;
    GameObject& creature = f.Box("Slender", {0, 1.5f, 6}, {1, 2, 1}, "Slender");
    f.effects->ImpactEffects(creature.GetComponent<Collider>(), {0, 1.5f, 5.5f}, false, false, {0, 0, -1});
    EXPECT_NEAR(f.bar->slender, c.share, 1e-7f);
    EXPECT_EQ(S::Bursts(f.effect["flesh"]), 1);
  }
}

TEST(WeaponEffects, EveryImpactOnTheChildAddsATenthToItsBarWhoeverAskedForIt) {
  S f;
  GameObject& child = f.Box("Child", {0, 1, 6}, {0.5f, 1.2f, 0.5f}, "kid");
  f.effects->ImpactEffects(child.GetComponent<Collider>(), {0, 1, 5.75f}, false, false, {0, 0, -1});
  // The second impact is flagged as not coming from the player and must add the same tenth.
  f.effects->ImpactEffects(child.GetComponent<Collider>(), {0, 1, 5.75f}, true, false, {0, 0, -1});
  EXPECT_NEAR(f.bar->kid, 0.2f, 1e-6f);
  // Counting the additions tells two tenths from a single step of 0.2.
  EXPECT_EQ(f.bar->kidAdds, 2);
}

TEST(WeaponEffects, AnExplosionRestartsTheOneExplosionEffectWhereItIs) {
  S f;
  f.effects->ExplosionEffect({4, 0.5f, 4});
  f.effects->ExplosionEffect({-4, 0.5f, 8});
  EXPECT_EQ(f.effect["explosion"]->transform.position(), Vec3(-4, 0.5f, 8));
  // Both blasts share one effect object, so its burst count covers the two of them while its
  // position is that of the last.
  EXPECT_EQ(S::Bursts(f.effect["explosion"]), 2);
}

}  // namespace
}  // namespace hw::test
