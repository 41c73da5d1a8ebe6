// Clip files: loading and sharing, the errors a content author can cause, curve
// interpolation, the game's own camera clips, and the content check of clips and of the
// scenes that play them.
#include "AnimationFixture.h"
#include "engine/content/ContentLibrary.h"
#include "support/ContentRoots.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace hw::test {
namespace {

namespace fs = std::filesystem;
using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

/// A content folder of its own that clips load from.
struct ClipFolder : ::testing::Test {
  // Declared before content, which is built from its path, and so also removed after it.
  TempDir root{"hellwave-clips"};
  ContentRoot content{root.Path()};
  ClipFolder() {
    // An ofstream creates files but no folders, so these must exist before Write is called.
    for (const char* sub : {"clips", "scenes", "templates"}) fs::create_directories(root.Path() / sub);
  }
  // The test body's own handles are gone by the time this runs, so the clips it loaded count as
  // unused and do not stay loaded for the next test.
  ~ClipFolder() override { ForgetUnusedClips(); }
  // The stream is a temporary that closes at the end of the statement, so the file is complete
  // before the next line loads it. Binary mode keeps the text byte for byte as given.
  void Write(const std::string& path, std::string_view text) const {
    std::ofstream(root.Path() / path, std::ios::binary) << text;
  }
};

// The last key is at 0.5 but an event is at 0.75, so the clip's length has to come from the event.
// The events are listed out of time order, so loading has to sort them.
constexpr std::string_view kWave = R"({
  "wrapMode": "Loop",
  "curves": [
    {"path": "", "property": "localPosition", "keys": [[0, 0, 0, 0], [0.5, 0, 1, 0]]},
    {"path": "Arm", "property": "active", "keys": [[0, true], [0.25, false]]}
  ],
  "events": [{"time": 0.75, "functionName": "Done"}, {"time": 0.1, "functionName": "Lift", "parameter": "left"}]
})";

TEST_F(ClipFolder, AGoodFileLoadsOnceAndIsShared) {
  Write("clips/Wave.json", kWave);
  ErrorLines errors;
  const AnimationClip a = AnimationClip::Load(content, {"clips/Wave.json"});
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a.name(), "Wave") << "named after the file";
  EXPECT_EQ(a.asset().path, "clips/Wave.json");
  EXPECT_EQ(a.wrapMode(), WrapMode::Loop);
  EXPECT_FLOAT_EQ(a.length(), 0.75f) << "the last key or event";
  ASSERT_EQ(a.events().size(), 2u);
  EXPECT_EQ(a.events()[0].functionName, "Lift") << "in time order";
  EXPECT_EQ(*a.events()[0].parameter.get<std::string>(), "left");
  EXPECT_TRUE(a.events()[1].parameter.isNone());
  EXPECT_EQ(AnimationClip::Load(content, {"clips/Wave.json"}), a);
  // An empty reference is not an error: it gives an empty handle and, as the next check shows,
  // logs nothing.
  EXPECT_TRUE(AnimationClip::Load(content, {}).empty());
  EXPECT_TRUE(errors.lines.empty());
}

// Given values win over derived ones. Without them this clip would be called "Named" after its
// file and last 1 second, the time of its last key.
TEST_F(ClipFolder, NameAndLengthMayBeGiven) {
  Write("clips/Named.json", R"({"name": "wave", "length": 2, "curves": [
      {"path": "", "property": "localScale", "keys": [[0, 1, 1, 1], [1, 2, 2, 2]]}]})");
  const AnimationClip clip = AnimationClip::Load(content, {"clips/Named.json"});
  EXPECT_EQ(clip.name(), "wave");
  EXPECT_FLOAT_EQ(clip.length(), 2);
}

// One way to get a clip file wrong, with a part of the message that must explain it.
struct BadClip {
  const char* label;
  const char* text;  // null: no file at all
  const char* why;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the label of a failing
// case instead of the struct's raw bytes.
void PrintTo(const BadClip& c, std::ostream* os) { *os << c.label; }

class BadClips : public ClipFolder, public ::testing::WithParamInterface<BadClip> {};

// Takes each text through both readers: Load, which logs the error and returns an empty handle,
// and CheckClipFiles, which returns the message as text. Both must name the file and give the same
// reason.
TEST_P(BadClips, GiveOneErrorNamingTheFileAndAnEmptyHandle) {
  const BadClip& c = GetParam();
  if (c.text) Write("clips/Bad.json", c.text);
  ErrorLines errors;
  EXPECT_TRUE(AnimationClip::Load(content, {"clips/Bad.json"}).empty());
  // An assertion and not an expectation, because the next line reads the first element.
  ASSERT_EQ(errors.lines.size(), 1u);
  EXPECT_THAT(errors.lines[0], AllOf(HasSubstr("clips/Bad.json"), HasSubstr(c.why)));
  // CheckClipFiles gets the folder and no path, so a file that was never written is nothing it
  // could name.
  if (c.text) {
    EXPECT_THAT(CheckClipFiles(content), AllOf(HasSubstr("clips/Bad.json"), HasSubstr(c.why)));
  }
}

// Each reason is only a part of the message, so the words around it may change. Positions count
// from 0: in KeysOutOfOrder the times are 0, 0.5 and 0.25, so the complaint is about keys[2]. In
// KeyBeyondLength the key at 1 lies past the given length of 0.5. The labels become test names, so
// they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    AnimationClip, BadClips,
    ::testing::Values(
        BadClip{"NotJson", "{\"curves\": [", "malformed JSON"},
        BadClip{"NotAnObject", "[1, 2]", "expected an object"},
        BadClip{"UnknownKey", R"({"curve": []})", "unknown key \"curve\""},
        BadClip{"UnknownProperty", R"({"curves": [{"path": "", "property": "localPos", "keys": [[0, 1]]}]})",
                "unknown property \"localPos\""},
        BadClip{"UnknownComponent", R"({"curves": [{"path": "", "property": "Lamp.power", "keys": [[0, 1]]}]})",
                "no component type \"Lamp\""},
        BadClip{"UnknownField", R"({"curves": [{"path": "", "property": "AnimProbe.power", "keys": [[0, 1]]}]})",
                "has no field \"power\""},
        BadClip{"KeysOutOfOrder", R"({"curves": [{"path": "", "property": "localPosition",
                   "keys": [[0, 0, 0, 0], [0.5, 1, 1, 1], [0.25, 2, 2, 2]]}]})",
                "keys[2]: time 0.25 is not after the previous key's 0.5"},
        BadClip{"WrongValueCount", R"({"curves": [{"path": "", "property": "localPosition", "keys": [[0, 1, 2]]}]})",
                "keys[0]: expected [time, x, y, z] (4 numbers)"},
        BadClip{"NegativeTime", R"({"curves": [{"path": "", "property": "localScale", "keys": [[-0.1, 1, 1, 1]]}]})",
                "negative time"},
        BadClip{"NoKeys", R"({"curves": [{"path": "", "property": "localScale", "keys": []}]})", "non-empty list"},
        BadClip{"MissingPath", R"({"curves": [{"property": "localScale", "keys": [[0, 1, 1, 1]]}]})",
                "curves[0]: missing \"path\""},
        BadClip{"TextValue", R"({"curves": [{"path": "", "property": "localScale", "keys": [[0, 1, "a", 1]]}]})",
                "expected [time, x, y, z] of numbers"},
        BadClip{"SameCurveTwice", R"({"curves": [{"path": "A", "property": "active", "keys": [[0, 1]]},
                   {"path": "A", "property": "active", "keys": [[0, 0]]}]})",
                "already animated by curves[0]"},
        BadClip{"KeyBeyondLength", R"({"length": 0.5, "curves": [{"path": "", "property": "active",
                   "keys": [[0, 1], [1, 0]]}]})",
                "beyond the clip's length"},
        BadClip{"UnknownWrapMode", R"({"wrapMode": "Bounce"})", "\"wrapMode\""},
        BadClip{"EventWithoutName", R"({"events": [{"time": 0.1}]})", "missing \"functionName\""},
        BadClip{"EventNegativeTime", R"({"events": [{"time": -1, "functionName": "Step"}]})", "negative time"},
        BadClip{"VectorFieldNotAnimatable", R"({"curves": [{"path": "", "property": "AnimProbe.offset", "keys": [[0, 1]]}]})",
                "only float and bool fields"},
        BadClip{"MissingFile", nullptr, "cannot be read"}),
    [](const auto& p) { return std::string(p.param.label); });

TEST_F(ClipFolder, OnlyJsonFilesUnderClipsAreClips) {
  // The text is a valid clip, so only the place of the file can be the reason for refusing it.
  Write("scenes/Sneaky.json", kWave);
  // The second path begins with clips/ but climbs out again, so comparing the start of the path is
  // not enough. The third is absolute.
  for (const char* path : {"scenes/Sneaky.json", "clips/../scenes/Sneaky.json", "/etc/passwd"}) {
    ErrorLines errors;
    EXPECT_TRUE(AnimationClip::Load(content, {path}).empty()) << path;
    ASSERT_EQ(errors.lines.size(), 1u) << path;
    EXPECT_THAT(errors.lines[0], HasSubstr(path));
  }
}

// Nothing here calls Play: the clip named in the scene file starts by itself. The first frame
// already advances it, so two frames of 0.25 s bring the head halfway along its one-second way
// from 0 to 1.
TEST_F(ClipFolder, ASceneFilePlaysItsDefaultClip) {
  Write("clips/Bob.json", R"({"wrapMode": "Loop", "curves": [
      {"path": "Head", "property": "localPosition", "keys": [[0, 0, 0, 0], [1, 0, 1, 0]]}]})");
  Write("scenes/Bob.json", R"({"objects": [{"name": "Bob", "children": [{"name": "Head"}],
      "components": [{"type": "Animation", "clip": "clips/Bob.json"}]}]})");
  ContentLibrary library(content);
  // The world is given the library's address, so the library is declared first and outlives it.
  World world(World::Services{nullptr, &library, nullptr, {}});
  AnimationSystem system(world);
  world.LoadSceneNow("Bob");
  world.Frame(0.25);
  world.Frame(0.25);
  EXPECT_FLOAT_EQ(world.Find("Bob/Head")->transform.localPosition().y, 0.5f);
}

// ---- curves -------------------------------------------------------------------------------

TEST(AnimationCurve, InterpolatesLinearlyHoldsAtTheEndsAndStepsFlags) {
  // The position keys begin at 1 so that there is a time before the first key to ask for. Rotation
  // keys are written as Euler angles in degrees, but Evaluate returns them as a quaternion.
  const AnimationClip clip = ClipFromText(R"({"curves": [
      {"path": "", "property": "localPosition", "keys": [[1, 0, 0, 0], [2, 4, -2, 8], [4, 0, 0, 0]]},
      {"path": "", "property": "localRotation", "keys": [[0, 0, 0, 0], [1, 0, 90, 0], [2, 0, -170, 0]]},
      {"path": "", "property": "active", "keys": [[0, 1], [1, 0]]}]})");
  ASSERT_FALSE(clip.empty());
  // A reference into the clip's data, valid as long as the clip handle is held.
  const auto& curves = clip.data()->curves;
  EXPECT_EQ(curves[0].Evaluate(0), Vec4(0)) << "held before the first key";
  // Halfway from (0, 0, 0) to (4, -2, 8). A position uses three of the four numbers and leaves the
  // last at 0.
  EXPECT_EQ(curves[0].Evaluate(1.5f), Vec4(2, -1, 4, 0));
  // Halfway again, on the way back: this span runs from 2 to 4, so the fraction must be taken of
  // two seconds and not of one.
  EXPECT_EQ(curves[0].Evaluate(3), Vec4(2, -1, 4, 0));
  EXPECT_EQ(curves[0].Evaluate(9), Vec4(0)) << "held after the last key";
  // Degrees between the curve's rotation at `t` and a yaw of `degrees`.
  auto offYaw = [&](float t, float degrees) {
    // Evaluate keeps w last, while the Quat constructor takes it first.
    const Vec4 v = curves[1].Evaluate(t);
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped.
    const float dot = std::abs(glm::dot(Quat(v.w, v.x, v.y, v.z), EulerToQuat(Vec3(0, degrees, 0))));
    // Rounding can push the dot product just above 1, where acos would return NaN.
    return glm::degrees(2 * std::acos(std::min(dot, 1.0f)));
  };
  EXPECT_NEAR(offYaw(0.5f, 45), 0, 0.05f);
  // 90 to -170 is 100 degrees the short way, through 180.
  EXPECT_NEAR(offYaw(1.5f, 140), 0, 0.05f);
  EXPECT_EQ(curves[2].Evaluate(0.99f).x, 1) << "a step curve holds until its next key";
  EXPECT_EQ(curves[2].Evaluate(1).x, 0);
  // The length is the latest key of all the curves: the position ends at 4, the rotation at 2 and
  // the flag at 1.
  EXPECT_FLOAT_EQ(clip.length(), 4);
}

// ---- the game's camera clips --------------------------------------------------------------

class CameraClips : public ::testing::TestWithParam<const char*> {};

// Loads the clips from the game's own content and bounds their shape: at rest at both ends, so the
// camera does not jump when one starts or finishes, with a small dip and pitch between.
TEST_P(CameraClips, DipAndComeBackToRest) {
  ErrorLines errors;
  const AnimationClip clip = AnimationClip::Load(SourceContent(), {fmt::format("clips/{}.json", GetParam())});
  // The list is looked at first because a failed load that logged nothing would leave no first
  // line to print.
  ASSERT_FALSE(clip.empty()) << (errors.lines.empty() ? "" : errors.lines[0]);
  EXPECT_EQ(clip.name(), GetParam()) << "the name the player's rig plays it by";
  EXPECT_EQ(clip.wrapMode(), WrapMode::Once);
  EXPECT_GE(clip.length(), 0.3f);
  EXPECT_LE(clip.length(), 0.5f);
  // The checks in the loop run only for curves that exist. These flags make a clip without a
  // position curve, or without a noticeable pitch, fail.
  bool moved = false, pitched = false;
  float lowest = 0;
  for (const AnimationCurve& curve : clip.data()->curves) {
    EXPECT_EQ(curve.path, "") << "on the camera-animation object itself";
    // Rest for a rotation is the identity quaternion, with w last. Everything else is held to
    // zero, so a scale curve resting at 1 would fail here.
    const Vec4 rest = curve.kind == AnimatedProperty::LocalRotation ? Vec4(0, 0, 0, 1) : Vec4(0);
    EXPECT_EQ(curve.Evaluate(0), rest) << curve.property << " starts at rest";
    EXPECT_EQ(curve.Evaluate(clip.length()), rest) << curve.property << " ends at rest";
    // Samples every hundredth of a second, 30 to 50 times for the allowed lengths. The summed
    // steps may miss the exact end, which is why the end is checked separately above.
    for (float t = 0; t <= clip.length(); t += 0.01f) {
      const Vec4 v = curve.Evaluate(t);
      if (curve.kind == AnimatedProperty::LocalPosition) {
        moved = true;
        lowest = std::min(lowest, v.y);
      } else if (curve.kind == AnimatedProperty::LocalRotation) {
        const float pitch = QuatToEuler(Quat(v.w, v.x, v.y, v.z)).x;
        // One sample of more than half a degree, up or down, is enough; the limit of 5 degrees
        // below holds for every sample.
        pitched = pitched || std::abs(pitch) > 0.5f;
        EXPECT_LT(std::abs(pitch), 5.0f) << "a slight pitch";
      }
    }
  }
  EXPECT_TRUE(moved && pitched);
  // The player cross-fades these in over 0.35 s, which softens the first part of the dip.
  EXPECT_LE(lowest, -0.05f);
  // Together with the check above this keeps the lowest point between 0.05 and 0.2 below rest.
  EXPECT_GE(lowest, -0.2f) << "a dip, not a fall";
}

// Each name serves as both the file name under clips/ and the clip name expected, so renaming a
// clip means changing the two together.
INSTANTIATE_TEST_SUITE_P(Animation, CameraClips, ::testing::Values("CameraJump", "CameraLand"));

// ---- the content check --------------------------------------------------------------------

// A scene "Rig" whose object "Rig/Body" plays clips/Reach.json, with a child "Arm" that
// has an AnimProbe.
struct CheckedFolder : ClipFolder {
  // Writes only the scene; the clip it refers to does not exist until a test writes it. The base
  // constructor has made the folders by now.
  CheckedFolder() {
    Write("scenes/Rig.json", R"({"objects": [{"name": "Rig", "children": [{"name": "Body",
        "components": [{"type": "Animation", "clips": ["clips/Reach.json"]}],
        "children": [{"name": "Arm", "components": [{"type": "AnimProbe"}]}, {"name": "Leg"}]}]}]})");
  }
  // Writes a clip with two curves and returns what the content check says, empty when it finds
  // nothing wrong. The first curve fits the scene, so a complaint can only come from the second.
  // The key is put in whole, so the caller supplies its brackets and as many values as the
  // property takes.
  std::string CheckWithCurve(std::string_view path, std::string_view property, std::string_view key) {
    // Doubled braces come out of fmt::format as single ones; the plain pairs take the three
    // arguments.
    Write("clips/Reach.json", fmt::format(R"({{"curves": [
        {{"path": "Arm", "property": "localPosition", "keys": [[0, 1, 2, 3]]}},
        {{"path": "{}", "property": "{}", "keys": [{}]}}]}})",
                                          path, property, key));
    ForgetUnusedClips();  // the file changed: read it again
    return CheckContent(content);
  }
};

// Curve paths start at the object that has the Animation, here "Rig/Body": "Arm" means
// "Rig/Body/Arm", and the empty path means "Rig/Body" itself.
TEST_F(CheckedFolder, PassesCurvesThatFindTheirObjectsAndFields) {
  EXPECT_EQ(CheckWithCurve("Arm", "AnimProbe.intensity", "[0, 1]"), "");
  EXPECT_EQ(CheckWithCurve("", "localScale", "[0, 1, 1, 1]"), "");
}

// Both clip files are well formed and fail only against the scene, so the message names the scene
// as well. In the first case the path leads to no object; in the second "Leg" exists but lacks the
// component.
TEST_F(CheckedFolder, NamesTheFileObjectAndCurveThatFindNothing) {
  EXPECT_THAT(CheckWithCurve("Arm/Hand", "localRotation", "[0, 0, 90, 0]"),
              AllOf(HasSubstr("scenes/Rig.json"), HasSubstr("\"Rig/Body\""), HasSubstr("clips/Reach.json"),
                    HasSubstr("\"Arm/Hand\" localRotation"), HasSubstr("no object")));
  EXPECT_THAT(CheckWithCurve("Leg", "AnimProbe.lit", "[0, true]"),
              AllOf(HasSubstr("scenes/Rig.json"), HasSubstr("\"Leg\" AnimProbe.lit"),
                    HasSubstr("has no component \"AnimProbe\"")));
}

// The key has a time and one value where a position needs three, so the clip is refused by itself,
// before any scene matters.
TEST_F(CheckedFolder, NamesABadClipFile) {
  Write("clips/Reach.json", R"({"curves": [{"path": "Arm", "property": "localPosition", "keys": [[0, 1]]}]})");
  EXPECT_THAT(CheckContent(content), AllOf(HasSubstr("clips/Reach.json"), HasSubstr("keys[0]")));
}

// The clip's text is valid and the file exists; the scene is at fault for pointing outside clips/.
// The fixture's scene file is overwritten to do so.
TEST_F(CheckedFolder, NamesAClipTheSceneCannotLoad) {
  fs::create_directories(root.Path() / "other");
  Write("other/Reach.json", kWave);
  Write("scenes/Rig.json", R"({"objects": [{"name": "Rig",
      "components": [{"type": "Animation", "clip": "other/Reach.json"}]}]})");
  EXPECT_THAT(CheckContent(content), AllOf(HasSubstr("scenes/Rig.json"), HasSubstr("under clips/")));
}

}  // namespace
}  // namespace hw::test
