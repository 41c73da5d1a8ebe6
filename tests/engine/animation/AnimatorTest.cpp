// The Animator: its controller's parameters and their defaults, transitions by
// condition, from any state and at an exit time, the cross-fade each one starts,
// currentState as scripts read it, Play, the registered operations, and the mistakes a
// controller file or a caller can make.
#include "AnimationFixture.h"
#include "engine/content/ContentPaths.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace hw::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Each state's clip holds the rig at its own x, so the pose tells how far a cross-fade
// has gone: idle 0, walk 1, run 2, hit 3 (hit plays once in half a second).
constexpr std::string_view kController = R"({
  "parameters": [
    {"name": "Walk", "type": "bool"},
    {"name": "Speed", "type": "float", "default": 0.5},
    {"name": "Level", "type": "int", "default": 2},
    {"name": "Hit", "type": "trigger"}
  ],
  "defaultState": "idle",
  "states": [
    {"name": "walk", "clip": "clips/walk.json", "speed": 2},
    {"name": "idle", "clip": "clips/idle.json"},
    {"name": "run", "clip": "clips/run.json"},
    {"name": "hit", "clip": "clips/hit.json"}
  ],
  "transitions": [
    {"from": "*", "to": "hit", "duration": 0, "conditions": [{"parameter": "Hit"}]},
    {"from": "hit", "to": "idle", "exitTime": 1, "duration": 0.5},
    {"from": "idle", "to": "walk", "duration": 0.5, "conditions": [{"parameter": "Walk", "equals": true}]},
    {"from": "walk", "to": "run", "duration": 0.25,
     "conditions": [{"parameter": "Walk", "equals": true}, {"parameter": "Speed", "greater": 3}]},
    {"from": "run", "to": "walk", "duration": 0.25, "conditions": [{"parameter": "Speed", "less": 3}]},
    {"from": "walk", "to": "idle", "duration": 0.5, "conditions": [{"parameter": "Walk", "equals": false}]}
  ]
})";

std::string HoldClip(float x, std::string_view wrap = "Loop", float length = 1) {
  return fmt::format(R"({{"wrapMode": "{}", "curves": [{{"path": "", "property": "localPosition",
                        "keys": [[0, {}, 0, 0], [{}, {}, 0, 0]]}}]}})",
                     wrap, x, length, x);
}

struct AnimatorFixture : ::testing::Test, AnimationWorld {
  TempDir root{"hellwave-animator"};
  ContentRoot content{root.Path()};
  GameObject& rig = world.CreateObject("Rig");
  Animator* animator = nullptr;

  AnimatorFixture() {
    for (const char* sub : {"clips", "animators"}) fs::create_directories(root.Path() / sub);
    Write("clips/idle.json", HoldClip(0));
    Write("clips/walk.json", HoldClip(1));
    Write("clips/run.json", HoldClip(2));
    Write("clips/hit.json", HoldClip(3, "Once", 0.5f));
    Write("animators/Zombie.json", kController);
  }
  ~AnimatorFixture() override { ForgetUnusedClips(); }

  void Write(const std::string& path, std::string_view text) const {
    std::ofstream(root.Path() / path, std::ios::binary) << text;
  }
  /// The Animator on the rig, its controller set before it wakes.
  Animator& Start(const std::string& path = "animators/Zombie.json") {
    rig.SetActive(false);
    animator = &rig.AddComponent<Animator>();
    animator->controller = AnimatorController::Load(content, {path});
    rig.SetActive(true);
    return *animator;
  }
  float X() const { return rig.transform.localPosition().x; }
  /// Frames of a quarter second: exact in binary, so fades land on quarters.
  void Quarters(int n) { Frames(n, 0.25); }
  const AnimationState* State(std::string_view name) const { return rig.GetComponent<Animation>()->GetState(name); }
};

TEST_F(AnimatorFixture, ParametersStartAtTheirDefaultsAndTheDefaultStatePlays) {
  Animator& a = Start();
  EXPECT_EQ(a.currentState, "idle");
  EXPECT_FALSE(a.GetBool("Walk"));
  EXPECT_FLOAT_EQ(a.GetFloat("Speed"), 0.5f);
  EXPECT_EQ(a.GetInteger("Level"), 2);
  // Its states are clips of an Animation added beside it, under the states' names.
  ASSERT_NE(rig.GetComponent<Animation>(), nullptr);
  EXPECT_NE(State("walk"), nullptr);
  Quarters(1);
  EXPECT_FLOAT_EQ(X(), 0);
  EXPECT_TRUE(a.IsInState("idle"));
}

TEST_F(AnimatorFixture, AConditionMetCrossFadesToItsStateOverTheTransitionsDuration) {
  Animator& a = Start();
  Quarters(1);
  a.SetBool("Walk", true);
  EXPECT_EQ(a.currentState, "walk") << "at once, not at the next update";
  Quarters(1);
  EXPECT_FLOAT_EQ(X(), 0.5f) << "half of the half-second fade";
  EXPECT_FLOAT_EQ(State("walk")->weight, 0.5f);
  Quarters(1);
  EXPECT_FLOAT_EQ(X(), 1);
  EXPECT_FALSE(rig.GetComponent<Animation>()->IsPlaying("idle")) << "faded out and stopped";
  // The state's own speed, times the Animator's.
  EXPECT_FLOAT_EQ(State("walk")->speed, 2);
  a.speed = 0.5f;
  Quarters(1);
  EXPECT_FLOAT_EQ(State("walk")->speed, 1);

  // Greater and less, and every condition of a transition must hold.
  a.SetFloat("Speed", 4);
  EXPECT_EQ(a.currentState, "run");
  Quarters(1);
  EXPECT_FLOAT_EQ(X(), 2);
  a.SetFloat("Speed", 1);
  EXPECT_EQ(a.currentState, "walk");
  a.SetBool("Walk", false);
  EXPECT_EQ(a.currentState, "idle");
  a.SetFloat("Speed", 4);
  EXPECT_EQ(a.currentState, "idle") << "walk to run also needs Walk";
}

TEST_F(AnimatorFixture, ATriggerFiresFromAnyStateOnceAndAnExitTimeWaitsForTheClipsEnd) {
  Animator& a = Start();
  a.SetBool("Walk", true);
  Quarters(2);
  a.SetTrigger("Hit");
  EXPECT_EQ(a.currentState, "hit");
  Quarters(1);
  EXPECT_FLOAT_EQ(X(), 3) << "a fade of 0 cuts at once";
  // hit -> idle waits until hit has played all its half second; then, the trigger used
  // up, nothing takes it back to hit.
  EXPECT_EQ(a.currentState, "hit");
  Quarters(1);
  EXPECT_EQ(a.currentState, "idle");
  Quarters(1);
  EXPECT_EQ(a.currentState, "walk") << "Walk still holds: idle goes on to walk";
  Quarters(4);
  EXPECT_NE(a.currentState, "hit");

  // A transition to the state it is in is never taken: walk keeps its time.
  const float before = State("walk")->time;
  a.SetBool("Walk", true);
  EXPECT_FLOAT_EQ(State("walk")->time, before);
}

TEST_F(AnimatorFixture, PlayJumpsToAStateAndTheRegisteredFormsServeScripts) {
  Animator& a = Start();
  a.SetFloat("Speed", 4);  // or run would go on to walk
  a.Play("run");
  EXPECT_EQ(a.currentState, "run");
  Quarters(1);
  EXPECT_FLOAT_EQ(X(), 2) << "Play cuts, it does not fade";
  a.Play("hit", -1, 0.5f);
  EXPECT_FLOAT_EQ(State("hit")->time, 0.25f) << "half of its length";

  a.SetFloat("Speed", 1);
  // What scripts use: currentState read by name, SetBool / SetTrigger / Play called by name.
  const ComponentTypeInfo* type = a.typeInfo();
  ASSERT_NE(type, nullptr);
  const Value state = type->FindField("currentState")->get(a);
  ASSERT_NE(state.get<std::string>(), nullptr);
  EXPECT_EQ(*state.get<std::string>(), "hit");
  const Value walk[] = {Value(std::string("Walk")), Value(true)};
  ASSERT_TRUE(CallOperation(a, *type->FindOp("SetBool"), walk));
  EXPECT_TRUE(a.GetBool("Walk"));
  const Value idle[] = {Value(std::string("idle"))};
  ASSERT_TRUE(CallOperation(a, *type->FindOp("Play"), idle));
  EXPECT_EQ(a.currentState, "idle");
  Quarters(1);
  EXPECT_EQ(a.currentState, "walk") << "then on to walk, as Walk holds";
  const Value hit[] = {Value(std::string("Hit"))};
  ASSERT_TRUE(CallOperation(a, *type->FindOp("SetTrigger"), hit));
  EXPECT_EQ(a.currentState, "hit");
}

TEST_F(AnimatorFixture, UnknownNamesAndWrongKindsAreNamedOnceAndChangeNothing) {
  Animator& a = Start();
  ErrorLines errors;
  a.SetBool("Run", true);
  a.SetBool("Run", true);
  EXPECT_FALSE(a.GetBool("Run"));
  a.SetBool("Speed", true);
  a.Play("fly");
  EXPECT_EQ(a.currentState, "idle");
  EXPECT_FLOAT_EQ(a.GetFloat("Speed"), 0.5f);
  EXPECT_THAT(errors.lines, ElementsAre(HasSubstr("Rig: no parameter \"Run\""),
                                        HasSubstr("Rig: wrong kind of parameter \"Speed\""),
                                        HasSubstr("Rig: no state \"fly\"")));
}

struct BadController {
  const char* what;
  const char* text;
  const char* error;
};

class BadControllers : public AnimatorFixture, public ::testing::WithParamInterface<BadController> {};

TEST_P(BadControllers, AreNamedByFileAndPlayNothing) {
  Write("animators/Bad.json", GetParam().text);
  ErrorLines errors;
  Animator& a = Start("animators/Bad.json");
  EXPECT_TRUE(a.controller.empty());
  ASSERT_EQ(errors.lines.size(), 1u);
  EXPECT_THAT(errors.lines[0], HasSubstr("animator controller \"animators/Bad.json\""));
  EXPECT_THAT(errors.lines[0], HasSubstr(GetParam().error));
  Quarters(1);
  EXPECT_EQ(a.currentState, "");
  EXPECT_FALSE(a.GetBool("Walk"));
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadControllers,
    ::testing::Values(
        BadController{"NotJson", "{", "malformed JSON"},
        BadController{"UnknownKey", R"({"states": [{"name": "a", "clip": "clips/idle.json"}], "layers": []})",
                      "unknown key \"layers\""},
        BadController{"NoStates", R"({"states": []})", "no states"},
        BadController{"TwiceTheSameState",
                      R"({"states": [{"name": "a", "clip": "clips/idle.json"}, {"name": "a", "clip": "clips/run.json"}]})",
                      "state \"a\" appears twice"},
        BadController{"UnknownParameterType",
                      R"({"parameters": [{"name": "Walk", "type": "string"}], "states": [{"name": "a", "clip": "clips/idle.json"}]})",
                      "unknown type \"string\""},
        BadController{"DefaultStateMissing", R"({"defaultState": "b", "states": [{"name": "a", "clip": "clips/idle.json"}]})",
                      "defaultState names no state"},
        BadController{"TransitionToNoState",
                      R"({"states": [{"name": "a", "clip": "clips/idle.json"}], "transitions": [{"to": "b"}]})",
                      "no state \"b\""},
        BadController{"ConditionOnNoParameter",
                      R"({"states": [{"name": "a", "clip": "clips/idle.json"}, {"name": "b", "clip": "clips/run.json"}],
                          "transitions": [{"to": "b", "conditions": [{"parameter": "Walk", "equals": true}]}]})",
                      "no parameter \"Walk\""}),
    [](const ::testing::TestParamInfo<BadController>& param) { return param.param.what; });

TEST_F(AnimatorFixture, AControllerOutsideTheAnimatorsFolderIsRefused) {
  Write("clips/Zombie.json", kController);
  ErrorLines errors;
  for (const char* path : {"clips/Zombie.json", "../animators/Zombie.json"}) {
    EXPECT_TRUE(AnimatorController::Load(content, {path}).empty()) << path;
  }
  ASSERT_EQ(errors.lines.size(), 2u);
  EXPECT_THAT(errors.lines[0], HasSubstr("animator controllers are .json files under animators/"));
}

}  // namespace
}  // namespace hw::test
