#pragma once
// One wave description of the wave keeper, on an object of its own (the keeper's `waves`
// list refers to them). Every array is indexed by the spawner's position in the keeper's
// `NpcSpawners`.
#include "platform/Object.h"
#include "platform/Registry.h"

#include <vector>

namespace hw {

class MultiDimensionalInt : public Component {
 public:
  /// How many zombies each spawner makes in this wave.
  std::vector<int> NpcCounts;
  /// Not read by the game.
  std::vector<int> NpcLoads;
  /// Each spawner's delay between two spawns. [Units: scaled seconds]
  std::vector<float> NpcDelay;
  /// Not read by the game.
  std::vector<GameObject*> NpcTypes;

  static void Describe(ComponentType<MultiDimensionalInt>& type);
};

}  // namespace hw
