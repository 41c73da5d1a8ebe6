#pragma once
// Animation: named clips played on an object (Animation) and the parameter-driven state
// machine (Animator).
//
// A clip moves the objects of a tree: each of its curves names a descendant by relative
// path ("" for the animated object itself, "Arm/Hand" for a grandchild) and a property:
// local position, local rotation, local scale, the active flag (a step curve), or a
// registered float or bool field of one of that object's components ("Light.intensity").
// A curve whose object or field is missing is skipped; the content check reports it.
//
// When things happen: animations advance once per frame by the scaled frame time (they
// stand still at time scale 0), after the per-frame calls and timed sequences (frame
// steps 3 and 4) and before the late per-frame calls, so LateUpdate sees this frame's
// pose and may override it. A disabled component, or one on an inactive object, neither
// advances nor poses; its states keep their times.
#include "platform/Assets.h"
#include "platform/Object.h"
#include "platform/Registry.h"
#include "platform/Value.h"

#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hw {

/// What a clip does at its ends.
enum class WrapMode {
  /// Take the wrap mode from higher up: a state from its clip, a clip from its
  /// Animation component, and that from Once.
  Default = 0,
  /// Plays to the end (or, backwards, to the start), then stops; its time goes back to 0.
  Once = 1,
  /// Starts again from the other end.
  Loop = 2,
  /// Turns round at each end.
  PingPong = 3,
  /// Holds the last pose and keeps playing (IsPlaying stays true) until stopped.
  ClampForever = 4,
};

/// What starting a clip stops.
enum class PlayMode {
  /// The other clips on the same layer.
  StopSameLayer = 0,
  /// Every other clip.
  StopAll = 1,
};

/// A call placed on a clip's timeline: when playback passes `time` (forwards or
/// backwards), the message `functionName` is sent to the animated object as
/// GameObject::SendMessage sends it, with `parameter` as its argument (none when empty).
/// A message nobody receives is fine. Events are not sent while a clip is only being
/// faded out.
struct AnimationEvent {
  /// [Units: seconds of clip time] [Limit: 0 to the clip's length]
  float time = 0;
  std::string functionName;
  /// [opt]
  Value parameter;
};

/// A clip asset: named curves over time, and events. See Assets.h for the rules all
/// asset handles share.
class AnimationClip {
 public:
  struct Data;

  AnimationClip() = default;
  /// Engine use: wraps loaded data.
  explicit AnimationClip(std::shared_ptr<const Data> data) : data_(std::move(data)) {}
  /// A clip file under clips/ of the content folder `root`.
  static AnimationClip Load(const ContentRoot& root, const AssetRef& ref);

  bool empty() const { return !data_; }
  explicit operator bool() const { return !empty(); }
  const AssetRef& asset() const;
  /// The name the Animation component knows it by, unless added under another.
  const std::string& name() const;
  /// [Units: seconds] 0 for an empty clip.
  float length() const;
  /// The clip's own wrap mode (WrapMode::Default: take the component's).
  WrapMode wrapMode() const;
  /// In time order.
  std::span<const AnimationEvent> events() const;

  bool operator==(const AnimationClip& other) const { return data_ == other.data_; }
  /// Engine use: the curves and events. Null for an empty clip.
  const Data* data() const { return data_.get(); }

 private:
  std::shared_ptr<const Data> data_;
};

/// The playback state of one clip on one Animation component. Owned by the component;
/// a pointer to it stays valid while the component exists. Fields take effect at the
/// next animation update.
class AnimationState {
 public:
  /// Playback rate; negative plays backwards. 1 is the clip's own speed.
  float speed = 1;
  /// WrapMode::Default takes the clip's, then the component's.
  WrapMode wrapMode = WrapMode::Default;
  /// Higher layers take their share of the pose first; the lower layers share what is
  /// left. Negative layers are allowed.
  int layer = 0;
  /// Share of the pose on its layer. [Limit: 0 to 1] Set by Play and the fades.
  float weight = 0;
  /// Playback position. [Units: seconds of clip time] Setting it jumps there.
  float time = 0;
  /// Playing (advancing and posing). Play, CrossFade and Stop switch it.
  bool enabled = false;

  const std::string& name() const { return name_; }
  const AnimationClip& clip() const { return clip_; }
  /// [Units: seconds]
  float length() const { return clip_.length(); }
  /// `time` as a fraction of the length (1 is the end; beyond 1 for a looping clip after
  /// its first round). 0 for a clip of length 0.
  float normalizedTime() const { return length() > 0 ? time / length() : 0; }
  void SetNormalizedTime(float fraction) { time = fraction * length(); }

  /// Engine use: made by the Animation component for each of its clips.
  AnimationState(std::string name, AnimationClip clip) : name_(std::move(name)), clip_(std::move(clip)) {}

 private:
  std::string name_;
  AnimationClip clip_;
};

/// Plays named clips on its object and the tree below it ("idle", "walk", "die").
///
/// Starting a clip that is not playing starts it from its beginning, or from its end
/// when its speed is negative; starting one that is already playing keeps its time (call
/// Rewind first to restart it). A name the component does not know logs one error naming
/// the object and the clip and plays nothing; the Play and CrossFade calls then return
/// false.
class Animation : public Component {
 public:
  /// The clips it knows, each under its own name. Set in the scene.
  std::vector<AnimationClip> clips;
  /// The clip Play() without a name plays. [opt]
  AnimationClip clip;
  /// Starts `clip` when the component is first enabled.
  bool playAutomatically = true;
  /// For states whose own and clip's wrap modes are WrapMode::Default.
  WrapMode wrapMode = WrapMode::Default;

  /// Starts the default clip at full weight, at once (no fade).
  bool Play(PlayMode mode = PlayMode::StopSameLayer);
  /// Starts the named clip at full weight, at once, stopping others as `mode` says.
  bool Play(std::string_view name, PlayMode mode = PlayMode::StopSameLayer);
  /// Fades the named clip in to full weight over `fadeLength` and the clips that `mode`
  /// stops out over the same time. [Units: seconds] [Limit: >= 0]; 0 is a cut.
  bool CrossFade(std::string_view name, float fadeLength = 0.3f, PlayMode mode = PlayMode::StopSameLayer);
  /// Fades the named clip to `targetWeight` over `fadeLength`, leaving the others
  /// playing. [Limit: 0 to 1] for the weight.
  bool Blend(std::string_view name, float targetWeight = 1, float fadeLength = 0.3f);
  /// Puts the clip back to its start (its end when its speed is negative), playing or
  /// not.
  void Rewind(std::string_view name);
  /// Rewinds every clip.
  void Rewind();
  /// Stops the clip at once; its time goes back to 0.
  void Stop(std::string_view name);
  /// Stops every clip.
  void Stop();
  /// Whether the named clip is playing (fading out counts).
  bool IsPlaying(std::string_view name) const;
  /// Whether any clip is playing.
  bool isPlaying() const;
  /// Poses the tree from the current states now, without advancing time.
  void Sample();
  /// Takes the pose the objects are in now (as a ragdoll's bodies left them, or as game
  /// code put them) as a clip of its own: every position, rotation and scale that one of
  /// the component's clips moves, held where it is. The clip is added under `name`
  /// (replacing a clip of that name) and played at full weight at once, stopping the
  /// others as `mode` says; a CrossFade that follows then starts from this pose without
  /// a jump ("standup" after lying as a ragdoll). The clip holds (ClampForever) until a
  /// fade or Stop ends it.
  void CapturePose(std::string name = "pose", PlayMode mode = PlayMode::StopAll);

  /// The state of the named clip; null when the component has no such clip (check
  /// before use: a scene may lack an optional clip).
  AnimationState* GetState(std::string_view name);
  const AnimationState* GetState(std::string_view name) const;
  /// Every state, in the order the clips were added (`clips` first).
  std::vector<AnimationState*> states();
  /// Adds `clip` under `name` (replacing a clip of that name).
  void AddClip(const AnimationClip& clip, std::string name);
  int GetClipCount() const;

  Animation();
  ~Animation() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

  static void Describe(ComponentType<Animation>& type);

  /// Engine use: the states, their fades and the curves bound to objects of the tree.
  struct Runtime;

 private:
  friend class AnimationSystem;
  std::unique_ptr<Runtime> rt_;
};

/// A state machine asset: named states (each plays a clip or a blend of clips), the
/// transitions between them, and the parameters (floats, ints, bools, triggers) that
/// the transitions test. See Assets.h for the rules all asset handles share.
class AnimatorController {
 public:
  struct Data;

  AnimatorController() = default;
  /// Engine use: wraps loaded data.
  explicit AnimatorController(std::shared_ptr<const Data> data) : data_(std::move(data)) {}
  /// A controller file under the content folder `root`.
  static AnimatorController Load(const ContentRoot& root, const AssetRef& ref);

  bool empty() const { return !data_; }
  explicit operator bool() const { return !empty(); }
  const AssetRef& asset() const;
  bool operator==(const AnimatorController& other) const { return data_ == other.data_; }

 private:
  friend class Animator;
  std::shared_ptr<const Data> data_;
};

/// Plays a state machine on its object and the tree below it, driven by parameters the
/// game sets ("Walk", "Run", "Attacking"). Transitions are tested at each animation
/// update, so a parameter set in Update shows in this frame's pose.
///
/// A parameter name the controller does not have logs one error naming the object and
/// the parameter (once per name) and changes nothing; getters then return 0 or false.
/// A parameter set with the wrong kind (SetBool on a float) is treated the same way.
class Animator : public Component {
 public:
  /// The state machine. An empty one poses nothing.
  AnimatorController controller;
  /// Playback rate of every state; 0 freezes the pose. [Limit: >= 0]
  float speed = 1;
  /// The name of the first layer's current state (the one being faded to during a
  /// transition); empty before the controller has started. Read-only: scripts and tests
  /// read it; setting it changes nothing.
  std::string currentState;

  void SetFloat(std::string_view name, float value);
  void SetInteger(std::string_view name, int value);
  void SetBool(std::string_view name, bool value);
  /// Sets a trigger: it stays set until a transition uses it up, or ResetTrigger.
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  float GetFloat(std::string_view name) const;
  int GetInteger(std::string_view name) const;
  bool GetBool(std::string_view name) const;

  /// Jumps to the named state at once, on `layer` (-1: the first layer that has a state
  /// of that name), at `normalizedTime` of its length (NaN: from its start, or where it
  /// is when it is already the current state). An unknown state logs an error naming the
  /// object and the state and changes nothing.
  void Play(std::string_view stateName, int layer = -1,
            float normalizedTime = std::numeric_limits<float>::quiet_NaN());
  /// Whether `layer`'s current state has this name (a state left by a running transition
  /// still counts until the transition ends).
  bool IsInState(std::string_view stateName, int layer = 0) const;

  /// The forms scenes, scripts and animation events call (names as text).
  void SetBoolNamed(std::string name, bool value) { SetBool(name, value); }
  void SetTriggerNamed(std::string name) { SetTrigger(name); }
  void PlayNamed(std::string stateName) { Play(stateName); }

  Animator();
  ~Animator() override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  /// Tests the transitions that wait for their state's exit time.
  void Update() override;

  static void Describe(ComponentType<Animator>& type);

  /// Engine use: the parameters, the current state and the clip player it drives.
  struct Runtime;

 private:
  std::unique_ptr<Runtime> rt_;
};

}  // namespace hw
