/*
 * Reads the unlock count on each update and hides whichever of the two lock objects has reached
 * its threshold, skipping unassigned ones.
 */
#include "menus/Maps.h"

#include "platform/PrefStore.h"

namespace hw {

void Maps::Update() {
  const int unlocked = Prefs().GetInt("LevelUnlock");
  if (unlocked >= 10 && UnlockTown) UnlockTown->SetActive(false);
  if (unlocked >= 20 && UnlockIce) UnlockIce->SetActive(false);
}

void Maps::Describe(ComponentType<Maps>& type) {
  type.Field("UnlockTown", &Maps::UnlockTown).Field("UnlockIce", &Maps::UnlockIce);
}

HW_REGISTER_COMPONENT(Maps);

}  // namespace hw
