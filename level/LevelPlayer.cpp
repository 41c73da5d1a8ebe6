#include "level/LevelPlayer.h"

#include "platform/Render.h"
#include "platform/World.h"
#include "player/CameraControl.h"
#include "player/FPSPlayer.h"
#include "player/PlayerRig.h"

namespace hw {

FPSPlayer* PlayerOf(const World& world) {
  Camera* camera = MainCamera(world);
  if (!camera) return nullptr;
  CameraControl* control = camera->gameObject().GetComponent<CameraControl>();
  if (!control) return nullptr;
  // The camera control fills its reference at its own scene start, which may come after
  // the asking component's.
  if (control->FPSPlayerComponent) return control->FPSPlayerComponent;
  return PlayerRig::Around(*control).Get<FPSPlayer>();
}

}  // namespace hw
