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
  /// Frame length; the physics step is 0.02 s. [Units: seconds]
  double frame = 0.02;
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(frame);
  }
  void Seconds(double s) { Frames(static_cast<int>(std::lround(s / frame))); }
  void Hold(const char* button, bool down = true) { input.SetButton("test", button, down); }
  /// Holds a button for exactly one frame.
  void Tap(const char* button) {
    Hold(button);
    Frames(1);
    Hold(button, false);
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

// At 60 frames a second against 50 physics steps, six frames make one cycle: in one of
// them no step runs, and a one-frame fire tap there must still end the sprint.
TEST(FPSRigidBodyWalkerOnBullet, WallsAheadStopWallsAsideSlideFallsCostFromTheRestingHeightAndAFireTapEndsASprint) {
  enum class Wall { None, Ahead, Right };
  struct Case {
    const char* what;
    float drop;     // the feet start this high above the floor
    Wall wall;
    int firePhase;  // >= 0: sprinting, a one-frame fire tap this many frames into a cycle
    float hitPoints;
    float forwardMin, forwardMax;  // covered in 2 s of holding Forward (and Right by a wall on the right)
    float inputY;                  // the walker's forward input at the end of it
  };
  const Case cases[] = {
      {"forward into a wall straight ahead stops", 0, Wall::Ahead, -1, 100, 2.2f, 2.55f, 0},
      {"forward and right along a wall on the right slides", 0, Wall::Right, -1, 100, 4.5f, 6, 1},
      {"a fall of exactly the threshold costs nothing", 5.5f, Wall::None, -1, 100, 7, 8.5f, 1},
      {"a 6-unit fall costs 12", 6, Wall::None, -1, 88, 7, 8.5f, 1},
      {"a 10-unit fall costs 20", 10, Wall::None, -1, 80, 7, 8.5f, 1},
      {"fire tap, phase 0", 0, Wall::None, 0, 100, 7, 8.5f, 1},
      {"fire tap, phase 1", 0, Wall::None, 1, 100, 7, 8.5f, 1},
      {"fire tap, phase 2", 0, Wall::None, 2, 100, 7, 8.5f, 1},
      {"fire tap, phase 3", 0, Wall::None, 3, 100, 7, 8.5f, 1},
      {"fire tap, phase 4", 0, Wall::None, 4, 100, 7, 8.5f, 1},
      {"fire tap, phase 5", 0, Wall::None, 5, 100, 7, 8.5f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BulletRig rig({0, c.drop, 0}, [&](World& w) {
      if (c.wall == Wall::None) return;
      GameObject& wall = w.CreateObject("Wall");
      // Ahead: its face 3 units up the player's facing; on the right: 1 unit to the side.
      wall.transform.SetPosition(c.wall == Wall::Ahead ? Vec3(0, 1.5f, 3.5f) : Vec3(1.5f, 1.5f, 10));
      wall.AddComponent<BoxCollider>().size = c.wall == Wall::Ahead ? Vec3(10, 3, 1) : Vec3(1, 3, 40);
    });
    rig.frame = 1.0 / 60;
    rig.Seconds(2);  // any fall lands and the capsule settles
    EXPECT_NEAR(rig.fps->hitPoints, c.hitPoints, 0.02f) << "twice the height past 5.5";
    if (c.wall == Wall::Right) {
      rig.Hold("Right");
      rig.Seconds(1);
      ASSERT_NEAR(rig.player->transform.position().x, 0.5f, 0.02f) << "against the wall";
    }
    const float z = rig.player->transform.position().z;
    rig.Hold("Forward");
    rig.Seconds(2);
    const float covered = rig.player->transform.position().z - z;
    EXPECT_GE(covered, c.forwardMin);
    EXPECT_LE(covered, c.forwardMax);
    EXPECT_FLOAT_EQ(rig.walker->inputY, c.inputY);
    if (c.firePhase < 0) continue;
    rig.Tap("Sprint");
    rig.Seconds(1);
    ASSERT_TRUE(rig.walker->sprintActive);
    rig.Frames(c.firePhase);
    rig.Tap("Fire");
    rig.Frames(2);
    EXPECT_FALSE(rig.walker->sprintActive);
  }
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
