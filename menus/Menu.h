#pragma once
// The button handlers shared by the front-end scenes ("Main", "Menu", the three level
// selections and the two shop screens): map and level choice, the back buttons, the
// store link and the rewarded-gold offer. Every frame it copies the progress keys it
// shows into its public fields; it keeps no other state.
#include "platform/Ads.h"
#include "platform/Object.h"
#include "platform/Registry.h"
#include "platform/UI.h"

namespace hw {

class PrefStore;

class Menu : public Component {
 public:
  // Copies of "Map", "Level", "LevelUnlock", "Weapon", "Weapon2" and "Gold", refreshed
  // every frame (read-outs: writing them changes nothing).
  int Map = 0;
  int Level = 0;
  int LevelUnlocked = 0;
  int Weapon = 0;
  int Weapon2 = 0;
  int Gold = 0;
  /// [opt] Shows the player's gold as "Gold: N" (negative gold as "Gold: 0").
  Text* GoldText = nullptr;

  void Update() override;

  // ---- map selection ----
  /// First-run grant when "FirstRun" is 0, then "EndLevel" <- 0, "Map" <- 0; loads "Levels".
  void Jungle();
  /// "EndLevel" <- 0, "Map" <- 1; loads "Level2". No first-run grant.
  void Town();
  /// "EndLevel" <- 0, "Map" <- 2; loads "Level3". No first-run grant.
  void Ice();

  // ---- level selection: Level01 ... Level30 ----
  /// "Level" <- `level` [Limit: 1 to 30]; loads "Weapons". "LevelUnlock" is not tested:
  /// the lock overlay over a closed level's button is what keeps it from being pressed.
  void ChooseLevel(int level);
  template <int N>
  void LevelButton() {
    ChooseLevel(N);
  }

  // ---- navigation ----
  void BackMap();      // loads "Menu"
  void BackMain();     // loads "Main"
  void BackWeapons();  // loads "Weapons"
  /// The level selection of "Map": 0 "Levels", 1 "Level2", 2 "Level3"; any other value
  /// does nothing.
  void BackLevels();
  void Menu1();  // loads "Menu"

  /// Opens the game's own store page (GetStoreLinks().rate); headless it is only logged.
  void Rate();

  // ---- rewarded gold (MenuRewardedGold.cpp) ----
  /// Reward of one paid-out offer. [Units: gold]
  static constexpr int kRewardGold = 1000;
  /// With a video ready for "rewardedVideo": shows it, and its result pays (or not)
  /// later. With none: shows an interstitial at "Home Screen" and pays 1000 at once.
  void ShowRewardedAdGold();
  /// The video's result: Finished logs, pays 1000 and shows an interstitial; Skipped and
  /// Failed only log; any other value does nothing. Touches only `prefs` and the ad
  /// network, so it is safe after the scene that asked has gone.
  static void HandleShowResultGold(PrefStore& prefs, ShowResult result);
  /// The same for a result given by number (0 Failed, 1 Skipped, 2 Finished), for
  /// bindings and scripts.
  void HandleShowResultGold(int result);

  static void Describe(ComponentType<Menu>& type);
};

}  // namespace hw
