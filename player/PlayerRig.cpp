#include "player/PlayerRig.h"

#include "platform/World.h"
#include "player/CameraControl.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/InputControl.h"
#include "player/SmoothMouseLook.h"

namespace hw {

namespace {
template <class T>
T* Nearest(const Component& from) {
  if (T* near = from.gameObject().GetComponentInParent<T>(true)) return near;
  return from.world().FindComponent<T>(true);
}
}  // namespace

PlayerRig PlayerRig::Around(const Component& from) {
  PlayerRig rig(from);
  std::apply([&]<class... T>(T*&... part) { ((part = Nearest<T>(from)), ...); }, rig.parts_);
  return rig;
}

Component* PlayerRig::Named(std::string_view typeName) const {
  for (const GameObject* o = &from_->gameObject(); o; o = o->parent()) {
    if (Component* near = o->GetComponent(typeName)) return near;
  }
  Component* found = nullptr;
  from_->world().ForEachObject([&](GameObject& o) {
    if (!found) found = o.GetComponent(typeName);
  });
  return found;
}

}  // namespace hw
