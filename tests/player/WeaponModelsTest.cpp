// The weapons of the game's own rig (content/templates/PlayerWeaponRig.json) in City,
// headless: each draws its first-person model, the model's clips play by name when the
// weapon acts, the muzzle flash sits at the model's barrel, and a firearm's shot lights
// the scene while a blade's swing does not.
#include "platform/Animation.h"
#include "platform/Model.h"
#include "platform/Render.h"
#include "player/PlayerWeapons.h"
#include "player/WeaponBehavior.h"
#include "support/HeadlessCity.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace hw {
namespace {

// Tests that must look at the state between frames step the world by hand with this length; Run is
// for stretches where only the end matters.
constexpr double kStep = test::HeadlessCity::kStep;

// City past its first 2 s, every weapon held.
class WeaponModels : public ::testing::Test {
 protected:
  // Declared before `world` and `input`, which are references into it: members are initialised in
  // the order they are declared.
  test::HeadlessCity city;
  World& world = city.world;
  InputState& input = city.input;
  PlayerWeapons* inventory = nullptr;

  // A fatal failure here keeps the test body from running, so the tests use `inventory` without
  // checking it. The weapons are given only after the 2.2 s have passed.
  void SetUp() override {
    inventory = world.FindComponent<PlayerWeapons>(true);
    ASSERT_NE(inventory, nullptr);
    city.Run(2.2);
    inventory->GiveAllWeaponsAndAmmo();
  }
  void Run(double seconds) { city.Run(seconds); }
  // Puts weapon `number` in the hand and waits 1.2 s for the switch to finish, so a test can act
  // at once. The checks are EXPECT_ because ASSERT_ macros need a function that returns void.
  WeaponBehavior& Draw(int number) {
    WeaponBehavior* weapon = inventory->WeaponAt(number);
    EXPECT_NE(weapon, nullptr);
    inventory->StartSelectWeapon(number, false, false);
    Run(1.2);
    EXPECT_EQ(inventory->currentWeapon, number);
    return *weapon;
  }
  // Holds fire for `seconds`. The release is set after the last frame has run, so the weapon can
  // notice it only in a frame the caller runs afterwards.
  void Trigger(double seconds) {
    input.SetButton("test", "Fire", true);
    Run(seconds);
    input.SetButton("test", "Fire", false);
  }
  static Animation& ModelAnimation(WeaponBehavior& weapon) {
    EXPECT_NE(weapon.weaponMesh, nullptr);
    return *weapon.weaponMesh->GetComponent<Animation>();
  }
};

// One city serves the whole list, so each weapon is drawn from the one before it, as in play.
// Index 0, the empty hands, is left out.
TEST_F(WeaponModels, EachWeaponDrawsItsModelWithTheClipsTheWeaponPlays) {
  for (int number : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13}) {
    WeaponBehavior* weapon = &Draw(number);
    ASSERT_NE(weapon->weaponMesh, nullptr) << number;
    auto* model = weapon->weaponMesh->GetComponent<ModelRenderer>();
    ASSERT_NE(model, nullptr) << weapon->gameObject().name() << " draws a model";
    EXPECT_FALSE(model->model.empty()) << weapon->gameObject().name();
    // The model must replace plain mesh parts completely. The one exception is the muzzle flash,
    // which may still be made of them.
    for (MeshRenderer* part : weapon->weaponMesh->GetComponentsInChildren<MeshRenderer>(true)) {
      bool flash = false;
      // Climbs from the part itself to the root, so a part counts as flash when it is the flash
      // object or lies anywhere below it.
      for (const GameObject* o = &part->gameObject(); o; o = o->parent()) flash |= o == weapon->muzzleFlash;
      EXPECT_TRUE(flash) << weapon->gameObject().name() << " keeps a stand-in part " << part->gameObject().name();
    }
    Animation& clips = ModelAnimation(*weapon);
    // All eight names are asked of every weapon, so the knife must have a "Reload" clip too and
    // the rifle its melee swings.
    for (const char* clip : {"Fire", "Reload", "Ready", "Neutral", "Pull", "Melee", "MeleeSwingLeft", "MeleeSwingRight"})
      EXPECT_NE(clips.GetState(clip), nullptr) << weapon->gameObject().name() << " lacks \"" << clip << "\"";
  }
}

TEST_F(WeaponModels, TheRiflesShotPlaysTheModelsFireClipAndMovesItsBones) {
  WeaponBehavior& rifle = Draw(5);
  Animation& clips = ModelAnimation(rifle);
  auto* model = rifle.weaponMesh->GetComponent<ModelRenderer>();
  GameObject* bone = model->FindBone("muzzle");
  ASSERT_NE(bone, nullptr);
  // Measured in the weapon's own space, so that moving or turning the whole weapon does not count
  // as a kick; only a bone moving within it does.
  const Vec3 rest = rifle.transform().InverseTransformPoint(bone->transform.position());
  EXPECT_FALSE(clips.IsPlaying("Fire"));
  input.SetButton("test", "Fire", true);
  float kick = 0;
  bool played = false;
  // The kick comes and goes within a few frames, so each frame is looked at and the largest
  // distance kept. A single check after the loop could find the bone back at rest.
  for (int i = 0; i < 5; ++i) {
    world.Frame(kStep);
    played |= clips.IsPlaying("Fire");
    kick = std::max(kick, glm::length(rifle.transform().InverseTransformPoint(bone->transform.position()) - rest));
  }
  EXPECT_TRUE(played) << "the shot plays the model's own clip";
  EXPECT_GT(kick, 0.005f) << "the kick moves the weapon's bones";
  input.SetButton("test", "Fire", false);
  // The clip is fitted to the rate of fire: it ends before the next shot would start it again.
  const AnimationState* fire = clips.GetState("Fire");
  ASSERT_NE(fire, nullptr);
  // Length divided by speed is the time the clip really takes: a 0.5 s clip at speed 5 lasts 0.1
  // s. The extra millisecond only absorbs rounding.
  EXPECT_LE(fire->length() / fire->speed, rifle.fireRate + 1e-3f);
}

TEST_F(WeaponModels, TheMuzzleFlashIsAtTheEndOfTheBarrel) {
  // Guns only: the knife at 1 has no barrel to measure.
  for (int number : {2, 3, 4, 5, 6, 7}) {
    WeaponBehavior& gun = Draw(number);
    ASSERT_NE(gun.muzzleFlash, nullptr) << gun.gameObject().name();
    auto* model = gun.weaponMesh->GetComponent<ModelRenderer>();
    const Bounds box = model->model.bounds();
    // The model's space is its file's: it looks down its -z, so the barrel's end is its
    // least z. The flash is at that end, in the middle of the barrel's width.
    const Vec3 flash = gun.weaponMesh->transform.InverseTransformPoint(gun.muzzleFlash->transform.position());
    // Centre minus half size gives the least z: a centre of -0.2 and an extent of 0.3 put the
    // barrel's end at -0.5, and the flash may be 0.04 off it.
    EXPECT_NEAR(flash.z, box.center.z - box.extents.z, 0.04f) << gun.gameObject().name();
    GameObject* muzzle = model->FindBone("muzzle");
    ASSERT_NE(muzzle, nullptr) << gun.gameObject().name();
    // The position check above holds for one moment only; being a child of the muzzle bone keeps
    // the flash there while the clip moves the bones.
    EXPECT_EQ(gun.muzzleFlash->transform.parent(), &muzzle->transform) << "it follows the muzzle as the weapon kicks";
    ASSERT_NE(gun.shellEjectPoint, nullptr) << gun.gameObject().name();
  }
}

TEST_F(WeaponModels, AFirearmsShotLightsTheSceneAndABladesSwingDoesNot) {
  WeaponBehavior& knife = Draw(1);
  // Makes sure weapon 1 really is set up as a blade; otherwise the dark frames below would prove
  // nothing.
  ASSERT_GT(knife.meleeSwingDelay, 0);
  Trigger(0.05);
  // Light flashes are short, so every frame is checked rather than the last one alone.
  for (int i = 0; i < 20; ++i) {
    world.Frame(kStep);
    EXPECT_TRUE(ActiveLightFlashes(world).empty()) << "a knife lights nothing";
  }
  WeaponBehavior& rifle = Draw(5);
  input.SetButton("test", "Fire", true);
  int lit = 0;
  // Starts far above any real distance, so the first flash replaces it; with no flash at all the
  // distance check fails as well.
  float nearest = 1e9f;
  for (int i = 0; i < 10; ++i) {
    world.Frame(kStep);
    for (const LightFlash& flash : ActiveLightFlashes(world)) {
      // Counts a flash once for each frame it is alive, so `lit` is not the number of shots and is
      // only compared with zero.
      ++lit;
      nearest = std::min(nearest, glm::distance(flash.position, rifle.muzzleFlash->transform.position()));
      // More red than blue.
      EXPECT_GT(flash.color.x, flash.color.z) << "a warm light";
      EXPECT_LE(flash.duration, 0.2f) << "a short one";
    }
  }
  input.SetButton("test", "Fire", false);
  EXPECT_GT(lit, 0) << "the shots light the scene";
  EXPECT_LT(nearest, 0.05f) << "from the muzzle";
}

TEST_F(WeaponModels, ReadyAndReloadClipsEndWithTheWeaponsOwnTimes) {
  WeaponBehavior& rifle = Draw(5);
  Animation& clips = ModelAnimation(rifle);
  const AnimationState* ready = clips.GetState("Ready");
  ASSERT_NE(ready, nullptr);
  EXPECT_NEAR(ready->length() / ready->speed, rifle.readyTime, 0.01f);
  // Fires some rounds first, because a full magazine would not reload, then runs on with the
  // trigger released, because a held trigger blocks the reload button.
  Trigger(0.3);
  Run(0.3);
  // Down for one frame and up for the next, which makes a single press.
  input.SetButton("test", "Reload", true);
  world.Frame(kStep);
  input.SetButton("test", "Reload", false);
  world.Frame(kStep);
  ASSERT_TRUE(clips.IsPlaying("Reload")) << "the model's reload plays";
  const AnimationState* reload = clips.GetState("Reload");
  EXPECT_NEAR(reload->length() / reload->speed, rifle.reloadTime, 0.01f) << "the magazine is in as the clip ends";
}

TEST_F(WeaponModels, TheSniperScopeHidesTheModelOnlyWhileLookingThroughIt) {
  WeaponBehavior& sniper = Draw(7);
  auto* model = sniper.weaponMesh->GetComponent<ModelRenderer>();
  ASSERT_TRUE(sniper.scopedZoom);
  input.SetButton("test", "Zoom", true);
  world.Frame(kStep);
  // One frame after the press the aim has barely begun. Hiding the model this early would make it
  // vanish from the hand before the scope view is there.
  EXPECT_TRUE(model->enabled()) << "drawn while the view starts to narrow";
  Run(1);
  EXPECT_FALSE(model->enabled()) << "the eye is at the eyepiece";
  input.SetButton("test", "Zoom", false);
  Run(1);
  EXPECT_TRUE(model->enabled()) << "drawn again out of the scope";

  // Switching away while in the scope leaves the rifle drawn for its next draw; a rifle
  // without a scope is drawn while aiming.
  input.SetButton("test", "Zoom", true);
  Run(1);
  ASSERT_FALSE(model->enabled());
  // No frame runs between letting go of zoom and asking for the switch, so the sniper rifle is put
  // away while its model is still hidden. This is the case in which it could stay hidden.
  input.SetButton("test", "Zoom", false);
  inventory->StartSelectWeapon(5, false, false);
  Run(1.2);
  // `model` is still the sniper rifle's, although weapon 5 is now in hand.
  EXPECT_TRUE(model->enabled());
  input.SetButton("test", "Zoom", true);
  Run(1);
  EXPECT_TRUE(inventory->WeaponAt(5)->weaponMesh->GetComponent<ModelRenderer>()->enabled());
  input.SetButton("test", "Zoom", false);
}

}  // namespace
}  // namespace hw
