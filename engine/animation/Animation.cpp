/*
 * Plays clips on an object and its children by blending the curves of all running states into one
 * value per animated property. Each clip has a slot holding its state, its fade and the indices of
 * the channels its curves drive; a channel is one property of one object, shared by every clip
 * that moves it. An update picks up newly listed clips, rebinds curves if objects or clips
 * changed, advances times and fades, writes the pose, stops finished states and last sends the
 * events passed. The public calls mostly change slots, and the effect shows at the next update or
 * Sample.
 */
#include "engine/animation/AnimationRuntime.h"
#include "engine/animation/AnimationSystem.h"
#include "engine/render/ModelNodes.h"
#include "platform/Log.h"
#include "platform/World.h"

#include <algorithm>
#include <cmath>

namespace hw {

namespace {

using Runtime = Animation::Runtime;

// More rounds of a looping clip than this in one update (a tiny clip, a huge step) send
// each event only this often.
constexpr int kMaxRoundsPerUpdate = 8;

// Matches the exact type by its type record; a component of a derived type is not found.
Component* FirstOfType(const GameObject& object, const ComponentTypeInfo* type) {
  for (const auto& c : object.components()) {
    if (c->typeInfo() == type) return c.get();
  }
  return nullptr;
}

// Vec4 keeps w last while the Quat constructor takes it first, hence the reordering in both
// directions.
Vec4 FromQuat(Quat q) { return Vec4(q.x, q.y, q.z, q.w); }
Quat ToQuat(Vec4 v) { return Quat(v.w, v.x, v.y, v.z); }

Vec4 ReadCurrent(const Runtime::Channel& ch) {
  const Transform& t = ch.object->transform;
  switch (ch.kind) {
    case AnimatedProperty::LocalPosition: return Vec4(t.localPosition(), 0);
    case AnimatedProperty::LocalRotation: return FromQuat(t.localRotation());
    case AnimatedProperty::LocalScale: return Vec4(t.localScale(), 0);
    case AnimatedProperty::Active: return Vec4(ch.object->activeSelf() ? 1.0f : 0.0f, 0, 0, 0);
    case AnimatedProperty::Field: {
      const Component* c = FirstOfType(*ch.object, ch.componentType);
      // A missing component, or a value that is neither bool nor number, reads as zero.
      const Value v = c ? ch.field->get(*c) : Value();
      if (const bool* b = v.get<bool>()) return Vec4(*b ? 1.0f : 0.0f, 0, 0, 0);
      if (const double* d = v.get<double>()) return Vec4(static_cast<float>(*d), 0, 0, 0);
      return Vec4(0);
    }
  }
  return Vec4(0);
}

// Where the unclaimed share of a pose goes: a model's node rests in the model's pose,
// anything else where it was when first animated.
Vec4 RestOf(const Runtime::Channel& ch) {
  Vec4 rest;
  if (const auto* node = ch.object->GetComponent<ModelNode>(); node && node->RestValue(static_cast<int>(ch.kind), rest)) {
    return rest;
  }
  return ReadCurrent(ch);
}

void Write(const Runtime::Channel& ch, Vec4 v) {
  Transform& t = ch.object->transform;
  switch (ch.kind) {
    case AnimatedProperty::LocalPosition: t.SetLocalPosition(Vec3(v)); break;
    case AnimatedProperty::LocalRotation: t.SetLocalRotation(ToQuat(v)); break;
    case AnimatedProperty::LocalScale: t.SetLocalScale(Vec3(v)); break;
    case AnimatedProperty::Active: {
      // A switch blended between clips counts as on from one half up. SetActive is called on a
      // change alone, so a steady curve does not toggle the object every frame.
      const bool active = v.x >= 0.5f;
      if (ch.object->activeSelf() != active) ch.object->SetActive(active);
      break;
    }
    case AnimatedProperty::Field:
      if (Component* c = FirstOfType(*ch.object, ch.componentType)) {
        if (ch.field->type.kind == ValueKind::Bool) {
          ch.field->set(*c, Value(v.x >= 0.5f));
        } else {
          ch.field->set(*c, Value(static_cast<double>(v.x)));
        }
      }
      break;
  }
}

// The most specific setting wins: the state's, then the clip's, then the component's. With Default
// in all three the clip plays once.
WrapMode EffectiveWrap(const Animation& self, const AnimationState& s) {
  if (s.wrapMode != WrapMode::Default) return s.wrapMode;
  if (s.clip().wrapMode() != WrapMode::Default) return s.clip().wrapMode();
  if (self.wrapMode != WrapMode::Default) return self.wrapMode;
  return WrapMode::Once;
}

// Where in the clip a state's time poses.
float SampleTime(WrapMode wrap, float time, float length) {
  // Written as a negation so that a NaN length is caught too; a zero length would make fmod return
  // NaN.
  if (!(length > 0)) return 0;
  switch (wrap) {
    case WrapMode::Loop: {
      const float m = std::fmod(time, length);
      // fmod keeps the sign of the time: in a clip of 2 seconds, -0.5 gives -0.5 and is moved to
      // 1.5.
      return m < 0 ? m + length : m;
    }
    case WrapMode::PingPong: {
      float m = std::fmod(time, 2 * length);
      if (m < 0) m += 2 * length;
      // The second half of the double period runs back: with length 2, time 3 poses at 1, and time
      // 5 wraps to 1 on the way out again.
      return m > length ? 2 * length - m : m;
    }
    case WrapMode::Default:
    case WrapMode::Once:
    case WrapMode::ClampForever: break;
  }
  return std::clamp(time, 0.0f, length);
}

// The events a state passed going from `from` to `to` (its own time, unwrapped), in the
// order playback met them. `from` itself counts only when the state started there.
void CollectEvents(const AnimationClip& clip, WrapMode wrap, double from, double to, bool inclusive,
                   std::vector<Runtime::PendingEvent>& out) {
  const double length = clip.length();
  const bool forward = to > from;
  const double lo = std::min(from, to);
  const double hi = std::max(from, to);
  // Events of slots advanced earlier stay in front; the sort at the end starts from here and
  // leaves them alone.
  const size_t first = out.size();
  for (const AnimationEvent& e : clip.events()) {
    // An event recurs at `at + k * period` for every whole k (once, without a period).
    auto occurrences = [&](double at, double period) {
      if (!(period > 0)) {
        if (at == from ? inclusive : at >= lo && at <= hi) out.push_back({at, 0, &e, clip});
        return;
      }
      // Where rounds meet, the start the state begins at belongs to the round it plays
      // into: forwards the one starting there, backwards the one ending there.
      const double startRound = forward ? std::floor(from / period) : std::ceil(from / period) - 1;
      // The whole rounds whose occurrence falls inside the step. For length 2, an event at 0.5 and
      // a step from 1.8 to 4.6, k runs from 1 to 2, giving 2.5 and 4.5.
      const double kFirst = std::ceil((lo - at) / period);
      const double kLast = std::floor((hi - at) / period);
      int rounds = 0;
      for (double k = kFirst; k <= kLast && rounds < kMaxRoundsPerUpdate; ++k, ++rounds) {
        const double x = at + k * period;
        // An occurrence exactly at `from` was the end of the previous step and was sent then;
        // sending it again would double it. Only a fresh start lets it through.
        if (x == from && !(inclusive && k == startRound)) continue;
        out.push_back({x, k, &e, clip});
      }
    };
    switch (wrap) {
      case WrapMode::Loop: occurrences(e.time, length); break;
      case WrapMode::PingPong:
        // Once on the way out and once on the way back; at either end the two are one.
        occurrences(e.time, 2 * length);
        // With length 2, an event at 0.5 is met at 0.5 and at 3.5 of each 4 second period. At 0 or
        // 2 both formulas name the same moment, so the second is left out.
        if (e.time > 0 && e.time < length) occurrences(2 * length - e.time, 2 * length);
        break;
      case WrapMode::Default:
      case WrapMode::Once:
      case WrapMode::ClampForever: occurrences(e.time, 0); break;
    }
  }
  // Where rounds meet, the end of one comes before the start of the next.
  std::stable_sort(out.begin() + static_cast<long>(first), out.end(),
                   [forward](const Runtime::PendingEvent& a, const Runtime::PendingEvent& b) {
                     if (a.at != b.at) return forward ? a.at < b.at : a.at > b.at;
                     return forward ? a.round < b.round : a.round > b.round;
                   });
}

// Negative, infinite and NaN fade times become 0, which FadeTo treats as an immediate change.
float Sanitize(float seconds) { return std::isfinite(seconds) && seconds > 0 ? seconds : 0.0f; }

}  // namespace

// ---- states ------------------------------------------------------------------------------

void Runtime::EnsureStates(const Animation& self) {
  const bool same = self.clip == seenDefault_ && self.clips == seenClips_;
  if (same) return;
  // Only clips new to the lists: one replaced by AddClip under its name stays replaced.
  auto addIfNew = [&](const AnimationClip& clip) {
    if (clip.empty() || clip == seenDefault_ || std::find(seenClips_.begin(), seenClips_.end(), clip) != seenClips_.end()) {
      return;
    }
    // A clip that already has a slot, perhaps under another name given to AddClip, gets no second
    // one. This also covers duplicates within the list and a default clip that is listed too.
    for (const Slot& s : slots) {
      if (s.state->clip() == clip) return;
    }
    Put(clip, clip.name());
  };
  for (const AnimationClip& c : self.clips) addIfNew(c);
  addIfNew(self.clip);
  seenClips_ = self.clips;
  seenDefault_ = self.clip;
}

void Runtime::Put(const AnimationClip& clip, std::string name) {
  // The slot's curve-to-channel indices belong to the old clip, or do not exist yet, so the next
  // update must bind.
  bindDirty_ = true;
  for (Slot& s : slots) {
    if (s.state->name() != name) continue;
    // Replaced in place: pointers to the state stay valid.
    *s.state = AnimationState(std::move(name), clip);
    std::unique_ptr<AnimationState> state = std::move(s.state);
    // Clears the fade, event and binding data of the old clip while the state object itself is
    // carried over.
    s = Slot{};
    s.state = std::move(state);
    return;
  }
  Slot& s = slots.emplace_back();
  s.state = std::make_unique<AnimationState>(std::move(name), clip);
}

Runtime::Slot* Runtime::Find(std::string_view name) {
  for (Slot& s : slots) {
    if (s.state->name() == name) return &s;
  }
  return nullptr;
}

Runtime::Slot* Runtime::FindOrComplain(const Animation& self, std::string_view name) {
  if (Slot* s = Find(name)) return s;
  std::string known;
  for (const Slot& s : slots) known += (known.empty() ? "\"" : ", \"") + s.state->name() + "\"";
  log::Error("{}: Animation: no clip named \"{}\" ({})", self.gameObject().Path(), name,
             known.empty() ? std::string("it has no clips") : "it has " + known);
  return nullptr;
}

// A state already running keeps its time, so playing a clip again does not restart it. The weight
// is left to the FadeTo that follows.
void Runtime::StartSlot(Slot& slot) {
  AnimationState& s = *slot.state;
  if (s.enabled) return;
  s.enabled = true;
  RewindSlot(slot);
}

void Runtime::RewindSlot(Slot& slot) {
  AnimationState& s = *slot.state;
  // A clip with negative speed starts at its end and runs towards 0.
  s.time = s.speed < 0 ? s.length() : 0.0f;
  // Keeping lastTime equal to the time tells AdvanceSlot that game code has not moved it; `fresh`
  // lets events at the starting time be sent.
  slot.lastTime = s.time;
  slot.fresh = true;
  slot.finishing = false;
}

void Runtime::StopSlot(Slot& slot) {
  AnimationState& s = *slot.state;
  s.enabled = false;
  s.time = 0;
  s.weight = 0;
  slot.lastTime = 0;
  // Back to 1, since a target of 0 marks a state as fading out and would silence its events if
  // game code enabled it directly.
  slot.fadeTarget = 1;
  slot.fading = slot.stopWhenFaded = slot.fresh = slot.finishing = false;
}

void Runtime::FadeTo(Slot& slot, float target, float seconds, bool stopWhenFaded) {
  AnimationState& s = *slot.state;
  slot.fadeTarget = target;
  // Stopping applies to a fade down to nothing; with any higher target the state must go on
  // playing.
  slot.stopWhenFaded = stopWhenFaded && target <= 0;
  const float gap = std::abs(target - s.weight);
  if (!(seconds > 0) || !(gap > 0)) {
    s.weight = target;
    slot.fading = false;
    if (slot.stopWhenFaded) StopSlot(slot);
    return;
  }
  // The rate comes from the distance still to go, so the fade takes the full time wherever it
  // starts: from 0.25 to 1 in 0.5 seconds is 1.5 per second.
  slot.fadeRate = gap / seconds;
  slot.fading = true;
}

// Fades out the competing states, those of the same layer or all of them, while this one fades in.
// With a fade of 0 the others stop here and now. A state caught fading out is revived from its
// present time and weight, because the last FadeTo cancels its pending stop.
void Runtime::PlaySlot(Slot& slot, PlayMode mode, float fade) {
  const int layer = slot.state->layer;
  for (Slot& other : slots) {
    if (&other == &slot || !other.state->enabled) continue;
    if (mode == PlayMode::StopAll || other.state->layer == layer) FadeTo(other, 0, fade, true);
  }
  StartSlot(slot);
  FadeTo(slot, 1, fade, false);
  // A curve that found nothing may find its object now (a child made since).
  const auto* data = slot.state->clip().data();
  // A size mismatch means the slot has not been bound to this clip yet; -1 marks a curve without a
  // target.
  if (slot.channelOf.size() != data->curves.size() ||
      std::find(slot.channelOf.begin(), slot.channelOf.end(), -1) != slot.channelOf.end()) {
    bindDirty_ = true;
  }
}

// ---- binding -------------------------------------------------------------------------------

void Runtime::Bind(Animation& self) {
  std::vector<Channel> old;
  old.swap(channels);
  GameObject& root = self.gameObject();
  for (Slot& slot : slots) {
    const auto& curves = slot.state->clip().data()->curves;
    slot.channelOf.assign(curves.size(), -1);
    for (size_t k = 0; k < curves.size(); ++k) {
      const AnimationCurve& curve = curves[k];
      GameObject* target = curve.path.empty() ? &root : root.FindChild(curve.path);
      if (!target || (curve.componentType && !FirstOfType(*target, curve.componentType))) continue;
      auto same = [&](const Channel& ch) { return ch.object == target && ch.kind == curve.kind && ch.field == curve.field; };
      auto at = std::find_if(channels.begin(), channels.end(), same);
      if (at == channels.end()) {
        Channel ch;
        ch.object = target;
        ch.kind = curve.kind;
        ch.componentType = curve.componentType;
        ch.field = curve.field;
        const auto before = std::find_if(old.begin(), old.end(), same);
        // The rest value survives a rebind. Reading it again now could take a half-blended pose
        // for the rest pose, and later fades would settle there.
        ch.rest = before != old.end() ? before->rest : RestOf(ch);
        channels.push_back(ch);
        at = channels.end() - 1;
      }
      // An index, not a pointer, because `channels` can move its elements as it grows.
      slot.channelOf[k] = static_cast<int>(at - channels.begin());
    }
  }
  bindDirty_ = false;
}

// ---- one update ----------------------------------------------------------------------------

void Runtime::AdvanceSlot(const Animation& self, Slot& slot, float deltaTime) {
  AnimationState& s = *slot.state;
  if (!std::isfinite(s.time)) s.time = 0;
  if (s.time != slot.lastTime) slot.fresh = true;  // game code set the time: it starts from there
  const float length = s.length();
  const WrapMode wrap = EffectiveWrap(self, s);
  float delta = deltaTime * s.speed;
  if (!std::isfinite(delta)) delta = 0;
  const float from = s.time;
  float to = from + delta;
  // A clip played once is held exactly at its end and only marked here; Update stops it after Pose
  // has shown that last frame. The other modes let the time run on, and SampleTime maps it into
  // the clip.
  if (wrap == WrapMode::Once && ((delta > 0 && to >= length) || (delta < 0 && to <= 0))) {
    to = delta > 0 ? length : 0.0f;
    slot.finishing = true;
  }
  s.time = to;
  if (delta != 0) {
    // A state on its way out, or already faded to 0, sends no events, so a clip being replaced
    // does not trigger its remaining effects.
    const bool fadingOut = slot.fadeTarget <= 0 && (slot.fading || s.weight <= 0);
    if (!fadingOut && !s.clip().events().empty()) CollectEvents(s.clip(), wrap, from, to, slot.fresh, events_);
    // With no movement, as at speed 0 or in a zero step, the mark is kept, so an event at the
    // start is still sent once time moves.
    slot.fresh = false;
  }
  if (slot.fading) {
    const float step = slot.fadeRate * deltaTime;
    // Clamping to the target avoids overshoot and makes the equality test below exact. Fades
    // follow deltaTime alone; the state's speed does not alter them.
    s.weight = s.weight < slot.fadeTarget ? std::min(slot.fadeTarget, s.weight + step)
                                          : std::max(slot.fadeTarget, s.weight - step);
    if (s.weight == slot.fadeTarget) slot.fading = false;
  }
  slot.lastTime = s.time;
}

// Layers are served from the top, each taking its weight from what is left, and the rest value
// fills the remainder. Example: a state at 0.3 on layer 1 leaves 0.7; two at 0.5 on layer 0 sum to
// 1 and take 0.35 each, leaving nothing for rest. With a single state at 0.25, rest keeps 0.75.
void Runtime::Pose(const Animation& self) {
  order_.clear();
  for (size_t i = 0; i < slots.size(); ++i) {
    const AnimationState& s = *slots[i].state;
    // A state whose fade out ends in this update still poses (at weight 0): the share it
    // gave up goes to the rest value, rather than the last blended pose being left there.
    if (s.enabled && (s.weight > 0 || slots[i].stopWhenFaded)) order_.push_back(static_cast<int>(i));
  }
  // Higher layers first; within a layer, the order the clips were added.
  std::stable_sort(order_.begin(), order_.end(),
                   [this](int a, int b) { return slots[static_cast<size_t>(a)].state->layer > slots[static_cast<size_t>(b)].state->layer; });
  // Raising the marks replaces clearing every channel: a channel whose mark is old resets itself
  // when a curve first reaches it in this pose or layer.
  ++poseMark_;
  touched_.clear();
  for (size_t i = 0; i < order_.size();) {
    const int layer = slots[static_cast<size_t>(order_[i])].state->layer;
    ++layerMark_;
    layerTouched_.clear();
    for (; i < order_.size() && slots[static_cast<size_t>(order_[i])].state->layer == layer; ++i) {
      const Slot& slot = slots[static_cast<size_t>(order_[i])];
      const AnimationState& s = *slot.state;
      const float weight = std::min(s.weight, 1.0f);
      const float t = SampleTime(EffectiveWrap(self, s), s.time, s.length());
      const auto& curves = s.clip().data()->curves;
      const size_t n = std::min(curves.size(), slot.channelOf.size());
      for (size_t k = 0; k < n; ++k) {
        const int c = slot.channelOf[k];
        if (c < 0) continue;
        Channel& ch = channels[static_cast<size_t>(c)];
        Vec4 v = curves[k].Evaluate(t);
        if (ch.poseMark != poseMark_) {
          ch.poseMark = poseMark_;
          ch.total = Vec4(0);
          ch.remaining = 1;
          touched_.push_back(c);
        }
        if (ch.layerMark != layerMark_) {
          ch.layerMark = layerMark_;
          ch.layerSum = Vec4(0);
          ch.layerWeight = 0;
          layerTouched_.push_back(c);
        }
        // q and -q are one rotation: blend them on the rest pose's side.
        if (ch.kind == AnimatedProperty::LocalRotation && glm::dot(v, ch.rest) < 0) v = -v;
        ch.layerSum += weight * v;
        ch.layerWeight += weight;
      }
    }
    // The layer takes its share of what the layers above left; weights above 1 in sum
    // are shares of the layer's whole.
    for (int c : layerTouched_) {
      Channel& ch = channels[static_cast<size_t>(c)];
      if (!(ch.layerWeight > 0)) continue;  // only states at weight 0: nothing to share
      // The weighted average within the layer: two states at weight 1 count half each, and
      // together take one whole share, not two.
      Vec4 value = ch.layerSum / ch.layerWeight;
      if (ch.kind == AnimatedProperty::LocalRotation) {
        // Opposed rotations can cancel to almost nothing, which cannot be normalised; the rest
        // rotation stands in.
        const float len = glm::length(value);
        value = len > 1e-6f ? value / len : ch.rest;
      }
      const float share = ch.remaining * std::min(ch.layerWeight, 1.0f);
      ch.total += share * value;
      ch.remaining = std::max(0.0f, ch.remaining - share);
    }
  }
  // Channels that no posing state reaches are not written, so the objects keep their last values
  // and other code may move them.
  for (int c : touched_) {
    const Channel& ch = channels[static_cast<size_t>(c)];
    Write(ch, ch.total + ch.remaining * ch.rest);
  }
}

void Runtime::SendEvents(Animation& self) {
  if (events_.empty()) return;
  // A receiver may play, stop or add clips: send from a list of our own.
  std::vector<PendingEvent> events;
  events.swap(events_);
  GameObject& object = self.gameObject();
  for (const PendingEvent& e : events) object.SendMessage(e.event->functionName, e.event->parameter);
}

// For callers outside the regular update: a changed generation means channel object pointers may
// be stale, so they must not be used before a new Bind.
void Runtime::BindIfStale(Animation& self) {
  const AnimationSystem* system = AnimationSystem::Of(self.world());
  // Without a backend nobody says when objects went: bind afresh each time.
  if (!system || bindDirty_ || boundGeneration_ != system->generation()) {
    Bind(self);
    if (system) boundGeneration_ = system->generation();
  }
}

// The order matters. Binding comes before anything touches channels, posing before stopping, since
// StopSlot resets time and weight, and events last. A clip of 1 second played once, at 0.95 with a
// step of 0.1, is set to 1, posed there and then stopped; its end pose stays on the objects.
void Runtime::Update(Animation& self, float deltaTime, std::uint64_t generation) {
  EnsureStates(self);
  if (bindDirty_ || boundGeneration_ != generation) {
    Bind(self);
    boundGeneration_ = generation;
  }
  events_.clear();
  for (Slot& slot : slots) {
    if (slot.state->enabled) AdvanceSlot(self, slot, deltaTime);
  }
  Pose(self);
  for (Slot& slot : slots) {
    if (slot.state->enabled && (slot.finishing || (slot.stopWhenFaded && !slot.fading))) StopSlot(slot);
  }
  // Finished states are already stopped here, so a receiver that plays the same clip again starts
  // it from the beginning and is not stopped afterwards.
  SendEvents(self);
}

// Writes the pose for the present times and weights; no time passes, no fade moves and no event is
// sent.
void Runtime::Sample(Animation& self) {
  EnsureStates(self);
  // Without a backend nobody says when objects went: bind afresh each time.
  Bind(self);
  if (const AnimationSystem* system = AnimationSystem::Of(self.world())) boundGeneration_ = system->generation();
  Pose(self);
}

// Turns the current local transforms into a clip of constant curves. It covers the transform
// channels the clips already drive plus all model nodes; active flags and component fields are not
// captured.
AnimationClip Runtime::Snapshot(Animation& self, std::string name) {
  EnsureStates(self);
  BindIfStale(self);
  auto data = std::make_shared<AnimationClip::Data>();
  data->name = name;
  data->wrapMode = WrapMode::ClampForever;
  GameObject& root = self.gameObject();
  auto add = [&](GameObject& object, AnimatedProperty kind) {
    Channel ch;
    ch.object = &object;
    ch.kind = kind;
    AnimationCurve curve;
    // Builds the path upwards from the object, giving "Arm/Hand" for Hand under Arm. The root
    // itself gets an empty path, which Bind resolves back to the root.
    for (const GameObject* at = &object; at && at != &root; at = at->parent()) {
      curve.path = curve.path.empty() ? at->name() : at->name() + "/" + curve.path;
    }
    // A node both animated and part of a model is offered twice; the first curve is kept.
    const bool known = std::any_of(data->curves.begin(), data->curves.end(), [&](const AnimationCurve& c) {
      return c.path == curve.path && c.kind == kind;
    });
    if (known) return;
    curve.kind = kind;
    curve.property = kind == AnimatedProperty::LocalPosition   ? "localPosition"
                     : kind == AnimatedProperty::LocalRotation ? "localRotation"
                                                               : "localScale";
    // One key at time 0 holds for any time, and ClampForever keeps the state from ending by
    // itself.
    curve.times = {0};
    curve.values = {ReadCurrent(ch)};
    data->curves.push_back(std::move(curve));
  };
  constexpr AnimatedProperty kTransform[] = {AnimatedProperty::LocalPosition, AnimatedProperty::LocalRotation,
                                             AnimatedProperty::LocalScale};
  for (const Channel& ch : channels) {
    if (std::find(std::begin(kTransform), std::end(kTransform), ch.kind) != std::end(kTransform)) add(*ch.object, ch.kind);
  }
  // Every node of a model below, also those no clip moves: a ragdoll moves them all, and
  // the clip that takes over must bring each back (to the model's rest pose at least).
  for (const ModelRenderer* renderer : root.GetComponentsInChildren<ModelRenderer>(true)) {
    for (GameObject* node : renderer->nodeObjects()) {
      if (!node) continue;
      for (AnimatedProperty kind : kTransform) add(*node, kind);
    }
  }
  return AnimationClip(std::shared_ptr<const AnimationClip::Data>(std::move(data)));
}

// ---- the component -----------------------------------------------------------------------

Animation::Animation() : rt_(std::make_unique<Runtime>()) {}

Animation::~Animation() {
  // The system must not be left with a pointer to a destroyed component.
  if (rt_->registeredWith) rt_->registeredWith->Remove(*this);
}

void Animation::Start() {
  if (playAutomatically && !clip.empty()) Play();
}

void Animation::OnEnable() {
  if (AnimationSystem* system = AnimationSystem::Of(world())) system->Add(*this);
}

void Animation::OnDisable() {
  if (rt_->registeredWith) rt_->registeredWith->Remove(*this);
}

bool Animation::Play(PlayMode mode) {
  rt_->EnsureStates(*this);
  if (clip.empty()) {
    log::Error("{}: Animation: Play without a clip name, but no default clip is set", gameObject().Path());
    return false;
  }
  // Searches by clip first, since the default may be stored under another name. The lookup by name
  // below serves when AddClip has put a different clip in its place.
  Runtime::Slot* slot = nullptr;
  for (Runtime::Slot& s : rt_->slots) {
    if (!slot && s.state->clip() == clip) slot = &s;
  }
  if (!slot) slot = rt_->FindOrComplain(*this, clip.name());
  if (!slot) return false;
  rt_->PlaySlot(*slot, mode, 0);
  return true;
}

// A fade of 0 gives full weight at once and stops the competing states immediately.
bool Animation::Play(std::string_view name, PlayMode mode) { return CrossFade(name, 0, mode); }

bool Animation::CrossFade(std::string_view name, float fadeLength, PlayMode mode) {
  rt_->EnsureStates(*this);
  Runtime::Slot* slot = rt_->FindOrComplain(*this, name);
  if (!slot) return false;
  rt_->PlaySlot(*slot, mode, Sanitize(fadeLength));
  return true;
}

bool Animation::Blend(std::string_view name, float targetWeight, float fadeLength) {
  rt_->EnsureStates(*this);
  Runtime::Slot* slot = rt_->FindOrComplain(*this, name);
  if (!slot) return false;
  // NaN is tested separately because clamp would pass it through into the weights.
  const float target = std::isnan(targetWeight) ? 0.0f : std::clamp(targetWeight, 0.0f, 1.0f);
  if (!slot->state->enabled) {
    if (target <= 0) return true;  // nothing to fade out
    rt_->StartSlot(*slot);
  }
  // Other states are left as they are, and a blend down to 0 does not stop this one: it stays
  // enabled with its time running, ready to be blended up again.
  rt_->FadeTo(*slot, target, Sanitize(fadeLength), false);
  return true;
}

void Animation::Rewind(std::string_view name) {
  rt_->EnsureStates(*this);
  if (Runtime::Slot* slot = rt_->FindOrComplain(*this, name)) rt_->RewindSlot(*slot);
}

void Animation::Rewind() {
  rt_->EnsureStates(*this);
  // Times change but nothing is started or stopped, and weights and fades carry on.
  for (Runtime::Slot& s : rt_->slots) rt_->RewindSlot(s);
}

void Animation::Stop(std::string_view name) {
  rt_->EnsureStates(*this);
  if (Runtime::Slot* slot = rt_->FindOrComplain(*this, name)) rt_->StopSlot(*slot);
}

void Animation::Stop() {
  rt_->EnsureStates(*this);
  for (Runtime::Slot& s : rt_->slots) rt_->StopSlot(s);
}

bool Animation::IsPlaying(std::string_view name) const {
  rt_->EnsureStates(*this);
  const Runtime::Slot* slot = rt_->Find(name);
  // Enabled is all that counts, so a state fading out or blended down to weight 0 still reports as
  // playing. An unknown name gives false without a log entry.
  return slot && slot->state->enabled;
}

bool Animation::isPlaying() const {
  rt_->EnsureStates(*this);
  return std::any_of(rt_->slots.begin(), rt_->slots.end(), [](const Runtime::Slot& s) { return s.state->enabled; });
}

void Animation::Sample() {
  if (isActiveAndEnabled()) rt_->Sample(*this);
}

// The pose is read before the slot is made, and a clip already under that name is replaced. Played
// without a fade it holds the objects where they are, so a later CrossFade can lead smoothly from
// this pose into another clip.
void Animation::CapturePose(std::string name, PlayMode mode) {
  AnimationClip snapshot = rt_->Snapshot(*this, name);
  rt_->Put(snapshot, name);
  // Cannot be null: Put has just stored a slot under this name.
  Runtime::Slot* slot = rt_->Find(name);
  rt_->PlaySlot(*slot, mode, 0);
}

// Returns null for an unknown name without logging. The pointer stays valid when AddClip replaces
// the clip, but it then describes the new one.
AnimationState* Animation::GetState(std::string_view name) {
  rt_->EnsureStates(*this);
  Runtime::Slot* slot = rt_->Find(name);
  return slot ? slot->state.get() : nullptr;
}

const AnimationState* Animation::GetState(std::string_view name) const {
  rt_->EnsureStates(*this);
  const Runtime::Slot* slot = rt_->Find(name);
  return slot ? slot->state.get() : nullptr;
}

std::vector<AnimationState*> Animation::states() {
  rt_->EnsureStates(*this);
  std::vector<AnimationState*> out;
  out.reserve(rt_->slots.size());
  for (Runtime::Slot& s : rt_->slots) out.push_back(s.state.get());
  return out;
}

void Animation::AddClip(const AnimationClip& newClip, std::string name) {
  // Listed clips must get their slots first. Otherwise one with the same name would be found new
  // at the next call and replace the clip added here.
  rt_->EnsureStates(*this);
  if (newClip.empty()) {
    log::Error("{}: Animation: AddClip \"{}\" was given no clip", gameObject().Path(), name);
    return;
  }
  rt_->Put(newClip, std::move(name));
}

int Animation::GetClipCount() const {
  rt_->EnsureStates(*this);
  return static_cast<int>(rt_->slots.size());
}

// The operations below discard the bool results, so a wrong clip name given by a scene or script
// shows up in the log alone.
void Animation::Describe(ComponentType<Animation>& type) {
  type.Field("clips", &Animation::clips)
      .Field("clip", &Animation::clip)
      .Field("playAutomatically", &Animation::playAutomatically)
      .Field("wrapMode", &Animation::wrapMode)
      // Scenes, scripts, messages and animation events play clips by these.
      .OpWith<std::string>("Play", [](Animation& a, const std::string& clip) { a.Play(clip); })
      .OpWith<std::string, float>("CrossFade",
                                  [](Animation& a, const std::string& clip, float seconds) { a.CrossFade(clip, seconds); })
      .OpWith<std::string, float, float>("Blend", [](Animation& a, const std::string& clip, float weight,
                                                     float seconds) { a.Blend(clip, weight, seconds); })
      .OpWith<std::string>("Rewind", [](Animation& a, const std::string& clip) { a.Rewind(clip); })
      .OpWith<std::string>("Stop", [](Animation& a, const std::string& clip) { a.Stop(clip); })
      .OpWith<>("StopAll", [](Animation& a) { a.Stop(); })
      .OpWith<>("RewindAll", [](Animation& a) { a.Rewind(); })
      .OpWith<>("PlayDefault", [](Animation& a) { a.Play(); })
      .OpWith<>("Sample", [](Animation& a) { a.Sample(); });
}

HW_REGISTER_COMPONENT(Animation);

}  // namespace hw
