#pragma once
// Particle effects and surface marks: what impacts, blood, sparks, splinters, dust,
// splashes and explosions are drawn with.
//
// A ParticleSystem emits camera-facing quads (billboards) from its object: a burst when
// it starts and, while it plays, a steady rate. Particles live in world space once
// emitted, so moving the emitter afterwards leaves them where they were. Emission goes
// along the object's up axis, spread by the emitter's shape; a system on an object whose
// up axis follows a surface normal sprays away from that surface. A system restarts
// every time its object becomes active (`playOnEnable`), which is how one effect object
// is reused at each new impact: move it, deactivate and activate it.
//
// A Decal is a mark lying on a surface: a quad in its object's local xz plane (its up
// axis is the surface normal), drawn over the surface without fighting it for depth,
// and faded out over its `lifetime`.
//
// Both simulate in their Update (frame step 3, scaled time: they stand still at time
// scale 0) and are drawn in frame step 6 by the window's renderer, in one batch per
// texture and blend mode; headless they simulate all the same and draw nothing.
// Their randomness is their own (seeded from the object's path), so effects never
// change the game's random numbers.
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Registry.h"
#include "platform/Render.h"

#include <cstdint>
#include <vector>

namespace hw {

/// How a particle or a mark is mixed into the picture.
enum class ParticleBlend {
  /// Covers what is behind it by its alpha: smoke, dust, blood, splinters, marks.
  Alpha = 0,
  /// Adds its light to what is behind it: sparks, flashes, fire.
  Additive = 1,
};

/// Where particles start and which way they go.
enum class ParticleShape {
  /// From inside a sphere of `shapeRadius`, in every direction.
  Sphere = 0,
  /// From inside a sphere, in every direction above the object's xz plane.
  Hemisphere = 1,
  /// From a disc of `shapeRadius`, within `coneAngle` of the object's up axis.
  Cone = 2,
};

class ParticleSystem : public Component {
 public:
  /// One live particle, in world space.
  struct Particle {
    Vec3 position{0};
    Vec3 velocity{0};
    /// [Units: scaled seconds]
    float age = 0, lifetime = 1;
    /// Size at birth. [Units: world units]
    float size = 0.1f;
    /// Turn of the quad on screen, and its rate. [Units: degrees, degrees / s]
    float rotation = 0, spin = 0;
    /// 0 at birth, 1 at death.
    float LifeFraction() const { return lifetime > 0 ? age / lifetime : 1; }
  };

  // ---- emission ----
  /// Starts whenever the object becomes active in the tree.
  bool playOnEnable = true;
  /// Emits again after `duration`, for as long as it plays.
  bool looping = false;
  /// Seconds of emission. [Units: scaled seconds] [Limit: >= 0]
  float duration = 0.3f;
  /// Particles emitted at once when the system starts. [Limit: >= 0]
  int burstCount = 12;
  /// Particles per second while emitting. [Limit: >= 0]
  float rateOverTime = 0;
  /// At most this many live at once; more are not emitted. [Limit: 0 to 10000]
  int maxParticles = 64;

  // ---- a particle's start ----
  /// Each range is [min, max], drawn uniformly per particle.
  Vec2 startLifetime{0.4f, 0.8f};
  /// [Units: world units / s]
  Vec2 startSpeed{1, 3};
  /// [Units: world units]
  Vec2 startSize{0.03f, 0.06f};
  /// [Units: degrees]
  Vec2 startRotation{0, 360};
  /// [Units: degrees / s]
  Vec2 startSpin{-90, 90};
  ParticleShape shape = ParticleShape::Hemisphere;
  /// [Units: world units] [Limit: >= 0]
  float shapeRadius = 0.02f;
  /// Half-angle of the cone shape. [Units: degrees] [Limit: 0 to 90]
  float coneAngle = 25;

  // ---- over a particle's life ----
  /// Colour at birth and at death, mixed linearly in between (alpha too).
  Color startColor{1, 1, 1, 1};
  Color endColor{1, 1, 1, 0};
  /// Size at death as a multiple of the size at birth. [Limit: >= 0]
  float endSizeFactor = 1;
  /// Multiple of the physics gravity that pulls the particles (0.5: half; negative: they rise).
  float gravityModifier = 0;
  /// Fraction of speed lost per second. [Limit: >= 0]
  float drag = 0;
  /// Quads stretch along their velocity (sparks, streaks of spray) by this many seconds
  /// of travel; 0 draws square quads.
  float velocityStretch = 0;

  // ---- looks ----
  /// The particle's picture (white with its shape in alpha, tinted by the colour). Empty:
  /// a soft round dot.
  Texture texture;
  ParticleBlend blend = ParticleBlend::Alpha;

  void OnEnable() override;
  void Update() override;

  /// Starts anew: the clock of emission is reset and the burst is emitted at once.
  /// Particles still alive from before keep flying.
  void Play();
  /// Stops emitting; live particles finish their lives.
  void Stop();
  /// Removes every live particle.
  void Clear();
  /// Emits `count` particles now (within `maxParticles`).
  void Emit(int count);

  /// Emitting, or particles still alive.
  bool IsAlive() const { return emitting_ || !particles_.empty(); }
  bool isEmitting() const { return emitting_; }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }
  /// Colour and size of `p` now.
  Color ColorOf(const Particle& p) const;
  float SizeOf(const Particle& p) const;

  static void Describe(ComponentType<ParticleSystem>& type);

 private:
  float Uniform(Vec2 range);
  void Advance(float dt);

  std::vector<Particle> particles_;
  bool emitting_ = false;
  float emitClock_ = 0;
  float emitCarry_ = 0;
  uint64_t seed_ = 0;
  bool seeded_ = false;
};

class Decal : public Component {
 public:
  /// The mark's picture (white with its shape in alpha, tinted by `color`). Empty: a
  /// soft round dot.
  Texture texture;
  Color color{1, 1, 1, 1};
  /// Width along the object's x and depth along its z, before the object's scale.
  /// [Units: world units]
  Vec2 size{0.1f, 0.1f};
  /// Seconds the mark stays at full strength, then seconds it takes to fade out. A
  /// `lifetime` of 0 keeps it for good. [Units: scaled seconds]
  float lifetime = 20;
  float fadeTime = 3;
  ParticleBlend blend = ParticleBlend::Alpha;

  /// Restarts the mark's life each time its object becomes active (a pooled mark).
  void OnEnable() override;
  void Update() override;
  void Restart() { age_ = 0; }
  /// Seconds since it was laid. [Units: scaled seconds]
  float age() const { return age_; }
  /// How strongly it shows now: 1 until `lifetime`, then down to 0 over `fadeTime`.
  float Strength() const;

  static void Describe(ComponentType<Decal>& type);

 private:
  float age_ = 0;
};

}  // namespace hw
