#pragma once
// The two map lock overlays of "Menu": map 1 opens at 10 unlocked levels, map 2 at 20.
// Checked every frame; an overlay is only ever hidden, never shown again.
#include "platform/Object.h"
#include "platform/Registry.h"

namespace hw {

class Maps : public Component {
 public:
  /// [opt] The lock overlay over map 1's button ("Town").
  GameObject* UnlockTown = nullptr;
  /// [opt] The lock overlay over map 2's button ("Ice").
  GameObject* UnlockIce = nullptr;

  void Update() override;

  static void Describe(ComponentType<Maps>& type);
};

}  // namespace hw
