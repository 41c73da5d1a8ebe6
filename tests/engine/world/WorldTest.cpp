/*
 * Runs small worlds built in code and checks what they do, mostly through the shared Calls() log,
 * which TestRecorder fills with "object:call" lines. A typical test puts scene functions into a
 * WorldFixture, loads a scene, steps frames and compares the log's exact order. The log is one
 * static list, so each new fixture empties it, and tests clear it again to leave out setup calls.
 * The fixture's fixed step is a full second, so FixedUpdate shows up just where a test shortens
 * it. The later tests read pointers, transforms and numbers directly instead of the log.
 */
#include "WorldFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace hw::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

HW_REGISTER_COMPONENT(TestRecorder);

/// Holds references for the copy tests and answers messages.
class TestLinks : public Component {
 public:
  // The pointers are plain and own nothing. In the copy test they aim both inside and outside the
  // template, which is the difference a copy has to respect.
  GameObject* target = nullptr;
  TestLinks* peer = nullptr;
  std::vector<GameObject*> list;
  // Counts calls instead of setting a flag, so the message test can tell one delivery from two.
  int hits = 0;
  float lastAmount = 0;
  void Hit() { ++hits; }
  void Damage(float amount) { lastAmount = amount; }
  // Gives fields and methods the names they are reached by. "Hit" and "Damage" must match the
  // strings the message test sends. lastAmount has no entry here, and no test reads it from a
  // copy.
  static void Describe(ComponentType<TestLinks>& t) {
    t.Field("target", &TestLinks::target)
        .Field("peer", &TestLinks::peer)
        .Field("list", &TestLinks::list)
        .Field("hits", &TestLinks::hits)
        .Op("Hit", &TestLinks::Hit)
        .Op("Damage", &TestLinks::Damage);
  }
};
HW_REGISTER_COMPONENT(TestLinks);

/// Adds a recorder to a new object in the middle of its Update.
class TestSpawner : public Component {
 public:
  // Limits the spawner to one object. Without it the second frame would create another "late" and
  // put extra Awake and OnEnable lines into the expected list.
  bool spawned = false;
  void Update() override {
    if (spawned) return;
    spawned = true;
    world().CreateObject("late").AddComponent<TestRecorder>();
  }
};

TEST(WorldCalls, ALoadedSceneRunsCreatedEnabledThenStartThenTheFramePhases) {
  WorldFixture f;
  // Matches the default frame length of 1/60 s, so the single frame below holds one fixed step.
  // With the fixture's 1 s step the two FixedUpdate lines would be missing.
  f.world.time.fixedDeltaTime = 1.0f / 60.0f;
  f.scenes.scenes["S"] = [](World& w) {
    w.CreateObject("a").AddComponent<TestRecorder>();
    w.CreateObject("b").AddComponent<TestRecorder>();
  };
  f.world.LoadSceneNow("S");
  EXPECT_THAT(Calls(), ElementsAre("a:Awake", "a:OnEnable", "b:Awake", "b:OnEnable"));
  Calls().clear();
  f.Frames(1);
  // Each phase finishes for both objects, in creation order, before the next phase begins. A
  // change that ran all of a's calls and then all of b's would fail here.
  EXPECT_THAT(Calls(), ElementsAre("a:Start", "b:Start", "a:FixedUpdate", "b:FixedUpdate", "a:Update", "b:Update",
                                   "a:LateUpdate", "b:LateUpdate"));
}

TEST(WorldCalls, AComponentMadeMidFrameGetsStartBeforeItsFirstPerFrameCall) {
  WorldFixture f;
  f.world.time.fixedDeltaTime = 1.0f / 60.0f;
  f.scenes.scenes["S"] = [](World& w) { w.CreateObject("spawner").AddComponent<TestSpawner>(); };
  f.world.LoadSceneNow("S");
  f.Frames(1);
  // Made during Update: created and enabled at once, but no Late call before its Start.
  EXPECT_THAT(Calls(), ElementsAre("late:Awake", "late:OnEnable"));
  Calls().clear();
  // The second frame is an ordinary one for the new object: its Start comes ahead of even
  // FixedUpdate, and the spawner adds nothing more.
  f.Frames(1);
  EXPECT_THAT(Calls(), ElementsAre("late:Start", "late:FixedUpdate", "late:Update", "late:LateUpdate"));
}

TEST(WorldCalls, AnInactiveObjectGetsNoCallsUntilActivatedAndThenItsCreatedCallComesFirst) {
  WorldFixture f;
  f.scenes.scenes["S"] = [](World& w) {
    GameObject& parent = w.CreateObject("parent");
    GameObject& child = w.CreateObject("child", &parent);
    child.AddComponent<TestRecorder>();
    // The recorder was added while its parent was still active, yet the log stays empty after
    // loading. So Awake waits until the scene function has finished and looks at the final active
    // state.
    parent.SetActive(false);
  };
  f.world.LoadSceneNow("S");
  f.Frames(2);
  EXPECT_THAT(Calls(), IsEmpty());
  // Passing true includes inactive objects; a plain Find would return null for this parent.
  GameObject* parent = f.world.Find("parent", true);
  ASSERT_NE(parent, nullptr);
  parent->SetActive(true);
  f.Frames(1);
  EXPECT_THAT(Calls(), ElementsAre("child:Awake", "child:OnEnable", "child:Start", "child:Update", "child:LateUpdate"));
  Calls().clear();
  parent->SetActive(false);
  f.Frames(1);
  // Switching off again gives OnDisable alone. The frame that follows adds no Update, and the
  // object is not destroyed.
  EXPECT_THAT(Calls(), ElementsAre("child:OnDisable"));
}

TEST(WorldCalls, DestroyTakesEffectAtTheEndOfTheFrame) {
  WorldFixture f;
  f.scenes.scenes["S"] = [](World& w) { w.CreateObject("a").AddComponent<TestRecorder>(); };
  f.world.LoadSceneNow("S");
  // Uses up the Start call, so the list checked after Destroy holds only what a running object
  // gets in its last frame.
  f.Frames(1);
  GameObject* a = f.world.Find("a");
  f.world.Destroy(*a);
  EXPECT_EQ(f.world.Find("a"), a) << "still there until the frame ends";
  Calls().clear();
  f.Frames(1);
  // It still ran this frame, then went.
  EXPECT_THAT(Calls(), ElementsAre("a:Update", "a:LateUpdate", "a:OnDisable", "a:OnDestroy"));
  EXPECT_EQ(f.world.Find("a", true), nullptr);
}

TEST(WorldCalls, DestroyingAParentAndItsChildInOneFrameRemovesEachOnce) {
  WorldFixture f;
  f.scenes.scenes["S"] = [](World& w) {
    GameObject& p = w.CreateObject("p");
    w.CreateObject("c", &p).AddComponent<TestRecorder>();
  };
  f.world.LoadSceneNow("S");
  GameObject* child = f.world.Find("p/c");
  // The child is marked first and then its parent, whose removal takes the child along too. The
  // child is thus reachable for removal by two routes, and OnDestroy must still come once.
  f.world.Destroy(*child);
  f.world.Destroy(*f.world.Find("p"));
  Calls().clear();
  f.Frames(1);
  EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "c:OnDestroy"), 1);
  // Zero objects shows that the parent went as well, not just the recorded child.
  EXPECT_EQ(f.world.objectCount(), 0u);
}

TEST(WorldCalls, ASceneChangeHappensAtTheEndOfTheFrameAndKeepsOnlySurvivors) {
  WorldFixture f;
  f.scenes.scenes["One"] = [](World& w) {
    w.CreateObject("old").AddComponent<TestRecorder>();
    GameObject& keep = w.CreateObject("music");
    keep.AddComponent<TestRecorder>();
    w.DontDestroyOnLoad(keep);
  };
  f.scenes.scenes["Two"] = [](World& w) { w.CreateObject("new").AddComponent<TestRecorder>(); };
  f.world.LoadSceneNow("One");
  f.Frames(1);
  Calls().clear();
  // Only asks for the change: ActiveScene still says "One" until the frame has run its phases.
  f.world.LoadScene("Two");
  EXPECT_EQ(f.world.ActiveScene(), "One");
  f.Frames(1);
  EXPECT_EQ(f.world.ActiveScene(), "Two");
  // The old scene is torn down completely before the new one wakes. "music" gets its normal frame
  // calls and nothing from the change itself, neither OnDisable nor a second Awake.
  EXPECT_THAT(Calls(), ElementsAre("old:Update", "music:Update", "old:LateUpdate", "music:LateUpdate", "old:OnDisable",
                                   "old:OnDestroy", "new:Awake", "new:OnEnable"));
  EXPECT_EQ(f.world.Find("old", true), nullptr);
  EXPECT_NE(f.world.Find("music"), nullptr);
}

TEST(WorldCalls, AnUnknownSceneNameLeavesTheCurrentSceneRunning) {
  WorldFixture f;
  f.scenes.scenes["One"] = [](World& w) { w.CreateObject("a"); };
  f.world.LoadSceneNow("One");
  // The fixture looks scenes up by exact key, so "../One" is not resolved to "One". Each name gets
  // its own frame because a requested change is handled at the frame's end.
  for (const char* name : {"Nowhere", "../One", ""}) {
    f.world.LoadScene(name);
    f.Frames(1);
    EXPECT_EQ(f.world.ActiveScene(), "One") << name;
    EXPECT_NE(f.world.Find("a"), nullptr) << name;
  }
}

TEST(WorldCalls, ASceneThatFailsToBuildLeavesTheOldSceneAsItWas) {
  WorldFixture f;
  f.scenes.scenes["One"] = [](World& w) { w.CreateObject("a").AddComponent<TestRecorder>(); };
  f.scenes.scenes["Bad"] = [](World& w) {
    w.CreateObject("half").AddComponent<TestRecorder>();
    // Thrown after "half" already has its recorder, so the world must discard a partly built
    // scene. "half" must leave no object behind and no Awake in the log.
    throw ContentError("Bad.json: broken");
  };
  f.world.LoadSceneNow("One");
  Calls().clear();
  f.world.LoadScene("Bad");
  f.Frames(1);
  EXPECT_EQ(f.world.ActiveScene(), "One");
  EXPECT_EQ(f.world.Find("half", true), nullptr);
  // "a" gets its Start here because this is its first frame. No OnDisable follows, which shows
  // that the old scene is not taken down before the new one has been built.
  EXPECT_THAT(Calls(), ElementsAre("a:Start", "a:Update", "a:LateUpdate"));
}

TEST(WorldCalls, AnExceptionInAComponentCallIsLoggedAndTheFrameGoesOn) {
  struct Thrower : Component {
    void Update() override { throw std::runtime_error("boom"); }
  };
  WorldFixture f;
  f.scenes.scenes["S"] = [](World& w) {
    // Created first, so its Update throws before the good object's turn. The good object's Update
    // and LateUpdate in the log prove that both the phase and the frame carried on.
    w.CreateObject("bad").AddComponent<Thrower>();
    w.CreateObject("good").AddComponent<TestRecorder>();
  };
  f.world.LoadSceneNow("S");
  Calls().clear();
  f.Frames(1);
  EXPECT_THAT(Calls(), ElementsAre("good:Start", "good:Update", "good:LateUpdate"));
}

TEST(WorldCopies, ACopyOfATemplatePointsIntoItselfAndKeepsOutsideReferences) {
  WorldFixture f;
  f.scenes.scenes["S"] = [](World& w) { w.CreateObject("outside"); };
  f.scenes.templates["Zombie"] = [](World& w) {
    GameObject& root = w.CreateObject("Zombie");
    GameObject& head = w.CreateObject("Head", &root);
    auto& rootLinks = root.AddComponent<TestLinks>();
    auto& headLinks = head.AddComponent<TestLinks>();
    rootLinks.target = &head;
    rootLinks.peer = &headLinks;
    headLinks.peer = &rootLinks;
  };
  f.world.LoadSceneNow("S");
  GameObject* outside = f.world.Find("outside");
  GameObject& tmpl = f.scenes.GetTemplate("Zombie", f.world);
  // Mixes one reference to a scene object with one into the template. In a copy the first entry
  // must stay as it is, and the second must become the copy's own Head.
  tmpl.GetComponent<TestLinks>()->list = {outside, tmpl.FindChild("Head")};
  EXPECT_FALSE(tmpl.activeInHierarchy()) << "templates never run";

  // Two copies are made so that the Head check further down can show they don't share children.
  // Quat(1, 0, 0, 0) has w first and means no rotation.
  GameObject& a = f.world.Instantiate("Zombie", Vec3(1, 2, 3), Quat(1, 0, 0, 0));
  GameObject& b = f.world.Instantiate("Zombie", Vec3(0), Quat(1, 0, 0, 0));
  auto* links = a.GetComponent<TestLinks>();
  GameObject* head = a.FindChild("Head");
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(links->target, head);
  EXPECT_EQ(links->peer, head->GetComponent<TestLinks>());
  EXPECT_EQ(head->GetComponent<TestLinks>()->peer, links);
  ASSERT_EQ(links->list.size(), 2u);
  EXPECT_EQ(links->list[0], outside);
  EXPECT_EQ(links->list[1], head);
  EXPECT_NE(b.FindChild("Head"), head);
  EXPECT_EQ(a.transform.position(), Vec3(1, 2, 3));
  EXPECT_TRUE(head->activeInHierarchy());
}

TEST(WorldCopies, ACopyUnderAParentJoinsThatParentsActivity) {
  WorldFixture f;
  f.scenes.scenes["S"] = [](World& w) {
    GameObject& pool = w.CreateObject("pool");
    pool.SetActive(false);
  };
  f.scenes.templates["Shot"] = [](World& w) { w.CreateObject("Shot").AddComponent<TestRecorder>(); };
  f.world.LoadSceneNow("S");
  GameObject* pool = f.world.Find("pool", true);
  // Neither building the template nor copying it under the inactive pool may wake the recorder.
  // Activating the pool then calls Awake and OnEnable at once, without a frame.
  GameObject& shot = f.world.Instantiate(f.scenes.GetTemplate("Shot", f.world), pool);
  EXPECT_EQ(shot.parent(), pool);
  EXPECT_FALSE(shot.activeInHierarchy());
  EXPECT_THAT(Calls(), IsEmpty());
  pool->SetActive(true);
  EXPECT_THAT(Calls(), ElementsAre("Shot:Awake", "Shot:OnEnable"));
}

TEST(WorldMessages, AMessageGoesToTheObjectsComponentsThenUpItsParents) {
  WorldFixture f;
  f.scenes.scenes["S"] = [](World& w) {
    GameObject& root = w.CreateObject("root");
    GameObject& arm = w.CreateObject("arm", &root);
    w.CreateObject("hand", &arm);
    root.AddComponent<TestLinks>();
    arm.AddComponent<TestLinks>();
  };
  f.world.LoadSceneNow("S");
  GameObject* hand = f.world.Find("root/arm/hand");
  ASSERT_NE(hand, nullptr);
  // The hand has no component, so the message has to climb. Both arm and root count one hit, so a
  // receiver on the way does not stop it.
  EXPECT_TRUE(hand->SendMessage("Hit"));
  // The value is an integer while Damage takes a float; it must arrive converted, as 12.0.
  EXPECT_TRUE(hand->SendMessage("Damage", Value(12)));
  EXPECT_EQ(f.world.Find("root")->GetComponent<TestLinks>()->hits, 1);
  EXPECT_EQ(f.world.Find("root/arm")->GetComponent<TestLinks>()->hits, 1);
  EXPECT_FLOAT_EQ(f.world.Find("root")->GetComponent<TestLinks>()->lastAmount, 12.0f);
  EXPECT_FALSE(hand->SendMessage("NoSuchMessage")) << "no receiver is fine";
}

TEST(WorldFinding, ByNamePathTagAndComponentWithAndWithoutInactiveObjects) {
  WorldFixture f;
  f.scenes.scenes["S"] = [](World& w) {
    GameObject& a = w.CreateObject("A");
    GameObject& b = w.CreateObject("B", &a);
    b.SetTag("Player");
    b.AddComponent<TestLinks>();
    GameObject& hidden = w.CreateObject("Hidden");
    hidden.SetTag("Player");
    hidden.AddComponent<TestLinks>();
    hidden.SetActive(false);
  };
  f.world.LoadSceneNow("S");
  // A path and a bare name reach the same object, so a bare name also matches objects below the
  // top level.
  EXPECT_EQ(f.world.Find("A/B"), f.world.Find("B"));
  EXPECT_EQ(f.world.Find("Hidden"), nullptr);
  EXPECT_NE(f.world.Find("Hidden", true), nullptr);
  EXPECT_EQ(f.world.FindAllWithTag("Player").size(), 1u);
  EXPECT_EQ(f.world.FindAllWithTag("Player", true).size(), 2u);
  EXPECT_EQ(f.world.FindComponents<TestLinks>().size(), 1u);
  EXPECT_EQ(f.world.FindComponents<TestLinks>(true).size(), 2u);
  EXPECT_EQ(f.world.Find("A")->GetComponentInChildren<TestLinks>(), f.world.Find("B")->GetComponent<TestLinks>());
  // The search upward starts at the object itself, so B finds its own component before any parent
  // is asked.
  EXPECT_EQ(f.world.Find("B")->GetComponentInParent<TestLinks>(), f.world.Find("B")->GetComponent<TestLinks>());
}

TEST(WorldTransforms, ChildrenFollowTheirParentsAndReparentingKeepsTheWorldPlace) {
  WorldFixture f;
  GameObject& parent = f.world.CreateObject("p");
  parent.transform.SetLocalPosition({10, 0, 0});
  parent.transform.SetLocalEulerAngles({0, 90, 0});
  GameObject& child = f.world.CreateObject("c", &parent);
  child.transform.SetLocalPosition({0, 0, 1});
  // The parent's 90 degree yaw turns the child's local (0, 0, 1) into (1, 0, 0). Adding the
  // parent's (10, 0, 0) gives x = 11 and z = 0.
  const Vec3 p = child.transform.position();
  EXPECT_NEAR(p.x, 11, 1e-5);
  EXPECT_NEAR(p.z, 0, 1e-5);
  child.SetParent(nullptr);
  EXPECT_NEAR(child.transform.position().x, 11, 1e-5);
  EXPECT_NEAR(child.transform.eulerAngles().y, 90, 1e-3);
}

// World values are kept between reads: every later change that moves an object must
// still show, however far up the tree it happens and whichever way it is made.
TEST(WorldTransforms, AWorldValueReadOnceFollowsEveryLaterChangeAboveIt) {
  WorldFixture f;
  GameObject& root = f.world.CreateObject("root");
  GameObject& mid = f.world.CreateObject("mid", &root);
  GameObject& leaf = f.world.CreateObject("leaf", &mid);
  mid.transform.SetLocalPosition({0, 1, 0});
  leaf.transform.SetLocalPosition({0, 0, 2});
  GameObject& other = f.world.CreateObject("other");
  other.transform.SetLocalPosition({5, 0, 0});
  // Each step changes something above the leaf, and says where the leaf is then.
  struct Step {
    const char* what;
    std::function<void()> change;
    Vec3 leafAt;
  };
  // The steps build on each other, so their order matters and leafAt is the running result. With
  // the root at x = 10 and turned 90 degrees, the leaf's offset (0, 1, 2) becomes (2, 1, 0),
  // giving (12, 1, 0). Doubling the middle's scale stretches the leaf's 2 to 4, giving (14, 1, 0).
  const std::vector<Step> steps{
      {"the root moves", [&] { root.transform.SetLocalPosition({10, 0, 0}); }, {10, 1, 2}},
      {"the root turns", [&] { root.transform.SetLocalEulerAngles({0, 90, 0}); }, {12, 1, 0}},
      {"the middle grows", [&] { mid.transform.SetLocalScale({2, 2, 2}); }, {14, 1, 0}},
      {"the root turns back by its world rotation", [&] { root.transform.SetRotation(Quat(1, 0, 0, 0)); }, {10, 1, 4}},
      {"the middle moves under another root", [&] { mid.SetParent(&other, false); }, {5, 1, 4}},
      {"the new root is placed in the world", [&] { other.transform.SetPosition({0, 3, 0}); }, {0, 4, 4}},
      {"the middle moves and is read alone, then its root moves",
       [&] {
         // Reading the middle alone leaves it up to date while the leaf below is not. The root's
         // next move must still reach both: 1 in x, 3 + 2 in y, 4 in z.
         mid.transform.SetLocalPosition({0, 2, 0});
         (void)mid.transform.position();
         other.transform.SetPosition({1, 3, 0});
       },
       {1, 5, 4}},
      {"the leaf is taken out to the scene's roots", [&] { leaf.SetParent(nullptr); }, {1, 5, 4}},
  };
  for (const Step& step : steps) {
    (void)leaf.transform.position();  // read before the change, as a frame reads between its writes
    (void)leaf.transform.rotation();
    step.change();
    const Vec3 at = leaf.transform.position();
    EXPECT_NEAR(glm::length(at - step.leafAt), 0, 1e-4) << step.what << ": " << at.x << "," << at.y << "," << at.z;
    // Column 3 of the matrix is its translation. Position and matrix must agree after each change,
    // not just one of them be current.
    const Vec3 expected = Vec3(leaf.transform.localToWorldMatrix()[3]);
    EXPECT_NEAR(glm::length(at - expected), 0, 1e-5) << step.what;
  }
  EXPECT_NEAR(leaf.transform.lossyScale().x, 2, 1e-5) << "the leaf kept its world size when taken out";
  // A change in one world shows in another's values too.
  WorldFixture g;
  GameObject& far = g.world.CreateObject("far");
  GameObject& below = g.world.CreateObject("below", &far);
  (void)below.transform.position();
  // The first world's leaf is read between this change and the check, so reading in one world must
  // not hide a change made in the other.
  far.transform.SetLocalPosition({0, 0, 7});
  (void)leaf.transform.position();
  EXPECT_NEAR(below.transform.position().z, 7, 1e-5);
}

TEST(WorldRandom, RangesKeepTheirEndsAndTheSeedRepeats) {
  Random r(7);
  bool sawMin = false;
  for (int i = 0; i < 20000; ++i) {
    const int v = r.Range(0, 5);
    ASSERT_GE(v, 0);
    // Float ranges differ: the check below accepts the upper end, 1.0, as a result.
    ASSERT_LT(v, 5) << "the upper end of an integer range is excluded";
    sawMin = sawMin || v == 0;
    const float x = r.Range(-1.0f, 1.0f);
    ASSERT_GE(x, -1.0f);
    ASSERT_LE(x, 1.0f);
  }
  EXPECT_TRUE(sawMin);
  // An empty range returns its lower end.
  EXPECT_EQ(r.Range(3, 3), 3);
  for (int i = 0; i < 100; ++i) {
    // The width of this range, 2^32 - 1, does not fit in an int, so computing max - min in int
    // would overflow.
    EXPECT_LT(r.Range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max()), std::numeric_limits<int>::max());
  }
  Random a(42), b(42);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(a.Range(0, 1000), b.Range(0, 1000));
}

TEST(WorldMath, EulerAnglesRoundTripInDegrees) {
  // The results are compared as plain numbers, so 350 must come back as 350 and not as -10. The
  // pitches stay within 90 degrees of level, because beyond that the same rotation has a second
  // set of angles.
  for (Vec3 e : {Vec3(0, 0, 0), Vec3(30, 0, 0), Vec3(0, 270, 0), Vec3(10, 20, 30), Vec3(350, 45, 5)}) {
    const Vec3 back = QuatToEuler(EulerToQuat(e));
    EXPECT_NEAR(back.x, e.x, 1e-3) << e.x << "," << e.y << "," << e.z;
    EXPECT_NEAR(back.y, e.y, 1e-3);
    EXPECT_NEAR(back.z, e.z, 1e-3);
  }
  // Positive yaw turns forward toward +x; positive pitch looks down.
  const Vec3 yawed = EulerToQuat({0, 90, 0}) * kForward;
  EXPECT_NEAR(yawed.x, 1, 1e-5);
  const Vec3 pitched = EulerToQuat({90, 0, 0}) * kForward;
  EXPECT_NEAR(pitched.y, -1, 1e-5);
}

}  // namespace
}  // namespace hw::test
