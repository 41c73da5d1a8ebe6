#include "menus/Menugraphicspause.h"

#include "platform/PrefStore.h"
#include "platform/Render.h"
#include "platform/SceneLoader.h"
#include "platform/System.h"
#include "platform/World.h"

namespace hw {

namespace {
void Show(GameObject* object, bool shown) {
  if (object) object->SetActive(shown);
}
}  // namespace

void Menugraphicspause::Update() {
  qualitylevel = QualitySettings::GetQualityLevel();
  if (qualitylevel < 0 || qualitylevel > 2) return;
  Show(check1, qualitylevel == 0);
  Show(check2, qualitylevel == 1);
  Show(check3, qualitylevel == 2);
}

void Menugraphicspause::Low() { QualitySettings::SetQualityLevel(0, true); }
void Menugraphicspause::Medium() { QualitySettings::SetQualityLevel(1, true); }
void Menugraphicspause::High() { QualitySettings::SetQualityLevel(2, true); }

void Menugraphicspause::Sure() {
  Show(noback, true);
  Show(main, false);
}

void Menugraphicspause::No() {
  Show(noback, false);
  Show(main, true);
}

void Menugraphicspause::Yes() {
  // The level's pause stopped time; the menus and the next level must run at normal speed.
  world().time.timeScale = 1;
  Prefs().SetInt("EndLevel", 1);
  Scenes().LoadScene("Loading");
}

void Menugraphicspause::Exit() { Quit(); }
void Menugraphicspause::Rate() { OpenUrl(GetStoreLinks().rate); }
void Menugraphicspause::Vantro() { OpenUrl(GetStoreLinks().vantro); }
void Menugraphicspause::More() { OpenUrl(GetStoreLinks().more); }

void Menugraphicspause::Describe(ComponentType<Menugraphicspause>& type) {
  type.Field("qualitylevel", &Menugraphicspause::qualitylevel)
      .Field("check1", &Menugraphicspause::check1)
      .Field("check2", &Menugraphicspause::check2)
      .Field("check3", &Menugraphicspause::check3)
      .Field("main", &Menugraphicspause::main)
      .Field("noback", &Menugraphicspause::noback)
      .Op("Low", &Menugraphicspause::Low)
      .Op("Medium", &Menugraphicspause::Medium)
      .Op("High", &Menugraphicspause::High)
      .Op("Sure", &Menugraphicspause::Sure)
      .Op("No", &Menugraphicspause::No)
      .Op("Yes", &Menugraphicspause::Yes)
      .Op("Exit", &Menugraphicspause::Exit)
      .Op("Rate", &Menugraphicspause::Rate)
      .Op("Vantro", &Menugraphicspause::Vantro)
      .Op("More", &Menugraphicspause::More);
}

HW_REGISTER_COMPONENT(Menugraphicspause);

}  // namespace hw
