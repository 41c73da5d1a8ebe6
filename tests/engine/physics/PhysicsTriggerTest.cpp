/*
 * Moves a ball into and out of a trigger box and compares the exact sequence of contact calls that
 * results. Most tests build a TriggerScene, whose two recorders append to one shared list, so the
 * order between the two sides is checked along with the content. A test changes the scene,
 * advances it with Steps and reads the list, clearing it between phases so that an expectation
 * covers only what happened since. The last two tests build their own scenes to look at child
 * colliders and a falling body.
 */
#include "PhysicsFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace hw::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A trigger volume 2 wide at the origin and a kinematic ball that code moves through it.
struct TriggerScene : PhysicsFixture {
  // The recorders hold this list's address, so a scene must stay where it was built. Entries read
  // receiver:event:other.
  std::vector<std::string> calls;
  BoxCollider& zone = Box("zone", {0, 0, 0}, {2, 2, 2}, 0, true);
  // The zone spans -1 to 1 on each axis and the ball ends at z = -4.75, so nothing overlaps at the
  // start.
  Rigidbody& ball = Ball("ball", {0, 0, -5}, 0.25f);
  TriggerScene() {
    // Kinematic, so neither gravity nor contacts shift it between steps and the expected call
    // counts stay exact.
    ball.isKinematic = true;
    zone.gameObject().AddComponent<ContactRecorder>().log = &calls;
    ball.gameObject().AddComponent<ContactRecorder>().log = &calls;
  }
  void MoveBall(Vec3 p) { ball.transform().SetPosition(p); }
};

TEST(BulletTriggers, EnterStayAndExitReachBothSidesStepByStep) {
  TriggerScene f;
  f.Steps(1);
  EXPECT_THAT(f.calls, IsEmpty());
  f.MoveBall({0, 0, 0});
  f.Steps(1);
  EXPECT_THAT(f.calls, ElementsAre("zone:Enter:ball", "ball:Enter:zone"));
  f.calls.clear();
  // Two steps give two Stay pairs; the step that reported Enter added no Stay of its own.
  f.Steps(2);
  EXPECT_THAT(f.calls, ElementsAre("zone:Stay:ball", "ball:Stay:zone", "zone:Stay:ball", "ball:Stay:zone"));
  f.calls.clear();
  f.MoveBall({0, 0, 5});
  // The second step after leaving adds nothing: Exit comes once for each side.
  f.Steps(2);
  EXPECT_THAT(f.calls, ElementsAre("zone:Exit:ball", "ball:Exit:zone"));
}

TEST(BulletTriggers, LeavingByDeactivationCallsExitOnTheSideStillActiveAndDestructionCallsNothing) {
  struct Case {
    const char* what;
    std::function<void(TriggerScene&)> leave;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"ball deactivated", [](TriggerScene& f) { f.ball.gameObject().SetActive(false); }, {"zone:Exit:ball"}},
      {"ball's collider disabled",
       [](TriggerScene& f) { f.ball.gameObject().GetComponent<SphereCollider>()->SetEnabled(false); },
       {"zone:Exit:ball", "ball:Exit:zone"}},
      {"zone deactivated", [](TriggerScene& f) { f.zone.gameObject().SetActive(false); }, {"ball:Exit:zone"}},
      {"ball destroyed", [](TriggerScene& f) { f.world.Destroy(f.ball.gameObject()); }, {}},
      {"zone destroyed", [](TriggerScene& f) { f.world.Destroy(f.zone.gameObject()); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TriggerScene f;
    f.MoveBall({0, 0, 0});
    f.Steps(1);
    ASSERT_THAT(f.calls, ElementsAre("zone:Enter:ball", "ball:Enter:zone"));
    f.calls.clear();
    c.leave(f);
    // Several steps, so that a late or repeated Exit would show up too.
    f.Steps(3);
    EXPECT_EQ(f.calls, c.expected);
  }
}

/// Destroys the object of whatever enters its trigger, inside the enter call.
class Shredder : public Component {
 public:
  void OnTriggerEnter(Collider& other) override { world().Destroy(other.gameObject()); }
};

TEST(BulletTriggers, AnObjectDestroyedDuringACallGetsNoFurtherCalls) {
  TriggerScene f;
  f.zone.gameObject().AddComponent<Shredder>();
  f.MoveBall({0, 0, 0});
  // The zone is told first and destroys the ball, so the ball's own Enter is dropped, and no Stay
  // or Exit follows in the later steps.
  f.Steps(3);
  EXPECT_THAT(f.calls, ElementsAre("zone:Enter:ball"));
}

TEST(BulletTriggers, OnlyPairsWithABodyOnSomeSideAndCollidingLayersReport) {
  struct Case {
    const char* what;
    std::function<void(TriggerScene&)> setUp;
  };
  const Case cases[] = {
      {"scenery overlapping the trigger",
       [](TriggerScene& f) {
         f.Box("rock", {0, 0, 0}, {1, 1, 1});
       }},
      {"layers switched off",
       [](TriggerScene& f) {
         f.ball.gameObject().SetLayer(9);
         f.physics.IgnoreLayerCollision(0, 9);
       }},
      {"pair ignored",
       [](TriggerScene& f) { f.physics.IgnoreCollision(f.zone, *f.ball.gameObject().GetComponent<SphereCollider>()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TriggerScene f;
    c.setUp(f);
    // The scenery case keeps the ball outside, leaving two boxes without bodies as the only
    // overlap. The text must match the label in the table; it is made a std::string because
    // comparing the raw pointers would not compare characters.
    if (std::string(c.what) != "scenery overlapping the trigger") f.MoveBall({0, 0, 0});
    f.Steps(2);
    EXPECT_THAT(f.calls, IsEmpty());
  }
}

TEST(BulletTriggers, AColliderOnABodysChildReportsToTheChildAndToTheBodysObject) {
  PhysicsFixture f;
  std::vector<std::string> calls;
  f.Box("zone", {0, 0, 0}, {2, 2, 2}, 0, true);
  GameObject& zombie = f.Object("zombie", {0, 0, -5});
  zombie.AddComponent<Rigidbody>().isKinematic = true;
  zombie.AddComponent<ContactRecorder>().log = &calls;
  GameObject& arm = f.Object("arm", {0, 0, -5}, 0, &zombie);
  arm.AddComponent<SphereCollider>().radius = 0.2f;
  arm.AddComponent<ContactRecorder>().log = &calls;
  // Only the parent is moved; the arm's sphere is carried into the zone with it.
  zombie.transform.SetPosition({0, 0, 0});
  f.Steps(1);
  EXPECT_THAT(calls, ElementsAre("arm:Enter:zone", "zombie:Enter:zone"));
}

TEST(BulletTriggers, ABodyFallingThroughATriggerEntersAndLeavesInOrder) {
  PhysicsFixture f;
  std::vector<std::string> calls;
  // The slab spans y -0.5 to 0.5. A ball of radius 0.2 starting at y = 2 touches it after falling
  // 1.3 and is clear after 2.7, with no floor to stop it.
  f.Box("zone", {0, 0, 0}, {4, 1, 4}, 0, true).gameObject().AddComponent<ContactRecorder>().log = &calls;
  f.Ball("ball", {0, 2, 0}, 0.2f, true);
  f.Steps(120);
  // Enter, at least one Stay and Exit; it also keeps front and back from being called on an empty
  // list.
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls.front(), "zone:Enter:ball");
  EXPECT_EQ(calls.back(), "zone:Exit:ball");
  for (size_t i = 1; i + 1 < calls.size(); ++i) EXPECT_EQ(calls[i], "zone:Stay:ball");
}

}  // namespace
}  // namespace hw::test
