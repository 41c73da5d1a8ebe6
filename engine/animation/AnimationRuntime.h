#pragma once
// Inside an Animation component: its states with their fades, the curves of their clips
// bound to objects of the tree (one channel per animated property of an object), and
// the blend of the states into one pose. Used by Animation.cpp and AnimationSystem.cpp.
#include "engine/animation/AnimationClipData.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace hw {

class AnimationSystem;

struct Animation::Runtime {
  /// One animated property of one object, shared by every curve that moves it.
  struct Channel {
    GameObject* object = nullptr;
    AnimatedProperty kind = AnimatedProperty::LocalPosition;
    const ComponentTypeInfo* componentType = nullptr;
    const FieldInfo* field = nullptr;
    /// The value before this component first posed it: the share of the pose that no
    /// state claims goes to it, so a fade in starts from where the object was.
    Vec4 rest{0};
    // Scratch of one pose.
    Vec4 layerSum{0};
    float layerWeight = 0;
    Vec4 total{0};
    float remaining = 1;
    std::uint32_t layerMark = 0;
    std::uint32_t poseMark = 0;
  };

  struct Slot {
    std::unique_ptr<AnimationState> state;
    float fadeTarget = 1;
    /// [Units: weight per scaled second]
    float fadeRate = 0;
    bool fading = false;
    /// Stop once the weight reaches 0 (a fade out by CrossFade).
    bool stopWhenFaded = false;
    /// Events at the time it starts from count as passed.
    bool fresh = false;
    /// A Once clip reached its end this update: pose it there, then stop.
    bool finishing = false;
    /// `time` after the last update; another value means game code moved it.
    float lastTime = 0;
    /// Per curve of the clip: its channel, or -1 when its object or component is missing.
    std::vector<int> channelOf;
  };

  struct PendingEvent {
    double at = 0;
    double round = 0;  // of a looping clip
    const AnimationEvent* event = nullptr;
    AnimationClip keep;  // the event lives in the clip's data
  };

  std::vector<Slot> slots;
  std::vector<Channel> channels;
  AnimationSystem* registeredWith = nullptr;

  /// Brings `slots` in step with the component's `clips` and `clip` (new ones get a state).
  void EnsureStates(const Animation& self);
  Slot* Find(std::string_view name);
  /// Logs one error naming the object and the clip when there is no such clip.
  Slot* FindOrComplain(const Animation& self, std::string_view name);
  void Put(const AnimationClip& clip, std::string name);

  void StartSlot(Slot& slot);
  void StopSlot(Slot& slot);
  void RewindSlot(Slot& slot);
  /// Moves the weight to `target` over `seconds` (at once when not above 0).
  void FadeTo(Slot& slot, float target, float seconds, bool stopWhenFaded);
  /// Play (fade 0) and CrossFade: the others `mode` names go, this one comes in.
  void PlaySlot(Slot& slot, PlayMode mode, float fade);

  /// Advances every playing state by `deltaTime`, poses, stops what ended and sends the
  /// events passed. [Units: scaled seconds]
  void Update(Animation& self, float deltaTime, std::uint64_t generation);
  void Sample(Animation& self);
  /// The current values of the bound transform channels as a clip of one key.
  AnimationClip Snapshot(Animation& self, std::string name);

  void BindIfStale(Animation& self);

 private:
  void Bind(Animation& self);
  void AdvanceSlot(const Animation& self, Slot& slot, float deltaTime);
  void Pose(const Animation& self);
  void SendEvents(Animation& self);

  // What the component's lists held when states were last made from them.
  std::vector<AnimationClip> seenClips_;
  AnimationClip seenDefault_;
  bool bindDirty_ = true;
  std::uint64_t boundGeneration_ = 0;
  std::uint32_t poseMark_ = 0;
  std::uint32_t layerMark_ = 0;
  std::vector<int> order_;
  std::vector<int> touched_;
  std::vector<int> layerTouched_;
  std::vector<PendingEvent> events_;
};

}  // namespace hw
