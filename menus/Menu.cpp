/*
 * Carries the player's choices between scenes through preference keys: a handler writes its key
 * first and then asks for the next scene. Update mirrors the keys into fields, but the handlers
 * work from the store itself, so they do not depend on Update having run. Describe binds the
 * handlers to the names they are called by.
 */
#include "menus/Menu.h"

#include "menus/Shop.h"
#include "platform/PrefStore.h"
#include "platform/SceneLoader.h"
#include "platform/System.h"

#include <fmt/format.h>

#include <utility>

namespace hw {

void Menu::Update() {
  PrefStore& prefs = Prefs();
  Map = prefs.GetInt("Map");
  Level = prefs.GetInt("Level");
  LevelUnlocked = prefs.GetInt("LevelUnlock");
  Weapon = prefs.GetInt("Weapon");
  Weapon2 = prefs.GetInt("Weapon2");
  Gold = prefs.GetInt("Gold");
  // Built from the value just read, so a reward or purchase shows at the next update.
  if (GoldText) GoldText->text = GoldLabel(Gold);
}

void Menu::Jungle() {
  PrefStore& prefs = Prefs();
  // First-run grant, before the map's own writes, and only from the first map's button.
  if (prefs.GetInt("FirstRun") == 0) {
    // Set, not added: whatever gold was stored before becomes 1000.
    prefs.SetInt("Gold", 1000);
    prefs.SetInt("LevelUnlock", 1);
    // Marks the grant as done, so later presses keep the gold and unlock progress earned since.
    prefs.SetInt("FirstRun", 1);
  }
  prefs.SetInt("EndLevel", 0);
  prefs.SetInt("Map", 0);
  Scenes().LoadScene("Levels");
}

void Menu::Town() {
  Prefs().SetInt("EndLevel", 0);
  Prefs().SetInt("Map", 1);
  Scenes().LoadScene("Level2");
}

void Menu::Ice() {
  Prefs().SetInt("EndLevel", 0);
  Prefs().SetInt("Map", 2);
  Scenes().LoadScene("Level3");
}

void Menu::ChooseLevel(int level) {
  Prefs().SetInt("Level", level);
  Scenes().LoadScene("Weapons");
}

void Menu::BackMap() { Scenes().LoadScene("Menu"); }
void Menu::BackMain() { Scenes().LoadScene("Main"); }
void Menu::BackWeapons() { Scenes().LoadScene("Weapons"); }
void Menu::Menu1() { Scenes().LoadScene("Menu"); }

void Menu::BackLevels() {
  // Decided from the stored key rather than the Map field, which is only as fresh as the last
  // Update.
  switch (Prefs().GetInt("Map")) {
    case 0: Scenes().LoadScene("Levels"); break;
    case 1: Scenes().LoadScene("Level2"); break;
    case 2: Scenes().LoadScene("Level3"); break;
    default: break;  // a map the game never writes: stay
  }
}

void Menu::Rate() { OpenUrl(GetStoreLinks().rate); }

namespace {
template <int... N>
void RegisterLevelButtons(ComponentType<Menu>& type, std::integer_sequence<int, N...>) {
  (type.Op(fmt::format("Level{:02}", N + 1), &Menu::LevelButton<N + 1>), ...);
}
}  // namespace

void Menu::Describe(ComponentType<Menu>& type) {
  type.Field("Map", &Menu::Map)
      .Field("Level", &Menu::Level)
      .Field("LevelUnlocked", &Menu::LevelUnlocked)
      .Field("Weapon", &Menu::Weapon)
      .Field("Weapon2", &Menu::Weapon2)
      .Field("Gold", &Menu::Gold)
      .Field("GoldText", &Menu::GoldText);
  type.Op("Jungle", &Menu::Jungle).Op("Town", &Menu::Town).Op("Ice", &Menu::Ice);
  // The sequence runs from 0 to 29 and each N is registered as N + 1, giving "Level01" to
  // "Level30". The number is a template argument because an operation bound here takes no level of
  // its own.
  RegisterLevelButtons(type, std::make_integer_sequence<int, 30>{});
  // HandleShowResultGold is overloaded, so the cast is needed to pick the member that takes an
  // int.
  type.Op("BackMap", &Menu::BackMap)
      .Op("BackMain", &Menu::BackMain)
      .Op("BackWeapons", &Menu::BackWeapons)
      .Op("BackLevels", &Menu::BackLevels)
      .Op("Menu1", &Menu::Menu1)
      .Op("Rate", &Menu::Rate)
      .Op("ShowRewardedAdGold", &Menu::ShowRewardedAdGold)
      .Op("HandleShowResultGold", static_cast<void (Menu::*)(int)>(&Menu::HandleShowResultGold));
}

HW_REGISTER_COMPONENT(Menu);

}  // namespace hw
