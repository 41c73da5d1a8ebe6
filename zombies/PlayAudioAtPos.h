#pragma once
// One-shot positional sounds: a clip played once at a point of the level on a sound
// object from slot 0 of the shared object pool (KeloObjectPool::instance), which its
// TempAudioTimer puts away when the clip has played. Impacts, pickups, furniture and
// zombies play their sounds through it, so no sound creates an object.
#include "platform/Assets.h"
#include "platform/Audio.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Registry.h"
#include "platform/Sequence.h"

namespace hw {

/// On each pooled sound object: its source, and the timer that deactivates the object
/// once the clip has played.
class TempAudioTimer : public Component {
 public:
  /// The object's audio source; the first one on the object when unset.
  AudioSource* aSource = nullptr;
  GameObject* obj = nullptr;

  void Awake() override;
  /// Waits the playing clip's length (stretched by a pitch below 1) in real seconds,
  /// as the sound plays on the audio clock, then deactivates the object. A new start
  /// replaces a running timer.
  void StartTimer();

  static void Describe(ComponentType<TempAudioTimer>& type);

 private:
  Sequence DeactivateAfter(double seconds);
};

/// Plays clips at points of the level. The component form lets scene data, messages and
/// scripts call PlayClipAt; code calls the static form.
class PlayAudioAtPos : public Component {
 public:
  /// Plays `clip` once at `pos` on the next sound object of the shared pool's slot 0:
  /// spatial blend `blend` (0 everywhere alike, 1 fully positional), heard fully up to
  /// `minDist` and not beyond `maxDist`, at `vol` and `pitch`. Returns the source that
  /// plays it; null, after one error line naming the clip, when the level has no pool
  /// or its slot 0 has no sound object: nothing is played and no object is made, and
  /// callers go on as they would with the sound (a bare world, such as a test's, is
  /// silent). [Units: world units for pos and the distances]
  static AudioSource* PlayClipAt(const AudioClip& clip, Vec3 pos, float vol, float blend = 1, float pitch = 1,
                                 float minDist = 1, float maxDist = 500);
  /// The same, by the clip's path under content/.
  void PlayClipAtPath(AssetRef clip, Vec3 pos, float vol, float blend, float pitch, float minDist, float maxDist);

  static void Describe(ComponentType<PlayAudioAtPos>& type);
};

}  // namespace hw
