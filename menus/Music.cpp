#include "menus/Music.h"

#include "platform/Ads.h"
#include "platform/Audio.h"
#include "platform/SceneLoader.h"
#include "platform/World.h"

namespace hw {

GameObject* Music::music = nullptr;

void Music::Awake() {
  // Its sound is music: the player's music volume is its own.
  if (AudioSource* source = gameObject().GetComponent<AudioSource>()) source->music = true;
  // One whose destruction is already under way (it saw "Loading") counts as none.
  if (music && music->destroyed()) music = nullptr;
  if (!music) {
    world().DontDestroyOnLoad(gameObject());
    music = &gameObject();
    registered = true;
    return;
  }
  if (music != &gameObject()) world().Destroy(gameObject());
}

void Music::Start() {
  // A copy on its way out (another music object was already registered) does nothing.
  if (gameObject().destroyed()) return;
  InterstitialAds().Cache("Home Screen");
}

void Music::Update() {
  if (Scenes().ActiveScene() == "Loading") world().Destroy(gameObject());
}

void Music::OnDestroy() {
  if (music == &gameObject()) music = nullptr;
  registered = false;
}

void Music::Describe(ComponentType<Music>& type) {
  // A read-out: scripts check which copy is the one kept alive.
  type.Field("registered", &Music::registered);
}

HW_REGISTER_COMPONENT(Music);

}  // namespace hw
