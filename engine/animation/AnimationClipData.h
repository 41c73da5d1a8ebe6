#pragma once
// What an AnimationClip handle holds, the clip file parser, where clips are loaded from,
// and the content check of clip files and of the objects that play them. The file
// format is described in docs/animation.md.
#include "platform/Animation.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hw {

/// What a curve moves on its object.
enum class AnimatedProperty : std::uint8_t {
  LocalPosition,
  /// Written as Euler degrees, kept and interpolated as quaternions.
  LocalRotation,
  LocalScale,
  /// A step curve: non-zero is active.
  Active,
  /// A registered float or bool field of the object's first component of a type; bool
  /// fields are step curves.
  Field,
};

/// One property of one object over time: keys in time order, linear between them.
struct AnimationCurve {
  /// Relative to the animated object ("" for itself, "Arm/Hand").
  std::string path;
  /// As written in the file: "localPosition", "Light.intensity".
  std::string property;
  AnimatedProperty kind = AnimatedProperty::LocalPosition;
  /// For AnimatedProperty::Field. [Ownership: the registry's, valid for the program's life]
  const ComponentTypeInfo* componentType = nullptr;
  const FieldInfo* field = nullptr;
  /// Strictly increasing, at least one. [Units: seconds of clip time]
  std::vector<float> times;
  /// One per key: x, y, z for positions and scales; a quaternion (x, y, z, w) for
  /// rotations, each on the same side as the one before so neighbours take the short
  /// way; x alone for the active flag and fields.
  std::vector<Vec4> values;

  /// Jumps from key to key instead of interpolating.
  bool isStep() const {
    return kind == AnimatedProperty::Active || (field && field->type.kind == ValueKind::Bool);
  }
  /// The value at `t`, held at the first and last keys outside them. Cost: a binary
  /// search over the keys.
  Vec4 Evaluate(float t) const;
};

struct AnimationClip::Data {
  std::string name;
  AssetRef asset;
  /// [Units: seconds] The file's "length", or the time of its last key or event.
  float length = 0;
  WrapMode wrapMode = WrapMode::Default;
  /// No two curves animate the same property of the same path.
  std::vector<AnimationCurve> curves;
  /// In time order.
  std::vector<AnimationEvent> events;
};

/// Parses the text of a clip file. `defaultName` names the clip when the file gives no
/// "name". On failure returns null and sets `error` to what was wrong, without the file
/// name (the caller adds it).
std::shared_ptr<AnimationClip::Data> ParseAnimationClip(std::string_view text, std::string_view defaultName,
                                                        std::string& error);

/// Drops the loaded clips nothing else holds (at scene changes, or in tests).
void ForgetUnusedClips();
/// The error lines of clip loads that failed since the last call, oldest first.
std::vector<std::string> TakeClipLoadErrors();

/// The content check of every file under clips/ of `root`: the first bad file's path
/// and what is wrong with it; empty when all parse.
std::string CheckClipFiles(const ContentRoot& root);
/// The content check of the Animation components in the trees of `roots`, built from
/// `file`: a clip that failed to load while the file was built, or a curve whose object
/// (or component) is missing below the animated object. Names the file, the object
/// and the curve; empty when all is good. Reads (and clears) TakeClipLoadErrors.
std::string CheckAnimatedObjects(std::span<GameObject* const> roots, const std::string& file);

}  // namespace hw
