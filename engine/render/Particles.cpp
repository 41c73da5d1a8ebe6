// Particle systems and decals: their simulation (frame step 3) and their field tables.
// The window's renderer draws them (GlEffects.cpp).
#include "platform/Particles.h"

#include "platform/Physics.h"
#include "platform/Time.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace hw {

namespace {

// Upper bound on living particles per system, whatever maxParticles asks for.
constexpr int kMostParticles = 10000;

uint64_t HashPath(const std::string& path) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a: the same path gives the same effects on every run
  for (unsigned char c : path) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// splitmix64: small, fast, and good enough for the scatter of effects.
uint64_t NextRandom(uint64_t& state) {
  // The state moves on by a fixed step and only the returned copy is scrambled, so the caller must
  // keep `state` between calls. Unsigned overflow wraps, as intended.
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// A unit vector drawn from `u` and `v` in [0, 1]: uniform over the sphere, or over the
// part within `maxAngle` degrees of +y.
Vec3 Direction(float u, float v, float maxAngleDegrees) {
  // Equal steps in height cover equal areas of a sphere, so y is drawn evenly between 1 and
  // cosMax. At 180 degrees cosMax is -1, and u = 0.5 gives y = 0, a level direction; at 90 degrees
  // y stays in 0 to 1.
  const float cosMax = std::cos(glm::radians(std::clamp(maxAngleDegrees, 0.0f, 180.0f)));
  const float y = 1 - u * (1 - cosMax);
  // Rounding can carry y * y just past 1; the max keeps the root from giving NaN.
  const float r = std::sqrt(std::max(0.0f, 1 - y * y));
  const float phi = v * 2 * glm::pi<float>();
  return Vec3(r * std::cos(phi), y, r * std::sin(phi));
}

}  // namespace

// ---- ParticleSystem ---------------------------------------------------------------------

void ParticleSystem::OnEnable() {
  if (playOnEnable) Play();
}

// Restarts the emission clock and fires the burst at once. Particles already alive stay, so
// playing twice adds a second burst on top of the first, as far as maxParticles leaves room.
void ParticleSystem::Play() {
  emitting_ = true;
  emitClock_ = 0;
  emitCarry_ = 0;
  Emit(burstCount);
}

// Ends emission only: Advance goes on moving and ageing the living particles until they die.
void ParticleSystem::Stop() { emitting_ = false; }

void ParticleSystem::Clear() { particles_.clear(); }

float ParticleSystem::Uniform(Vec2 range) {
  // Seeded from the object's path at the first draw; moving or renaming the object later does not
  // reseed it.
  if (!seeded_) {
    seed_ = HashPath(gameObject().Path());
    seeded_ = true;
  }
  // The top 24 bits fit a float exactly, so u lies in [0, 1) and never rounds up to 1. A range of
  // {2, 4} with u = 0.5 gives 3.
  const float u = static_cast<float>(NextRandom(seed_) >> 40) / static_cast<float>(1ull << 24);
  return range.x + (range.y - range.x) * u;
}

void ParticleSystem::Emit(int count) {
  // Requests beyond the room left are cut, not queued: with a maximum of 100 and 95 alive,
  // Emit(20) makes 5. Room goes negative when maxParticles was lowered below the living count, and
  // then nothing is made.
  const int room = std::clamp(maxParticles, 0, kMostParticles) - particleCount();
  count = std::min(count, room);
  if (count <= 0) return;
  const Transform& t = transform();
  // Start values are turned into world space here, once, so particles do not follow the object
  // after they are emitted. The object's scale is not applied.
  const Vec3 origin = t.position();
  const Quat turn = t.rotation();
  const float radius = std::max(0.0f, shapeRadius);
  particles_.reserve(static_cast<size_t>(std::clamp(maxParticles, 0, kMostParticles)));
  for (int i = 0; i < count; ++i) {
    Particle p;
    Vec3 localDir(0, 1, 0);
    Vec3 localStart(0);
    switch (shape) {
      case ParticleShape::Sphere:
      case ParticleShape::Hemisphere: {
        localDir = Direction(Uniform({0, 1}), Uniform({0, 1}), shape == ParticleShape::Sphere ? 180.0f : 90.0f);
        // The cube root spreads starts evenly through the ball: an eighth of the volume lies
        // within half the radius, and a draw of 1/8 gives 1/2. The start lies along the direction
        // of flight, so particles fly straight outward.
        localStart = localDir * (radius * std::cbrt(Uniform({0, 1})));
        break;
      }
      case ParticleShape::Cone: {
        localDir = Direction(Uniform({0, 1}), Uniform({0, 1}), coneAngle);
        // The square root does the same for a flat disc: a quarter of its area lies within half
        // the radius. Cone particles start on this disc at local y = 0.
        const float r = radius * std::sqrt(Uniform({0, 1}));
        const float phi = Uniform({0, 2 * glm::pi<float>()});
        localStart = Vec3(r * std::cos(phi), 0, r * std::sin(phi));
        break;
      }
    }
    p.position = origin + turn * localStart;
    p.velocity = turn * localDir * Uniform(startSpeed);
    // Keeps the lifetime above zero even when the range reaches zero or below.
    p.lifetime = std::max(0.01f, Uniform(startLifetime));
    p.size = std::max(0.0f, Uniform(startSize));
    p.rotation = Uniform(startRotation);
    p.spin = Uniform(startSpin);
    particles_.push_back(p);
  }
}

void ParticleSystem::Update() { Advance(time().deltaTime); }

void ParticleSystem::Advance(float dt) {
  // Written this way round so that a NaN step is refused along with zero and negative ones.
  if (!(dt > 0)) return;
  if (emitting_) {
    emitClock_ += dt;
    if (rateOverTime > 0) {
      // Carries the fraction of a particle over to later steps. At 50 per second and steps of
      // 0.016 s the carry is 0.8 and nothing is emitted; the next step makes it 1.6, which emits
      // one and keeps 0.6.
      emitCarry_ += rateOverTime * dt;
      const int n = static_cast<int>(emitCarry_);
      emitCarry_ -= static_cast<float>(n);
      Emit(n);
    }
    if (emitClock_ >= duration) {
      // A duration of zero must not reach fmod, which would give NaN, so such a system stops after
      // its first step even when looping. A long step gives one burst however many loops it spans:
      // a clock of 4.5 with a duration of 2 goes to 0.5.
      if (looping && duration > 0) {
        emitClock_ = std::fmod(emitClock_, duration);
        Emit(burstCount);
      } else {
        emitting_ = false;
      }
    }
  }
  const Vec3 pull = PhysicsOf(world()).gravity() * gravityModifier * dt;
  // Share of the velocity kept in this step: drag 2 over 0.1 s keeps 0.8. The floor at 0 lets
  // strong drag stop a particle but never reverse it.
  const float keep = std::max(0.0f, 1 - std::max(0.0f, drag) * dt);
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity = (p.velocity + pull) * keep;
    // Uses the velocity just updated. Particles emitted earlier in this call also move and age by
    // the full step.
    p.position += p.velocity * dt;
    p.rotation += p.spin * dt;
  }
  // Order does not matter to the renderer, so the dead are swapped out.
  for (size_t i = 0; i < particles_.size();) {
    if (particles_[i].age >= particles_[i].lifetime) {
      // `i` stays put, because the particle moved in from the end has not been checked yet.
      particles_[i] = particles_.back();
      particles_.pop_back();
    } else {
      ++i;
    }
  }
}

Color ParticleSystem::ColorOf(const Particle& p) const {
  return glm::mix(startColor, endColor, std::clamp(p.LifeFraction(), 0.0f, 1.0f));
}

float ParticleSystem::SizeOf(const Particle& p) const {
  // Size runs from the particle's own size to that size times endSizeFactor: 0.2 with a factor of
  // 3 is 0.4 halfway through its life.
  return p.size * glm::mix(1.0f, std::max(0.0f, endSizeFactor), std::clamp(p.LifeFraction(), 0.0f, 1.0f));
}

void ParticleSystem::Describe(ComponentType<ParticleSystem>& type) {
  type.Field("playOnEnable", &ParticleSystem::playOnEnable)
      .Field("looping", &ParticleSystem::looping)
      .Field("duration", &ParticleSystem::duration)
      .Field("burstCount", &ParticleSystem::burstCount)
      .Field("rateOverTime", &ParticleSystem::rateOverTime)
      .Field("maxParticles", &ParticleSystem::maxParticles)
      .Field("startLifetime", &ParticleSystem::startLifetime)
      .Field("startSpeed", &ParticleSystem::startSpeed)
      .Field("startSize", &ParticleSystem::startSize)
      .Field("startRotation", &ParticleSystem::startRotation)
      .Field("startSpin", &ParticleSystem::startSpin)
      .Field("shape", &ParticleSystem::shape)
      .Field("shapeRadius", &ParticleSystem::shapeRadius)
      .Field("coneAngle", &ParticleSystem::coneAngle)
      .Field("startColor", &ParticleSystem::startColor)
      .Field("endColor", &ParticleSystem::endColor)
      .Field("endSizeFactor", &ParticleSystem::endSizeFactor)
      .Field("gravityModifier", &ParticleSystem::gravityModifier)
      .Field("drag", &ParticleSystem::drag)
      .Field("velocityStretch", &ParticleSystem::velocityStretch)
      .Field("texture", &ParticleSystem::texture)
      .Field("blend", &ParticleSystem::blend)
      .Op("Play", &ParticleSystem::Play)
      .Op("Stop", &ParticleSystem::Stop)
      .Op("Clear", &ParticleSystem::Clear)
      .Op("Emit", &ParticleSystem::Emit);
}

// ---- Decal ------------------------------------------------------------------------------

void Decal::OnEnable() { Restart(); }

void Decal::Update() {
  if (time().deltaTime > 0) age_ += time().deltaTime;
}

float Decal::Strength() const {
  // A lifetime of zero or less means the decal never fades. Otherwise it holds full strength for
  // `lifetime`, then falls over `fadeTime`: with 10 and 2, an age of 11 gives 0.5.
  if (lifetime <= 0 || age_ <= lifetime) return 1;
  // Without a fade time the decal vanishes as soon as its lifetime is over; this also keeps the
  // division below from meeting zero.
  if (fadeTime <= 0) return 0;
  return std::clamp(1 - (age_ - lifetime) / fadeTime, 0.0f, 1.0f);
}

void Decal::Describe(ComponentType<Decal>& type) {
  type.Field("texture", &Decal::texture)
      .Field("color", &Decal::color)
      .Field("size", &Decal::size)
      .Field("lifetime", &Decal::lifetime)
      .Field("fadeTime", &Decal::fadeTime)
      .Field("blend", &Decal::blend)
      .Op("Restart", &Decal::Restart);
}

HW_REGISTER_COMPONENT(ParticleSystem);
HW_REGISTER_COMPONENT(Decal);

}  // namespace hw
