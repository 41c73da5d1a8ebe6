#pragma once
// Animation scenes built in code: clips written as clip-file text, a world with the
// animation backend driven frame by frame, a probe component with animatable fields and
// event receivers, and a catcher of error lines.
#include "AnimationWorld.h"
#include "platform/Log.h"
#include "support/ErrorLines.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hw::test {

/// A clip parsed from clip-file text; fails the test when the text is refused.
inline AnimationClip ClipFromText(std::string_view json, std::string_view name = "Clip") {
  std::string error;
  AnimationClip clip = ParseClipText(json, name, error);
  EXPECT_TRUE(clip) << error;
  return clip;
}

/// A clip of `length` seconds moving localPosition.x linearly from `from` to `to`.
inline AnimationClip RampClip(std::string_view name, float from, float to, float length = 1,
                              std::string_view extra = "") {
  return ClipFromText(fmt::format(R"({{"name": "{}", "curves": [{{"path": "", "property": "localPosition",
                                      "keys": [[0, {}, 0, 0], [{}, {}, 0, 0]]}}]{}}})",
                                  name, from, length, to, extra),
                      name);
}

/// A field of each animatable kind, and receivers of animation events.
class AnimProbe : public Component {
 public:
  float intensity = 0;
  bool lit = false;
  Vec3 offset{0};  // not animatable: only floats and bools are
  /// Parameters of the "Mark" events received, in order.
  std::vector<int> marks;
  int steps = 0;

  void Mark(int value) { marks.push_back(value); }
  void Step() { ++steps; }

  static void Describe(ComponentType<AnimProbe>& type) {
    type.Field("intensity", &AnimProbe::intensity)
        .Field("lit", &AnimProbe::lit)
        .Field("offset", &AnimProbe::offset)
        .Op("Mark", &AnimProbe::Mark)
        .Op("Step", &AnimProbe::Step);
  }
};

/// A world with the animation backend and one animated object, "Rig", carrying an
/// Animation (not playing automatically) and a probe.
struct AnimationFixture : ::testing::Test, AnimationWorld {
  GameObject& rig = world.CreateObject("Rig");
  Animation& anim = rig.AddComponent<Animation>();
  AnimProbe& probe = rig.AddComponent<AnimProbe>();

  AnimationFixture() { anim.playAutomatically = false; }

  float X() const { return rig.transform.localPosition().x; }
  /// Frames of a quarter second: exact in binary, so clip times land on keys.
  void Quarters(int n) { Frames(n, 0.25); }
};

}  // namespace hw::test
