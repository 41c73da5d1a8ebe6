#pragma once
// The player's needs, hunger and thirst: one kind of need in two rows of a table.
//
// A need's count rises by one every interval toward its maximum (starving, parched);
// at the maximum it costs hit points every damage interval, with a pain flash, bypassing
// blocking and the other hit rules. Each need shows its count in its own HUD text. The
// rows differ only in their fields and in how a death they cause is reported: a starving
// death is sent to the player object as the message "Die" (every receiver on the object
// hears it), a parched one calls FPSPlayer::Die directly.
//
// The fields are FPSPlayer's registered ones (`hungerPoints`, `thirstDmgAmt`, ...), reached
// through the row's member pointers. This class is a part of FPSPlayer and lives as long
// as it.
#include "platform/Math.h"

namespace hw {

class FPSPlayer;
class GameObject;
class Text;

/// Hunger and thirst texts: `own` up to 65 points, yellow up to 85, red above.
Color NeedColor(float points, Color own);

enum class Need { Hunger, Thirst };

class PlayerNeeds {
 public:
  explicit PlayerNeeds(FPSPlayer& player) : player_(player) {}

  /// Level start: the text of each need in use, from its HUD template.
  void Start();
  /// Every frame: shows or hides each need's text, raises the counts and deals the
  /// damage of a need at its maximum.
  void Update();
  /// Adds `amount` to the need's count, within 0 and its maximum, shows it and stamps the
  /// time of the change; nothing for a dead player.
  void Change(Need need, float amount);

  /// How a row's death is reported.
  enum class Death { SendDieMessage, CallDie };
  /// One need: its text's label and the FPSPlayer fields it works on.
  struct Kind {
    Need need;
    const char* label;
    bool FPSPlayer::*use;
    float FPSPlayer::*points;
    float FPSPlayer::*maxPoints;
    /// [Units: scaled seconds] between rises of the count.
    float FPSPlayer::*interval;
    float FPSPlayer::*lastTime;
    float FPSPlayer::*lastDamageTime;
    /// [Units: scaled seconds] between hits at the maximum.
    float FPSPlayer::*damageInterval;
    /// Added to the hit points at the maximum (negative).
    float FPSPlayer::*damageAmt;
    GameObject* FPSPlayer::*hudTemplate;
    GameObject* FPSPlayer::*hudInstance;
    Text* FPSPlayer::*text;
    Death death;
  };

 private:
  static const Kind& KindOf(Need need);
  void Tick(const Kind& kind);
  void Show(const Kind& kind);

  FPSPlayer& player_;
  /// Each text's colour in its template, shown up to 65 points.
  Color ownColor_[2] = {Color(1), Color(1)};
};

}  // namespace hw
