/*
 * Moves the first-person player: it turns input into a horizontal velocity for a physics body and
 * handles stance, jumping, sprinting with stamina, falling, water and drowning. `Update` runs each
 * frame for facing, stance and jump, where key presses must not be missed; `FixedUpdate` runs each
 * physics step for everything that depends on the body. The step order matters: the ground probe
 * sets `grounded`, the input is read against it, the sprint and speed factors are derived from
 * that input, and `Move` multiplies them into one velocity change. The two halves share the public
 * state fields, such as `sprintActive`, `crouched`, `grounded` and `landStartTime`. Damage, sounds
 * and the aiming state go through the player's health component, and the code copes with its
 * absence.
 */
#include "player/FPSRigidBodyWalker.h"

#include "platform/Animation.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/Time.h"
#include "platform/World.h"
#include "player/CameraControl.h"
#include "player/FPSPlayer.h"
#include "player/InputControl.h"
#include "player/PlayerRig.h"
#include "player/RigidbodyWalkerBody.h"
#include "player/SmoothMouseLook.h"

#include <algorithm>
#include <cmath>

namespace hw {

namespace {
// Movement input counts as moving past this deflection.
constexpr float kMovingThreshold = 0.15f;
// A prone player looking up further than this cannot crawl. [Units: degrees]
constexpr float kProneLookLimit = 25;
// The standing height the movement numbers were tuned for. [Units: world units]
constexpr float kReferenceHeight = 2.24f;
// Capsule heights change only after the level has settled. [Units: seconds]
constexpr double kHeightSettleTime = 0.5;
// After leaving the ground the player still steers this long. [Units: seconds]
constexpr float kAirControlTime = 0.45f;
// An obstacle met this soon after leaving the ground stops the player. [Units: seconds]
constexpr float kAirObstacleTime = 0.5f;
// Time between two drowning hits once the breath has run out. [Units: seconds]
constexpr float kDrownDamageInterval = 1.75f;
// Time in the air after which a landing may sound again, and the fall that gives the
// landing feedback even without a jump. [Units: seconds; world units]
constexpr float kLandSoundAirTime = 0.2f;
constexpr float kLandFeedbackFall = 2.0f;
// Cross-fade of the camera's jump and landing clips. [Units: seconds]
constexpr float kCameraClipFade = 0.35f;
// How fast the eye height follows the stance (presentation). [Units: 1 / s]
constexpr float kEyeFollowRate = 8;

// Moves by at most `maxDelta` and returns the target itself once it is in reach, so it cannot
// overshoot; `maxDelta` must not be negative.
float MoveTowards(float value, float target, float maxDelta) {
  if (std::fabs(target - value) <= maxDelta) return target;
  return value + (target > value ? maxDelta : -maxDelta);
}

// Eases `value` toward `target` at `rate` per second, snapping once within `snap`.
float EaseTo(float value, float target, float rate, float dt, float snap) {
  // The approach is linear, not exponential: at rate 12 and a step of 0.02 s the value moves 0.24.
  // The snap then removes the last remainder, so callers reach the exact target.
  value = MoveTowards(value, target, rate * dt);
  return std::fabs(value - target) < snap ? target : value;
}

}  // namespace

// Takes ownership of the body. A body given before `Start` is kept, and `Start` then does not look
// for a Rigidbody and capsule.
void FPSRigidBodyWalker::SetBody(std::unique_ptr<WalkerBody> body) { body_ = std::move(body); }

// `Alive` and `Dead` are not opposites: at exactly 1 hit point, and at nothing else from 1 upward,
// both are false. Without a health component the player counts as alive and not restarting.
bool FPSRigidBodyWalker::Alive() const { return !FPSPlayerComponent || FPSPlayerComponent->hitPoints > 1; }
bool FPSRigidBodyWalker::Dead() const { return FPSPlayerComponent && FPSPlayerComponent->hitPoints < 1; }
bool FPSRigidBodyWalker::Restarting() const { return FPSPlayerComponent && FPSPlayerComponent->restarting; }

// Resolves the references, corrects scene values that later arithmetic relies on, prepares the
// body and derives the settings that depend on the standing height. The height must be valid
// before `playerHeightMod` and the jump scaling use it.
void FPSRigidBodyWalker::Start() {
  PlayerRig::Around(*this).FillUnset(FPSPlayerComponent, InputComponent, MouseLookComponent, cameraControl_);

  // Replaces whatever the scene stored, so a level begins at the normal walking speed.
  moveSpeedMult = 1;
  // These are factors on the movement speed: above 1 they would speed the player up, and below 0
  // they would reverse the direction.
  for (float* p : {&backwardSpeedPercentage, &strafeSpeedPercentage, &crouchSpeedPercentage, &proneSpeedPercentage,
                   &zoomSpeedPercentage})
    *p = std::clamp(*p, 0.0f, 1.0f);
  // Written as a negated comparison so that NaN is caught along with zero and negatives. The
  // height is a divisor in the jump scaling below.
  if (!(standingCapsuleheight > 0)) {
    log::Error("{}: FPSRigidBodyWalker.standingCapsuleheight {} must be above 0; 2 is used", gameObject().Path(),
               standingCapsuleheight);
    standingCapsuleheight = 2;
  }
  // Difference from the reference height; a standing height of 2 gives 2 - 2.24 = -0.24.
  playerHeightMod = standingCapsuleheight - kReferenceHeight;
  if (!body_) {
    // The scene's own capsule: a Rigidbody and a CapsuleCollider on the player object.
    auto* rigidbody = gameObject().GetComponent<Rigidbody>();
    auto* collider = gameObject().GetComponent<CapsuleCollider>();
    if (rigidbody && collider) {
      // The adapter works on the scene's own components. `capsule` is filled on this path only; a
      // body given through `SetBody` leaves it as it was.
      body_ = std::make_unique<RigidbodyWalkerBody>(*rigidbody, *collider, standingCapsuleheight);
      capsule = collider;
    } else {
      log::Error("{}: FPSRigidBodyWalker needs a Rigidbody and a CapsuleCollider on its object; the player will not move",
                 gameObject().Path());
    }
  }
  if (body_) {
    body_->SetUseGravity(true);
    body_->SetCapsuleHeight(standingCapsuleheight);
    // A little narrower than the capsule; the obstacle probe takes its radius and its low-stance
    // length from this value.
    capsuleCheckRadius = 0.9f * body_->capsuleRadius();
  }
  // The divisor equals 2.24 / standing height, so the value grows in proportion to the player: at
  // height 2 it becomes 0.893 of the scene's number. The field itself is overwritten, so this must
  // run once only.
  jumpSpeed = jumpSpeed / (1 - playerHeightMod / standingCapsuleheight);
  // `sprintDelay` is how long the key may be held for its release to leave the sprint on. With 0 a
  // release ends it, with 999 a release practically does not, and with 0.4 a tap toggles while a
  // longer hold lasts until release. A scene's own `sprintDelay` is replaced for these modes.
  switch (sprintMode) {
    case SprintMode::Hold: sprintDelay = 0; break;
    case SprintMode::Toggle: sprintDelay = 999; break;
    case SprintMode::Both: sprintDelay = 0.4f; break;
  }
  staminaForSprintAmt = staminaForSprint;
  midPos = standingCamHeight;
  // Goes through the setter, although the value is unchanged, so that the two stance objects match
  // the starting stance.
  SetCrouched(crouched);
}

// `cancelSprint` outlasts the sprint itself: it blocks `canRun` until `UpdateSprint` finds the
// sprint off and the aim key released.
void FPSRigidBodyWalker::CancelSprint() {
  sprintActive = false;
  cancelSprint = true;
}

// Clears the smoothed values too; otherwise the player would glide on while they decayed.
void FPSRigidBodyWalker::StopMovementInput() {
  inputX = inputY = inputXSmoothed = inputYSmoothed = 0;
  moving = false;
}

void FPSRigidBodyWalker::PlaySound(const AssetRef& clip) {
  if (FPSPlayerComponent) FPSPlayerComponent->Play(clip);
}

// Takes a pointer to one of the health component's clip fields, so the clip is looked up only
// after the component is known to exist.
void FPSRigidBodyWalker::PlayerSound(AssetRef FPSPlayer::*clip) {
  if (FPSPlayerComponent) PlaySound(FPSPlayerComponent->*clip);
}

// The tag is compared exactly; an unknown or empty one gives the dirt sound.
const AssetRef& FPSRigidBodyWalker::LandingSound() const {
  if (groundTag == "Water") return landWater;
  if (groundTag == "Wood") return landWood;
  if (groundTag == "Metal") return landMetal;
  if (groundTag == "Stone") return landStone;
  return landDirt;
}

// The animation is looked up on first use and again at later calls until it is found, since the
// camera's animated object may not be available earlier.
void FPSRigidBodyWalker::PlayCameraClip(const char* name) {
  if (!CameraAnimationComponent && cameraControl_) {
    if (GameObject* animated = cameraControl_->AnimationObject()) CameraAnimationComponent = animated->GetComponent<Animation>();
  }
  // A rig without the clip simply has no camera motion for it.
  if (CameraAnimationComponent && CameraAnimationComponent->GetState(name))
    CameraAnimationComponent->CrossFade(name, kCameraClipFade);
}

// Reached from the end of a jump and from a fall of more than 2 units, and a jump off a ledge can
// trigger both. Clearing `landSoundReady_` keeps that to one sound; it is set again after 0.2 s in
// the air. A landing in water uses it up silently.
void FPSRigidBodyWalker::Land() {
  if (!inWater && landSoundReady_) PlaySound(LandingSound());
  landSoundReady_ = false;
  PlayCameraClip("CameraLand");
}

// The space is tested for the full standing height, even when a prone player only wants to crouch.
// Without a body nothing can be in the way.
bool FPSRigidBodyWalker::HasRoomToRise() { return !body_ || body_->RoomToRise(standingCapsuleheight, clipMask); }

// Stance changes must go through here rather than write `crouched` directly, or the two objects
// showing the stance would go stale. The field is always written; the objects are switched only
// when the shown value changes.
void FPSRigidBodyWalker::SetCrouched(bool value) {
  crouched = value;
  if (crouchShownOnce_ && lastCrouchedShown_ == value) return;
  crouchShownOnce_ = true;
  lastCrouchedShown_ = value;
  if (crouchtrue) crouchtrue->SetActive(value);
  if (crouchfalse) crouchfalse->SetActive(!value);
}

// ---- every frame ---------------------------------------------------------------------------

void FPSRigidBodyWalker::Update() {
  // While the third-person camera circles the player, the body keeps its facing.
  if (MouseLookComponent && !(cameraControl_ && cameraControl_->rotating)) {
    // The body faces where the camera looks, turning about the up axis only.
    const float yaw = QuatToEuler(MouseLookComponent->transform().rotation()).y;
    // Pitch and roll are dropped because `Move` uses this transform for its directions: a tilted
    // body would turn forward input into vertical motion.
    transform().SetRotation(EulerToQuat({0, yaw, 0}));
  }
  // The sprint runs by physics steps, of which a frame may have none or several: a press
  // or a one-frame hold is kept for the next step, which takes it once.
  if (InputComponent) {
    reloadPress_.Frame(InputComponent->reloadPress);
    fireHeld_.Frame(InputComponent->fireHold);
  }
  // Stances come before the jump on purpose: a jump key that makes the player stand up also
  // restarts the landing wait, which `UpdateJump` then sees in the same frame.
  UpdateStances();
  // Judges the input as the last physics step left it, so a direction blocked by an obstacle does
  // not count as moving. A deflection of 0.1 is ignored, 0.2 counts.
  moving = std::fabs(inputY) > kMovingThreshold || std::fabs(inputX) > kMovingThreshold;
  if (lowerMoveFriction && body_) body_->SetMovingFriction(moving);
  UpdateJump();
}

// Handles crouch, prone and standing up. Crouched and prone exclude each other, and each change to
// a taller stance first needs room above.
void FPSRigidBodyWalker::UpdateStances() {
  if (!InputComponent) return;
  // The press is derived from the held state of the previous frame, so holding the key toggles the
  // stance once. Both memories are updated before any stance rule runs, so a press ignored in
  // water is not acted on later.
  const bool crouchPress = InputComponent->crouchHold && !crouchHeldLast_;
  const bool pronePress = InputComponent->proneHold && !proneHeldLast_;
  crouchHeldLast_ = InputComponent->crouchHold;
  proneHeldLast_ = InputComponent->proneHold;
  const bool water = swimming || climbing;
  // True only in the frame of the press, whether or not the stance changes.
  crouchState = crouchPress;
  proneState = pronePress;

  if (allowCrouch) {
    if (crouchPress && !water) {
      // Three cases: standing goes down to crouched, prone rises to crouched, crouched rises to
      // standing. Going down needs no room test.
      if (!crouched && !prone) {
        SetCrouched(true);
        // Without this the sprint rule below would stand the player up again as soon as the crouch
        // key is released.
        sprintActive = false;
      } else if (prone) {
        if (HasRoomToRise()) {
          SetCrouched(true);
          prone = false;
          sprintActive = false;
        }
      } else if (HasRoomToRise()) {
        SetCrouched(false);
      }
    }
    // Sprinting, climbing or swimming ends a crouch without a key press. On land a crouch key
    // still held takes precedence over the sprint; in water or on a ladder it does not.
    if ((!InputComponent->crouchHold || water) && crouched && (sprintActive || climbing || swimming) && HasRoomToRise())
      SetCrouched(false);
  }
  if (allowProne) {
    if (pronePress && !water) {
      if (!prone) {
        // `prone` is set before `crouched` is cleared through the setter, which keeps the stances
        // exclusive and updates the stance objects.
        prone = true;
        SetCrouched(false);
        sprintActive = false;
      } else if (HasRoomToRise()) {
        prone = false;
      }
    }
    // Same rule as for the crouch above, with the prone key.
    if ((!InputComponent->proneHold || water) && prone && (sprintActive || climbing || swimming) && HasRoomToRise())
      prone = false;
  }
  // From a low stance the jump key only stands the player up. Setting `landStartTime` to now makes
  // the anti-bunny-hop wait begin again, so the same press does not also launch a jump.
  if (InputComponent->jumpHold && (crouched || prone) && HasRoomToRise()) {
    SetCrouched(false);
    prone = false;
    landStartTime = static_cast<float>(time().time);
  }
  proneMove = moving && prone;
}

// Ends a finished jump, then starts a new one if permitted. `jumpBtn` is the release latch:
// cleared on landing and set again once the key is up and the landing wait is over, so a held key
// does not make the player bounce.
void FPSRigidBodyWalker::UpdateJump() {
  const float now = static_cast<float>(time().time);
  // Short hops over steps and bumps stay below this time and make no landing sound.
  if (!grounded && now - airTime > kLandSoundAirTime) landSoundReady_ = true;
  // `grounded` is refreshed only by physics steps and can still be true just after the push-off.
  // Without the 0.1 s wait the jump would count as landed at once.
  if (grounded && jumping && now - jumpTimer > 0.1f) {
    Land();
    jumpBtn = false;
    jumping = false;
  }
  if (!InputComponent) return;
  if (allowJumping && grounded && InputComponent->jumpPress) {
    // Aiming forbids the jump unless the weapon in hand permits it.
    const bool aimingBlocksJump =
        FPSPlayerComponent && FPSPlayerComponent->zoomed && !FPSPlayerComponent->weapons().canJumpZoom();
    // Swimming and climbing also count as grounded, so ladders are excluded explicitly and water
    // is governed by `belowWater` and `canWaterJump`. A slope that is too steep blocks the jump
    // except in water.
    if (!aimingBlocksJump && jumpBtn && !crouched && !prone && !belowWater && !climbing && canWaterJump &&
        now - landStartTime > antiBunnyHopFactor && (!rayTooSteep || inWater)) {
      jumpTimer = now;
      PlayerSound(&FPSPlayer::jumpfx);
      PlayCameraClip("CameraJump");
      // The launch speed for a rise of h is sqrt(2 * g * h), so `jumpSpeed` acts as a height, not
      // a speed. With 2 and a gravity of 9.81 it gives about 6.26 units per second. The real rise
      // is lower, because `ApplyGravity` adds a further pull in the air. The maximum keeps a
      // negative product away from the square root.
      if (body_) body_->AddVelocityChange(kUp * std::sqrt(std::max(0.0f, 2 * jumpSpeed * body_->gravity())));
      jumping = true;
      if (jumpCancelsSprint && sprintActive) CancelSprint();
    }
  }
  if (!InputComponent->jumpHold && now - landStartTime > antiBunnyHopFactor) jumpBtn = true;
}

// ---- every physics step ----------------------------------------------------------------------

void FPSRigidBodyWalker::OnTriggerStay(Collider& other) {
  // Collects the water level for `UpdateWater`; the swimming states themselves are not decided
  // here.
  if (!other.isTrigger || !other.gameObject().CompareTag("Water")) return;
  // The surface is the top of the collider's bounding box, so a tilted volume counts as water up
  // to its highest corner.
  const float top = other.bounds().max().y;
  // Overlapping volumes in one step give the highest surface: tops of 3 and 5 yield 5. The first
  // volume of a step replaces the old value, so the level can also fall, back to 3 once the taller
  // one is left.
  waterSurface_ = waterSeenThisStep_ && waterSurface_ ? std::max(*waterSurface_, top) : top;
  waterSeenThisStep_ = true;
}

void FPSRigidBodyWalker::OnTriggerExit(Collider& other) {
  // A player still inside another water volume gets these states back from its next stay call and
  // the `UpdateWater` after it.
  if (!other.gameObject().CompareTag("Water")) return;
  waterSurface_.reset();
  inWater = swimming = belowWater = holdingBreath = false;
}

void FPSRigidBodyWalker::UpdateWater() {
  // Only a player who met a water volume decides these; otherwise the scene (or a
  // water component of its own) may set them.
  if (!waterSurface_) return;
  const float centre = transform().position().y;
  inWater = true;
  // Swimming begins when the surface is over 0.25 above the object's position, and the head is
  // under when it is above the current eye height. With the position at 0 and `midPos` 0.7, a
  // surface at 0.5 means swimming with the eyes out, one at 1 means holding the breath. Crouching
  // lowers `midPos`, so the same depth can cover the eyes.
  swimming = *waterSurface_ > centre + 0.25f;
  belowWater = *waterSurface_ > centre + midPos;
  holdingBreath = belowWater;
}

void FPSRigidBodyWalker::FixedUpdate() {
  // Nothing advances while the game clock stands still.
  if (!(time().timeScale > 0)) return;
  const float dt = time().deltaTime;
  // The flag tells whether a stay call came since the previous step. It must be read before it is
  // cleared below, or the water would be dropped in every step.
  if (waterSurface_ && !waterSeenThisStep_) {
    // Left the volume without a leave call (it was switched off).
    waterSurface_.reset();
    inWater = swimming = belowWater = holdingBreath = false;
  }
  waterSeenThisStep_ = false;
  UpdateWater();
  if (body_) {
    const WalkerBody::Ground ground =
        body_->ProbeGround(0.45f * body_->capsuleHeight(), 1.3f * standingCapsuleheight, slopeLimit, clipMask);
    // Water and ladders count as ground, so that steering stays available and a fall ends on
    // reaching them.
    grounded = ground.grounded || climbing || swimming;
    rayTooSteep = ground.rayAngle > slopeLimit && !inWater;
    capsuleTooSteep = ground.capsuleTooSteep;
    // An empty tag keeps the previous one, so a landing sound still has a surface to go by.
    if (!ground.tag.empty()) groundTag = ground.tag;
    // Held up by water or a ladder, the player rests where the feet are.
    restHeight_ = ground.grounded ? ground.restHeight : body_->feetHeight();
    velocity = body_->velocity();
  }
  // Runs after the ground probe and before the sprint, which judges the direction from `inputX`
  // and `inputY`. The `sprintActive` it reads is therefore the one from the previous step.
  ReadMovementInput(dt);
  hideWeapon = (holdingBreath && lowerGunForSwim) || (climbing && lowerGunForClimb) || (holdingObject && lowerGunForHold);
  UpdateFalling();
  UpdateSprint(dt);
  UpdateSpeedFactors(dt);
  UpdateCapsuleHeight(dt);
  Move();
  ApplyGravity();
  UpdateDrowning();
  // Kept until last: `UpdateFalling` compares it with the new `grounded` to find the step in which
  // the ground was lost.
  wasGrounded_ = grounded;
}

// Produces the wanted input (`inputX`, `inputY`) and the smoothed values that `Move` uses.
// Obstacles, sprinting and prone limits act on the wanted input here.
void FPSRigidBodyWalker::ReadMovementInput(float dt) {
  // Exactly 1 hit point also ends here, as `Alive` is false for it.
  if (!InputComponent || !Alive() || Restarting()) {
    StopMovementInput();
    return;
  }
  // Buttons and a stick together must not move the player faster than either.
  const float moveX = std::clamp(InputComponent->moveX, -1.0f, 1.0f);
  const float moveY = std::clamp(InputComponent->moveY, -1.0f, 1.0f);
  const float pitch = MouseLookComponent ? MouseLookComponent->inputY : 0;
  const float now = static_cast<float>(time().time);

  // The test looks straight ahead, not along the way the input points: walking forward
  // and sideways along a wall must slide along it, not stop at it.
  WalkerBody::Obstacle obstacle = WalkerBody::Obstacle::None;
  // No probe while climbing, so that what stands in front of the player cannot stop the climb.
  if (body_ && !climbing) {
    const bool standing = !crouched && !prone;
    // Standing players look ahead by a length that follows their height: at height 2 it is 0.5 -
    // 0.048 = 0.452. In a low stance only a quarter of the check radius is used.
    const float length = standing ? 0.5f + 0.2f * playerHeightMod : 0.25f * capsuleCheckRadius;
    Vec3 ahead = transform().TransformDirection(kForward);
    ahead.y = 0;
    // Normalising a vector of almost no length would give invalid numbers.
    if (glm::length(ahead) > 1e-4f)
      obstacle = body_->ObstacleAhead(glm::normalize(ahead), 0.45f * capsuleCheckRadius, length, clipMask);
  }
  const bool airborneRecently = !grounded && now - airTime < kAirObstacleTime;
  // On the ground only a static obstacle stops the player, so other kinds can be walked into.
  // Shortly after leaving the ground any kind stops him.
  const bool blocked = (obstacle == WalkerBody::Obstacle::Static && grounded) ||
                       (obstacle != WalkerBody::Obstacle::None && airborneRecently);
  if (blocked) {
    // Backing away stays possible, otherwise the player would be stuck at the wall. At a rate of
    // 128 and a step of 0.02 s the smoothing share is 2.56, clamped to 1, so forward motion stops
    // within one step.
    inputY = moveY < 0 ? moveY : 0;
    InputYLerpSpeed = 128;
  } else {
    if (sprintActive) {
      // Sprinting uses full deflection: a stick at 0.3 counts as 1, while 0.02 is left as it is.
      // With `forwardSprintOnly` the value is 1 even for a stick pulled back, which is why
      // `UpdateSprint` checks the raw `moveY` before letting the sprint go on.
      inputY = forwardSprintOnly ? 1.0f : (moveY > 0.05f ? 1.0f : (moveY < -0.05f ? -1.0f : moveY));
      inputYSmoothed = inputY;
    } else if (prone && pitch > kProneLookLimit) {
      // The smoothed value is cleared as well, so crawling stops at once instead of fading out.
      inputY = inputYSmoothed = 0;
    } else {
      inputY = moveY;
    }
    InputYLerpSpeed = swimming ? 3 : InputLerpSpeed;
  }
  if (prone && !sprintActive && pitch > kProneLookLimit) {
    inputX = inputXSmoothed = 0;
  } else {
    inputX = moveX;
  }
  InputXLerpSpeed = swimming ? 3 : InputLerpSpeed;
  // Each step closes a share of the remaining gap: swimming at rate 3 with a step of 0.02 s closes
  // 6 percent, which makes it sluggish. The clamp stops long steps from overshooting.
  inputXSmoothed += (inputX - inputXSmoothed) * std::clamp(dt * InputXLerpSpeed, 0.0f, 1.0f);
  inputYSmoothed += (inputY - inputYSmoothed) * std::clamp(dt * InputYLerpSpeed, 0.0f, 1.0f);
}

// Tracks time in the air and the depth of a fall, and on landing gives the feedback and damage.
void FPSRigidBodyWalker::UpdateFalling() {
  if (!body_) return;
  const float now = static_cast<float>(time().time);
  const float height = body_->feetHeight();
  if (!grounded) {
    // Start of the airborne time that the air steering, obstacle and landing sound rules measure
    // from.
    if (wasGrounded_) airTime = now;
    if (!falling) {
      falling = true;
      // The level where the ground was lost, not the top of a jump. A jump on flat ground
      // therefore ends with a fall of about 0, and `fallingDistance` is negative while the player
      // is above that level.
      fallStartLevel = height;
    }
    fallingDistance = fallStartLevel - height;
    return;
  }
  if (!falling) return;
  falling = false;
  // Measured to where the capsule rests, not to where a fast landing has sunk it this
  // step (up to a fifth of a unit): a fall just short of the threshold costs nothing.
  const float fall = fallStartLevel - restHeight_;
  fallingDistance = 0;
  // Starts the wait before the next jump.
  landStartTime = now;
  if (fall > kLandFeedbackFall) Land();
  // Damage is taken on the whole fall, not only on the part past the threshold. With a threshold
  // of 5 and a multiplier of 2, a fall of 6 costs 12 and one of 4.9 nothing. Water takes it away
  // entirely.
  if (fall > fallDamageThreshold && !inWater && fallDamageMultiplier > 0 && FPSPlayerComponent)
    FPSPlayerComponent->ApplyDamage(fallDamageMultiplier * fall, nullptr, false);
}

// `sprintActive` is the wish to sprint and `canRun` whether the player runs in this step. The
// method updates the wish from the key, lets other actions cancel it, then settles running, speed
// and stamina.
void FPSRigidBodyWalker::UpdateSprint(float dt) {
  const float now = static_cast<float>(time().time);
  const bool held = InputComponent && InputComponent->sprintHold;
  const bool pressEdge = held && !sprintHeldLast_;
  const bool releaseEdge = !held && sprintHeldLast_;
  sprintHeldLast_ = held;
  // Both are taken in every step, sprinting or not, so an old press does not cancel a sprint that
  // starts later.
  const bool fire = fireHeld_.Take(InputComponent && InputComponent->fireHold);
  const bool reload = reloadPress_.Take(false);

  if (allowSprinting && InputComponent) {
    // With `forwardSprintOnly`, sideways input alone neither starts a sprint nor keeps one on.
    const bool moveInput = inputY != 0 || (inputX != 0 && !forwardSprintOnly);
    if (moveInput) {
      if (pressEdge) {
        sprintStart = now;
        sprintStartState = true;
        sprintEndState = false;
        // A press toggles, so a second press ends a sprint that a tap left running. The press
        // counts only in its own step: one made while standing still starts nothing, even if the
        // player then moves with the key down.
        sprintActive = !sprintActive;
      }
      if (releaseEdge) {
        sprintEnd = now;
        sprintEndState = true;
        sprintStartState = false;
        // `now` runs on the scaled clock, so the limit is scaled too and stays the same in real
        // time: at a time scale of 0.35 the limit of 0.4 becomes 0.14 scaled seconds.
        if (sprintEnd - sprintStart > sprintDelay * time().timeScale) sprintActive = false;
      }
    } else if (!held) {
      sprintActive = false;
    }

    if (sprintActive) {
      const WeaponLink* weapon = FPSPlayerComponent ? &FPSPlayerComponent->weapons() : nullptr;
      const bool zoomed = FPSPlayerComponent && FPSPlayerComponent->zoomed;
      const float moveY = InputComponent->moveY;
      const bool notForward = moveY <= 0 || inputY < 0 || (inputX != 0 && inputY == 0);
      // Firing, aiming with a weapon that can aim, a melee swing, water, ladders and spent stamina
      // each end the sprint. Stamina counts only when `limitedSprint` is on.
      if (fire || (InputComponent->zoomHold && weapon && weapon->canZoom()) || (zoomed && fire) || (forwardSprintOnly && notForward) || swimming || climbing ||
          (weapon && weapon->meleeActive()) || (limitedSprint && staminaForSprintAmt <= 0)) {
        CancelSprint();
      } else if (reload && !sprintReload && weapon && weapon->CheckForReload() && weapon->reloading()) {
        CancelSprint();
      }
    }
  } else {
    sprintActive = false;
  }
  // While the aim key is held the block stays, so the player does not run while aiming; otherwise
  // it clears in the step of the cancellation.
  if (cancelSprint && !sprintActive && !(InputComponent && InputComponent->zoomHold)) cancelSprint = false;

  const bool directionOk = forwardSprintOnly ? inputY > 0 : (inputY != 0 || inputX != 0);
  // A sprint wish can survive a jump, but running stops in the air and the speed eases toward
  // walking until the player is grounded again.
  canRun = sprintActive && directionOk && !crouched && !prone && !cancelSprint && grounded;
  if (canRun) {
    // Running lowers the weapon from aiming.
    if (FPSPlayerComponent) FPSPlayerComponent->zoomed = false;
    sprintStopState = false;
    // Stamina is counted in seconds of running. It drains in unlimited mode too, where it does not
    // end the sprint.
    staminaForSprintAmt = std::max(0.0f, staminaForSprintAmt - dt);
    // Speed rises by 12 per second, so going from 4 to 9 takes about 0.4 s. Slowing down below
    // uses 16.
    speed = EaseTo(speed, sprintSpeed, 12, dt, 0.1f);
    // Entered once per exhaustion. `breathFxState` keeps the breath sound to one play until
    // stamina recovers.
    if (limitedSprint && staminaForSprintAmt <= 0 && !staminaDepleted) {
      staminaDepleted = true;
      if (catchBreathSound && !breathFxState) {
        PlayerSound(&FPSPlayer::catchBreath);
        breathFxState = true;
      }
    }
  } else {
    if (!sprintStopState) {
      // The first step after running: stamina refills `sprintRegenTime` after this.
      sprintStopTime = now;
      sprintStopState = true;
    }
    // `moveSpeedMult` affects walking only, not swimming.
    speed = EaseTo(speed, swimming ? swimSpeed : walkSpeed * moveSpeedMult, 16, dt, 0.1f);
    // Stamina normally returns at one second per second, so 2 s of running need 2 s of rest. If
    // waiting is on and stamina ran out, nothing returns until `sprintRegenTime` has passed since
    // the stop, then all of it at once.
    if (!sprintRegenWait) {
      staminaForSprintAmt = std::min(staminaForSprintAmt + dt, staminaForSprint);
      staminaDepleted = false;
      breathFxState = false;
    } else if (!staminaDepleted) {
      staminaForSprintAmt = std::min(staminaForSprintAmt + dt, staminaForSprint);
    } else if (now - sprintStopTime > sprintRegenTime) {
      staminaForSprintAmt = staminaForSprint;
      staminaDepleted = false;
      breathFxState = false;
    }
  }
}

// Each factor moves toward its target by 1 per second, which softens changes: from 1 to 0.6 takes
// 0.4 s. `Move` multiplies them.
void FPSRigidBodyWalker::UpdateSpeedFactors(float dt) {
  speedAmtY = MoveTowards(speedAmtY, inputY < 0 ? backwardSpeedPercentage : 1, dt);
  // Only pure sideways movement gets the strafe factor; with forward or backward input the
  // diagonal limit below applies instead.
  speedAmtX = MoveTowards(speedAmtX, inputX != 0 && inputY == 0 ? strafeSpeedPercentage : 1, dt);
  // Being prone keeps the crouch factor as well, so the two multiply: 0.5 and 0.5 give a quarter
  // of the speed.
  crouchSpeedAmt = MoveTowards(crouchSpeedAmt, crouched || prone ? crouchSpeedPercentage : 1, dt);
  proneSpeedAmt = MoveTowards(proneSpeedAmt, prone ? proneSpeedPercentage : 1, dt);
  zoomSpeedAmt = MoveTowards(zoomSpeedAmt, zoomSpeed ? zoomSpeedPercentage : 1, dt);
  // The diagonal limit is for keys, whose diagonal (1, 1) is longer than 1; a stick's full
  // diagonal is already of length 1 and would be slowed to 0.71 of the walking speed.
  const bool longerThanOne = inputX * inputX + inputY * inputY > 1;
  // Keys at (1, 1) have a squared length of 2 and are slowed; a stick at (0.7, 0.7) has 0.98 and
  // is not.
  limitStrafeSpeed = std::fabs(inputX) > 0.5f && std::fabs(inputY) > 0.5f && longerThanOne ? diagonalStrafeAmt : 1;
}

void FPSRigidBodyWalker::UpdateCapsuleHeight(float dt) {
  float eyeTarget = standingCamHeight;
  if (prone || Dead()) {
    eyeTarget = proneCamHeight;
  } else if (crouched) {
    eyeTarget = crouchingCamHeight;
  }
  // The eye height closes a share of the gap, 16 percent for a step of 0.02 s. It runs even
  // without a body, and `UpdateWater` takes it as the level of the head.
  midPos += (eyeTarget - midPos) * std::clamp(dt * kEyeFollowRate, 0.0f, 1.0f);
  if (!body_ || time().timeSinceLevelLoad <= kHeightSettleTime) return;
  // Equals standing height / 2.24, so taller players change height faster and need a similar time
  // for it. At height 2 it is 0.893, and crouching shrinks the capsule by about 3.57 units per
  // second.
  const float k = 1 + playerHeightMod / kReferenceHeight;
  const float height = body_->capsuleHeight();
  if (prone || Dead()) {
    // Prone and death set the height at once, without a transition.
    body_->SetCapsuleHeight(crouchingCapsuleHeight / 1.15f);
  } else if (crouched) {
    // The maximum stops the shrinking at the crouching height. It also lifts a capsule that was
    // prone, and so lower, to that height in one step.
    body_->SetCapsuleHeight(std::max(height - 4 * k * dt, crouchingCapsuleHeight));
  } else {
    body_->SetCapsuleHeight(std::min(height + 3.6f * k * dt, standingCapsuleheight));
  }
}

// Steers by velocity: it works out the wanted velocity and gives the body the difference from its
// present one.
void FPSRigidBodyWalker::Move() {
  if (!body_) return;
  const float now = static_cast<float>(time().time);
  // At exactly 1 hit point the player stands still but still looks around: only death or
  // a restart switch the look off (nothing switches it back on).
  if (Dead() || Restarting()) {
    if (MouseLookComponent) MouseLookComponent->SetEnabled(false);
    return;
  }
  // Also leaves the body's velocity alone, so friction and gravity alone act on it.
  if (!Alive()) return;
  // After 0.45 s in the air the input no longer acts and the player flies on with the momentum he
  // has.
  if (!(grounded || climbing || swimming || now - airTime < kAirControlTime)) return;
  const Vec3 local{inputXSmoothed * limitStrafeSpeed, 0, inputYSmoothed * limitStrafeSpeed};
  moveDirection = transform().TransformDirection(local) * speed * speedAmtX * speedAmtY * crouchSpeedAmt *
                  proneSpeedAmt * zoomSpeedAmt;
  // Both slope tests must agree, so a single steep edge under the ray does not take away the
  // steering.
  if (rayTooSteep && capsuleTooSteep && !climbing && !swimming) return;
  velocityChange = moveDirection - body_->velocity();
  // The limit per step keeps pushes and stops from being cancelled instantly. With a limit of 2, a
  // wanted 6 at a present 1 adds 2, not 5.
  velocityChange.x = std::clamp(velocityChange.x, -maxVelocityChange, maxVelocityChange);
  velocityChange.z = std::clamp(velocityChange.z, -maxVelocityChange, maxVelocityChange);
  // Off a ladder the vertical speed is left to gravity and jumps. On a ladder the forward input
  // sets it: the change is the climbing speed minus the present vertical speed.
  velocityChange.y = climbing ? inputYSmoothed * climbSpeed - body_->velocity().y : 0;
  body_->AddVelocityChange(velocityChange);
}

void FPSRigidBodyWalker::ApplyGravity() {
  if (!body_) return;
  // Without this the player would slide down a ladder whenever the input is released.
  body_->SetUseGravity(!climbing);
  const bool standing = !crouched && !prone;
  // A pull on top of the body's own gravity, for standing and airborne players. Crouched or prone
  // players on the ground, swimmers and climbers do without it.
  if ((standing || !grounded) && !climbing && !swimming) body_->AddAcceleration(-kUp * body_->gravity());
  body_->LimitUpwardSpeed(verticalSpeedLimit);
}

// Counts the time under water from the step in which the head went under. Invulnerability counts
// as having air.
void FPSRigidBodyWalker::UpdateDrowning() {
  const float now = static_cast<float>(time().time);
  const bool invulnerable = FPSPlayerComponent && FPSPlayerComponent->invulnerable;
  if (holdingBreath && !invulnerable) {
    if (!headUnderLast_) {
      diveStartTime = now;
      // Dated back by one interval so that the first hit falls due just as the breath ends. With a
      // breath of 15 s and a dive at 0 it is 13.25, so hits come just after 15 and then at 16.75.
      lastDrownDamageTime_ = now + holdBreathDuration - kDrownDamageInterval;
    }
    // Set after two thirds of the breath, at 10 s of 15, before any damage. It decides whether
    // coming up plays the gasp.
    if (!drowning && now - diveStartTime > holdBreathDuration / 1.5f) {
      drowning = true;
      drownStartTime = now;
    }
    if (now - diveStartTime > holdBreathDuration && now - lastDrownDamageTime_ >= kDrownDamageInterval) {
      // Advances by the interval rather than to `now`, so steps that come late do not stretch the
      // rhythm.
      lastDrownDamageTime_ += kDrownDamageInterval;
      if (FPSPlayerComponent) FPSPlayerComponent->ApplyDamage(drownDamage, nullptr, false);
    }
  } else if (drowning) {
    PlayerSound(&FPSPlayer::gasp);
    drowning = false;
  }
  // Includes invulnerability, so the full breath is granted again when it ends under water.
  headUnderLast_ = holdingBreath && !invulnerable;
}

void FPSRigidBodyWalker::Describe(ComponentType<FPSRigidBodyWalker>& t) {
  // The strings are the names under which the fields are reached from outside this class, so
  // renaming a member must leave its string alone. Members ending in an underscore are internal
  // bookkeeping and stay unregistered.
  t.Field("walkSpeed", &FPSRigidBodyWalker::walkSpeed)
      .Field("sprintSpeed", &FPSRigidBodyWalker::sprintSpeed)
      .Field("swimSpeed", &FPSRigidBodyWalker::swimSpeed)
      .Field("climbSpeed", &FPSRigidBodyWalker::climbSpeed)
      .Field("jumpSpeed", &FPSRigidBodyWalker::jumpSpeed)
      .Field("moveSpeedMult", &FPSRigidBodyWalker::moveSpeedMult)
      .Field("speed", &FPSRigidBodyWalker::speed)
      .Field("backwardSpeedPercentage", &FPSRigidBodyWalker::backwardSpeedPercentage)
      .Field("speedAmtY", &FPSRigidBodyWalker::speedAmtY)
      .Field("strafeSpeedPercentage", &FPSRigidBodyWalker::strafeSpeedPercentage)
      .Field("speedAmtX", &FPSRigidBodyWalker::speedAmtX)
      .Field("crouchSpeedPercentage", &FPSRigidBodyWalker::crouchSpeedPercentage)
      .Field("crouchSpeedAmt", &FPSRigidBodyWalker::crouchSpeedAmt)
      .Field("proneSpeedPercentage", &FPSRigidBodyWalker::proneSpeedPercentage)
      .Field("proneSpeedAmt", &FPSRigidBodyWalker::proneSpeedAmt)
      .Field("zoomSpeedPercentage", &FPSRigidBodyWalker::zoomSpeedPercentage)
      .Field("zoomSpeedAmt", &FPSRigidBodyWalker::zoomSpeedAmt)
      .Field("zoomSpeed", &FPSRigidBodyWalker::zoomSpeed)
      .Field("diagonalStrafeAmt", &FPSRigidBodyWalker::diagonalStrafeAmt)
      .Field("limitStrafeSpeed", &FPSRigidBodyWalker::limitStrafeSpeed)
      .Field("inputX", &FPSRigidBodyWalker::inputX)
      .Field("inputY", &FPSRigidBodyWalker::inputY)
      .Field("inputXSmoothed", &FPSRigidBodyWalker::inputXSmoothed)
      .Field("inputYSmoothed", &FPSRigidBodyWalker::inputYSmoothed)
      .Field("InputLerpSpeed", &FPSRigidBodyWalker::InputLerpSpeed)
      .Field("InputXLerpSpeed", &FPSRigidBodyWalker::InputXLerpSpeed)
      .Field("InputYLerpSpeed", &FPSRigidBodyWalker::InputYLerpSpeed)
      .Field("allowSprinting", &FPSRigidBodyWalker::allowSprinting)
      .Field("sprintMode", &FPSRigidBodyWalker::sprintMode)
      .Field("sprintDelay", &FPSRigidBodyWalker::sprintDelay)
      .Field("forwardSprintOnly", &FPSRigidBodyWalker::forwardSprintOnly)
      .Field("sprintReload", &FPSRigidBodyWalker::sprintReload)
      .Field("jumpCancelsSprint", &FPSRigidBodyWalker::jumpCancelsSprint)
      .Field("limitedSprint", &FPSRigidBodyWalker::limitedSprint)
      .Field("staminaForSprint", &FPSRigidBodyWalker::staminaForSprint)
      .Field("staminaForSprintAmt", &FPSRigidBodyWalker::staminaForSprintAmt)
      .Field("sprintRegenWait", &FPSRigidBodyWalker::sprintRegenWait)
      .Field("sprintRegenTime", &FPSRigidBodyWalker::sprintRegenTime)
      .Field("staminaDepleted", &FPSRigidBodyWalker::staminaDepleted)
      .Field("catchBreathSound", &FPSRigidBodyWalker::catchBreathSound)
      .Field("breathFxState", &FPSRigidBodyWalker::breathFxState)
      .Field("sprintActive", &FPSRigidBodyWalker::sprintActive)
      .Field("cancelSprint", &FPSRigidBodyWalker::cancelSprint)
      .Field("canRun", &FPSRigidBodyWalker::canRun)
      .Field("sprintStart", &FPSRigidBodyWalker::sprintStart)
      .Field("sprintEnd", &FPSRigidBodyWalker::sprintEnd)
      .Field("sprintStartState", &FPSRigidBodyWalker::sprintStartState)
      .Field("sprintEndState", &FPSRigidBodyWalker::sprintEndState)
      .Field("sprintStopTime", &FPSRigidBodyWalker::sprintStopTime)
      .Field("sprintStopState", &FPSRigidBodyWalker::sprintStopState)
      .Field("allowCrouch", &FPSRigidBodyWalker::allowCrouch)
      .Field("allowProne", &FPSRigidBodyWalker::allowProne)
      .Field("allowJumping", &FPSRigidBodyWalker::allowJumping)
      .Field("allowLeaning", &FPSRigidBodyWalker::allowLeaning)
      .Field("crouched", &FPSRigidBodyWalker::crouched)
      .Field("prone", &FPSRigidBodyWalker::prone)
      .Field("crouchState", &FPSRigidBodyWalker::crouchState)
      .Field("proneState", &FPSRigidBodyWalker::proneState)
      .Field("proneMove", &FPSRigidBodyWalker::proneMove)
      .Field("moving", &FPSRigidBodyWalker::moving)
      .Field("standingCapsuleheight", &FPSRigidBodyWalker::standingCapsuleheight)
      .Field("crouchingCapsuleHeight", &FPSRigidBodyWalker::crouchingCapsuleHeight)
      .Field("standingCamHeight", &FPSRigidBodyWalker::standingCamHeight)
      .Field("crouchingCamHeight", &FPSRigidBodyWalker::crouchingCamHeight)
      .Field("proneCamHeight", &FPSRigidBodyWalker::proneCamHeight)
      .Field("midPos", &FPSRigidBodyWalker::midPos)
      .Field("playerHeightMod", &FPSRigidBodyWalker::playerHeightMod)
      .Field("capsule", &FPSRigidBodyWalker::capsule)
      .Field("capsuleCheckRadius", &FPSRigidBodyWalker::capsuleCheckRadius)
      .Field("clipMask", &FPSRigidBodyWalker::clipMask)
      .Field("grounded", &FPSRigidBodyWalker::grounded)
      .Field("jumping", &FPSRigidBodyWalker::jumping)
      .Field("jumpTimer", &FPSRigidBodyWalker::jumpTimer)
      .Field("jumpBtn", &FPSRigidBodyWalker::jumpBtn)
      .Field("landStartTime", &FPSRigidBodyWalker::landStartTime)
      .Field("antiBunnyHopFactor", &FPSRigidBodyWalker::antiBunnyHopFactor)
      .Field("airTime", &FPSRigidBodyWalker::airTime)
      .Field("falling", &FPSRigidBodyWalker::falling)
      .Field("fallStartLevel", &FPSRigidBodyWalker::fallStartLevel)
      .Field("fallingDistance", &FPSRigidBodyWalker::fallingDistance)
      .Field("fallDamageThreshold", &FPSRigidBodyWalker::fallDamageThreshold)
      .Field("fallDamageMultiplier", &FPSRigidBodyWalker::fallDamageMultiplier)
      .Field("slopeLimit", &FPSRigidBodyWalker::slopeLimit)
      .Field("rayTooSteep", &FPSRigidBodyWalker::rayTooSteep)
      .Field("capsuleTooSteep", &FPSRigidBodyWalker::capsuleTooSteep)
      .Field("maxVelocityChange", &FPSRigidBodyWalker::maxVelocityChange)
      .Field("verticalSpeedLimit", &FPSRigidBodyWalker::verticalSpeedLimit)
      .Field("lowerMoveFriction", &FPSRigidBodyWalker::lowerMoveFriction)
      .Field("velocity", &FPSRigidBodyWalker::velocity)
      .Field("moveDirection", &FPSRigidBodyWalker::moveDirection)
      .Field("velocityChange", &FPSRigidBodyWalker::velocityChange)
      .Field("groundTag", &FPSRigidBodyWalker::groundTag)
      .Field("landDirt", &FPSRigidBodyWalker::landDirt)
      .Field("landWood", &FPSRigidBodyWalker::landWood)
      .Field("landMetal", &FPSRigidBodyWalker::landMetal)
      .Field("landStone", &FPSRigidBodyWalker::landStone)
      .Field("landWater", &FPSRigidBodyWalker::landWater)
      .Field("CameraAnimationComponent", &FPSRigidBodyWalker::CameraAnimationComponent)
      .Field("inWater", &FPSRigidBodyWalker::inWater)
      .Field("swimming", &FPSRigidBodyWalker::swimming)
      .Field("belowWater", &FPSRigidBodyWalker::belowWater)
      .Field("holdingBreath", &FPSRigidBodyWalker::holdingBreath)
      .Field("canWaterJump", &FPSRigidBodyWalker::canWaterJump)
      .Field("drowning", &FPSRigidBodyWalker::drowning)
      .Field("diveStartTime", &FPSRigidBodyWalker::diveStartTime)
      .Field("drownStartTime", &FPSRigidBodyWalker::drownStartTime)
      .Field("holdBreathDuration", &FPSRigidBodyWalker::holdBreathDuration)
      .Field("drownDamage", &FPSRigidBodyWalker::drownDamage)
      .Field("climbing", &FPSRigidBodyWalker::climbing)
      .Field("lowerGunForClimb", &FPSRigidBodyWalker::lowerGunForClimb)
      .Field("lowerGunForSwim", &FPSRigidBodyWalker::lowerGunForSwim)
      .Field("lowerGunForHold", &FPSRigidBodyWalker::lowerGunForHold)
      .Field("holdingObject", &FPSRigidBodyWalker::holdingObject)
      .Field("hideWeapon", &FPSRigidBodyWalker::hideWeapon)
      .Field("crouchtrue", &FPSRigidBodyWalker::crouchtrue)
      .Field("crouchfalse", &FPSRigidBodyWalker::crouchfalse)
      .Field("FPSPlayerComponent", &FPSRigidBodyWalker::FPSPlayerComponent)
      .Field("InputComponent", &FPSRigidBodyWalker::InputComponent)
      .Field("MouseLookComponent", &FPSRigidBodyWalker::MouseLookComponent)
      .Op("CancelSprint", &FPSRigidBodyWalker::CancelSprint);
}

HW_REGISTER_COMPONENT(FPSRigidBodyWalker);

}  // namespace hw
