#pragma once
// A small player rig in a test world: the player object (input, health, movement) on a
// flat floor simulated by a simple body, and a camera with the look and camera
// controllers. Frames run at 50 per second with a 0.02 s physics step, so every frame has
// exactly one physics step.
#include "engine/world/WorldFixture.h"
#include "engine/input/InputState.h"
#include "platform/World.h"
#include "player/CameraControl.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/InputControl.h"
#include "player/SmoothMouseLook.h"

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hw::test {

/// A capsule on a floor: velocity changes and accelerations integrate once per physics
/// step; the floor height and an optional low ceiling are set by the test.
class FlatGroundPhysics final : public WorldSystem {
 public:
  GameObject* object = nullptr;  // the capsule's object; its position is the capsule's centre
  Vec3 velocity{0};
  Vec3 pendingChange{0};
  Vec3 pendingAcceleration{0};
  bool useGravity = true;
  float gravity = 9.81f;
  float floor = 0;
  /// A surface this high above the floor overhead; none when unset.
  std::optional<float> ceiling;
  float height = 2;
  float radius = 0.5f;
  float upwardLimit = 1e9f;
  std::string groundTag = "Stone";
  /// Still on the ground, full friction stops the body (the walker's low friction while moving).
  bool movingFriction = false;

  float Feet() const { return object->transform.position().y - height / 2; }
  bool OnFloor() const { return Feet() - floor < 0.01f && velocity.y <= 0.01f; }

  void PhysicsStep(World&, float dt) override {
    if (!object) return;
    velocity += pendingChange;
    velocity += (pendingAcceleration + (useGravity ? Vec3(0, -gravity, 0) : Vec3(0))) * dt;
    velocity.y = std::min(velocity.y, upwardLimit);
    if (OnFloor() && !movingFriction && pendingChange == Vec3(0)) velocity.x = velocity.z = 0;
    pendingChange = pendingAcceleration = Vec3(0);
    Vec3 p = object->transform.position() + velocity * dt;
    if (p.y - height / 2 < floor) {
      p.y = floor + height / 2;
      velocity.y = std::max(velocity.y, 0.0f);
    }
    object->transform.SetPosition(p);
  }
};

/// The walker's view of FlatGroundPhysics (which the fixture owns, so it outlives the world).
class FlatGroundBody final : public WalkerBody {
 public:
  explicit FlatGroundBody(FlatGroundPhysics& p) : p_(p) {}
  Vec3 velocity() const override { return p_.velocity; }
  void AddVelocityChange(Vec3 change) override { p_.pendingChange += change; }
  void AddAcceleration(Vec3 a) override { p_.pendingAcceleration += a; }
  void LimitUpwardSpeed(float limit) override { p_.upwardLimit = limit; }
  void SetUseGravity(bool on) override { p_.useGravity = on; }
  float gravity() const override { return p_.gravity; }
  float feetHeight() const override { return p_.Feet(); }
  float capsuleHeight() const override { return p_.height; }
  void SetCapsuleHeight(float h) override {
    // Shrinking or growing keeps the feet where they are.
    const float feet = p_.Feet();
    p_.height = h;
    Vec3 pos = p_.object->transform.position();
    pos.y = feet + h / 2;
    p_.object->transform.SetPosition(pos);
  }
  float capsuleRadius() const override { return p_.radius; }
  void SetMovingFriction(bool moving) override { p_.movingFriction = moving; }
  Ground ProbeGround(float, float, float, LayerMask) override {
    Ground g;
    g.grounded = p_.OnFloor();
    g.restHeight = p_.floor;
    g.tag = p_.groundTag;
    return g;
  }
  bool RoomToRise(float standingHeight, LayerMask) override { return !p_.ceiling || *p_.ceiling >= standingHeight; }
  Obstacle ObstacleAhead(Vec3, float, float, LayerMask) override { return Obstacle::None; }

 private:
  FlatGroundPhysics& p_;
};

struct PlayerFixture {
  static constexpr double kFrame = 0.02;

  FlatGroundPhysics physics;
  InputState input;
  FunctionScenes scenes;
  World world{World::Services{nullptr, &scenes, &input, {}}};
  GameObject* player = nullptr;
  GameObject* camera = nullptr;
  FPSPlayer* fps = nullptr;
  InputControl* controls = nullptr;
  FPSRigidBodyWalker* walker = nullptr;
  SmoothMouseLook* look = nullptr;
  CameraControl* cameraControl = nullptr;
  std::vector<std::string> sounds;

  /// `configure` runs on the new components before the scene starts.
  explicit PlayerFixture(const std::function<void(PlayerFixture&)>& configure = {}) {
    world.time.fixedDeltaTime = 0.02f;
    world.AddSystem(input);
    world.AddSystem(physics);
    scenes.scenes["Level"] = [this, configure](World& w) {
      player = &w.CreateObject("Player");
      player->SetTag("Player");
      player->SetLayer(11);
      player->transform.SetPosition({0, 1, 0});
      controls = &player->AddComponent<InputControl>();
      fps = &player->AddComponent<FPSPlayer>();
      walker = &player->AddComponent<FPSRigidBodyWalker>();
      camera = &w.CreateObject("Main Camera");
      camera->SetTag("MainCamera");
      look = &camera->AddComponent<SmoothMouseLook>();
      cameraControl = &camera->AddComponent<CameraControl>();
      fps->removePrefabRoot = false;
      fps->playSound = [this](const AssetRef& clip, float) { sounds.push_back(clip.path); };
      physics.object = player;
      walker->SetBody(std::make_unique<FlatGroundBody>(physics));
      if (configure) configure(*this);
    };
    world.LoadSceneNow("Level");
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(kFrame);
  }
  void Seconds(double s) { Frames(static_cast<int>(std::lround(s / kFrame))); }
  void Hold(const char* button) { input.SetButton("test", button, true); }
  void Release(const char* button) { input.SetButton("test", button, false); }
  /// Holds a button for exactly one frame.
  void Tap(const char* button) {
    Hold(button);
    Frames(1);
    Release(button);
  }
  void Axis(const char* axis, float v) { input.SetAxis("test", axis, v); }
  /// Settles on the ground, holds Forward and taps Sprint: a sprint has just been asked for.
  void WalkForwardAndTapSprint() {
    Seconds(1);
    Hold("Forward");
    Frames(2);
    Tap("Sprint");
  }
  float Now() const { return static_cast<float>(world.time.time); }
  /// Horizontal speed of the body. [Units: world units / s]
  float GroundSpeed() const { return glm::length(Vec2(physics.velocity.x, physics.velocity.z)); }
  int CountObjects(const std::string& name) const {
    int n = 0;
    world.ForEachObject([&](GameObject& o) { n += o.name() == name && !o.destroyed() ? 1 : 0; });
    return n;
  }
};

}  // namespace hw::test
