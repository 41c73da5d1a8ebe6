#pragma once
// The movement controller's capsule in a scene: the Rigidbody and the CapsuleCollider on
// the player object, and the walker's queries through the scene's physics. The capsule
// shrinks from the top: its centre moves down by half of what it loses, so the feet stay
// where they are and the object's position (the standing capsule's centre) keeps its
// height in every stance.
#include "platform/Physics.h"
#include "player/FPSRigidBodyWalker.h"

namespace hw {

class RigidbodyWalkerBody final : public WalkerBody {
 public:
  /// The ground test reaches this far below the feet. [Units: world units]
  static constexpr float kGroundSkin = 0.05f;

  /// `body` and `capsule` belong to the player object and outlive this; the body's
  /// rotation is frozen here. [Units: world units]
  RigidbodyWalkerBody(Rigidbody& body, CapsuleCollider& capsule, float standingHeight);

  Vec3 velocity() const override { return body_.velocity(); }
  void AddVelocityChange(Vec3 change) override { body_.AddForce(change, ForceMode::VelocityChange); }
  void AddAcceleration(Vec3 a) override { body_.AddForce(a, ForceMode::Acceleration); }
  void LimitUpwardSpeed(float limit) override;
  void SetUseGravity(bool on) override { body_.useGravity = on; }
  float gravity() const override;
  float feetHeight() const override { return Position().y - standingHeight_ / 2; }
  float capsuleHeight() const override { return capsule_.height; }
  void SetCapsuleHeight(float height) override;
  float capsuleRadius() const override { return capsule_.radius; }
  void SetMovingFriction(bool moving) override;
  Ground ProbeGround(float castLength, float rayLength, float slopeLimit, LayerMask mask) override;
  bool RoomToRise(float standingHeight, LayerMask mask) override;
  Obstacle ObstacleAhead(Vec3 direction, float radius, float length, LayerMask mask) override;

 private:
  Vec3 Position() const { return body_.transform().position(); }
  Vec3 Centre() const { return capsule_.transform().TransformPoint(capsule_.center); }

  Rigidbody& body_;
  CapsuleCollider& capsule_;
  float standingHeight_;
};

}  // namespace hw
