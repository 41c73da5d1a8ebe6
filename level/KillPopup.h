#pragma once
// What a zombie's gold popup does when its object becomes active (the zombie's death
// activates it 0.1 s after the kill): it turns to the camera, shows its amount on its 3D
// text and pays that amount into the primary weapon's ammunition (capped at 999), into
// "GoldLevel" and into "Gold", then redraws the player's gold counter. The ordinary popup
// (Score) and the headshot popup (Scoreheadshot) differ only in their text.
#include "platform/Object.h"
#include "platform/Registry.h"

#include <string>

namespace hw {

class KillPopup : public Component {
 public:
  /// The most ammunition a kill reward leaves on the primary weapon: a sum of 1000 or more
  /// becomes 999, also when the weapon held more before.
  static constexpr int kAmmoCap = 999;

  /// The amount paid for this kind of kill, in gold and in ammunition (scene).
  int score = 0;
  /// "Weapon" as read when the popup became active: the primary weapon it refills.
  int weapon = 0;

  void OnEnable() override;

  template <class T>
  static void DescribePopup(ComponentType<T>& type) {
    type.Field("score", &KillPopup::score).Field("weapon", &KillPopup::weapon);
  }

 protected:
  /// The 3D text for `amount`.
  virtual std::string Label(int amount) const = 0;

 private:
  void FaceCamera();
  void ShowAmount();
  void RefillPrimaryWeapon();
  void PayGold();
};

}  // namespace hw
