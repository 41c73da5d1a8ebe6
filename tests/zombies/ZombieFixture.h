#pragma once
// A small level for the characters: a floor on Bullet with a walkable mesh baked from
// it, the "NPC Manager" with its registry, the player rig (movement on Bullet, the main
// camera's controller) and zombies built in code: a root with the behaviour, damage,
// agent, strike and corpse removal, its popups and blood as the first three children,
// and a ragdoll of three body parts (hips, chest, head) on layer 13. Clips are empty
// clips of the right names and lengths, so what plays can be asked of the Animation.
// Frames run at 50 per second, one physics step each.
#include "../support/TempDir.h"
#include "engine/animation/AnimationClipData.h"
#include "engine/animation/AnimationSystem.h"
#include "engine/input/InputState.h"
#include "engine/navigation/GameNavigation.h"
#include "engine/physics/BulletPhysics.h"
#include "engine/world/WorldFixture.h"
#include "platform/Animation.h"
#include "platform/Navigation.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "player/CameraControl.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/InputControl.h"
#include "player/SmoothMouseLook.h"
#include "player/WeaponBehavior.h"
#include "zombies/AI.h"
#include "zombies/CharacterDamage.h"
#include "zombies/LevelReceivers.h"
#include "zombies/LocationDamage.h"
#include "zombies/NPCAttack.h"
#include "zombies/NPCRegistry.h"
#include "zombies/NPCSpawner.h"
#include "zombies/RemoveBody.h"
#include "zombies/WaypointGroup.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace hw::test {

/// A wave keeper that counts.
class ZombieTestKeeper : public Component, public KillCounter {
 public:
  int killedNpcs = 0;
  int killzombies = 1000;
  int finalWaves = 0;
  bool CountsKills() const override { return enabled(); }
  void AddKilledNpc() override { ++killedNpcs; }
  bool ObjectiveMet() const override { return killedNpcs >= killzombies; }
  Sequence FinalWave() override {
    ++finalWaves;
    co_return;
  }
};

/// A breakable wall.
class ZombieTestWall : public Component, public Breakable {
 public:
  float taken = 0;
  void ApplyDamage(float damage) override { taken += damage; }
};

inline AnimationClip EmptyClip(const std::string& name, float length) {
  auto data = std::make_shared<AnimationClip::Data>();
  data->name = name;
  data->length = length;
  return AnimationClip(data);
}

struct ZombieOptions {
  Vec3 position{0, 0, 10};
  /// Facing as a yaw. [Units: degrees] 180 faces the player at the origin.
  float yaw = 180;
  float initialHitPoints = 300;
  int factionNum = 2;
  bool spawned = false;
  bool huntPlayer = false;
  bool ragdoll = true;
  bool dieSound = false;
};

struct ZombieLevel {
  InputState input;
  FunctionScenes scenes;
  World world{World::Services{nullptr, &scenes, &input, {}}};
  TempDir navCache{"hellwave-zombie-nav"};
  std::unique_ptr<BulletPhysics> physics;
  std::unique_ptr<NavigationSystem> nav;
  std::unique_ptr<AnimationSystem> animation;
  std::function<void(World&)> extra;
  GameObject* player = nullptr;
  FPSPlayer* fps = nullptr;
  /// The weapon in hand, on an inactive object: only its values matter to the zombies.
  WeaponBehavior* weapon = nullptr;
  NPCRegistry* registry = nullptr;
  static constexpr double kStep = 0.02;

  explicit ZombieLevel(std::function<void(World&)> more = {}, Vec3 playerFeet = {0, 0, 0}) : extra(std::move(more)) {
    world.time.fixedDeltaTime = static_cast<float>(kStep);
    world.AddSystem(input);
    physics = std::make_unique<BulletPhysics>(world);
    NavigationSystem::Options options;
    options.geometry = [](World& w, LayerMask layers) { return StaticNavGeometry(w, layers); };
    options.cacheDir = navCache.Path();
    nav = std::make_unique<NavigationSystem>(world, std::move(options));
    animation = std::make_unique<AnimationSystem>(world);
    scenes.scenes["Level"] = [this, playerFeet](World& w) {
      GameObject& floor = w.CreateObject("Floor");
      floor.transform.SetPosition({0, -0.5f, 0});
      floor.AddComponent<BoxCollider>().size = {100, 1, 100};
      registry = &w.CreateObject("NPC Manager").AddComponent<NPCRegistry>();
      player = &w.CreateObject("Player");
      player->SetTag("Player");
      player->SetLayer(11);
      player->transform.SetPosition(playerFeet + Vec3(0, 1, 0));
      player->AddComponent<InputControl>();
      fps = &player->AddComponent<FPSPlayer>();
      fps->removePrefabRoot = false;
      player->AddComponent<FPSRigidBodyWalker>();
      player->AddComponent<Rigidbody>().mass = 1;
      auto& capsule = player->AddComponent<CapsuleCollider>();
      capsule.radius = 0.5f;
      capsule.height = 2;
      GameObject& held = w.CreateObject("Held Weapon");
      held.SetParent(player);
      held.SetActive(false);
      weapon = &held.AddComponent<WeaponBehavior>();
      GameObject& camera = w.CreateObject("Main Camera");
      camera.SetTag("MainCamera");
      camera.AddComponent<Camera>();
      camera.AddComponent<SmoothMouseLook>();
      camera.AddComponent<CameraControl>();
      if (extra) extra(w);
    };
    world.LoadSceneNow("Level");
    fps->WeaponBehaviorComponent = weapon;
    Seconds(0.1);
  }
  ~ZombieLevel() {
    world.LoadSceneNow("Level");  // components go before the backends they are known to
    animation.reset();
    nav.reset();
    physics.reset();
  }

  void Seconds(double s) {
    for (int i = 0; i < static_cast<int>(std::lround(s / kStep)); ++i) world.Frame(kStep);
  }
  /// Runs until `done` or `limit` seconds; the time it took, or -1.
  double Until(const std::function<bool()>& done, double limit) {
    for (int i = 0; i < static_cast<int>(std::lround(limit / kStep)); ++i) {
      world.Frame(kStep);
      if (done()) return (i + 1) * kStep;
    }
    return -1;
  }
  float Now() const { return static_cast<float>(world.time.time); }

  /// A zombie as the spawners' templates make it; `build` may change it before it runs.
  static GameObject& BuildZombie(World& w, const std::string& name, const ZombieOptions& o) {
    GameObject& root = w.CreateObject(name);
    root.transform.SetPosition(o.position);
    root.transform.SetEulerAngles({0, o.yaw, 0});
    for (const char* child : {"Score", "Blood", "Headshot"}) w.CreateObject(child, &root).SetActive(false);
    auto& anim = root.AddComponent<Animation>();
    anim.playAutomatically = false;
    for (auto [clip, length] : std::initializer_list<std::pair<const char*, float>>{
             {"idle", 2}, {"walk", 1}, {"run", 0.6f}, {"shoot", 0.8f}, {"gshot", 0.4f}, {"die", 1.2f},
             {"standup", 1.3f}, {"crawling", 1.2f}, {"crawlingattack", 0.8f}, {"crawlingdead", 1}}) {
      anim.AddClip(EmptyClip(clip, length), clip);
    }
    auto& ai = root.AddComponent<AI>();
    ai.factionNum = o.factionNum;
    ai.spawned = o.spawned;
    ai.huntPlayer = o.huntPlayer;
    ai.eyeHeight = 1.6f;
    ai.shootRange = 2.5f;
    auto& damage = root.AddComponent<CharacterDamage>();
    damage.initialHitPoints = o.initialHitPoints;
    damage.removeBody = true;
    if (o.dieSound) damage.dieSound = AudioClip::FromSamples("die", std::vector<float>(441, 0.0f), 1, 44100);
    auto& attack = root.AddComponent<NPCAttack>();
    attack.isMeleeAttack = true;
    attack.damage = 10;
    root.AddComponent<RemoveBody>();
    auto& agent = root.AddComponent<NavMeshAgent>();
    agent.radius = 0.4f;
    if (!o.ragdoll) {
      GameObject& body = w.CreateObject("Body", &root);
      body.SetLayer(13);
      body.transform.SetLocalPosition({0, 1, 0});
      body.AddComponent<CapsuleCollider>().radius = 0.3f;
      body.AddComponent<Rigidbody>().isKinematic = true;
      body.AddComponent<LocationDamage>().AIComponent = &ai;
      return root;
    }
    auto part = [&](const char* partName, GameObject& parent, Vec3 local, float radius, Rigidbody* joinTo) -> GameObject& {
      GameObject& p = w.CreateObject(partName, &parent);
      p.SetLayer(13);
      p.transform.SetLocalPosition(local);
      p.AddComponent<SphereCollider>().radius = radius;
      auto& body = p.AddComponent<Rigidbody>();
      body.isKinematic = true;
      body.mass = 5;
      if (joinTo) p.AddComponent<CharacterJoint>().connectedBody = joinTo;
      p.AddComponent<LocationDamage>().AIComponent = &ai;
      return p;
    };
    GameObject& hips = part("Hips", root, {0, 0.9f, 0}, 0.2f, nullptr);
    GameObject& chest = part("Chest", hips, {0, 0.45f, 0}, 0.25f, hips.GetComponent<Rigidbody>());
    GameObject& head = part("Head", chest, {0, 0.4f, 0}, 0.15f, chest.GetComponent<Rigidbody>());
    head.GetComponent<LocationDamage>()->headShot = AudioClip::FromSamples("headshot", std::vector<float>(441, 0.0f), 1, 44100);
    head.GetComponent<LocationDamage>()->damageMultiplier = 2;
    damage.Headshotcheck = &head;
    return root;
  }

  /// A zombie template, kept out of the scene as the content library keeps its templates.
  GameObject& Template(const ZombieOptions& o = {}, const std::string& name = "ZombieTemplate") {
    World::Build build(world);
    build.KeepAsTemplates();
    GameObject& z = BuildZombie(world, name, o);
    build.Commit();
    return z;
  }

  /// Adds a zombie to the running level.
  GameObject& Zombie(const ZombieOptions& o = {}, const std::string& name = "Zombie") {
    World::Build build(world);
    GameObject& z = BuildZombie(world, name, o);
    build.Commit();
    return z;
  }

  static AI& Ai(GameObject& z) { return *z.GetComponent<AI>(); }
  static CharacterDamage& Damage(GameObject& z) { return *z.GetComponent<CharacterDamage>(); }
  static Animation& Anim(GameObject& z) { return *z.GetComponent<Animation>(); }
  static LocationDamage& Part(GameObject& z, const char* path) { return *z.FindChild(path)->GetComponent<LocationDamage>(); }
  /// A hit straight on the character, as a damage zone gives it.
  static void Hit(GameObject& z, float damage, bool isPlayer = false) {
    Damage(z).ApplyDamage(damage, Vec3(0), Vec3(0), nullptr, isPlayer, false, nullptr, 0);
  }
};

}  // namespace hw::test
