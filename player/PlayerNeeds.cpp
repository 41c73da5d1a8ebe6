/*
 * Runs hunger and thirst through one set of methods driven by a table of member pointers into
 * FPSPlayer. Start makes the texts; Update ticks each row, raising its count through Change and
 * dealing damage at the maximum. Change is also the way in for other code, and it clamps, redraws
 * and restarts the rise interval together.
 */
#include "player/PlayerNeeds.h"

#include "platform/UI.h"
#include "player/FPSPlayer.h"

#include <algorithm>
#include <string>

namespace hw {

namespace {
using Kind = PlayerNeeds::Kind;
using Death = PlayerNeeds::Death;

constexpr Kind kKinds[] = {
    {Need::Hunger, "Hunger", &FPSPlayer::usePlayerHunger, &FPSPlayer::hungerPoints, &FPSPlayer::maxHungerPoints,
     &FPSPlayer::hungerInterval, &FPSPlayer::lastHungerTime, &FPSPlayer::lastStarveTime, &FPSPlayer::starveInterval,
     &FPSPlayer::starveDmgAmt, &FPSPlayer::hungerGuiObj, &FPSPlayer::hungerGuiObjInstance, &FPSPlayer::HungerText,
     Death::SendDieMessage},
    {Need::Thirst, "Thirst", &FPSPlayer::usePlayerThirst, &FPSPlayer::thirstPoints, &FPSPlayer::maxThirstPoints,
     &FPSPlayer::thirstInterval, &FPSPlayer::lastThirstTime, &FPSPlayer::lastThirstDmgTime,
     &FPSPlayer::thirstDmgInterval, &FPSPlayer::thirstDmgAmt, &FPSPlayer::thirstGuiObj,
     &FPSPlayer::thirstGuiObjInstance, &FPSPlayer::ThirstText, Death::CallDie},
};
static_assert(kKinds[0].need == Need::Hunger && kKinds[1].need == Need::Thirst, "rows in the order of Need");

std::string Label(const Kind& kind, float points) {
  return std::string(kind.label) + " : " + std::to_string(RoundHalfToEven(points));
}
}  // namespace

Color NeedColor(float points, Color own) {
  if (points > 85) return Color(1, 0, 0, 1);
  if (points > 65) return Color(1, 1, 0, 1);
  return own;
}

// Indexes by the enum's value, so a new Need requires a row at the same position, and ownColor_ a
// further element.
const Kind& PlayerNeeds::KindOf(Need need) { return kKinds[static_cast<int>(need)]; }

void PlayerNeeds::Start() {
  FPSPlayer& p = player_;
  for (const Kind& kind : kKinds) {
    if (!(p.*kind.use)) continue;
    GameObject* copy = p.hud_.MakeCopy(p.*kind.hudTemplate);
    p.*kind.hudInstance = copy;
    if (!copy) continue;
    Text* text = copy->GetComponentInChildren<Text>(true);
    p.*kind.text = text;
    if (!text) continue;
    // The template's colour is saved before Show can overwrite it with yellow or red.
    ownColor_[static_cast<int>(kind.need)] = text->color;
    text->text = Label(kind, p.*kind.points);
  }
}

void PlayerNeeds::Update() {
  for (const Kind& kind : kKinds) Tick(kind);
}

void PlayerNeeds::Tick(const Kind& kind) {
  FPSPlayer& p = player_;
  const float now = p.Now();
  if (GameObject* shown = p.*kind.hudInstance) shown->SetActive(p.*kind.use);
  if (!(p.*kind.use)) return;
  // Change stamps lastTime, so the count rises by at most one per frame, however long the frame
  // was.
  if (now - p.*kind.lastTime > p.*kind.interval) Change(kind.need, 1);
  // Read after the rise, so a count that reaches its maximum in this frame can do damage in the
  // same frame.
  const bool atMaximum = p.*kind.points >= p.*kind.maxPoints;
  if (!atMaximum || !(now - p.*kind.lastDamageTime > p.*kind.damageInterval) || p.hitPoints < 1) return;
  const float damage = p.*kind.damageAmt;
  p.HealPlayer(damage, true);
  // The flash scales with the damage: -2 gives opacity 0.4, and -5 or stronger gives 1.
  p.hud_.PainFlash(std::clamp(-damage / 5, 0.0f, 1.0f));
  // The player was alive at the check above, so this hit is the one that killed.
  if (p.hitPoints < 1) {
    if (kind.death == Death::SendDieMessage) {
      p.gameObject().SendMessage("Die");
    } else {
      p.Die();
    }
  }
  p.timeLastDamaged = now;
  p.*kind.lastDamageTime = now;
}

void PlayerNeeds::Change(Need need, float amount) {
  FPSPlayer& p = player_;
  if (p.hitPoints < 1) return;
  const Kind& kind = KindOf(need);
  p.*kind.points = std::max(std::min(p.*kind.points + amount, p.*kind.maxPoints), 0.0f);
  Show(kind);
  // A change from outside also restarts the wait, so eating puts off the next rise by a full
  // interval.
  p.*kind.lastTime = p.Now();
}

void PlayerNeeds::Show(const Kind& kind) {
  Text* text = player_.*kind.text;
  if (!text) return;
  const float points = player_.*kind.points;
  text->text = Label(kind, points);
  text->color = NeedColor(points, ownColor_[static_cast<int>(kind.need)]);
}

}  // namespace hw
