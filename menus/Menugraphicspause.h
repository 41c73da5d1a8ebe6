#pragma once
// The in-level pause panel's own behaviour: the graphics quality presets with their tick
// marks, leaving the level after a confirmation, quitting, the store links, and (beside
// them) resuming and the options screen.
//
// The quality preset is the player's setting (platform/Settings.h), so a preset picked
// here is kept and shows on the options screen too.
#include "platform/Object.h"
#include "platform/Registry.h"

namespace hw {

class Menugraphicspause : public Component {
 public:
  /// The engine's quality preset, copied every frame (0 low, 1 medium, 2 high).
  int qualitylevel = 0;
  /// The tick marks beside the low, medium and high buttons.
  GameObject* check1 = nullptr;
  GameObject* check2 = nullptr;
  GameObject* check3 = nullptr;
  /// The main panel and the leave-level confirmation panel.
  GameObject* main = nullptr;
  GameObject* noback = nullptr;

  void Update() override;

  void Low();
  void Medium();
  void High();
  /// Asks for confirmation: `noback` active, then `main` inactive.
  void Sure();
  /// Back to the main panel: `noback` inactive, then `main` active.
  void No();
  /// Leaves the level: time scale 1, "EndLevel" <- 1, loads "Loading".
  void Yes();
  /// Quits the application.
  void Exit();
  void Rate();
  void Vantro();
  void More();
  /// Leaves the pause (the level's player resumes).
  void Resume();
  /// Opens the options screen of the scene (its OptionsMenu) over the panel.
  void Options();

  static void Describe(ComponentType<Menugraphicspause>& type);

 private:
  void SetQuality(int level);
};

}  // namespace hw
