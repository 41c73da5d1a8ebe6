#pragma once
// The front-end music: one object that keeps playing across the menu scenes. The first
// front-end scene's music object survives scene changes and is registered in `music`;
// the copies the later menu scenes bring destroy themselves at once. It removes itself
// as soon as the active scene is "Loading", so menu music never plays into a level.
// The music itself (clip, looping, volume) is the AudioSource on the same object, set
// in the scene; keeping the object alive keeps it playing.
#include "platform/Object.h"
#include "platform/Registry.h"

namespace hw {

class Music : public Component {
 public:
  /// The music object kept alive across scene changes now; null when none (also after
  /// the registered one has been destroyed).
  static GameObject* music;

  void Awake() override;
  /// Preloads the interstitial of "Home Screen" for the rewarded-gold offer.
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  /// Read-out: this object is the registered one.
  bool registered = false;

  static void Describe(ComponentType<Music>& type);
};

}  // namespace hw
