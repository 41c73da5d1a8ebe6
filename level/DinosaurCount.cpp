/*
 * Turns stored preferences into the starting state of a level and then runs its clock. One table
 * drives both the weapon lookup and the registration of the weapon references. Awake changes the
 * chosen weapons' components, Start sets the clock, and Update then moves the time left and the
 * time played by the same frame step until "EndLevel" reads non-zero.
 */
#include "level/DinosaurCount.h"

#include "level/MinutesSeconds.h"
#include "platform/Log.h"
#include "platform/PrefStore.h"
#include "platform/Time.h"
#include "platform/UIElements.h"
#include "player/WeaponBehavior.h"
#include "progress/GoldArithmetic.h"

namespace hw {

// A row applies only when both key and number match: "Weapon" = 4 picks the MP5, while "Weapon" =
// 8 matches nothing and gives no weapon. An empty ammunition key means that only damage is added.
// The reference name also serves as the registered field name, so changing it changes that name
// too.
const std::array<DinosaurCount::LoadoutRow, 11> DinosaurCount::kLoadout = {{
    {"Weapon", 2, &DinosaurCount::M1911, "M1911", "M1911Ammo", "M1911Damage"},
    {"Weapon", 3, &DinosaurCount::Shotgun, "Shotgun", "ShotgunAmmo", "ShotgunDamage"},
    {"Weapon", 4, &DinosaurCount::MP5, "MP5", "MP5Ammo", "MP5Damage"},
    {"Weapon", 5, &DinosaurCount::AK47, "AK47", "AK47Ammo", "AK47Damage"},
    {"Weapon", 6, &DinosaurCount::MP4, "MP4", "M4Ammo", "M4Damage"},
    {"Weapon", 7, &DinosaurCount::Sniper, "Sniper", "SniperAmmo", "SniperDamage"},
    {"Weapon2", 1, &DinosaurCount::Knife, "Knife", "", "KnifeDamage"},
    {"Weapon2", 8, &DinosaurCount::Bow, "Bow", "BowAmmo", "BowDamage"},
    {"Weapon2", 9, &DinosaurCount::Katana, "Katana", "", "KatanaDamage"},
    {"Weapon2", 10, &DinosaurCount::FragGrenade, "FragGrenade", "GrenadeAmmo", "GrenadeDamage"},
    {"Weapon2", 13, &DinosaurCount::Shield, "Shield", "", "ShieldDamage"},
}};

// Level 3 gives 330 seconds. At level -30 or below the result is zero or less, so the first update
// already ends the countdown.
float DinosaurCount::TimeLimit(int level) {
  // In float arithmetic: a "Level" from outside the game could overflow 10 × level.
  return 300.0f + 10.0f * static_cast<float>(level);
}

void DinosaurCount::Awake() {
  ApplyLoadout("Weapon");
  ApplyLoadout("Weapon2");
}

void DinosaurCount::ApplyLoadout(std::string_view key) {
  const int number = Prefs().GetInt(key);
  for (const LoadoutRow& row : kLoadout) {
    if (row.key != key || row.number != number) continue;
    GameObject* weapon = this->*row.weapon;
    // Returning is enough here, because no two rows share the same key and number.
    if (!weapon) {
      log::Error("{}: DinosaurCount.{} is not set; weapon {} of \"{}\" is not given", gameObject().Path(),
                 row.referenceName, number, key);
      return;
    }
    WeaponBehavior* component = weapon->GetComponent<WeaponBehavior>();
    if (!component) {
      log::Error("{}: DinosaurCount.{}: {} carries no WeaponBehavior; weapon {} is not given", gameObject().Path(),
                 row.referenceName, weapon->Path(), number);
      return;
    }
    // Bought upgrades are bounded by the shop, but the keys are outside data: the sums
    // saturate rather than overflow.
    component->haveWeapon = true;
    // The bonus goes on top of what the component already holds, so applying the same loadout
    // twice would add it twice.
    if (!row.ammoKey.empty()) component->ammo = SaturatingAdd(component->ammo, Prefs().GetInt(row.ammoKey));
    component->damage = SaturatingAdd(component->damage, Prefs().GetInt(row.damageKey));
    return;
  }
}

void DinosaurCount::Start() {
  // This must happen before the first Update: the field starts at 0, which would count as time run
  // out.
  DinoCount = TimeLimit(Prefs().GetInt("Level"));
  ResetPosition();
  FindText(gameObject(), "DinosaurCount");
}

void DinosaurCount::Update() {
  if (Prefs().GetInt("EndLevel") != 0) return;
  const float frame = time().deltaTime;
  DinoCount -= frame;
  Timepositive += frame;
  // Not "< 0": a count set to NaN by a script must also end, not run on forever.
  if (!(DinoCount > 0)) {
    // With 0.01 s left and a frame of 0.02 s the count would be -0.01, so it is held at 0 for the
    // display. Later frames come through here again and activate the lose object again.
    DinoCount = 0;
    if (lose) lose->SetActive(true);
  }
  ShowTimeLeft();
}

void DinosaurCount::ShowTimeLeft() {
  if (!guiTextComponent) return;
  guiTextComponent->text = MinutesSeconds(DinoCount);
  Draw();
}

void DinosaurCount::Describe(ComponentType<DinosaurCount>& type) {
  type.Field("DinoCount", &DinosaurCount::DinoCount)
      .Field("Timepositive", &DinosaurCount::Timepositive)
      .Field("lose", &DinosaurCount::lose);
  // Registers each weapon reference from its table row, so a new row needs no extra line here.
  for (const LoadoutRow& row : kLoadout) type.Field(std::string(row.referenceName), row.weapon);
  DescribePlacement(type);
}

HW_REGISTER_COMPONENT(DinosaurCount);

}  // namespace hw
