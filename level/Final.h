#pragma once
// The results screen, on the wave keeper's `win` object (and, in a scene that wants it,
// on a lose object). When it becomes active it hides the level's pause control, fills in
// the kills, the gold earned in the level and the time played, and 2 s later shows its
// panel (the first child of its object) and stops time. Its two buttons leave the level
// through the loading router with the time scale back at 1: Retry plays the same level
// again, BackMenu returns to the map selection.
#include "platform/Object.h"
#include "platform/Registry.h"
#include "platform/Sequence.h"

namespace hw {

class Text;
class WaveManager;

class Final : public Component {
 public:
  /// The level's pause control, hidden while the results are up.
  GameObject* pause = nullptr;
  /// Source of the kill count.
  hw::WaveManager* WaveManager = nullptr;
  /// The kills, "+ " and the gold earned in the level, and the time played as "mm:ss".
  Text* Kills = nullptr;
  Text* Gold = nullptr;
  Text* TimeText = nullptr;
  /// The object carrying the countdown (DinosaurCount), source of the time played.
  GameObject* Dinocounter = nullptr;

  /// From activation to the panel and the stop of time. [Units: scaled seconds]
  static constexpr double kPanelDelay = 2;

  void OnEnable() override;

  /// Waits `kPanelDelay`, then shows the panel and sets the time scale to 0, where the
  /// player's pause key leaves it.
  Sequence delaypub();
  /// Time scale ← 1, "EndLevel" ← 0, then "Loading": the same level again.
  void Retry();
  /// Time scale ← 1, "EndLevel" ← 1, then "Loading": the map selection.
  void BackMenu();

  static void Describe(ComponentType<Final>& type);

 private:
  void FillTexts();
  float TimePlayed() const;
  void Leave(int endLevel);
};

}  // namespace hw
