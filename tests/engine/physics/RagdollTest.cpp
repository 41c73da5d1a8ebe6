#include "PhysicsFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace hw::test {
namespace {

// A three-bone chain standing on the floor: hips, spine above, head on top, each a
// capsule or sphere with its own body, joined to its parent bone.
struct Ragdoll : PhysicsFixture {
  GameObject& root = Object("zombie", {0, 0, 0});
  GameObject& hips = Bone("hips", root, {0, 1.0f, 0}, nullptr);
  GameObject& spine = Bone("spine", hips, {0, 1.6f, 0}, hips.GetComponent<Rigidbody>());
  GameObject& head = Bone("head", spine, {0, 2.1f, 0}, spine.GetComponent<Rigidbody>());

  Ragdoll() {
    Floor();
    SetRagdollLimp(root, false);
  }

  GameObject& Bone(const std::string& name, GameObject& parent, Vec3 at, Rigidbody* connected) {
    GameObject& bone = Object(name, at, 0, &parent);
    auto& capsule = bone.AddComponent<CapsuleCollider>();
    capsule.radius = 0.15f;
    capsule.height = 0.5f;
    auto& body = bone.AddComponent<Rigidbody>();
    body.mass = 10;
    if (connected) {
      auto& joint = bone.AddComponent<CharacterJoint>();
      joint.connectedBody = connected;
      joint.anchor = {0, -0.3f, 0};
      joint.swing1Limit = 30;
      joint.swing2Limit = 30;
    }
    return bone;
  }
  float Gap(GameObject& a, GameObject& b) { return glm::length(a.transform.position() - b.transform.position()); }
};

TEST(BulletRagdolls, AnimatedBonesAreKinematicAndFollowTheirTransforms) {
  Ragdoll f;
  f.Steps(30);
  EXPECT_NEAR(f.head.transform.position().y, 2.1f, 1e-4f);
  EXPECT_EQ(RagdollBodies(f.root).size(), 3u);
  // The animation moves the root: bones follow and stay kinematic.
  f.root.transform.SetPosition({1, 0, 0});
  f.Steps(5);
  EXPECT_NEAR(f.head.transform.position().x, 1, 1e-4f);
  EXPECT_NEAR(f.head.transform.position().y, 2.1f, 1e-4f);
}

TEST(BulletRagdolls, AnAnimatedRagdollIsOneObjectWhoseBonesAreStillHitOneByOne) {
  Ragdoll f;
  f.Steps(2);
  // The floor and the whole ragdoll.
  EXPECT_EQ(f.physics.bulletObjectCount(), 2u);
  EXPECT_EQ(f.physics.jointCount(), 2u);
  // Each bone is its own collider with its own body to a cast, and follows its object.
  for (GameObject* bone : {&f.hips, &f.spine, &f.head}) {
    const Vec3 at = bone->transform.position();
    const auto hit = f.physics.Raycast(Ray(at + Vec3(-3, 0, 0), {1, 0, 0}), 5);
    ASSERT_TRUE(hit) << bone->name();
    EXPECT_EQ(&hit->gameObject(), bone);
    EXPECT_EQ(hit->rigidbody, bone->GetComponent<Rigidbody>());
    EXPECT_NEAR(hit->point.x, at.x - 0.15f, 0.02f);
  }
  // An animated bone moves alone; the next cast finds it where it went.
  f.head.transform.SetLocalPosition(f.head.transform.localPosition() + Vec3(0, 0, 1));
  f.Steps(1);
  const auto moved = f.physics.Raycast(Ray(Vec3(-3, 2.1f, 1), {1, 0, 0}), 5);
  ASSERT_TRUE(moved);
  EXPECT_EQ(&moved->gameObject(), &f.head);
  EXPECT_FALSE(f.physics.Raycast(Ray(Vec3(-3, 2.1f, 0), {1, 0, 0}), 5));
  // Limp, each bone is a body of its own again, held by its joints.
  SetRagdollLimp(f.root, true);
  f.Steps(1);
  EXPECT_EQ(f.physics.bulletObjectCount(), 4u);
  EXPECT_EQ(f.physics.jointCount(), 2u);
}

TEST(BulletRagdolls, AnAnimatedRagdollPushesADynamicBodyButOneLimbGoingLimpLetsAllGo) {
  Ragdoll f;
  Rigidbody& ball = f.Ball("ball", {0.8f, 1.6f, 0}, 0.3f);
  // The animation carries the ragdoll into the ball, as a kinematic body would.
  for (int i = 1; i <= 20; ++i) {
    f.root.transform.SetPosition({0.05f * static_cast<float>(i), 0, 0});
    f.Steps(1);
  }
  EXPECT_GT(ball.transform().position().x, 1.3f);
  // One bone made dynamic: the ragdoll is no longer held whole; the limp head hangs
  // from the spine, which still follows the animation.
  const float spineToHead = f.Gap(f.spine, f.head);
  f.head.GetComponent<Rigidbody>()->isKinematic = false;
  f.Steps(100);
  EXPECT_EQ(f.physics.bulletObjectCount(), 5u);  // floor, ball, three bones
  EXPECT_NEAR(f.Gap(f.spine, f.head), spineToHead, 0.1f);
  EXPECT_NEAR(f.spine.transform.position().y, 1.6f, 1e-4f);
}

TEST(BulletRagdolls, AHeldBoneIsFoundWhereAnyObjectAboveItPutsIt) {
  Ragdoll f;
  // An object between the spine and the head, as a skeleton's neck is.
  GameObject& neck = f.Object("neck", {0, 1.85f, 0}, 0, &f.spine);
  f.head.SetParent(&neck);
  f.Steps(2);
  auto headAt = [&](Vec3 at) {
    const auto hit = f.physics.Raycast(Ray(at + Vec3(-3, 0, 0), {1, 0, 0}), 5);
    return hit && &hit->gameObject() == &f.head;
  };
  ASSERT_TRUE(headAt({0, 2.1f, 0}));
  struct Step {
    const char* what;
    std::function<void()> change;
    Vec3 headAt;
  };
  const std::vector<Step> steps{
      {"the neck moves", [&] { neck.transform.SetLocalPosition(neck.transform.localPosition() + Vec3(0, 0, 0.6f)); },
       {0, 2.1f, 0.6f}},
      {"the spine turns", [&] { f.spine.transform.SetLocalEulerAngles({0, 180, 0}); }, {0, 2.1f, -0.6f}},
      {"the spine turns back", [&] { f.spine.transform.SetLocalEulerAngles({0, 0, 0}); }, {0, 2.1f, 0.6f}},
      {"the neck goes under the hips, keeping its local place",
       [&] { neck.SetParent(&f.hips, false); }, {0, 1.5f, 0.6f}},
  };
  for (const Step& step : steps) {
    step.change();
    f.Steps(1);
    EXPECT_NEAR(glm::length(f.head.transform.position() - step.headAt), 0, 1e-3f) << step.what;
    EXPECT_TRUE(headAt(step.headAt)) << step.what << ": a cast finds the head where it is now";
  }
}

TEST(BulletRagdolls, ALimpRagdollFallsHeldByItsJointsAndComesToRest) {
  Ragdoll f;
  f.Steps(5);
  EXPECT_EQ(f.physics.jointCount(), 2u);
  const float hipsToSpine = f.Gap(f.hips, f.spine);
  const float spineToHead = f.Gap(f.spine, f.head);
  SetRagdollLimp(f.root, true);
  // A nudge so it topples rather than balancing on its end.
  f.head.GetComponent<Rigidbody>()->AddForce({20, 0, 0}, ForceMode::Impulse);
  f.Steps(400);
  // Lying down: the head came down near the floor.
  EXPECT_LT(f.head.transform.position().y, 0.6f);
  EXPECT_GT(f.head.transform.position().y, 0.0f);
  // Joints held: the bones stayed about as far apart as they were.
  EXPECT_NEAR(f.Gap(f.hips, f.spine), hipsToSpine, 0.1f);
  EXPECT_NEAR(f.Gap(f.spine, f.head), spineToHead, 0.1f);
  // At rest.
  for (Rigidbody* body : RagdollBodies(f.root)) {
    EXPECT_LT(glm::length(body->velocity()), 0.05f) << body->gameObject().name();
  }
}

TEST(BulletRagdolls, LosingTheConnectedBodyFreesTheJointAndTheRestFallsOn) {
  Ragdoll f;
  SetRagdollLimp(f.root, true);
  f.Steps(5);
  // The head hangs from the spine. It is moved out from under the spine, then the spine goes.
  GameObject& head = f.head;
  head.SetParent(&f.root);
  f.world.Destroy(f.spine);
  f.Steps(200);
  EXPECT_EQ(f.physics.jointCount(), 0u);
  // Nothing holds the head up any more: it drops (onto the hips or the floor) and the
  // floor still holds it.
  EXPECT_LT(head.transform.position().y, 0.9f);
  EXPECT_GT(head.transform.position().y, 0.1f);
}

}  // namespace
}  // namespace hw::test
