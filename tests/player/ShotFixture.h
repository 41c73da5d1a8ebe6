#pragma once
// The zombies' level (Bullet physics, a player with his capsule and camera, zombies on
// demand) with what a shot needs: the level's object pool (slot 0 sounds, one slot of
// marks per mark list, then arrows and grenades), the impact effects with one effect
// object per surface kind and one sound per list (named after the list), and a weapon
// held at the camera that never runs by itself, so a test resolves its pellets, sweeps
// and launches one by one.
#include "zombies/ZombieFixture.h"

#include "platform/Particles.h"
#include "platform/PrefStore.h"
#include "player/ArrowObject.h"
#include "player/ExplosiveObject.h"
#include "player/GrenadeObject.h"
#include "player/HitDelivery.h"
#include "player/PlayerWeapons.h"
#include "player/ShotResolution.h"
#include "player/WeaponBehavior.h"
#include "player/WeaponEffects.h"
#include "props/BreakableObject.h"
#include "zombies/KeloObjectPool.h"
#include "zombies/PlayAudioAtPos.h"

#include <map>
#include <string>
#include <vector>

namespace hw::test {

/// The damage bar of the slender creature and the child, counting what it is given.
class TestDamageBar final : public Component, public SlenderDamageBar, public ChildDamageBar {
 public:
  float slender = 0, kid = 0;
  int slenderAdds = 0, kidAdds = 0;
  void AddValue(float amount) override {
    slender += amount;
    ++slenderAdds;
  }
  void AddValuekid(float amount) override {
    kid += amount;
    ++kidAdds;
  }
  void OnEnable() override {
    SlenderDamageBar::Instance() = this;
    ChildDamageBar::Instance() = this;
  }
  void OnDisable() override {
    if (SlenderDamageBar::Instance() == this) SlenderDamageBar::Instance() = nullptr;
    if (ChildDamageBar::Instance() == this) ChildDamageBar::Instance() = nullptr;
  }
};

inline AudioClip NamedClip(const std::string& name) {
  return AudioClip::FromSamples(name, std::vector<float>(441, 0.0f), 1, 44100);
}

struct ShotLevel {
  /// Mark slots, one per list: bullets on dirt, metal, wood, glass, stone, then blades on
  /// dirt, metal, wood.
  enum MarkSlot { kDirtMarks = 1, kMetalMarks, kWoodMarks, kGlassMarks, kStoneMarks, kDirtMeleeMarks, kMetalMeleeMarks,
                  kWoodMeleeMarks, kArrowSlot, kGrenadeSlot };
  static constexpr const char* kKinds[] = {"dirt", "metal", "wood", "water", "glass", "flesh", "stone", "explosion"};

  KeloObjectPool* pool = nullptr;
  WeaponEffects* effects = nullptr;
  WeaponBehavior* weapon = nullptr;
  ShotResolution* resolution = nullptr;
  TestDamageBar* bar = nullptr;
  std::map<std::string, GameObject*> effect;
  GameObject* arrowTemplate = nullptr;
  /// Declared last: its constructor builds the level, which fills the members above.
  ZombieLevel level;

  explicit ShotLevel(std::function<void(World&)> more = {})
      : level([this, more](World& w) {
          Build(w);
          if (more) more(w);
        }) {
    weapon->FPSPlayerComponent = level.fps;
    weapon->FPSWalkerComponent = level.player->GetComponent<FPSRigidBodyWalker>();
    weapon->FPSWalkerComponent->capsule = level.player->GetComponent<CapsuleCollider>();
    weapon->CameraControlComponent = level.world.Find("Main Camera")->GetComponent<CameraControl>();
    level.fps->WeaponEffectsComponent = effects;
    level.Seconds(0.1);
  }

  void Build(World& w) {
    GameObject& sound = w.CreateObject("Sound Template");
    sound.AddComponent<AudioSource>().playOnAwake = false;
    sound.AddComponent<TempAudioTimer>();
    sound.SetActive(false);
    GameObject& mark = w.CreateObject("Mark Template");
    w.CreateObject("Mark", &mark).AddComponent<Decal>();
    mark.SetActive(false);
    GameObject& arrow = w.CreateObject("Arrow Template");
    arrow.SetLayer(8);
    arrow.AddComponent<Rigidbody>().mass = 0.05f;
    auto& box = arrow.AddComponent<BoxCollider>();
    box.size = Vec3(0.02f, 0.02f, 0.7f);
    box.isTrigger = true;
    arrow.AddComponent<ArrowObject>();
    arrow.AddComponent<ArrowPickup>();
    w.CreateObject("Shaft", &arrow).AddComponent<MeshRenderer>();
    arrow.SetActive(false);
    arrowTemplate = &arrow;
    GameObject& grenade = w.CreateObject("Grenade Template");
    grenade.SetLayer(8);
    grenade.AddComponent<Rigidbody>().mass = 0.4f;
    grenade.AddComponent<SphereCollider>().radius = 0.05f;
    auto& charge = grenade.AddComponent<ExplosiveObject>();
    charge.damageDelay = 0.1f;
    charge.explosionDamage = 300;
    charge.radius = 5;
    grenade.AddComponent<GrenadeObject>();
    grenade.SetActive(false);

    GameObject& root = w.CreateObject("Object Pool");
    pool = &root.AddComponent<KeloObjectPool>();
    auto slot = [&](const char* name, GameObject& prefab, int size) {
      auto& s = w.CreateObject(name, &root).AddComponent<MultiDimensionalPool>();
      s.prefab = &prefab;
      s.poolSize = size;
    };
    slot("Sounds", sound, 24);
    for (int i = kDirtMarks; i <= kWoodMeleeMarks; ++i) slot(("Marks " + std::to_string(i)).c_str(), mark, 3);
    slot("Arrows", arrow, 4);
    slot("Grenades", grenade, 2);

    GameObject& rig = w.CreateObject("Effects");
    effects = &rig.AddComponent<WeaponEffects>();
    for (const char* kind : kKinds) {
      GameObject& e = w.CreateObject(std::string(kind) + " effect", &rig);
      e.AddComponent<ParticleSystem>();
      e.SetActive(false);
      effect[kind] = &e;
    }
    effects->dirtImpact = effect["dirt"];
    effects->metalImpact = effect["metal"];
    effects->woodImpact = effect["wood"];
    effects->waterImpact = effect["water"];
    effects->glassImpact = effect["glass"];
    effects->fleshImpact = effect["flesh"];
    effects->stoneImpact = effect["stone"];
    effects->explosion = effect["explosion"];
    effects->dirtMarksID = {kDirtMarks};
    effects->metalMarksID = {kMetalMarks};
    effects->woodMarksID = {kWoodMarks};
    effects->glassMarksID = {kGlassMarks};
    effects->stoneMarksID = {kStoneMarks};
    effects->dirtMarksMeleeID = {kDirtMeleeMarks};
    effects->metalMarksMeleeID = {kMetalMeleeMarks};
    effects->woodMarksMeleeID = {kWoodMeleeMarks};
    struct Named {
      std::vector<AudioClip>* list;
      const char* name;
    };
    for (const Named& n : std::initializer_list<Named>{
             {&effects->defaultImpactSounds, "default"}, {&effects->metalImpactSounds, "metal"},
             {&effects->woodImpactSounds, "wood"}, {&effects->waterImpactSounds, "water"},
             {&effects->glassImpactSounds, "glass"}, {&effects->fleshImpactSounds, "flesh"},
             {&effects->stoneImpactSounds, "stone"}, {&effects->defaultImpactSoundsMelee, "default melee"},
             {&effects->metalImpactSoundsMelee, "metal melee"}, {&effects->woodImpactSoundsMelee, "wood melee"},
             {&effects->fleshImpactSoundsMelee, "flesh melee"}, {&effects->stoneImpactSoundsMelee, "stone melee"}}) {
      *n.list = {NamedClip(n.name)};
    }
    bar = &w.CreateObject("Damage Bar").AddComponent<TestDamageBar>();

    GameObject& gun = w.CreateObject("Gun");
    weapon = &gun.AddComponent<WeaponBehavior>();
    weapon->SetEnabled(false);  // resolved by hand; it never decides a shot itself
    weapon->haveWeapon = true;
    weapon->damage = 20;
    weapon->bulletMask = LayerMask::Of({0, 1, 10, 13, 18});
    weapon->liquidMask = weapon->bulletMask.Without(18);
    resolution = &gun.AddComponent<ShotResolution>();
  }

  World& world() { return level.world; }
  Vec3 Eye() const { return weapon->CameraPosition(); }

  /// Points the weapon and its look from the camera at `target`.
  void AimAt(Vec3 target) {
    const Vec3 from = Eye();
    weapon->transform().SetPosition(from);
    weapon->transform().LookAt(target);
    weapon->weaponLookDirection = glm::normalize(target - from);
  }
  /// One shot of `pellets` pellets, as FireOneShot resolves it.
  void Shoot(int pellets = 1, ShotKind kind = ShotKind::Pellet, bool quick = false) {
    weapon->hitCount = 0;
    weapon->meleeActive = quick;
    PhysicsOf(world()).SyncTransforms();
    for (int i = 0; i < pellets; ++i) resolution->ResolveShot({kind, weapon, i, pellets, quick});
  }

  /// A box on `layer` at `centre`, tagged `tag`.
  GameObject& Box(const std::string& name, Vec3 centre, Vec3 size, const std::string& tag = "Untagged", int layer = 0) {
    World::Build build(world());
    GameObject& box = world().CreateObject(name);
    box.transform.SetPosition(centre);
    box.SetTag(tag);
    box.SetLayer(layer);
    box.AddComponent<BoxCollider>().size = size;
    build.Commit();
    PhysicsOf(world()).SyncTransforms();
    return box;
  }

  /// How many impact sounds are playing (pool slot 0), and with which clip and volume.
  struct PlayedSound {
    std::string clip;
    float volume;
  };
  std::vector<PlayedSound> PlayingSounds() const {
    std::vector<PlayedSound> out;
    for (GameObject* o : pool->objRegistry[0]->pooledObjs) {
      if (!o->activeSelf()) continue;
      const AudioSource* s = o->GetComponent<AudioSource>();
      out.push_back({s->clip.name(), s->volume});
    }
    return out;
  }
  /// Marks out of their pool, by slot.
  int ActiveMarks(int slot) const {
    int n = 0;
    for (GameObject* o : pool->objRegistry[slot]->pooledObjs) n += o->activeSelf() ? 1 : 0;
    return n;
  }
  /// Which mark slots have marks out.
  std::vector<int> MarkedSlots() const {
    std::vector<int> out;
    for (int i = kDirtMarks; i <= kWoodMeleeMarks; ++i) {
      if (ActiveMarks(i) > 0) out.push_back(i);
    }
    return out;
  }
  /// How many times an effect object restarted: each restart emits its burst again.
  static int Bursts(const GameObject* e) {
    const ParticleSystem* p = e ? e->GetComponent<ParticleSystem>() : nullptr;
    return p ? p->particleCount() / std::max(p->burstCount, 1) : 0;
  }
};

}  // namespace hw::test
