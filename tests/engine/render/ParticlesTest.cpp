// Particle systems and decals as the game sees them: bursts and rates within the cap,
// deaths at the end of life, restarts on activation, gravity and time scale, the same
// scatter on every run, and marks fading out.
#include "engine/world/WorldFixture.h"

#include "platform/Particles.h"

#include <gtest/gtest.h>

namespace hw::test {
namespace {

// Loads a one-object scene whose builder fills `object` and `system`; both belong to the world and
// are null until the load in the constructor runs. What `setUp` changes is in place when the
// system first becomes active, so the first burst uses it.
struct Emitter : WorldFixture {
  GameObject* object = nullptr;
  ParticleSystem* system = nullptr;
  explicit Emitter(const std::function<void(ParticleSystem&)>& setUp = {}) {
    // `setUp` is captured by copy because the builder is stored in the fixture and outlives the
    // constructor's parameter.
    scenes.scenes["Level"] = [&, setUp](World& w) {
      object = &w.CreateObject("Effect");
      system = &object->AddComponent<ParticleSystem>();
      system->startLifetime = {0.5f, 0.5f};
      if (setUp) setUp(*system);
    };
    world.LoadSceneNow("Level");
  }
};

TEST(ParticleSystem, ABurstOnActivationThenARateWithinTheCapAndEveryParticleDiesAtItsLifetime) {
  Emitter e([](ParticleSystem& p) {
    p.burstCount = 10;
    p.rateOverTime = 60;
    p.duration = 0.25f;
    p.maxParticles = 20;
  });
  EXPECT_EQ(e.system->particleCount(), 10) << "the burst on becoming active";
  e.Frames(6);  // 0.1 s: six more at 60 a second
  EXPECT_EQ(e.system->particleCount(), 16);
  // By 0.3 s the settings alone would give 10 + 60 × 0.25 = 25 particles; the cap holds them at
  // 20.
  e.Frames(12);
  EXPECT_EQ(e.system->particleCount(), 20) << "never above the cap";
  EXPECT_FALSE(e.system->isEmitting()) << "the 0.25 s of emission are over";
  // 49 frames in all, about 0.82 s, lie past 0.25 + 0.5 = 0.75 s, the latest end a particle can
  // have.
  e.Frames(31);
  EXPECT_EQ(e.system->particleCount(), 0) << "all gone half a second after the last";
  EXPECT_FALSE(e.system->IsAlive());
}

TEST(ParticleSystem, DeactivatingAndActivatingRestartsItWithANewBurstWherePlaced) {
  Emitter e([](ParticleSystem& p) { p.burstCount = 8; });
  e.object->transform.SetPosition({5, 0, 0});
  // No frame runs between the two calls, so the first eight are still alive near the origin and 8
  // + 8 makes 16.
  e.object->SetActive(false);
  e.object->SetActive(true);
  EXPECT_EQ(e.system->particleCount(), 16) << "the earlier particles fly on";
  int atNewPlace = 0;
  for (const auto& p : e.system->particles()) atNewPlace += glm::length(p.position - Vec3(5, 0, 0)) < 0.05f;
  EXPECT_EQ(atNewPlace, 8);
}

TEST(ParticleSystem, ParticlesLeaveAlongTheUpAxisFallWithGravityAndStandStillAtTimeScaleZero) {
  Emitter e([](ParticleSystem& p) {
    p.burstCount = 20;
    p.shape = ParticleShape::Cone;
    p.coneAngle = 10;
    p.startSpeed = {2, 2};
    p.gravityModifier = 1;
    // They must outlive the 70 frames below: with the fixture's half second the velocity loop
    // would check nothing and `particles()[0]` would have no element.
    p.startLifetime = {5, 5};
  });
  // The flattest direction in the cone keeps 2 × cos 10° ≈ 1.97 of upward speed.
  for (const auto& p : e.system->particles()) EXPECT_GT(p.velocity.y, 1.9f) << "within 10 degrees of up";
  e.Frames(60);
  for (const auto& p : e.system->particles()) EXPECT_LT(p.velocity.y, -7) << "a second of gravity";
  const Vec3 before = e.system->particles()[0].position;
  e.world.time.timeScale = 0;
  e.Frames(10);
  EXPECT_EQ(e.system->particles()[0].position, before);
}

TEST(ParticleSystem, TheScatterIsTheSameOnEveryRunAndTheGamesRandomNumbersAreUntouched) {
  std::vector<Vec3> first;
  for (int run = 0; run < 2; ++run) {
    Emitter e([](ParticleSystem& p) { p.burstCount = 5; });
    e.world.random.Seed(3);
    // Had the restart drawn from the world's generator, its next value would no longer be the
    // first one for seed 3.
    const float gameDraw = [&] {
      Random copy(3);
      return copy.Value();
    }();
    e.object->SetActive(false);
    e.object->SetActive(true);
    EXPECT_EQ(e.world.random.Value(), gameDraw) << "effects draw from their own numbers";
    std::vector<Vec3> v;
    for (const auto& p : e.system->particles()) v.push_back(p.velocity);
    if (run == 0) first = v;
    else EXPECT_EQ(v, first);
  }
}

TEST(Decal, AMarkStaysAtFullStrengthForItsLifetimeThenFadesAndRestartsWhenReused) {
  WorldFixture f;
  Decal* decal = nullptr;
  f.scenes.scenes["Level"] = [&](World& w) {
    decal = &w.CreateObject("Mark").AddComponent<Decal>();
    decal->lifetime = 1;
    decal->fadeTime = 0.5f;
  };
  f.world.LoadSceneNow("Level");
  f.Frames(60);
  EXPECT_FLOAT_EQ(decal->Strength(), 1);
  // 15 frames are 0.25 s, half of the fade time; 30 more reach 1.75 s, past the end at 1.5 s.
  f.Frames(15);
  EXPECT_NEAR(decal->Strength(), 0.5f, 0.02f);
  f.Frames(30);
  EXPECT_EQ(decal->Strength(), 0);
  decal->gameObject().SetActive(false);
  decal->gameObject().SetActive(true);
  EXPECT_FLOAT_EQ(decal->Strength(), 1) << "a pooled mark laid again";
  decal->lifetime = 0;
  f.Frames(600);
  EXPECT_FLOAT_EQ(decal->Strength(), 1) << "a lifetime of 0 keeps it";
}

}  // namespace
}  // namespace hw::test
