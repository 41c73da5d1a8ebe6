// The mixer rendered into plain buffers: no sound device is involved.
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSystem.h"
#include "engine/settings/SettingsStore.h"
#include "platform/Settings.h"
#include "platform/Audio.h"
#include "platform/World.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace hw {
namespace {

// A low output rate keeps sample arithmetic readable: one frame is one millisecond.
constexpr int kRate = 1000;

// One source and one mixer, driven by Render and not by world frames, so time moves only by the
// frames a test asks for. The source keeps its fields and its play state between the cases of a
// test.
struct MixerFixture : ::testing::Test {
  World world{World::Services{}};
  AudioMixer mixer{kRate};
  GameObject& speaker = world.CreateObject("Speaker");
  AudioSource& source = speaker.AddComponent<AudioSource>();
  ListenerPose ears;

  // Playback starts only where a test calls for it.
  MixerFixture() { source.playOnAwake = false; }

  // `frames` frames of `level` at the output rate.
  static AudioClip Constant(int frames, float level = 0.5f) {
    return AudioClip::FromSamples("constant", std::vector<float>(static_cast<size_t>(frames), level), 1, kRate);
  }

  // Renders `frames` frames in blocks of `block`, as the audio system does frame by frame.
  std::vector<float> Render(int frames, int block = 16) {
    // The result is interleaved left and right: frame i is at 2 * i and 2 * i + 1. Only the last
    // block can be shorter, so 200 frames are twelve blocks of 16 and one of 8. Zero frames give
    // an empty result and leave the mixer untouched.
    std::vector<float> all;
    AudioSource* sources[] = {&source};
    while (frames > 0) {
      const int n = std::min(block, frames);
      std::vector<float> out(static_cast<size_t>(n) * AudioMixer::kChannels);
      mixer.Mix(sources, ears, out);
      all.insert(all.end(), out.begin(), out.end());
      frames -= n;
    }
    return all;
  }

  // The frame index within this buffer, or -1 if it is silent; a caller that rendered earlier
  // frames adds them itself. Sound in either ear counts.
  static int FirstSounding(const std::vector<float>& stereo) {
    for (size_t i = 0; i < stereo.size(); i += 2) {
      if (stereo[i] != 0 || stereo[i + 1] != 0) return static_cast<int>(i / 2);
    }
    return -1;
  }
  // Counts frames, not samples, wherever they are in the buffer, so it tells how long a clip
  // sounded but not whether it had gaps.
  static int SoundingFrames(const std::vector<float>& stereo) {
    int n = 0;
    for (size_t i = 0; i < stereo.size(); i += 2) n += (stereo[i] != 0 || stereo[i + 1] != 0);
    return n;
  }
};

TEST_F(MixerFixture, AScheduledStartLandsOnTheSampleOfItsAudioTime) {
  struct Case {
    int renderedBefore;  // frames mixed before the call
    double startAt;      // audio time asked for
    int expectedFrame;   // first sounding output frame
  };
  const Case cases[] = {
      {0, 0.0374, 37},   // inside the third block
      {0, 0.0320, 32},   // exactly on a block boundary
      {0, 0.0004, 0},    // rounds to the first sample
      {40, 0.1016, 102},  // 101.6 frames: the nearest sample
      {40, 0.0100, 40},  // already past: plays at once, at the next frame mixed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.startAt);
    // A new mixer starts its frame count at zero, so renderedBefore alone decides what the audio
    // time is when the call is made.
    mixer = AudioMixer(kRate);
    source.clip = Constant(50);
    source.Stop();
    Render(c.renderedBefore);
    source.PlayScheduled(c.startAt);
    EXPECT_TRUE(source.isPlaying());
    // Long enough for the latest case: its clip starts 62 frames into this buffer and ends at 112.
    const std::vector<float> out = Render(200);
    EXPECT_EQ(c.renderedBefore + FirstSounding(out), c.expectedFrame);
    EXPECT_EQ(SoundingFrames(out), 50) << "the whole clip plays once";
    EXPECT_FALSE(source.isPlaying());
  }
}

TEST_F(MixerFixture, PositionalGainIsFullAtMinimumHalfwayBetweenAndSilentAtMaximumDistance) {
  source.spatialBlend = 1;
  source.minDistance = 2;
  source.maxDistance = 10;
  struct Case {
    float distance;
    float gain;
  };
  // Between the two distances the gain falls in a straight line: at 6 it is (10 - 6) / (10 - 2) =
  // 0.5, at 8 it is 2 / 8 = 0.25. Nearer than 2 stays at 1 and farther than 10 stays at 0.
  const Case cases[] = {{0.5f, 1}, {2, 1}, {6, 0.5f}, {8, 0.25f}, {10, 0}, {40, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    speaker.transform.SetPosition(kForward * c.distance);  // straight ahead: both ears alike
    source.clip = Constant(100, 0.5f);
    source.Play();
    const std::vector<float> out = Render(8);
    EXPECT_NEAR(out[0], 0.5f * c.gain, 1e-5f);
    EXPECT_NEAR(out[1], 0.5f * c.gain, 1e-5f);
  }
}

TEST_F(MixerFixture, SpatialBlendAndVolumeScaleTheGainAndPositionPansIt) {
  source.clip = Constant(100, 0.5f);
  source.minDistance = 1;
  source.maxDistance = 11;
  speaker.transform.SetPosition(kForward * 6.0f);  // roll-off gain 0.5

  source.spatialBlend = 0;  // distance does not matter
  source.volume = 0.5f;
  // Played once for the whole test: the four renders use 16 of its 100 frames, so each change
  // below has to take effect on a clip already sounding.
  source.Play();
  std::vector<float> out = Render(4);
  EXPECT_NEAR(out[0], 0.25f, 1e-5f);

  source.spatialBlend = 0.5f;  // halfway between 1 and 0.5
  source.volume = 1;
  out = Render(4);
  EXPECT_NEAR(out[0], 0.5f * 0.75f, 1e-5f);

  source.spatialBlend = 1;
  // The right ear gets the clip's 0.5 times the roll-off of 0.5, with no further loss from
  // panning.
  speaker.transform.SetPosition(kRight * 6.0f);  // to the right: the left ear hears nothing
  out = Render(4);
  EXPECT_NEAR(out[0], 0, 1e-5f);
  EXPECT_NEAR(out[1], 0.25f, 1e-5f);

  ears.rotation = glm::angleAxis(glm::radians(180.0f), kUp);  // turned round: now it is on the left
  out = Render(4);
  EXPECT_NEAR(out[0], 0.25f, 1e-5f);
  EXPECT_NEAR(out[1], 0, 1e-5f);
}

TEST_F(MixerFixture, ThePlayersVolumesScaleMusicAndEffectsEachUnderTheMaster) {
  struct Case {
    const char* what;
    bool music;
    float master, musicVolume, effects;
    float heard;  // of a constant 0.5 at full volume
  };
  // The flag on the source picks which of the two volumes applies, and the master multiplies it:
  // music under half the master is 0.5 * 0.5 * 0.5 = 0.125. The second case sets a low music
  // volume to show that an effect ignores it.
  const Case cases[] = {
      {"an effect at the defaults", false, 1, 1, 1, 0.5f},
      {"an effect, effects at half", false, 1, 0.2f, 0.5f, 0.25f},
      {"music, music at a fifth", true, 1, 0.2f, 0.5f, 0.1f},
      {"music under half the master", true, 0.5f, 0.5f, 1, 0.125f},
      {"everything off", false, 0, 1, 1, 0},
  };
  for (const Case& c : cases) {
    GameSettings s;
    s.masterVolume = c.master;
    s.musicVolume = c.musicVolume;
    s.effectsVolume = c.effects;
    // The settings are given to no particular mixer or world, so they would carry over into later
    // tests. They are reset once the samples are rendered, before the checks.
    ApplySettings(s);
    source.clip = Constant(100, 0.5f);
    source.music = c.music;
    source.Play();
    const std::vector<float> out = Render(4);
    ResetSettings();
    EXPECT_NEAR(out[0], c.heard, 1e-5f) << c.what;
    EXPECT_NEAR(out[1], c.heard, 1e-5f) << c.what;
  }
}

TEST_F(MixerFixture, PitchChangesHowLongAClipSounds) {
  struct Case {
    float pitch;
    int frames;
  };
  // The length is 100 / pitch output frames. The 400 rendered below leave silence after even the
  // slowest case, so an end that came late would be counted.
  const Case cases[] = {{1, 100}, {2, 50}, {0.5f, 200}, {4, 25}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pitch);
    source.clip = Constant(100);
    source.pitch = c.pitch;
    source.Play();
    EXPECT_EQ(SoundingFrames(Render(400)), c.frames);
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(source.time(), 0) << "an ended clip goes back to its start";
  }
}

TEST_F(MixerFixture, AClipAtAnotherRateIsResampledToTheSameLength) {
  // 50 frames at 500 Hz last 0.1 s: 100 output frames at 1000 Hz.
  source.clip = AudioClip::FromSamples("slow", std::vector<float>(50, 0.5f), 1, 500);
  // Each output frame moves half a clip frame on, as a pitch of 0.5 would.
  source.Play();
  EXPECT_EQ(SoundingFrames(Render(300)), 100);
}

TEST_F(MixerFixture, PauseHoldsTheClipLoopWrapsItAndOneShotsPlayOverIt) {
  source.clip = Constant(30);
  source.loop = true;
  source.Play();
  Render(40);
  EXPECT_NEAR(source.time(), 0.010f, 1e-6f) << "40 frames into a 30-frame loop";
  // Unlike Stop further down, a pause keeps the position, so time() must not move while silence is
  // rendered.
  source.Pause();
  EXPECT_FALSE(source.isPlaying());
  EXPECT_EQ(SoundingFrames(Render(20)), 0);
  EXPECT_NEAR(source.time(), 0.010f, 1e-6f);
  source.UnPause();
  EXPECT_TRUE(source.isPlaying());

  // The scale of 2 doubles the 0.25, so both together reach exactly 1, the top of the range, and
  // no limiting can change the sum.
  source.PlayOneShot(Constant(10, 0.25f), 2);
  std::vector<float> out = Render(16);
  EXPECT_NEAR(out[0], 0.5f + 0.25f * 2, 1e-5f) << "a one-shot adds to the main clip";
  // The one-shot covers frames 0 to 9. Frame 12, whose left sample is at index 24, has only the
  // main clip, which is then at frame 22 of 30 and has not wrapped.
  EXPECT_NEAR(out[2 * 12], 0.5f, 1e-5f) << "and ends on its own";

  source.Stop();
  EXPECT_EQ(SoundingFrames(Render(16)), 0);
  EXPECT_EQ(source.time(), 0);
}

TEST_F(MixerFixture, ChangingTheClipStopsTheOldOneAndNoListenerHearsNothingButTimeGoesOn) {
  source.clip = Constant(100);
  source.Play();
  Render(10);
  // The same length and level as before, so only the assignment itself can be what silences the
  // source.
  source.clip = Constant(100);
  EXPECT_EQ(SoundingFrames(Render(10)), 0);
  EXPECT_FALSE(source.isPlaying());

  source.Play();
  AudioSource* sources[] = {&source};
  std::vector<float> out(2 * 50);
  // Called directly, as Render always passes a listener. The clip was started again from its
  // beginning, so 50 unheard frames put it at 0.050 s.
  mixer.Mix(sources, std::nullopt, out);
  EXPECT_EQ(SoundingFrames(out), 0);
  EXPECT_NEAR(source.time(), 0.050f, 1e-6f);
}

TEST_F(MixerFixture, NonsenseFieldValuesGiveSilenceOrAnEndNeverNoiseOrACrash) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float volume, pitch, minDistance, maxDistance;
  };
  const Case cases[] = {{nan, 1, 1, 500}, {1, inf, 1, 500}, {1, nan, 1, 500}, {1, 1, nan, nan}, {inf, 1, 1, 500}};
  for (const Case& c : cases) {
    source.clip = Constant(100);
    // Looping keeps the source from simply ending, so a bad pitch also has to get through the wrap
    // to the start.
    source.loop = true;
    source.volume = c.volume;
    source.pitch = c.pitch;
    source.minDistance = c.minDistance;
    source.maxDistance = c.maxDistance;
    source.spatialBlend = 1;
    speaker.transform.SetPosition(kForward * 3.0f);
    source.Play();
    // Written as two comparisons that must both hold, because a NaN fails them and so is caught as
    // well.
    for (float v : Render(64)) ASSERT_TRUE(v >= -1 && v <= 1) << v;
  }
  // At 1000 frames a second this is far beyond what a 64-bit frame count can hold, yet the start
  // must neither wrap round nor count as past.
  source.PlayScheduled(1e300);
  EXPECT_EQ(SoundingFrames(Render(64)), 0);
  EXPECT_TRUE(source.isPlaying()) << "still waiting for its time";
}

TEST(AudioListenerChoice, TheMostRecentlyEnabledListenerHears) {
  World world{World::Services{}};
  auto& a = world.CreateObject("A").AddComponent<AudioListener>();
  auto& b = world.CreateObject("B").AddComponent<AudioListener>();
  // The order stays the same throughout, so a different answer can only come from the listeners'
  // own state.
  AudioListener* both[] = {&a, &b};
  EXPECT_EQ(AudioMixer::PickListener(both), &b);
  a.SetEnabled(false);
  a.SetEnabled(true);
  EXPECT_EQ(AudioMixer::PickListener(both), &a);
  // A listener on an inactive object is passed over like a disabled one, and the choice falls back
  // to b without b being enabled again.
  a.gameObject().SetActive(false);
  EXPECT_EQ(AudioMixer::PickListener(both), &b);
  b.SetEnabled(false);
  EXPECT_EQ(AudioMixer::PickListener(both), nullptr);
}

TEST(NullAudioDevice, TheClockFollowsRealFrameTimeAndClipsEndOnIt) {
  // Declared before the world, so it is destroyed after it: the world holds its clock function and
  // has it as a system.
  AudioSystem audio(false);
  World world{World::Services{nullptr, nullptr, nullptr, audio.ClockFunction()}};
  world.AddSystem(audio);
  world.CreateObject("Ears").AddComponent<AudioListener>();
  auto& source = world.CreateObject("Speaker").AddComponent<AudioSource>();
  source.playOnAwake = false;
  source.clip = AudioClip::FromSamples("tenth", std::vector<float>(2205, 0.1f), 1, 22050);  // 0.1 s
  source.Play();
  world.time.timeScale = 0;  // a paused game does not stop the audio clock
  int framesPlaying = 0;
  for (int i = 0; i < 30; ++i) {
    world.Frame(1.0 / 60);
    // Looked at after each frame. Six frames of 1/60 s are the clip's 0.1 s, so the sixth already
    // finds it stopped and five are counted.
    framesPlaying += source.isPlaying();
  }
  EXPECT_NEAR(world.time.audioTime, 0.5, 1e-6);
  // Thirty frames of 1/60 s are half a second, so the mixer's output rate here is 44100, twice the
  // clip's own.
  EXPECT_EQ(audio.mixer().renderedFrames(), 22050);
  EXPECT_EQ(framesPlaying, 5) << "0.1 s of sound ends in the sixth frame of 1/60 s";
}

}  // namespace
}  // namespace hw
