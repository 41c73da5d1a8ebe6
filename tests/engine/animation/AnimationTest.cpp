// The Animation component on a world driven frame by frame: wrap modes at the ends,
// Play against CrossFade, weights and layers, events, time scale, a disabled component,
// unknown names, and curves on children and on component fields.
#include "AnimationFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

namespace hw::test {

// Steps a world in frames of fixed length, mostly quarter seconds, and checks the pose, the
// playing state and the events that an Animation component produces. Many tests use ramp clips on
// the rig: a ramp from 0 to 1 makes x show the clip's time, and one with equal ends makes x show
// how the weights are shared. Settings such as layer, speed and wrap mode sit on the state that
// GetState returns, Play, CrossFade and Blend start clips, and the pose follows with the next
// frame or with Sample. Registering the probe lets curves name its fields and events its methods.
HW_REGISTER_COMPONENT(AnimProbe);

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

// ---- wrap modes ---------------------------------------------------------------------------

struct WrapCase {
  const char* label;
  WrapMode wrap;
  // Negative plays backwards, starting from the clip's end.
  float speed;
  int quarters;  // frames of 0.25 s after the clip started
  float x;       // localPosition.x of a 0 -> 1 ramp of 1 s
  bool playing;
};
void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.label; }

class WrapModes : public AnimationFixture, public ::testing::WithParamInterface<WrapCase> {};

// Sets the case's wrap mode and speed on the state before Play, so that they hold for the whole
// run.
TEST_P(WrapModes, PoseAndPlayingAtTheEnds) {
  const WrapCase& c = GetParam();
  anim.AddClip(RampClip("ramp", 0, 1), "ramp");
  AnimationState* state = anim.GetState("ramp");
  ASSERT_NE(state, nullptr);
  state->wrapMode = c.wrap;
  state->speed = c.speed;
  // Outside the ramp's 0 to 1, so a clip that posed nothing could not match an expected x by
  // accident.
  rig.transform.SetLocalPosition(Vec3(-5, 0, 0));
  ASSERT_TRUE(anim.Play("ramp"));
  Quarters(c.quarters);
  EXPECT_NEAR(X(), c.x, 1e-5f);
  EXPECT_EQ(anim.IsPlaying("ramp"), c.playing);
  // Time and pose part ways here: the state's time returns to 0 while the object stays where the
  // last pose put it.
  if (!c.playing) {
    EXPECT_EQ(state->time, 0.0f) << "a stopped clip goes back to 0";
  }
}

// Each frame adds 0.25 times the speed to the clip's time. After 5 frames the time is 1.25: Loop
// wraps it to 0.25, and PingPong turns back to 0.75. Backwards, 5 frames lead from 1 to -0.25,
// which Loop wraps to 0.75. PingPong is at the start again at 2 and at 0.25 on its second round at
// 2.25. A Once clip stops in the very frame that reaches its end, the fourth, and not one later.
INSTANTIATE_TEST_SUITE_P(
    Animation, WrapModes,
    ::testing::Values(WrapCase{"OnceBeforeTheEnd", WrapMode::Once, 1, 3, 0.75f, true},
                      WrapCase{"OnceStopsOnItsLastPose", WrapMode::Once, 1, 4, 1.0f, false},
                      WrapCase{"OnceStoppedPosesNothingMore", WrapMode::Once, 1, 6, 1.0f, false},
                      WrapCase{"OnceBackwardsStartsAtTheEnd", WrapMode::Once, -1, 1, 0.75f, true},
                      WrapCase{"OnceBackwardsStopsAtTheStart", WrapMode::Once, -1, 4, 0.0f, false},
                      WrapCase{"DefaultIsOnce", WrapMode::Default, 1, 4, 1.0f, false},
                      WrapCase{"LoopStartsAgain", WrapMode::Loop, 1, 5, 0.25f, true},
                      WrapCase{"LoopBackwards", WrapMode::Loop, -1, 5, 0.75f, true},
                      WrapCase{"PingPongTurnsAtTheEnd", WrapMode::PingPong, 1, 5, 0.75f, true},
                      WrapCase{"PingPongBackAtTheStart", WrapMode::PingPong, 1, 8, 0.0f, true},
                      WrapCase{"PingPongSecondRound", WrapMode::PingPong, 1, 9, 0.25f, true},
                      WrapCase{"ClampForeverHoldsAndPlays", WrapMode::ClampForever, 1, 7, 1.0f, true},
                      WrapCase{"HalfSpeed", WrapMode::Once, 0.5f, 3, 0.375f, true}),
    [](const auto& p) { return std::string(p.param.label); });

TEST_F(AnimationFixture, WrapModeComesFromTheStateThenTheClipThenTheComponent) {
  anim.AddClip(RampClip("plain", 0, 1), "plain");
  anim.AddClip(RampClip("looping", 0, 1, 1, R"(, "wrapMode": "Loop")"), "looping");
  // Used only by "plain", which has no mode on its state or in its clip.
  anim.wrapMode = WrapMode::PingPong;
  anim.Play("plain");
  // Blend leaves "plain" running; Play would have stopped it, since both are still on layer 0
  // here.
  anim.Blend("looping", 1, 0);
  anim.GetState("looping")->layer = 1;  // alone on its layer: it decides the pose
  Quarters(5);
  EXPECT_NEAR(X(), 0.25f, 1e-5f) << "the clip's own Loop";
  // A state's time runs on without being wrapped: 1.25 plus 0.25 is 1.5, which clamps to 1. Had
  // Loop stored the wrapped 0.25, x would now be 0.5.
  anim.GetState("looping")->wrapMode = WrapMode::ClampForever;
  Quarters(1);
  EXPECT_NEAR(X(), 1.0f, 1e-5f) << "the state's ClampForever";
  anim.Stop("looping");
  EXPECT_TRUE(anim.IsPlaying("plain")) << "the component's PingPong keeps it playing";
  // "plain" kept advancing while the higher layer hid it, so this is its seventh quarter.
  Quarters(1);
  EXPECT_NEAR(X(), 0.25f, 1e-5f) << "t = 1.75 ping-pongs to 0.25";
}

// ---- weights ------------------------------------------------------------------------------

TEST_F(AnimationFixture, PlayCutsAtOnceAndCrossFadeBlendsOverItsLength) {
  // Equal ends make the clip constant, so x depends on the weights alone and not on the clip's
  // time.
  anim.AddClip(RampClip("a", 1, 1), "a");
  anim.AddClip(RampClip("b", 3, 3), "b");
  anim.Play("a");
  Quarters(1);
  EXPECT_FLOAT_EQ(X(), 1);

  // Over one second each quarter moves 0.25 of the weight from "a" to "b": 0.75 * 1 + 0.25 * 3 =
  // 1.5 after the first, 2 after the second, 3 after the fourth.
  ASSERT_TRUE(anim.CrossFade("b", 1.0f));
  Quarters(1);
  EXPECT_FLOAT_EQ(anim.GetState("a")->weight, 0.75f);
  EXPECT_FLOAT_EQ(anim.GetState("b")->weight, 0.25f);
  EXPECT_FLOAT_EQ(X(), 1.5f);
  Quarters(1);
  EXPECT_FLOAT_EQ(X(), 2.0f) << "halfway";
  EXPECT_TRUE(anim.IsPlaying("a")) << "fading out still counts as playing";
  Quarters(2);
  EXPECT_FLOAT_EQ(X(), 3.0f);
  EXPECT_FALSE(anim.IsPlaying("a")) << "faded out, then stopped";
  EXPECT_EQ(anim.GetState("a")->time, 0.0f);

  ASSERT_TRUE(anim.Play("a"));
  EXPECT_FALSE(anim.IsPlaying("b")) << "Play stops the others on its layer at once";
  Quarters(1);
  EXPECT_FLOAT_EQ(X(), 1);
}

TEST_F(AnimationFixture, AClipFadedOutToNothingLeavesItsPropertyAtTheRestValue) {
  // "still" moves nothing: fading "a" out must land x on the rest value (0), not leave it
  // where the last blend put it a quarter of the way back.
  anim.AddClip(RampClip("a", 4, 4, 1, R"(, "wrapMode": "Loop")"), "a");
  // Has a length but no curves: it plays and takes weight, yet says nothing about x.
  anim.AddClip(ClipFromText(R"({"name": "still", "length": 1})", "still"), "still");
  anim.Play("a");
  Quarters(1);
  EXPECT_FLOAT_EQ(X(), 4);
  // The rig stood at 0 when "a" began, so 0 fills the weight that "a" gives up. After three
  // quarters x is 0.25 * 4 = 1.
  anim.CrossFade("still", 1.0f);
  Quarters(3);
  EXPECT_FLOAT_EQ(X(), 1) << "a quarter of a's weight left";
  Quarters(1);
  EXPECT_FALSE(anim.IsPlaying("a"));
  EXPECT_FLOAT_EQ(X(), 0) << "the fade's last update poses the rest value";
  // No state poses x any more, so a value set by code must survive the next frame.
  rig.transform.SetLocalPosition(Vec3(7, 0, 0));
  Quarters(1);
  EXPECT_FLOAT_EQ(X(), 7) << "afterwards nothing animates it: code may move it";
}

TEST_F(AnimationFixture, ACrossFadeOfAThirdOfASecondMovesSmoothly) {
  anim.AddClip(RampClip("a", 1, 1), "a");
  anim.AddClip(RampClip("b", 3, 3), "b");
  anim.Play("a");
  Frames(1);
  anim.CrossFade("b", 0.35f);
  // The distance from 1 to 3 over 0.35 * 60 = 21 frames, about 0.095 a frame.
  const float perFrame = 2.0f / 0.35f / 60.0f;  // the whole step spread evenly
  float last = X();
  int frames = 0;
  // The frame limit ends the loop should x never reach 3; the count after it then fails the test.
  while (X() < 3.0f && frames < 100) {
    Frames(1);
    ++frames;
    EXPECT_GE(X(), last) << "frame " << frames;
    // One percent of slack for rounding. A fade that jumped at its start or end would go past it.
    EXPECT_LE(X() - last, perFrame * 1.01f) << "frame " << frames;
    last = X();
  }
  EXPECT_NEAR(frames, 21, 1) << "0.35 s at 60 frames a second";
}

TEST_F(AnimationFixture, AShareNoStateClaimsStaysWithTheRestPose) {
  anim.AddClip(RampClip("a", 1, 1), "a");
  // Moved before the clip starts, so 10 and 7 are the rest pose. With a weight of 0.5, x becomes
  // 0.5 * 1 + 0.5 * 10 = 5.5.
  rig.transform.SetLocalPosition(Vec3(10, 7, 0));
  ASSERT_TRUE(anim.Blend("a", 0.5f, 0));
  Quarters(1);
  EXPECT_FLOAT_EQ(X(), 5.5f) << "half of the clip, half of where it was";
  EXPECT_FLOAT_EQ(rig.transform.localPosition().y, 3.5f) << "the clip's 0 and the rest pose's 7";
}

TEST_F(AnimationFixture, WhatNoStatePosesIsLeftAsItIs) {
  anim.AddClip(RampClip("a", 1, 1), "a");
  anim.Play("a");
  Quarters(1);
  anim.Stop("a");
  // Set after Stop, so a stopped state that went on posing would overwrite it within the next
  // three frames.
  rig.transform.SetLocalPosition(Vec3(42, 0, 0));
  Quarters(3);
  EXPECT_FLOAT_EQ(X(), 42);
}

// Shares are handed out from the highest layer down, for each property separately: a layer takes
// its weight and the ones below divide what is left.
TEST_F(AnimationFixture, HigherLayersTakeTheirShareFirst) {
  anim.AddClip(RampClip("base", 1, 1), "base");
  anim.AddClip(RampClip("over", 3, 3), "over");
  anim.AddClip(ClipFromText(R"({"curves": [{"path": "", "property": "localScale", "keys": [[0, 2, 2, 2]]}]})"),
               "grow");
  anim.GetState("over")->layer = 1;
  anim.GetState("grow")->layer = 2;
  anim.Play("base");
  anim.Blend("over", 0.25f, 0);
  anim.Play("grow");  // alone on layer 2, and about scale only
  Quarters(1);
  EXPECT_TRUE(anim.IsPlaying("base")) << "a clip on another layer is not stopped";
  // "over" takes 0.25 first and leaves 0.75 to "base", which makes 1.5.
  EXPECT_FLOAT_EQ(X(), 0.25f * 3 + 0.75f * 1);
  EXPECT_FLOAT_EQ(rig.transform.localScale().x, 2) << "layer 2 takes nothing from position";
  // At full weight "over" leaves nothing for the layer below.
  anim.Blend("over", 1, 0);
  Quarters(1);
  EXPECT_FLOAT_EQ(X(), 3);
  // The layer is read again while playing, and it may be negative: "base" on layer 0 now comes
  // first and leaves nothing.
  anim.GetState("over")->layer = -1;
  Quarters(1);
  EXPECT_FLOAT_EQ(X(), 1) << "below base, which takes all";
}

TEST_F(AnimationFixture, WeightsAboveOneOnALayerAreShares) {
  anim.AddClip(RampClip("a", 1, 1), "a");
  anim.AddClip(RampClip("b", 4, 4), "b");
  anim.Play("a");
  // Both weights are 1 on the same layer, a total of 2, so each clip counts for half: 0.5 * 1 +
  // 0.5 * 4 = 2.5.
  anim.Blend("b", 1, 0);
  Quarters(1);
  EXPECT_FLOAT_EQ(X(), 2.5f);
}

TEST_F(AnimationFixture, PlayAllStopsEveryLayer) {
  anim.AddClip(RampClip("a", 1, 1), "a");
  anim.AddClip(RampClip("b", 3, 3), "b");
  anim.GetState("b")->layer = 3;
  anim.Play("b");
  // By default Play stops only the clips on its own layer, so "b" on layer 3 goes on until StopAll
  // below.
  anim.Play("a");
  EXPECT_TRUE(anim.IsPlaying("b"));
  anim.Play("a", PlayMode::StopAll);
  EXPECT_FALSE(anim.IsPlaying("b"));
}

// ---- events -------------------------------------------------------------------------------

constexpr const char* kMarks = R"(, "events": [{"time": 1, "functionName": "Mark", "parameter": 100},
    {"time": 0, "functionName": "Mark", "parameter": 0}, {"time": 0.5, "functionName": "Mark", "parameter": 50}])";

struct EventCase {
  const char* label;
  WrapMode wrap;
  float speed;
  int quarters;
  std::vector<int> marks;
};
void PrintTo(const EventCase& c, std::ostream* os) { *os << c.label; }

class Events : public AnimationFixture, public ::testing::WithParamInterface<EventCase> {};

// The parameters in kMarks are the event times in hundredths, so the list of marks reads as the
// order in which playback passed them. The clip text lists them out of order on purpose of the
// case: delivery has to follow time.
TEST_P(Events, EachIsSentOnceAsPlaybackPassesIt) {
  const EventCase& c = GetParam();
  anim.AddClip(RampClip("marked", 0, 1, 1, kMarks), "marked");
  anim.GetState("marked")->wrapMode = c.wrap;
  anim.GetState("marked")->speed = c.speed;
  anim.Play("marked");
  Quarters(c.quarters);
  EXPECT_THAT(probe.marks, ElementsAreArray(c.marks));
}

// Six quarters of Loop cover 1.5 s. At 1 s the end and the next start fall together, and the end's
// 100 must come before the start's 0. PingPong touches its end once in 2 s, so 100 is sent once at
// the turn. ClampForever stays at its end for two more seconds without sending 100 again. At
// double speed each frame covers 0.5 s, and the events on those steps must still arrive.
INSTANTIATE_TEST_SUITE_P(
    Animation, Events,
    ::testing::Values(EventCase{"Once", WrapMode::Once, 1, 6, {0, 50, 100}},
                      EventCase{"OnceBackwards", WrapMode::Once, -1, 6, {100, 50, 0}},
                      EventCase{"LoopEndBeforeTheNextStart", WrapMode::Loop, 1, 6, {0, 50, 100, 0, 50}},
                      EventCase{"LoopBackwards", WrapMode::Loop, -1, 6, {100, 50, 0, 100, 50}},
                      EventCase{"PingPong", WrapMode::PingPong, 1, 8, {0, 50, 100, 50, 0}},
                      EventCase{"ClampForever", WrapMode::ClampForever, 1, 12, {0, 50, 100}},
                      EventCase{"DoubleSpeedSkipsNone", WrapMode::Once, 2, 3, {0, 50, 100}}),
    [](const auto& p) { return std::string(p.param.label); });

TEST_F(AnimationFixture, EventsAreNotSentWhileFadingOut) {
  anim.AddClip(RampClip("stepping", 0, 1, 1,
                        R"(, "wrapMode": "Loop", "events": [{"time": 0.5, "functionName": "Step"}])"),
               "stepping");
  anim.AddClip(RampClip("still", 0, 0), "still");
  anim.Play("stepping");
  Quarters(1);
  anim.CrossFade("still", 1);
  Quarters(2);  // "stepping" passes 0.5 while it fades
  EXPECT_EQ(probe.steps, 0);
  // The time was never reset, so it goes on from 0.75 to 1.75 in four quarters and passes the
  // event of the second round, at 1.5, just once.
  anim.CrossFade("stepping", 0.25f);  // fading in again from 0.75: it sends at 1.5
  Quarters(4);
  EXPECT_EQ(probe.steps, 1);
}

TEST_F(AnimationFixture, AtTimeScaleZeroNothingMovesAndNothingIsSent) {
  anim.AddClip(RampClip("marked", 0, 1, 1, kMarks), "marked");
  anim.AddClip(RampClip("b", 3, 3), "b");
  anim.Play("marked");
  Quarters(1);
  // The event at time 0 is sent by the first frame; from here on the list must not grow.
  ASSERT_THAT(probe.marks, ElementsAre(0));
  // Started just before time stops, so the new clip's weight has to stay at 0.
  anim.CrossFade("b", 0.5f);
  world.time.timeScale = 0;
  // Unscaled this would be two seconds, enough to finish both the clip and the fade.
  Quarters(8);
  EXPECT_FLOAT_EQ(anim.GetState("marked")->time, 0.25f);
  EXPECT_FLOAT_EQ(anim.GetState("b")->weight, 0);
  EXPECT_FLOAT_EQ(X(), 0.25f);
  EXPECT_THAT(probe.marks, ElementsAre(0));
  EXPECT_TRUE(anim.IsPlaying("marked"));
}

// ---- when it does not run -----------------------------------------------------------------

TEST_F(AnimationFixture, ADisabledComponentOrAnInactiveObjectNeitherAdvancesNorPoses) {
  anim.AddClip(RampClip("ramp", 0, 1, 1, R"(, "wrapMode": "Loop")"), "ramp");
  anim.Play("ramp");
  Quarters(1);
  anim.SetEnabled(false);
  // A place the ramp never reaches, so any pose written while the component is disabled would
  // show.
  rig.transform.SetLocalPosition(Vec3(9, 0, 0));
  Quarters(2);
  // Even a direct request to pose does nothing while the component is disabled.
  anim.Sample();
  EXPECT_FLOAT_EQ(X(), 9);
  EXPECT_FLOAT_EQ(anim.GetState("ramp")->time, 0.25f) << "its state keeps its time";
  anim.SetEnabled(true);
  // Goes on from 0.25 to 0.5: the two frames spent disabled are not caught up.
  Quarters(1);
  EXPECT_FLOAT_EQ(X(), 0.5f);

  // The same again with the whole object inactive: the time waits at 0.5 and then moves to 0.75.
  rig.SetActive(false);
  Quarters(2);
  EXPECT_FLOAT_EQ(anim.GetState("ramp")->time, 0.5f);
  rig.SetActive(true);
  Quarters(1);
  EXPECT_FLOAT_EQ(X(), 0.75f);
}

TEST_F(AnimationFixture, AnUnknownClipNameLogsOneErrorAndPlaysNothing) {
  anim.AddClip(RampClip("ramp", 0, 1), "ramp");
  for (const char* call : {"Play", "CrossFade", "Blend"}) {
    // A new catcher for each call, so that each is held to exactly one error of its own.
    ErrorLines errors;
    // Starts as true, so a call that was not made would fail the check below.
    bool played = true;
    if (call == std::string("Play")) played = anim.Play("rmap");
    if (call == std::string("CrossFade")) played = anim.CrossFade("rmap");
    if (call == std::string("Blend")) played = anim.Blend("rmap");
    EXPECT_FALSE(played) << call;
    ASSERT_EQ(errors.lines.size(), 1u) << call;
    EXPECT_THAT(errors.lines[0], HasSubstr("Rig")) << call;
    EXPECT_THAT(errors.lines[0], HasSubstr("\"rmap\"")) << call;
  }
  // Without a name this asks about any clip at all.
  EXPECT_FALSE(anim.isPlaying());
  EXPECT_EQ(anim.GetState("rmap"), nullptr);
}

// Uses an object of its own because the fixture switches playAutomatically off on "Rig".
TEST_F(AnimationFixture, PlayAutomaticallyStartsTheDefaultClipOnceStarted) {
  GameObject& other = world.CreateObject("Other");
  auto& otherAnim = other.AddComponent<Animation>();
  // Assigned after the component was added, so the start has to wait until the first frame. That
  // frame already advances the clip: two quarters give 0.5.
  otherAnim.clip = RampClip("ramp", 0, 1);
  Quarters(2);
  EXPECT_TRUE(otherAnim.IsPlaying("ramp"));
  EXPECT_FLOAT_EQ(other.transform.localPosition().x, 0.5f);
  // The default clip counts as one of the component's clips without a call to AddClip.
  EXPECT_EQ(otherAnim.GetClipCount(), 1);
}

TEST_F(AnimationFixture, RewindAndSamplePoseWithoutAdvancing) {
  anim.AddClip(RampClip("ramp", 0, 1, 1, R"(, "wrapMode": "Loop")"), "ramp");
  anim.Play("ramp");
  Quarters(3);
  // Rewind changes the state's time only; x follows when Sample poses it.
  anim.Rewind("ramp");
  anim.Sample();
  EXPECT_FLOAT_EQ(X(), 0);
  // Normalized time is a fraction of the clip's length, here half of one second.
  anim.GetState("ramp")->SetNormalizedTime(0.5f);
  anim.Sample();
  EXPECT_FLOAT_EQ(X(), 0.5f);
  Quarters(1);
  EXPECT_FLOAT_EQ(X(), 0.75f) << "playing on from where it was set";
}

TEST_F(AnimationFixture, StatesFollowTheClipsAddedAndStayValid) {
  // Clips put straight into the list get states as well, in list order and ahead of the one added
  // next.
  anim.clips = {RampClip("walk", 0, 1), RampClip("run", 0, 2)};
  anim.AddClip(RampClip("die", 0, 3), "die");
  std::vector<std::string> names;
  for (const AnimationState* s : anim.states()) names.push_back(s->name());
  EXPECT_THAT(names, ElementsAre("walk", "run", "die"));
  // Callers may keep this pointer: replacing the clip below must change the state in place and not
  // make a new one.
  AnimationState* walk = anim.GetState("walk");
  // The state goes by the name given to AddClip, while the clip keeps its own, "walk2".
  anim.AddClip(RampClip("walk2", 5, 5), "walk");  // replaces the clip under that name
  EXPECT_EQ(anim.GetState("walk"), walk);
  EXPECT_EQ(walk->clip().name(), "walk2");
  EXPECT_EQ(anim.GetClipCount(), 3);
  anim.Play("walk");
  Quarters(1);
  EXPECT_FLOAT_EQ(X(), 5);
}

// ---- what curves move ---------------------------------------------------------------------

TEST_F(AnimationFixture, CurvesMoveChildrenFieldsAndActiveFlags) {
  GameObject& arm = world.CreateObject("Arm", &rig);
  GameObject& hand = world.CreateObject("Hand", &arm);
  AnimProbe& lamp = arm.AddComponent<AnimProbe>();
  // Differs from every value the curve gives, so the 2 checked below must come from the clip.
  lamp.intensity = 0.5f;
  // "Arm/Gone" leads to no object; its curve is passed over and the others still play. The last
  // curve has a single key and holds 7 throughout.
  anim.AddClip(ClipFromText(R"({"length": 1, "curves": [
      {"path": "Arm/Hand", "property": "localPosition", "keys": [[0, 0, 0, 0], [1, 0, 2, 0]]},
      {"path": "Arm/Hand", "property": "localRotation", "keys": [[0, 0, 0, 0], [1, 0, 90, 0]]},
      {"path": "Arm", "property": "AnimProbe.intensity", "keys": [[0, 1], [1, 3]]},
      {"path": "Arm", "property": "AnimProbe.lit", "keys": [[0, false], [0.5, true]]},
      {"path": "Arm/Hand", "property": "active", "keys": [[0, 1], [0.75, 0]]},
      {"path": "Arm/Gone", "property": "localPosition", "keys": [[0, 1, 1, 1]]},
      {"path": "", "property": "AnimProbe.intensity", "keys": [[0, 7]]}]})"),
               "reach");
  rig.GetComponent<AnimProbe>()->intensity = 0;
  anim.Play("reach");
  // At 0.5 s the ramps are halfway: y between 0 and 2 is 1, intensity between 1 and 3 is 2. "lit"
  // switches on exactly at its key, and "Hand" stays active until 0.75.
  Quarters(2);
  EXPECT_FLOAT_EQ(hand.transform.localPosition().y, 1);
  // The absolute value accepts either sign of the quaternion, as both describe the same rotation.
  EXPECT_NEAR(std::abs(glm::dot(hand.transform.localRotation(), EulerToQuat(Vec3(0, 45, 0)))), 1, 1e-5f)
      << "halfway between the keys' rotations";
  EXPECT_FLOAT_EQ(lamp.intensity, 2);
  EXPECT_TRUE(lamp.lit) << "a bool field steps at its key";
  EXPECT_TRUE(hand.activeSelf());
  EXPECT_FLOAT_EQ(probe.intensity, 7) << "the animated object's own component";
  Quarters(1);
  EXPECT_FALSE(hand.activeSelf()) << "the active flag steps at its key";
  EXPECT_FLOAT_EQ(lamp.intensity, 2.5f);
}

TEST_F(AnimationFixture, ACurveFindsAChildMadeAfterItsClipFirstPlayed) {
  anim.AddClip(ClipFromText(R"({"curves": [{"path": "Late", "property": "localScale", "keys": [[0, 3, 3, 3]]}]})"),
               "grow");
  anim.Play("grow");
  Quarters(1);
  GameObject& late = world.CreateObject("Late", &rig);
  // The first play found no "Late". This one has to look the path up again and not keep that
  // result.
  anim.Play("grow");
  Quarters(1);
  EXPECT_FLOAT_EQ(late.transform.localScale().x, 3);
}

TEST_F(AnimationFixture, AnAnimatedChildThatIsDestroyedIsLetGo) {
  GameObject& child = world.CreateObject("Child", &rig);
  anim.AddClip(ClipFromText(R"({"length": 1, "curves": [
      {"path": "Child", "property": "localPosition", "keys": [[0, 1, 0, 0], [1, 2, 0, 0]]},
      {"path": "", "property": "localPosition", "keys": [[0, 0, 0, 0], [1, 1, 0, 0]]}]})"),
               "both");
  // Keeps the clip playing, so its curves are still being applied when the child goes.
  anim.GetState("both")->wrapMode = WrapMode::Loop;
  anim.Play("both");
  Quarters(1);
  world.Destroy(child);
  Quarters(2);  // sanitizers catch a write to the freed child
  // Three quarters in all: the curve on the rig itself goes on as before after the other curve has
  // lost its object.
  EXPECT_FLOAT_EQ(X(), 0.75f);
  EXPECT_EQ(rig.childCount(), 0);
}

}  // namespace
}  // namespace hw::test
