/*
 * Each activation runs one chain: turn to the camera, label the text, read "Weapon", refill, pay.
 * The key has to be read before the refill, which looks the weapon up by the stored `weapon`, and
 * both gold keys are written before the counter redraws. No record of a payment is kept, so
 * enabling the component again pays again.
 */
#include "level/KillPopup.h"

#include "level/GoldText.h"
#include "level/LevelPlayer.h"
#include "platform/Log.h"
#include "platform/PrefStore.h"
#include "platform/Render.h"
#include "platform/World.h"
#include "player/FPSPlayer.h"
#include "player/PlayerWeapons.h"
#include "player/WeaponBehavior.h"
#include "progress/GoldArithmetic.h"

namespace hw {

void KillPopup::OnEnable() {
  FaceCamera();
  ShowAmount();
  weapon = Prefs().GetInt("Weapon");
  RefillPrimaryWeapon();
  PayGold();
}

void KillPopup::FaceCamera() {
  if (Camera* camera = MainCamera(world())) transform().LookAt(camera->transform().position());
}

void KillPopup::ShowAmount() {
  if (TextMesh* text = gameObject().GetComponent<TextMesh>()) text->text = Label(score);
}

void KillPopup::RefillPrimaryWeapon() {
  // Always the primary weapon chosen in the shop, whichever weapon made the kill.
  FPSPlayer* player = PlayerOf(world());
  PlayerWeapons* inventory = player ? player->PlayerWeaponsComponent : nullptr;
  WeaponBehavior* primary = inventory ? inventory->WeaponAt(weapon) : nullptr;
  if (!primary) return;
  // The saturating sum cannot wrap to a negative number and slip past the cap: 990 + 25 gives 1015
  // and becomes 999.
  primary->ammo = SaturatingAdd(primary->ammo, score);
  if (primary->ammo >= 1000) primary->ammo = kAmmoCap;
}

void KillPopup::PayGold() {
  PrefStore& prefs = Prefs();
  AddToKey(prefs, "GoldLevel", score);
  AddToKey(prefs, "Gold", score);
  FPSPlayer* player = PlayerOf(world());
  GoldText* counter = player && player->GoldText ? player->GoldText->GetComponent<GoldText>() : nullptr;
  if (counter) counter->UpdateGold();
}

}  // namespace hw
