/*
 * Keeps ready-made copies of prefabs and hands them out in turn, so that spawning seldom has to
 * build an object. Start finds the player's capsule, gathers the slots and fills each with
 * inactive copies. A spawn takes the slot's next entry, places it and wakes it; recycling puts it
 * back under the pool and to sleep. Each copy carries a PooledObject that blanks its entry when
 * the copy is destroyed, and the next spawn to reach that entry builds a new one. Callers name a
 * slot by its index in objRegistry, so the order of that list matters.
 */
#include "zombies/KeloObjectPool.h"

#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/World.h"
#include "player/CameraControl.h"
#include "player/FPSRigidBodyWalker.h"

#include <algorithm>

namespace hw {

KeloObjectPool* KeloObjectPool::instance = nullptr;

void KeloObjectPool::Awake() {
  instance = this;
  myTransform = &gameObject();
}

void KeloObjectPool::OnDestroy() {
  // A pool that has been superseded by a later one must not clear the newer pointer.
  if (instance == this) instance = nullptr;
}

void KeloObjectPool::Start() {
  // The capsule has to be known before the slots are filled, since MakeCopy uses it to let the
  // copies pass through the player.
  if (!FPSWalkerCapsule) {
    GameObject* camera = world().FindWithTag("MainCamera");
    CameraControl* control = camera ? camera->GetComponent<CameraControl>() : nullptr;
    if (control && control->FPSWalkerComponent) {
      FPSRigidBodyWalker* walker = control->FPSWalkerComponent;
      FPSWalkerCapsule = walker->capsule ? walker->capsule : walker->gameObject().GetComponent<Collider>();
    }
  }
  // A list assigned beforehand is kept. Otherwise indices follow the order of the children, and a
  // child without a slot uses none: if only the second and third have one, they become 0 and 1.
  if (objRegistry.empty()) {
    for (const auto& child : gameObject().children()) {
      if (auto* slot = child->GetComponent<MultiDimensionalPool>()) objRegistry.push_back(slot);
    }
  }
  for (MultiDimensionalPool* slot : objRegistry) {
    if (slot) FillSlot(*slot);
  }
}

// Starts the slot afresh. Without a prefab, or with a poolSize of 0, the list stays empty, and
// spawning from it logs an error.
void KeloObjectPool::FillSlot(MultiDimensionalPool& slot) {
  slot.pooledObjs.clear();
  slot.nextActive = 0;
  if (!slot.prefab) return;
  for (int i = 0; i < slot.poolSize; ++i) slot.pooledObjs.push_back(&MakeCopy(slot));
}

GameObject& KeloObjectPool::MakeCopy(MultiDimensionalPool& slot) {
  GameObject& made = world().Instantiate(*slot.prefab, transform().position(), transform().rotation());
  if (slot.ignorePlayerCollision) IgnorePlayer(made);
  made.SetActive(false);
  made.SetParent(&gameObject());
  auto& member = made.AddComponent<PooledObject>();
  member.slot_ = &slot;
  // The flag is shared with the slot, so the copy can tell later whether the slot still exists.
  member.slotAlive_ = slot.alive_;
  return made;
}

void PooledObject::OnDestroy() {
  // The flag is tested before slot_ is touched, because the slot may have been destroyed before
  // its copies.
  if (!slotAlive_ || !*slotAlive_) return;
  // Blanked, not erased: removing the entry would shift those after it and upset nextActive.
  std::replace(slot_->pooledObjs.begin(), slot_->pooledObjs.end(), &gameObject(), static_cast<GameObject*>(nullptr));
}

void KeloObjectPool::IgnorePlayer(GameObject& made) {
  // A capsule that is missing or is not a Collider makes this do nothing.
  auto* capsule = dynamic_cast<Collider*>(FPSWalkerCapsule);
  if (!capsule) return;
  for (Collider* c : made.GetComponentsInChildren<Collider>(true)) PhysicsOf(world()).IgnoreCollision(*c, *capsule);
}

MultiDimensionalPool* KeloObjectPool::Slot(int objRegIndex, const char* what) const {
  if (objRegIndex < 0 || objRegIndex >= static_cast<int>(objRegistry.size()) || !objRegistry[objRegIndex]) {
    log::Error("{}: KeloObjectPool.{}: no pool slot {} (the pool has {})", gameObject().Path(), what, objRegIndex,
               objRegistry.size());
    return nullptr;
  }
  return objRegistry[objRegIndex];
}

// The entries form a ring: with three, a spawn from entry 2 sets nextActive to (2 + 1) % 3 = 0. It
// does not check whether the entry is still in use, so when more are wanted than the slot holds,
// the one handed out longest ago is moved to the new place.
GameObject* KeloObjectPool::SpawnPooledObj(int objRegIndex, Vec3 spawnPosition, Quat spawnRotation) {
  MultiDimensionalPool* slot = Slot(objRegIndex, "SpawnPooledObj");
  if (!slot) return nullptr;
  if (slot->pooledObjs.empty()) {
    log::Error("{}: KeloObjectPool.SpawnPooledObj: pool slot {} (\"{}\") holds no objects", gameObject().Path(),
               objRegIndex, slot->gameObject().name());
    return nullptr;
  }
  const int count = static_cast<int>(slot->pooledObjs.size());
  // nextActive is an exposed field and may not fit the list, so a value out of range starts again
  // at 0.
  if (slot->nextActive < 0 || slot->nextActive >= count) slot->nextActive = 0;
  // A reference to the place in the list, so the replacement made below is stored there as well.
  GameObject*& entry = slot->pooledObjs[slot->nextActive];
  slot->nextActive = (slot->nextActive + 1) % count;
  if (!entry || entry->destroyed()) {
    if (!slot->prefab) return nullptr;
    entry = &MakeCopy(*slot);
  }
  GameObject* obj = entry;
  // Placed before it wakes, so its components start where it appears.
  obj->transform.SetPosition(spawnPosition);
  obj->transform.SetRotation(spawnRotation);
  obj->SetActive(true);
  return obj;
}

GameObject* KeloObjectPool::SpawnPooledObjEuler(int objRegIndex, Vec3 spawnPosition, Vec3 spawnEulerAngles) {
  return SpawnPooledObj(objRegIndex, spawnPosition, EulerToQuat(spawnEulerAngles));
}

// Returns the object it was given in every case, even after an error. An object from another slot
// is refused and stays active. The turn of the ring is not changed, so a recycled copy waits until
// nextActive reaches it.
GameObject* KeloObjectPool::RecyclePooledObj(int objRegIndex, GameObject* obj) {
  MultiDimensionalPool* slot = Slot(objRegIndex, "RecyclePooledObj");
  if (!slot || !obj) return obj;
  if (std::find(slot->pooledObjs.begin(), slot->pooledObjs.end(), obj) == slot->pooledObjs.end()) {
    log::Error("{}: KeloObjectPool.RecyclePooledObj: \"{}\" is not an object of pool slot {}", gameObject().Path(),
               obj->Path(), objRegIndex);
    return obj;
  }
  // Taken back under the pool first, so it no longer depends on whatever it was attached to in the
  // meantime.
  obj->SetParent(&gameObject());
  obj->SetActive(false);
  return obj;
}

void MultiDimensionalPool::Describe(ComponentType<MultiDimensionalPool>& type) {
  type.Field("prefab", &MultiDimensionalPool::prefab)
      .Field("poolSize", &MultiDimensionalPool::poolSize)
      .Field("nextActive", &MultiDimensionalPool::nextActive)
      .Field("ignorePlayerCollision", &MultiDimensionalPool::ignorePlayerCollision)
      .Field("pooledObjs", &MultiDimensionalPool::pooledObjs);
}

// The operation registered as SpawnPooledObj is the variant that takes Euler angles, not the C++
// method of that name, which takes a quaternion.
void KeloObjectPool::Describe(ComponentType<KeloObjectPool>& type) {
  type.Field("FPSWalkerCapsule", &KeloObjectPool::FPSWalkerCapsule)
      .Field("myTransform", &KeloObjectPool::myTransform)
      .Field("objRegistry", &KeloObjectPool::objRegistry)
      .Op("SpawnPooledObj", &KeloObjectPool::SpawnPooledObjEuler)
      .Op("RecyclePooledObj", &KeloObjectPool::RecyclePooledObj);
}

HW_REGISTER_COMPONENT(MultiDimensionalPool);
HW_REGISTER_COMPONENT(KeloObjectPool);
HW_REGISTER_COMPONENT(PooledObject);

}  // namespace hw
