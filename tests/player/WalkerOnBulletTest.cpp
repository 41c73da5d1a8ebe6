// The walker on the engine's own physics: a Rigidbody capsule on box scenery.
#include "engine/world/WorldFixture.h"
#include "engine/input/InputState.h"
#include "engine/physics/BulletPhysics.h"
#include "platform/Physics.h"
#include "player/CameraControl.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/InputControl.h"
#include "player/SmoothMouseLook.h"

#include <gtest/gtest.h>

namespace hw::test {
namespace {

struct BulletRig {
  InputState input;
  FunctionScenes scenes;
  World world{World::Services{nullptr, &scenes, &input, {}}};
  std::unique_ptr<BulletPhysics> physics;
  GameObject* player = nullptr;
  FPSPlayer* fps = nullptr;
  FPSRigidBodyWalker* walker = nullptr;

  /// `extra` adds scenery. The player stands with its feet at `feet`.
  explicit BulletRig(Vec3 feet = {0, 0, 0}, const std::function<void(World&)>& extra = {}) {
    world.time.fixedDeltaTime = 0.02f;
    world.AddSystem(input);
    physics = std::make_unique<BulletPhysics>(world);
    scenes.scenes["Level"] = [&, feet, extra](World& w) {
      GameObject& floor = w.CreateObject("Floor");
      floor.SetTag("Stone");
      floor.transform.SetPosition({0, -0.5f, 0});
      floor.AddComponent<BoxCollider>().size = {200, 1, 200};
      if (extra) extra(w);
      player = &w.CreateObject("Player");
      player->SetLayer(11);
      player->transform.SetPosition(feet + Vec3(0, 1, 0));
      player->AddComponent<InputControl>();
      fps = &player->AddComponent<FPSPlayer>();
      fps->removePrefabRoot = false;
      walker = &player->AddComponent<FPSRigidBodyWalker>();
      player->AddComponent<Rigidbody>().mass = 1;
      auto& capsule = player->AddComponent<CapsuleCollider>();
      capsule.radius = 0.5f;
      capsule.height = 2;
      GameObject& camera = w.CreateObject("Main Camera");
      camera.AddComponent<SmoothMouseLook>();
      camera.AddComponent<CameraControl>();
    };
    world.LoadSceneNow("Level");
  }
  ~BulletRig() {
    world.LoadSceneNow("Level");  // components go before the physics they are known to
    physics.reset();
  }
  void Seconds(double s) {
    for (int i = 0; i < static_cast<int>(std::lround(s / 0.02)); ++i) world.Frame(0.02);
  }
};

TEST(FPSRigidBodyWalkerOnBullet, WalksAtFourUnitsPerSecondAndStandsStillOnRelease) {
  BulletRig rig;
  rig.Seconds(1);
  EXPECT_TRUE(rig.walker->grounded);
  EXPECT_EQ(rig.walker->groundTag, "Stone");
  rig.input.SetButton("test", "Forward", true);
  rig.Seconds(1);
  const Vec3 a = rig.player->transform.position();
  rig.Seconds(1);
  const Vec3 b = rig.player->transform.position();
  EXPECT_NEAR(b.z - a.z, 4, 0.02f * 4);
  EXPECT_NEAR(b.y, 1, 0.05f) << "the capsule rests on the floor";
  rig.input.SetButton("test", "Forward", false);
  rig.Seconds(1);
  const Vec3 c = rig.player->transform.position();
  rig.Seconds(1);
  EXPECT_LT(glm::length(rig.player->transform.position() - c), 0.01f);
}

TEST(FPSRigidBodyWalkerOnBullet, ASixUnitFallCostsTwelveHitPoints) {
  BulletRig rig({0, 6, 0});
  rig.Seconds(3);
  EXPECT_TRUE(rig.walker->grounded);
  EXPECT_NEAR(rig.fps->hitPoints, 88, 0.5f);
}

TEST(FPSRigidBodyWalkerOnBullet, CrouchedUnderALowCeilingStaysCrouched) {
  BulletRig rig({0, 0, 0}, [](World& w) {
    GameObject& cover = w.CreateObject("Cover");
    cover.transform.SetPosition({0, 1.75f, 3});
    cover.AddComponent<BoxCollider>().size = {4, 0.5f, 2};
  });
  rig.Seconds(1);
  rig.input.SetButton("test", "Crouch", true);
  rig.Seconds(0.1);
  rig.input.SetButton("test", "Crouch", false);
  rig.Seconds(1);
  ASSERT_TRUE(rig.walker->crouched);
  rig.input.SetButton("test", "Forward", true);
  rig.Seconds(1.2);  // at crouching speed, under the cover at z = 2 to 4
  rig.input.SetButton("test", "Forward", false);
  rig.Seconds(0.5);
  ASSERT_GT(rig.player->transform.position().z, 2.2f);
  ASSERT_LT(rig.player->transform.position().z, 3.8f);
  rig.input.SetButton("test", "Crouch", true);
  rig.Seconds(0.1);
  rig.input.SetButton("test", "Crouch", false);
  rig.Seconds(0.5);
  EXPECT_TRUE(rig.walker->crouched) << "no room to stand";
}

}  // namespace
}  // namespace hw::test

namespace hw::test {
namespace {

TEST(FPSRigidBodyWalkerOnBullet, AFallIntoAWaterVolumeIsFreeAndStayingUnderDrowns) {
  BulletRig rig({0, 6, 0}, [](World& w) {
    GameObject& water = w.CreateObject("Pond");
    water.SetTag("Water");
    water.SetLayer(18);
    water.transform.SetPosition({0, 1.5f, 0});
    auto& volume = water.AddComponent<BoxCollider>();
    volume.size = {20, 3, 20};
    volume.isTrigger = true;
  });
  rig.Seconds(3);
  EXPECT_TRUE(rig.walker->inWater);
  EXPECT_TRUE(rig.walker->holdingBreath) << "the eyes are below the surface at 3";
  EXPECT_FLOAT_EQ(rig.fps->hitPoints, 100) << "a fall into water costs nothing";
  rig.Seconds(13);
  EXPECT_FLOAT_EQ(rig.fps->hitPoints, 93) << "15 s after the dive, then 7";
}

}  // namespace
}  // namespace hw::test

namespace hw::test {
namespace {

/// Counts the use messages it gets.
class TestDrawer : public Component {
 public:
  int pickUps = 0;
  void PickUpItem(GameObject*) { ++pickUps; }
  static void Describe(ComponentType<TestDrawer>& t) { t.Op("PickUpItem", &TestDrawer::PickUpItem); }
};
HW_REGISTER_COMPONENT(TestDrawer);

TEST(FPSPlayerOnBullet, TheUseRayReachesAUsableObjectInFrontOfTheCameraAndNotBeyondReach) {
  TestDrawer* near = nullptr;
  BulletRig rig({0, 0, 0}, [&](World& w) {
    GameObject& drawer = w.CreateObject("Drawer");
    drawer.SetTag("Usable");
    drawer.transform.SetPosition({0, 1.9f, 1.5f});
    drawer.AddComponent<BoxCollider>().size = {1, 1, 0.2f};
    near = &drawer.AddComponent<TestDrawer>();
  });
  rig.Seconds(1);
  auto tapUse = [&] {
    rig.input.SetButton("test", "Use", true);
    rig.Seconds(0.04);
    rig.input.SetButton("test", "Use", false);
    rig.Seconds(0.1);
  };
  tapUse();
  EXPECT_EQ(near->pickUps, 1);
  // Step back out of reach (2.1 − 0.24 from the camera).
  rig.player->transform.SetPosition({0, 1, -1.5f});
  rig.Seconds(0.5);
  tapUse();
  EXPECT_EQ(near->pickUps, 1);
}

}  // namespace
}  // namespace hw::test
