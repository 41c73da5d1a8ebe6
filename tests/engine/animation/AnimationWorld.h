#pragma once
// The gtest-free part of the animation fixture, shared with the benchmarks: clips made
// from clip-file text, and a world with the animation backend.
#include "../world/WorldFixture.h"
#include "engine/animation/AnimationClipData.h"
#include "engine/animation/AnimationSystem.h"

#include <string>
#include <string_view>
#include <utility>

namespace hw::test {

/// A clip parsed from clip-file text; an empty clip, with the reason in `error`, when the
/// text is refused.
inline AnimationClip ParseClipText(std::string_view json, std::string_view name, std::string& error) {
  auto data = ParseAnimationClip(json, name, error);
  return data ? AnimationClip(std::move(data)) : AnimationClip();
}

/// A world with the animation backend, advanced by its frames (or by calling
/// `system.Advance` directly).
struct AnimationWorld : WorldFixture {
  AnimationSystem system{world};
};

}  // namespace hw::test
