/*
 * Handles the buttons of a pause panel: some change the graphics preset, some swap two panels, and
 * others leave the level or hand over to another component. A preset button goes through the
 * player's settings and does not touch the ticks; the next Update reads the engine's level and
 * moves them. Resume and Options look up their target at each press, so no pointer to it is kept
 * between presses.
 */
#include "menus/Menugraphicspause.h"

#include "menus/OptionsMenu.h"
#include "platform/Log.h"
#include "platform/PrefStore.h"
#include "platform/Render.h"
#include "platform/SceneLoader.h"
#include "platform/Settings.h"
#include "platform/System.h"
#include "platform/World.h"
#include "player/FPSPlayer.h"

namespace hw {

namespace {
// The first component of type T in the world, inactive ones included; null when none.
template <class T>
T* FindInWorld(World& world) {
  T* found = nullptr;
  world.ForEachObject([&](GameObject& o) {
    // The walk is not cut short after a match; the test on `found` is what keeps the first one
    // from being replaced by a later one.
    if (!found) found = o.GetComponent<T>();
  });
  return found;
}
}  // namespace

void Menugraphicspause::Update() {
  qualitylevel = QualitySettings::GetQualityLevel();
  GameObject* checks[] = {check1, check2, check3};
  if (qualitylevel < 0 || qualitylevel > 2) return;  // another preset leaves the ticks as they are
  for (int i = 0; i < 3; ++i) {
    // Switches the other two off as well: level 1 shows check2 and hides check1 and check3.
    if (checks[i]) checks[i]->SetActive(i == qualitylevel);
  }
}

void Menugraphicspause::SetQuality(int level) {
  // Starts from a copy of the current settings, so applying it changes the preset and leaves the
  // player's other choices as they were.
  GameSettings s = Settings();
  s.qualityLevel = level;
  ApplySettings(s);  // sets the engine's preset, applying the expensive changes at once
}

void Menugraphicspause::Low() { SetQuality(0); }
void Menugraphicspause::Medium() { SetQuality(1); }
void Menugraphicspause::High() { SetQuality(2); }

void Menugraphicspause::Sure() {
  if (noback) noback->SetActive(true);
  if (main) main->SetActive(false);
}

void Menugraphicspause::No() {
  if (noback) noback->SetActive(false);
  if (main) main->SetActive(true);
}

void Menugraphicspause::Yes() {
  // Time is set running again and the key written before the load is requested, so both are in
  // place for the next scene.
  world().time.timeScale = 1;
  Prefs().SetInt("EndLevel", 1);
  Scenes().LoadScene("Loading");
}

void Menugraphicspause::Exit() { Quit(); }
void Menugraphicspause::Rate() { OpenUrl(GetStoreLinks().rate); }
void Menugraphicspause::Vantro() { OpenUrl(GetStoreLinks().vantro); }
void Menugraphicspause::More() { OpenUrl(GetStoreLinks().more); }

void Menugraphicspause::Resume() {
  // With no player in the world the press does nothing.
  if (FPSPlayer* player = FindInWorld<FPSPlayer>(world())) player->Resume();
}

void Menugraphicspause::Options() {
  // The search covers inactive objects too, so an options screen that is still hidden can be found
  // and opened.
  if (OptionsMenu* options = FindInWorld<OptionsMenu>(world())) {
    options->Open();
  } else {
    log::Error("{}: the scene has no options screen (OptionsMenu)", gameObject().Path());
  }
}

void Menugraphicspause::Describe(ComponentType<Menugraphicspause>& type) {
  type.Field("qualitylevel", &Menugraphicspause::qualitylevel)
      .Field("check1", &Menugraphicspause::check1)
      .Field("check2", &Menugraphicspause::check2)
      .Field("check3", &Menugraphicspause::check3)
      .Field("main", &Menugraphicspause::main)
      .Field("noback", &Menugraphicspause::noback);
  type.Op("Low", &Menugraphicspause::Low)
      .Op("Medium", &Menugraphicspause::Medium)
      .Op("High", &Menugraphicspause::High)
      .Op("Sure", &Menugraphicspause::Sure)
      .Op("No", &Menugraphicspause::No)
      .Op("Yes", &Menugraphicspause::Yes)
      .Op("Exit", &Menugraphicspause::Exit)
      .Op("Rate", &Menugraphicspause::Rate)
      .Op("Vantro", &Menugraphicspause::Vantro)
      .Op("More", &Menugraphicspause::More)
      .Op("Resume", &Menugraphicspause::Resume)
      .Op("Options", &Menugraphicspause::Options);
}

HW_REGISTER_COMPONENT(Menugraphicspause);

}  // namespace hw
