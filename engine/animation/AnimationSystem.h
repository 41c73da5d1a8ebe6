#pragma once
// The animation backend of a World: once per frame (WorldSystem::Advance, after the
// sequences and before the late per-frame calls) it advances and poses every enabled
// Animation component on an active object, then sends the events their clips passed.
#include "platform/Animation.h"
#include "platform/World.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace hw {

class AnimationSystem final : public WorldSystem {
 public:
  /// Adds itself to `world` and takes on the Animation components already enabled there.
  /// Make it after the world and let it go before the world does.
  explicit AnimationSystem(World& world);
  ~AnimationSystem() override;
  AnimationSystem(const AnimationSystem&) = delete;
  AnimationSystem& operator=(const AnimationSystem&) = delete;

  // ---- WorldSystem ----
  void Advance(World& world, float deltaTime) override;
  void SceneChanged(World& world) override;
  void ObjectRemoved(World& world, GameObject& object) override;

  /// The system serving `world`, or null when none is set.
  static AnimationSystem* Of(const World& world);
  /// Components advanced each frame.
  size_t playerCount() const;

  // ---- for Animation ----
  void Add(Animation& animation);
  void Remove(Animation& animation);
  /// Changes whenever an object some component's curves are bound to has gone: the
  /// curves are bound again.
  std::uint64_t generation() const { return generation_; }
  /// A registered component's curves write to `object` (counted), or no longer do.
  void Hold(const GameObject* object);
  void Release(const GameObject* object);  // the pointer is only a key: it may be gone

 private:
  World& world_;
  std::vector<Animation*> players_;  // null where one left during Advance
  bool advancing_ = false;
  std::uint64_t generation_ = 0;
  std::uint32_t nextPhase_ = 0;
  std::unordered_map<const GameObject*, int> held_;
};

}  // namespace hw
