#pragma once
// The ten level lock overlays of a level-selection scene. Overlay k covers level
// 10 * "Map" + k + 1 and is hidden once "LevelUnlock" reaches that level. Checked every
// frame; an overlay is only ever hidden, never shown again.
#include "platform/Object.h"
#include "platform/Registry.h"

#include <array>

namespace hw {

class Levels : public Component {
 public:
  /// [opt each] The overlays: Button00 covers the map's first level, Button09 its tenth.
  GameObject* Button00 = nullptr;
  GameObject* Button01 = nullptr;
  GameObject* Button02 = nullptr;
  GameObject* Button03 = nullptr;
  GameObject* Button04 = nullptr;
  GameObject* Button05 = nullptr;
  GameObject* Button06 = nullptr;
  GameObject* Button07 = nullptr;
  GameObject* Button08 = nullptr;
  GameObject* Button09 = nullptr;

  void Update() override;

  /// Whether overlay `index` [Limit: 0 to 9] of map `map` is open at `levelUnlock`; a map
  /// outside 0 to 2 opens nothing.
  static bool IsOpen(int map, int index, int levelUnlock);

  /// The overlays in level order.
  std::array<GameObject*, 10> Overlays() const;

  static void Describe(ComponentType<Levels>& type);
};

}  // namespace hw
