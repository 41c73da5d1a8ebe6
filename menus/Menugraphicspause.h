#pragma once
// The in-level pause panel's own behaviour (the level opens and closes the panel and
// stops time): the three graphics quality presets with a tick beside the one in use,
// leaving the level after a confirmation, quitting, and the store links.
#include "platform/Object.h"
#include "platform/Registry.h"

namespace hw {

class Menugraphicspause : public Component {
 public:
  /// The engine's quality preset, copied every frame: 0 low, 1 medium, 2 high.
  int qualitylevel = 0;
  /// The tick marks beside the low, medium and high buttons.
  GameObject* check1 = nullptr;
  GameObject* check2 = nullptr;
  GameObject* check3 = nullptr;
  /// The main panel and the leave-level confirmation panel.
  GameObject* main = nullptr;
  GameObject* noback = nullptr;

  /// Shows the tick of the preset in use; any other preset number leaves them as they are.
  void Update() override;

  /// Quality preset 0, 1 or 2, the expensive changes applied at once.
  void Low();
  void Medium();
  void High();
  /// The confirmation panel in place of the main panel.
  void Sure();
  /// The main panel in place of the confirmation panel.
  void No();
  /// Time scale ← 1, "EndLevel" ← 1, then "Loading": the map selection.
  void Yes();
  /// Quits the application.
  void Exit();
  /// The game's own store page; `Vantro` opens the same page.
  void Rate();
  void Vantro();
  /// The maker's store page with its other games.
  void More();

  static void Describe(ComponentType<Menugraphicspause>& type);
};

}  // namespace hw
