#pragma once
// A prop that breaks: a crate, a pane of glass, a plank wall. Damage from shots, blades,
// arrows, blasts and zombie strikes brings its hit points down; at 0 it breaks once: the
// whole prop (`intactObject`) is hidden and its colliders stop, the pieces
// (`brokenObject`) appear where it stood and are thrown apart, the break sound plays,
// and the pieces are put away after `piecesStayTime`.
#include "platform/Audio.h"
#include "platform/Object.h"
#include "platform/Registry.h"
#include "platform/Sequence.h"
#include "zombies/LevelReceivers.h"

namespace hw {

class BreakableObject : public Component, public Breakable {
 public:
  float hitPoints = 50;
  /// What shows and collides until it breaks; its own renderers and colliders when unset. [opt]
  GameObject* intactObject = nullptr;
  /// The pieces, inactive until the break; each piece with a body is thrown. [opt]
  GameObject* brokenObject = nullptr;
  /// Speed the pieces leave with, outward from the middle. [Units: world units / s]
  float breakForce = 3;
  /// Seconds the pieces lie before they are hidden; 0 keeps them. [Units: scaled seconds]
  float piecesStayTime = 12;
  AudioClip breakSound;
  bool broken = false;

  void ApplyDamage(float damage) override;
  /// Breaks it now, whatever its hit points.
  void Break();

  static void Describe(ComponentType<BreakableObject>& type);

 private:
  Sequence PutPiecesAway();
  void SetIntact(bool shown);
};

}  // namespace hw
