#include "zombies/PlayerWeaponSense.h"

#include "platform/Registry.h"
#include "player/FPSPlayer.h"

namespace hw {

namespace {
// The weapon component is the player subsystem's; the rig hands it over as a plain
// component, so its four values are read through its registered fields. The names are
// the weapon's design names and every weapon registers them.
double NumberField(const Component& c, const char* name, double fallback) {
  const ComponentTypeInfo* info = c.typeInfo();
  const FieldInfo* field = info ? info->FindField(name) : nullptr;
  if (!field) return fallback;
  const Value v = field->get(c);
  if (const double* d = v.get<double>()) return *d;
  if (const int* i = v.get<int>()) return *i;
  if (const bool* b = v.get<bool>()) return *b ? 1 : 0;
  return fallback;
}
}  // namespace

WeaponSense SenseWeapon(const Component* weapon) {
  WeaponSense sense;
  if (!weapon) return sense;
  sense.present = true;
  sense.shootStartTime = NumberField(*weapon, "shootStartTime", -16);
  sense.silentShots = NumberField(*weapon, "silentShots", 0) != 0;
  sense.meleeAttack = NumberField(*weapon, "meleeSwingDelay", 0) > 0 || NumberField(*weapon, "meleeActive", 0) != 0;
  return sense;
}

WeaponSense SenseCurrentWeapon(const FPSPlayer* player) {
  return player ? SenseWeapon(player->WeaponBehaviorComponent) : WeaponSense{};
}

}  // namespace hw
