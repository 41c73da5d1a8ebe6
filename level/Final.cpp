/*
 * Fills in the results when its object becomes active, then freezes the level behind the panel
 * until a button loads another scene. The figures are read at activation, not when the panel
 * appears. Both buttons share one exit path that undoes the freeze.
 */
#include "level/Final.h"

#include "level/DinosaurCount.h"
#include "level/LevelPlayer.h"
#include "level/MinutesSeconds.h"
#include "level/WaveManager.h"
#include "platform/Log.h"
#include "platform/PrefStore.h"
#include "platform/SceneLoader.h"
#include "platform/UI.h"
#include "platform/World.h"
#include "player/FPSPlayer.h"

#include <string>

namespace hw {

void Final::OnEnable() {
  if (GameObject* panel = gameObject().GetChild(0)) panel->SetActive(false);
  StartSequence("delaypub", delaypub());
  if (pause) pause->SetActive(false);
  FillTexts();
}

void Final::FillTexts() {
  // Without a wave keeper the kills read 0. Inside this class the name WaveManager means the
  // field, not the type.
  if (Kills) Kills->text = std::to_string(WaveManager ? WaveManager->killedNpcs : 0);
  if (Gold) Gold->text = "+ " + std::to_string(Prefs().GetInt("GoldLevel"));
  if (TimeText) TimeText->text = MinutesSeconds(TimePlayed());
}

float Final::TimePlayed() const {
  const DinosaurCount* countdown = Dinocounter ? Dinocounter->GetComponent<DinosaurCount>() : nullptr;
  if (!Dinocounter) {
    log::Error("{}: Final.Dinocounter is not set; the time shows 00:00", gameObject().Path());
  } else if (!countdown) {
    log::Error("{}: Final.Dinocounter {} carries no DinosaurCount; the time shows 00:00", gameObject().Path(),
               Dinocounter->Path());
  }
  // Covers both failures logged above; a missing countdown costs only the time figure.
  if (!countdown) return 0;
  return countdown->Timepositive;
}

Sequence Final::delaypub() {
  // The wait runs on scaled time, so it has to come before the time scale is set to 0; the other
  // way round it would not finish.
  co_await Wait{kPanelDelay};
  if (GameObject* panel = gameObject().GetChild(0)) panel->SetActive(true);
  world().time.timeScale = 0;
  // The player's pause toggle gives back the time scale it keeps: it must not set the level
  // running again behind the panel when the pause key is pressed there.
  if (FPSPlayer* player = PlayerOf(world())) player->pauseTime = 0;
}

void Final::Retry() { Leave(0); }
void Final::BackMenu() { Leave(1); }

// "EndLevel" is written before the load because the loading scene chooses its destination by it.
// Retry's 0 also lets DinosaurCount::Update count again, since that returns early on any other
// value.
void Final::Leave(int endLevel) {
  world().time.timeScale = 1;
  Prefs().SetInt("EndLevel", endLevel);
  Scenes().LoadScene("Loading");
}

void Final::Describe(ComponentType<Final>& type) {
  type.Field("pause", &Final::pause)
      .Field("WaveManager", &Final::WaveManager)
      .Field("Kills", &Final::Kills)
      .Field("Gold", &Final::Gold)
      .Field("TimeText", &Final::TimeText)
      .Field("Dinocounter", &Final::Dinocounter)
      .Op("delaypub", &Final::delaypub)
      .Op("Retry", &Final::Retry)
      .Op("BackMenu", &Final::BackMenu);
}

HW_REGISTER_COMPONENT(Final);

}  // namespace hw
