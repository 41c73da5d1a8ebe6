#include "engine/animation/AnimationSystem.h"

#include "engine/animation/AnimationRuntime.h"
#include "platform/Render.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

namespace hw {

namespace {
std::unordered_map<const World*, AnimationSystem*>& Systems() {
  static std::unordered_map<const World*, AnimationSystem*> systems;
  return systems;
}
}  // namespace

AnimationSystem::AnimationSystem(World& world) : world_(world) {
  world_.AddSystem(*this);
  Systems()[&world_] = this;
  for (Animation* a : world_.FindComponents<Animation>()) {
    if (a->isActiveAndEnabled()) Add(*a);
  }
}

AnimationSystem::~AnimationSystem() {
  for (Animation* a : players_) {
    if (a) a->rt_->registeredWith = nullptr;
  }
  Systems().erase(&world_);
  world_.RemoveSystem(*this);
}

AnimationSystem* AnimationSystem::Of(const World& world) {
  const auto it = Systems().find(&world);
  return it == Systems().end() ? nullptr : it->second;
}

size_t AnimationSystem::playerCount() const {
  return static_cast<size_t>(std::count_if(players_.begin(), players_.end(), [](const Animation* a) { return a; }));
}

void AnimationSystem::Add(Animation& animation) {
  Animation::Runtime& rt = *animation.rt_;
  if (rt.registeredWith == this) return;
  if (rt.registeredWith) rt.registeredWith->Remove(animation);
  rt.registeredWith = this;
  rt.posePhase = nextPhase_++;
  // Objects it wrote to may have gone while it was not registered: bind again first.
  rt.MarkUnbound();
  players_.push_back(&animation);
}

void AnimationSystem::Remove(Animation& animation) {
  if (animation.rt_->registeredWith != this) return;
  for (const auto& ch : animation.rt_->channels) Release(ch.object);
  animation.rt_->registeredWith = nullptr;
  const auto it = std::find(players_.begin(), players_.end(), &animation);
  if (it == players_.end()) return;
  // While advancing, the list is being walked: leave a gap, closed afterwards.
  if (advancing_) {
    *it = nullptr;
  } else {
    players_.erase(it);
  }
}

void AnimationSystem::Advance(World&, float deltaTime) {
  advancing_ = true;
  // Where the main camera is, for the components posed less often far from it.
  std::optional<Vec3> viewpoint;
  world_.ForEachComponent<Camera>([&](Camera& camera) {
    if (!viewpoint && camera.isActiveAndEnabled() && camera.gameObject().CompareTag("MainCamera"))
      viewpoint = camera.transform().position();
  });
  const auto frame = static_cast<std::uint32_t>(world_.time.frameCount);
  // By index: an event or an animated active flag may enable more components.
  for (size_t i = 0; i < players_.size(); ++i) {
    Animation* a = players_[i];
    if (!a || !a->isActiveAndEnabled()) continue;
    std::uint32_t stride = 1;
    if (viewpoint && a->reducedRateDistance > 0) {
      const Vec3 offset = a->transform().position() - *viewpoint;
      const float d2 = glm::dot(offset, offset), r = a->reducedRateDistance;
      stride = d2 > 4 * r * r ? 4 : d2 > r * r ? 2 : 1;
    }
    const bool pose = (frame + a->rt_->posePhase) % stride == 0;
    world_.Guard(*a, "animation", [&] { a->rt_->Update(*a, deltaTime, generation_, pose); });
  }
  advancing_ = false;
  std::erase(players_, nullptr);
}

void AnimationSystem::SceneChanged(World&) {
  ++generation_;
  ForgetUnusedClips();  // the old scene's clips, unless the new one plays them too
}

void AnimationSystem::ObjectRemoved(World&, GameObject& object) {
  // Only an object some component writes to matters: the others' going (a picture of
  // the player's hud, a pooled sound) binds nothing again.
  if (held_.count(&object)) ++generation_;
}

void AnimationSystem::Hold(const GameObject* object) { ++held_[object]; }

void AnimationSystem::Release(const GameObject* object) {
  const auto it = held_.find(object);
  if (it != held_.end() && --it->second <= 0) held_.erase(it);
}

}  // namespace hw
