#include "engine/ui/SceneSwitch.h"

#include "platform/Log.h"
#include "platform/PrefStore.h"
#include "platform/SceneLoader.h"

namespace hw {

void SceneSwitch::Go() {
  // The key first: the next scene reads what this one wrote.
  if (!key.empty()) Prefs().SetInt(key, value);
  if (scene.empty()) {
    log::Error("SceneSwitch on {}: no scene to go to", gameObject().Path());
    return;
  }
  Scenes().LoadScene(scene);
}

void SceneSwitch::Describe(ComponentType<SceneSwitch>& type) {
  type.Field("key", &SceneSwitch::key).Field("value", &SceneSwitch::value).Field("scene", &SceneSwitch::scene);
  type.Op("Go", &SceneSwitch::Go);
}

HW_REGISTER_COMPONENT(SceneSwitch);

}  // namespace hw
