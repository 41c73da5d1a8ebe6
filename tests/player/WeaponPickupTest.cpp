// Weapons and ammunition lying in the level: what a drop leaves, taking it back, and the
// ammunition pickups' rules.
#include "WeaponFixture.h"

#include "platform/Physics.h"
#include "player/AmmoPickup.h"
#include "player/WeaponPickup.h"
#include "support/ErrorLines.h"

#include <gtest/gtest.h>

#include <climits>

namespace hw::test {
namespace {

/// The knife (1, the backup weapon), the pistol (2) and the AK47 (5), all held, the AK47
/// drawn first. The AK47 leaves "AK47 Drop" (a usable body with a box collider) when
/// dropped; the player has a capsule.
WeaponFixture ArmsWithADropTemplate() {
  // Returned straight from the expression, so the fixture is built in the caller's variable. Its
  // callbacks keep its address, and a copy or move to another place would leave them pointing at
  // the old one.
  return WeaponFixture([](WeaponFixture& x) {
    // The swing delay above zero makes this a blade, the case that takes no ammunition below.
    x.AddWeapon(1, "Knife", [](WeaponBehavior& w) {
      w.meleeSwingDelay = 0.2f;
      w.bulletsPerClip = 1;
    });
    x.AddWeapon(2, "Pistol", WeaponFixture::Rifle);
    WeaponBehavior& ak = x.AddWeapon(5, "AK47", WeaponFixture::Rifle);
    GameObject& drop = x.f.world.CreateObject("AK47 Drop");
    drop.SetTag("Usable");
    drop.AddComponent<Rigidbody>();
    drop.AddComponent<BoxCollider>().size = Vec3(0.06f, 0.25f, 0.8f);
    drop.AddComponent<WeaponPickup>();
    // Inactive, so that Drops does not count the template and the player cannot find it in the
    // level.
    drop.SetActive(false);
    ak.weaponDropObj = &drop;
    x.f.player->AddComponent<CapsuleCollider>();
    // Has to be set before the level starts, because that is when the first weapon is chosen.
    x.f.world.prefs().SetInt("Weapon", 5);
  });
}

/// The active copies of the drop template (the template itself stays inactive).
std::vector<WeaponPickup*> Drops(WeaponFixture& x) {
  std::vector<WeaponPickup*> out;
  for (WeaponPickup* p : x.f.world.FindComponents<WeaponPickup>()) {
    // A pickup that was just taken can still be found until its removal is complete; it no longer
    // counts as lying in the level.
    if (!p->gameObject().destroyed()) out.push_back(p);
  }
  return out;
}

TEST(WeaponDrop, ADropLeavesTheWeaponInFrontOfTheEyeAndUsingItGivesTheSameWeaponBack) {
  WeaponFixture x = ArmsWithADropTemplate();
  x.PastLevelStart();
  WeaponBehavior& ak = *x.weapons[5];
  // Both numbers differ from the 30 and 90 that Rifle sets, so a weapon that came back refilled or
  // reset would show.
  ak.bulletsLeft = 17;
  ak.ammo = 44;
  x.f.Tap("Drop Weapon");
  ASSERT_EQ(Drops(x).size(), 1u);
  WeaponPickup& drop = *Drops(x)[0];
  const Transform& eye = x.f.camera->transform;
  EXPECT_LT(glm::distance(drop.transform().position(), eye.position() + eye.forward() * 0.25f), 0.1f)
      << "just in front of the eye";
  // The drop refers to the inventory's own object, not a copy, which is why the rounds in the
  // magazine survive being dropped.
  EXPECT_EQ(drop.weaponObj, x.inventory->weaponOrder[5]) << "it gives back this weapon";
  EXPECT_EQ(drop.weaponNumber, 5);
  EXPECT_EQ(drop.gameObject().tag(), "Usable");
  x.f.Frames(1);
  const Collider& capsule = *x.f.player->GetComponent<CapsuleCollider>();
  EXPECT_TRUE(PhysicsOf(x.f.world).GetIgnoreCollision(*drop.gameObject().GetComponent<BoxCollider>(), capsule))
      << "made inside the player's capsule, it must not shove the player";
  EXPECT_FALSE(ak.haveWeapon);
  x.f.Seconds(1);
  EXPECT_EQ(x.inventory->currentWeapon, 2) << "the next weapon is drawn";

  // Used twice in one frame: taken once (the second use finds it already going).
  drop.PickUpItem(x.f.player);
  // No frame may run between the two uses: the second must meet a pickup that is already taken but
  // not yet gone. `drop` is not touched again after this, since the next frames remove it.
  drop.PickUpItem(x.f.player);
  EXPECT_TRUE(ak.haveWeapon);
  // Had the second use been treated as ammunition for a held weapon, the reserve would be 44 + 30
  // = 74.
  EXPECT_EQ(ak.ammo, 44) << "no magazine added by the second use";
  x.f.Seconds(1);
  EXPECT_TRUE(Drops(x).empty()) << "taken away";
  EXPECT_EQ(x.inventory->currentWeapon, 5);
  EXPECT_EQ(ak.bulletsLeft, 17) << "with the rounds it was dropped with";
  // Two, although the hands, knife, pistol and AK47 are all held: the count leaves some held
  // entries out.
  EXPECT_EQ(x.inventory->totalWeapons, 2);
}

TEST(WeaponDrop, DeathLeavesOneDropOfTheWeaponInHand) {
  WeaponFixture x = ArmsWithADropTemplate();
  x.PastLevelStart();
  x.f.fps->ApplyDamage(150, nullptr, false);
  x.f.Seconds(0.5);
  // Damage to a player who is already dead must not run the death a second time, which would leave
  // another drop.
  x.f.fps->ApplyDamage(150, nullptr, false);
  x.f.Seconds(1);
  ASSERT_EQ(Drops(x).size(), 1u);
  EXPECT_EQ(Drops(x)[0]->weaponObj, x.inventory->weaponOrder[5]);
}

TEST(AmmoPickupRules, RoundsGoOnlyToAHeldWeaponBelowItsLimit) {
  struct Case {
    const char* what;
    int weapon;  // 2 the pistol (a 30-round magazine here), 1 the knife
    bool held;
    int ammo, maxAmmo, ammoToAdd;
    bool removeOnUse;
    int after;
    bool taken;  // the pickup sound played and the pickup went
  };
  // An `ammoToAdd` of 0 means one magazine, here 30 rounds: 100 becomes 130, and 980 would become
  // 1010 but stops at 999. In the last row, adding 30 to INT_MAX - 10 before comparing with the
  // limit would overflow. A refused pickup stays even though `removeOnUse` is set.
  const Case cases[] = {
      {"a magazine", 2, true, 100, 999, 0, true, 130, true},
      {"capped at the limit", 2, true, 980, 999, 0, true, 999, true},
      {"full: left lying", 2, true, 999, 999, 0, true, 999, false},
      {"a weapon not carried: left lying", 2, false, 100, 999, 0, true, 100, false},
      {"a set number of rounds (an arrow)", 2, true, 100, 999, 1, true, 101, true},
      {"a blade takes no rounds", 1, true, 0, 999, 0, true, 0, false},
      {"no wrap near the integer limit", 2, true, INT_MAX - 10, INT_MAX, 0, true, INT_MAX, true},
  };
  for (const Case& c : cases) {
    // A new level for each row, so no reserve, sound or leftover box carries over to the next.
    WeaponFixture x = ArmsWithADropTemplate();
    x.PastLevelStart();
    WeaponBehavior& w = *x.weapons[c.weapon];
    // Set after the level start, overriding the fixture, which gives out every weapon as held.
    w.haveWeapon = c.held;
    w.ammo = c.ammo;
    w.maxAmmo = c.maxAmmo;
    GameObject& box = x.f.world.CreateObject("Ammo Box");
    auto& pickup = box.AddComponent<AmmoPickup>();
    pickup.weaponNumber = c.weapon;
    pickup.ammoToAdd = c.ammoToAdd;
    pickup.removeOnUse = c.removeOnUse;
    pickup.pickupSound = AssetRef{"audio/pickup.wav"};
    pickup.fullSound = AssetRef{"audio/pickup_full.wav"};
    std::vector<std::string> played;
    pickup.playSound = [&](const AssetRef& clip) { played.push_back(clip.path); };
    pickup.PickUpItem(x.f.player);
    // The box is counted only after a frame, which gives its removal time to complete.
    x.f.Frames(1);
    EXPECT_EQ(w.ammo, c.after) << c.what;
    EXPECT_EQ(x.f.CountObjects("Ammo Box"), c.taken ? 0 : 1) << c.what;
    // Comparing the whole list also rules out a second sound or both sounds for one use.
    EXPECT_EQ(played, std::vector<std::string>{c.taken ? "audio/pickup.wav" : "audio/pickup_full.wav"}) << c.what;
  }
}

TEST(AmmoPickupRules, ASupplyThatStaysGivesAMagazineEachUse) {
  WeaponFixture x = ArmsWithADropTemplate();
  x.PastLevelStart();
  GameObject& crate = x.f.world.CreateObject("Ammo Crate");
  auto& pickup = crate.AddComponent<AmmoPickup>();
  // Names the weapon by its object here; the cases above use its number.
  pickup.weaponObj = x.inventory->weaponOrder[5];
  pickup.removeOnUse = false;
  x.weapons[5]->ammo = 0;
  for (int use = 0; use < 3; ++use) {
    pickup.PickUpItem(x.f.player);
    x.f.Frames(1);
  }
  // Three uses of 30 rounds each, starting from an empty reserve.
  EXPECT_EQ(x.weapons[5]->ammo, 90);
  EXPECT_EQ(x.f.CountObjects("Ammo Crate"), 1);
}

TEST(PickupErrors, APickupForNoWeaponSaysWhichPickupAndChangesNothing) {
  WeaponFixture x = ArmsWithADropTemplate();
  x.PastLevelStart();
  GameObject& ammo = x.f.world.CreateObject("Stray Ammo");
  // The fixture fills its 14 entries with null and no weapon is added at 12, so the number is in
  // range but leads to nothing.
  ammo.AddComponent<AmmoPickup>().weaponNumber = 12;  // a placeholder entry
  GameObject& gun = x.f.world.CreateObject("Stray Gun");
  // The camera is a real object that carries no weapon, unlike the null entry above.
  gun.AddComponent<WeaponPickup>().weaponObj = x.f.camera;
  ErrorLines errors;
  ammo.GetComponent<AmmoPickup>()->PickUpItem(x.f.player);
  gun.GetComponent<WeaponPickup>()->PickUpItem(x.f.player);
  x.f.Frames(1);
  ASSERT_EQ(errors.lines.size(), 2u);
  EXPECT_NE(errors.lines[0].find("Stray Ammo"), std::string::npos) << errors.lines[0];
  EXPECT_NE(errors.lines[0].find("weapon number 12"), std::string::npos) << errors.lines[0];
  EXPECT_NE(errors.lines[1].find("Stray Gun"), std::string::npos) << errors.lines[1];
  EXPECT_NE(errors.lines[1].find("not a weapon"), std::string::npos) << errors.lines[1];
  EXPECT_EQ(x.f.CountObjects("Stray Ammo"), 1);
  EXPECT_EQ(x.f.CountObjects("Stray Gun"), 1);
}

}  // namespace
}  // namespace hw::test
