/*
 * Compares the stored unlock count with the level number behind each of ten overlays and hides
 * those already reached. Both keys are read again on each update, so a change in the store shows
 * at the next one.
 */
#include "menus/Levels.h"

#include "platform/PrefStore.h"

namespace hw {

bool Levels::IsOpen(int map, int index, int levelUnlock) {
  if (map < 0 || map > 2) return false;
  // Levels count on across maps: map 1, index 3 is level 14 (10 * 1 + 3 + 1).
  return levelUnlock >= 10 * map + index + 1;
}

void Levels::Update() {
  const int map = Prefs().GetInt("Map");
  const int unlocked = Prefs().GetInt("LevelUnlock");
  const auto overlays = Overlays();
  for (int k = 0; k < 10; ++k) {
    GameObject* overlay = overlays[static_cast<size_t>(k)];
    // Unassigned overlays are skipped.
    if (overlay && IsOpen(map, k, unlocked)) overlay->SetActive(false);
  }
}

std::array<GameObject*, 10> Levels::Overlays() const {
  return {Button00, Button01, Button02, Button03, Button04, Button05, Button06, Button07, Button08, Button09};
}

void Levels::Describe(ComponentType<Levels>& type) {
  type.Field("Button00", &Levels::Button00)
      .Field("Button01", &Levels::Button01)
      .Field("Button02", &Levels::Button02)
      .Field("Button03", &Levels::Button03)
      .Field("Button04", &Levels::Button04)
      .Field("Button05", &Levels::Button05)
      .Field("Button06", &Levels::Button06)
      .Field("Button07", &Levels::Button07)
      .Field("Button08", &Levels::Button08)
      .Field("Button09", &Levels::Button09);
}

HW_REGISTER_COMPONENT(Levels);

}  // namespace hw
