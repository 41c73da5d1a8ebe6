#pragma once
// The movement controller: a physics capsule pushed by velocity changes every physics
// step. It owns the stances (standing, crouched, prone), sprinting with stamina,
// jumping, falling damage and drowning, and the speed factors of each stance.
//
// The capsule, its body and the scene queries it needs (ground, room to rise, an
// obstacle in front) are reached through a WalkerBody, so the rules here do not depend
// on one physics library and can be driven by a simple body in tests.
#include "platform/Layers.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Registry.h"
#include "platform/Value.h"

#include <memory>
#include <optional>
#include <string>

namespace hw {

class FPSPlayer;
class InputControl;
class SmoothMouseLook;
class CameraControl;
class Collider;
class Animation;

/// What the walker needs of its capsule and the physics scene. All positions in world
/// units; the capsule stands on its object's position (its centre is half a height up).
class WalkerBody {
 public:
  virtual ~WalkerBody() = default;

  /// The ground under the capsule, from a downward capsule test of `castLength` and a
  /// downward ray of `rayLength`.
  struct Ground {
    bool grounded = false;
    /// Angle of the ground under the player from level. [Units: degrees]
    float rayAngle = 0;
    /// The capsule touches a surface steeper than the slope limit near its feet.
    bool capsuleTooSteep = false;
    /// Tag of the ground ("Dirt", "Stone", ...); empty when none was found.
    std::string tag;
    /// With `grounded`: the height of the capsule's base standing on that ground, also in
    /// a step where a fast landing has sunk the capsule into it. [Units: world units]
    float restHeight = 0;
  };
  /// What a short capsule test straight ahead of the player found.
  enum class Obstacle { None, Static, WithBody };

  /// Velocity of the body. [Units: world units / s]
  virtual Vec3 velocity() const = 0;
  /// An instant change of velocity at the next world step, mass ignored.
  virtual void AddVelocityChange(Vec3 change) = 0;
  /// A continuous acceleration for the next world step. [Units: world units / s²]
  virtual void AddAcceleration(Vec3 acceleration) = 0;
  /// Caps the upward speed. [Units: world units / s]
  virtual void LimitUpwardSpeed(float limit) = 0;
  virtual void SetUseGravity(bool on) = 0;
  /// The magnitude of the physics gravity. [Units: world units / s²]
  virtual float gravity() const = 0;
  /// Height of the capsule's base. [Units: world units]
  virtual float feetHeight() const = 0;
  virtual float capsuleHeight() const = 0;
  virtual void SetCapsuleHeight(float height) = 0;
  virtual float capsuleRadius() const = 0;
  /// The capsule's friction while moving (low, averaged with the ground's) or still
  /// (high, the larger of the two wins).
  virtual void SetMovingFriction(bool moving) = 0;
  virtual Ground ProbeGround(float castLength, float rayLength, float slopeLimit, LayerMask mask) = 0;
  /// Whether a capsule of `standingHeight` would fit where the player stands.
  virtual bool RoomToRise(float standingHeight, LayerMask mask) = 0;
  /// A capsule of `radius` swept `length` along `direction` (world, horizontal), from
  /// just above the ground to the top of the capsule.
  virtual Obstacle ObstacleAhead(Vec3 direction, float radius, float length, LayerMask mask) = 0;
};

enum class SprintMode { Hold = 0, Toggle = 1, Both = 2 };

class FPSRigidBodyWalker : public Component {
 public:
  // ---- speeds [Units: world units / s] ----
  float walkSpeed = 4, sprintSpeed = 9, swimSpeed = 4, climbSpeed = 4;
  /// A jump height [Units: world units], corrected for the capsule when the scene starts.
  float jumpSpeed = 4;
  /// Set by slow motion; 1 when the scene starts.
  float moveSpeedMult = 1;
  float speed = 0;

  // ---- speed factors and their working values ----
  float backwardSpeedPercentage = 0.6f, speedAmtY = 1;
  float strafeSpeedPercentage = 0.8f, speedAmtX = 1;
  float crouchSpeedPercentage = 0.55f, crouchSpeedAmt = 1;
  float proneSpeedPercentage = 0.45f, proneSpeedAmt = 1;
  float zoomSpeedPercentage = 0.6f, zoomSpeedAmt = 1;
  /// Set by the aiming component while the player aims.
  bool zoomSpeed = false;
  float diagonalStrafeAmt = 0.7071f, limitStrafeSpeed = 1;

  // ---- input ----
  float inputX = 0, inputY = 0, inputXSmoothed = 0, inputYSmoothed = 0;
  float InputLerpSpeed = 12, InputXLerpSpeed = 12, InputYLerpSpeed = 12;

  // ---- sprint ----
  bool allowSprinting = true;
  SprintMode sprintMode = SprintMode::Both;
  float sprintDelay = 0.4f;
  bool forwardSprintOnly = true, sprintReload = false, jumpCancelsSprint = false, limitedSprint = true;
  /// [Units: seconds]
  float staminaForSprint = 5, staminaForSprintAmt = 5;
  bool sprintRegenWait = true;
  float sprintRegenTime = 3;
  bool staminaDepleted = false, catchBreathSound = true, breathFxState = false;
  bool sprintActive = false, cancelSprint = false, canRun = false;
  float sprintStart = -2, sprintEnd = 0;
  bool sprintStartState = false, sprintEndState = false;
  /// When the last run stopped; stamped on the first step after it while `sprintStopState`
  /// is clear (set again once stamped, cleared while running).
  float sprintStopTime = 0;
  bool sprintStopState = true;

  // ---- stances ----
  bool allowCrouch = true, allowProne = true, allowJumping = true;
  /// Read by the leaning (with `leanLeftHold` and `leanRightHold`), not built yet.
  bool allowLeaning = true;
  bool crouched = false, prone = false, crouchState = false, proneState = false, proneMove = false, moving = false;

  // ---- heights [Units: world units] ----
  float standingCapsuleheight = 2.0f, crouchingCapsuleHeight = 1.25f;
  float standingCamHeight = 0.89f, crouchingCamHeight = 0.45f, proneCamHeight = -0.2f;
  /// The camera height the stance aims at.
  float midPos = 0.9f;
  /// standingCapsuleheight − 2.24.
  float playerHeightMod = 0;
  /// The player's capsule collider [opt]; read by shot resolution.
  Component* capsule = nullptr;
  float capsuleCheckRadius = 0.45f;
  /// Layers that block the player.
  LayerMask clipMask = LayerMask::Of({0, 10});

  // ---- ground and air ----
  bool grounded = false, jumping = false;
  float jumpTimer = 0;
  bool jumpBtn = true;
  float landStartTime = 0;
  /// [Units: seconds]
  float antiBunnyHopFactor = 0.35f;
  float airTime = 0;
  bool falling = false;
  float fallStartLevel = 0, fallingDistance = 0;
  float fallDamageThreshold = 5.5f, fallDamageMultiplier = 2;
  /// [Units: degrees]
  float slopeLimit = 40;
  bool rayTooSteep = false, capsuleTooSteep = false;
  float maxVelocityChange = 5, verticalSpeedLimit = 9;
  bool lowerMoveFriction = true;
  Vec3 velocity{0}, moveDirection{0}, velocityChange{0};
  /// Tag of the ground last stood on; chooses the landing sound.
  std::string groundTag;
  /// Landing sounds by the ground's tag ("Dirt" also for untagged and other grounds).
  /// None plays while the player is in a water volume.
  AssetRef landDirt, landWood, landMetal, landStone, landWater;

  // ---- water and climbing (set by water volumes and ladders) ----
  bool inWater = false, swimming = false, belowWater = false, holdingBreath = false;
  bool canWaterJump = true, drowning = false;
  float diveStartTime = 0, drownStartTime = 0;
  float holdBreathDuration = 15, drownDamage = 7;
  bool climbing = false;

  // ---- weapon lowering ----
  bool lowerGunForClimb = true, lowerGunForSwim = true, lowerGunForHold = true;
  bool holdingObject = false, hideWeapon = false;

  /// The on-screen crouch button's two looks: the first shows while crouched.
  GameObject* crouchtrue = nullptr;
  GameObject* crouchfalse = nullptr;

  FPSPlayer* FPSPlayerComponent = nullptr;
  InputControl* InputComponent = nullptr;
  SmoothMouseLook* MouseLookComponent = nullptr;
  /// Plays the camera's "CameraJump" and "CameraLand" clips; found on the camera
  /// controller's animation object when unset. [opt]
  Animation* CameraAnimationComponent = nullptr;

  /// The capsule and the scene queries; without one the walker keeps its rules but
  /// moves nothing.
  void SetBody(std::unique_ptr<WalkerBody> body);
  WalkerBody* body() const { return body_.get(); }

  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  /// Water volumes: trigger colliders tagged "Water".
  void OnTriggerEnter(Collider& other) override { OnTriggerStay(other); }
  void OnTriggerStay(Collider& other) override;
  void OnTriggerExit(Collider& other) override;

  /// Stops the sprint. `cancelSprint` stays set while the aim button is held, so aiming
  /// keeps the sprint off; otherwise it clears at the next physics step.
  void CancelSprint();
  /// Lets go of the movement input (death, restart).
  void StopMovementInput();

  static void Describe(ComponentType<FPSRigidBodyWalker>& type);

 private:
  void UpdateStances();
  void SetCrouched(bool value);
  bool HasRoomToRise();
  void UpdateJump();
  void ReadMovementInput(float dt);
  void UpdateFalling();
  void UpdateSprint(float dt);
  void UpdateSpeedFactors(float dt);
  void UpdateCapsuleHeight(float dt);
  void Move();
  void ApplyGravity();
  void UpdateDrowning();
  void UpdateWater();
  /// The landing sound of the ground (at most once per time in the air) and the
  /// camera's landing clip.
  void Land();
  const AssetRef& LandingSound() const;
  void PlayCameraClip(const char* name);
  /// Plays on the player's sound sources; nothing for an empty clip or without a player.
  void PlaySound(const AssetRef& clip);
  /// One of the player component's sounds (`jumpfx`, `gasp`, `catchBreath`).
  void PlayerSound(AssetRef FPSPlayer::*clip);
  /// More than 1 hit point: the player may move.
  bool Alive() const;
  /// Fewer than 1 hit point.
  bool Dead() const;
  bool Restarting() const;

  std::unique_ptr<WalkerBody> body_;
  CameraControl* cameraControl_ = nullptr;
  bool wasGrounded_ = true;
  // Set once the player has been off the ground long enough for another landing sound.
  bool landSoundReady_ = false;
  /// A button seen in a frame, kept for the next physics step: a frame may have no step,
  /// and a one-frame press must still reach the sprint rules.
  struct StepLatch {
    bool pending = false;
    void Frame(bool down) { pending = pending || down; }
    /// Whether it was down in a frame since the last step, or is now; clears it.
    bool Take(bool downNow) {
      const bool seen = pending || downNow;
      pending = false;
      return seen;
    }
  };
  StepLatch reloadPress_, fireHeld_;
  /// Where the feet rest on the ground found this step (ProbeGround's `restHeight`).
  float restHeight_ = 0;
  bool crouchHeldLast_ = false, proneHeldLast_ = false, sprintHeldLast_ = false;
  bool lastCrouchedShown_ = false;
  bool crouchShownOnce_ = false;
  float lastDrownDamageTime_ = 0;
  bool headUnderLast_ = false;
  /// The top of the water volume the player is in; none when out of water.
  std::optional<float> waterSurface_;
  bool waterSeenThisStep_ = false;
};

}  // namespace hw
