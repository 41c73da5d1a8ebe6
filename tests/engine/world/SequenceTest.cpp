/*
 * Runs a world frame by frame and checks when coroutine sequences begin, resume and end. The
 * component logs its steps with the frame count, and the fixture lets one frame pass and empties
 * that log, so a test starts at count 1. Tests then start a sequence, advance frames and compare
 * the log or a counter. The count moves on at the end of a frame, so what the first of those
 * frames does is still marked @1.
 */
#include "WorldFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace hw::test {
namespace {

using ::testing::ElementsAre;

/// Runs small sequences and writes down when each step happens.
class TestTimeline : public Component {
 public:
  std::vector<std::string> steps;
  long Frame() const { return time().frameCount; }
  void Note(const std::string& s) { steps.push_back(s + "@" + std::to_string(Frame())); }

  Sequence Waits(double seconds) {
    Note("begin");
    co_await Wait{seconds};
    Note("end");
  }
  Sequence Inner() {
    Note("inner");
    co_await NextFrame{};
    Note("inner-done");
  }
  Sequence Outer() {
    co_await Inner();
    Note("outer-done");
  }
  // Has no end of its own, so a test must stop it or deactivate or destroy its object.
  Sequence Forever() {
    for (;;) {
      Note("tick");
      co_await NextFrame{};
    }
  }
  // Waits a frame first, so the exception comes while the world resumes the sequence and not
  // inside StartSequence.
  Sequence Throws() {
    co_await NextFrame{};
    throw std::runtime_error("broken step");
  }
  // Marks the per-frame call in the log, so that resumed steps can be ordered against it.
  void Update() override { steps.push_back("update@" + std::to_string(Frame())); }
};

struct SequenceFixture : WorldFixture {
  TestTimeline* t = nullptr;
  SequenceFixture() {
    world.time.fixedDeltaTime = 1.0f;  // keep physics steps out of the way
    t = &world.CreateObject("t").AddComponent<TestTimeline>();
    Frames(1);  // past Start
    t->steps.clear();
  }
};

TEST(Sequences, AStartedSequenceRunsAtOnceUpToItsFirstWait) {
  SequenceFixture f;
  f.t->StartSequence(f.t->Waits(0.1));
  EXPECT_THAT(f.t->steps, ElementsAre("begin@1"));
}

TEST(Sequences, WaitsResumeAfterTheFramesPerFrameCalls) {
  SequenceFixture f;
  // A wait of zero still suspends: "end" comes after the next Update, not straight after "begin".
  f.t->StartSequence(f.t->Waits(0));
  f.Frames(1);
  EXPECT_THAT(f.t->steps, ElementsAre("begin@1", "update@1", "end@1"));
}

TEST(Sequences, ScaledWaitsTakeTheirTimeAndStandStillAtTimeScaleZero) {
  struct Case {
    float timeScale;
    int frames;
    bool ended;
  };
  // Frames last a sixtieth of a second here, so one second takes 60 frames at full scale and 120
  // at half. The counts one lower show that the wait does not end early.
  for (const Case c : {Case{1.0f, 59, false}, Case{1.0f, 60, true}, Case{0.5f, 119, false}, Case{0.5f, 120, true},
                       Case{0.0f, 600, false}}) {
    SequenceFixture f;
    f.world.time.timeScale = c.timeScale;
    f.t->StartSequence(f.t->Waits(1.0));
    f.Frames(c.frames);
    const bool ended = std::find_if(f.t->steps.begin(), f.t->steps.end(),
                                    [](const std::string& s) { return s.starts_with("end"); }) != f.t->steps.end();
    EXPECT_EQ(ended, c.ended) << "scale " << c.timeScale << ", " << c.frames << " frames";
  }
}

TEST(Sequences, RealTimeWaitsIgnoreTheTimeScale) {
  struct RealWaiter : Component {
    bool done = false;
    Sequence Run() {
      co_await WaitRealtime{0.5};
      done = true;
    }
  };
  SequenceFixture f;
  auto& r = f.world.CreateObject("r").AddComponent<RealWaiter>();
  f.world.time.timeScale = 0;
  r.StartSequence(r.Run());
  f.Frames(29);
  EXPECT_FALSE(r.done);
  f.Frames(1);
  EXPECT_TRUE(r.done);
}

TEST(Sequences, ANestedSequenceRunsAsAStepOfTheOuterOne) {
  SequenceFixture f;
  f.t->StartSequence(f.t->Outer());
  f.Frames(1);
  // The outer sequence goes on in the same frame in which the inner one finishes, without a frame
  // in between.
  EXPECT_THAT(f.t->steps, ElementsAre("inner@1", "update@1", "inner-done@1", "outer-done@1"));
}

TEST(Sequences, StoppingByNameEndsOnlyThatOne) {
  SequenceFixture f;
  f.t->StartSequence("a", f.t->Forever());
  f.t->StartSequence("b", f.t->Waits(10));
  f.t->StopSequence("a");
  EXPECT_FALSE(f.t->IsSequenceRunning("a"));
  EXPECT_TRUE(f.t->IsSequenceRunning("b"));
  f.t->StopAllSequences();
  EXPECT_EQ(f.world.runningSequenceCount(), 0u);
}

TEST(Sequences, DeactivatingTheObjectEndsItsSequences) {
  SequenceFixture f;
  f.t->StartSequence("loop", f.t->Forever());
  f.Frames(2);
  f.t->gameObject().SetActive(false);
  // Two frames after count 1 the count is 3, so a loop that survived would log "tick@3" once the
  // object is active again. Only entries from here on are searched, as earlier ones are
  // legitimate.
  const size_t before = f.t->steps.size();
  f.t->gameObject().SetActive(true);
  f.Frames(3);
  EXPECT_FALSE(f.t->IsSequenceRunning("loop"));
  EXPECT_EQ(std::count(f.t->steps.begin() + static_cast<long>(before), f.t->steps.end(), "tick@3"), 0);
}

TEST(Sequences, DestroyingTheObjectEndsItsSequences) {
  SequenceFixture f;
  f.t->StartSequence("loop", f.t->Forever());
  // The component is freed when this frame ends, so f.t must not be used after it.
  f.world.Destroy(f.t->gameObject());
  f.Frames(1);
  EXPECT_EQ(f.world.runningSequenceCount(), 0u);
  f.Frames(2);  // nothing left to resume into freed memory (caught by the sanitizer build)
}

TEST(Sequences, AFailingStepEndsItsSequenceAndNothingEscapes) {
  SequenceFixture f;
  f.t->StartSequence("bad", f.t->Throws());
  // The first frame resumes into the throw; the second shows that the world still runs afterwards.
  f.Frames(2);
  EXPECT_FALSE(f.t->IsSequenceRunning("bad"));
}

TEST(Sequences, DelayedCallsRunOnceAfterTheirDelayAndCanBeCancelled) {
  SequenceFixture f;
  int ran = 0;
  f.t->Invoke([&] { ++ran; }, 0.5, "later");
  // Adds 100 so that a cancelled call that ran anyway could not be mistaken for the other one.
  f.t->Invoke([&] { ran += 100; }, 0.5, "cancelled");
  f.t->CancelInvoke("cancelled");
  f.Frames(29);
  EXPECT_EQ(ran, 0);
  // Half a second is 30 frames; going on to 39 also shows that the call does not repeat.
  f.Frames(10);
  EXPECT_EQ(ran, 1);
}

TEST(Sequences, PhysicsStepWaitsResumeRightAfterAStep) {
  struct StepWaiter : Component {
    int steps = 0;
    Sequence Run() {
      for (;;) {
        co_await NextPhysicsStep{};
        ++steps;
      }
    }
  };
  SequenceFixture f;
  // Replaces the fixture's one-second step: a frame of 0.02 now holds two steps, so ten frames
  // give 20.
  f.world.time.fixedDeltaTime = 0.01f;
  auto& s = f.world.CreateObject("s").AddComponent<StepWaiter>();
  s.StartSequence(s.Run());
  f.Frames(1, 0.02);
  const int before = s.steps;
  f.Frames(10, 0.02);
  EXPECT_EQ(s.steps - before, 20) << "two steps a frame";
}

}  // namespace
}  // namespace hw::test
