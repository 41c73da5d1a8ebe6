#pragma once
// The level's pool of pre-made scene objects: one-shot sound objects, ejected shells,
// arrows, grenades and impact effects are made once when the level starts and handed
// out round-robin afterwards, so firing never creates or destroys objects.
//
// Each slot is a MultiDimensionalPool on a child of the pool's object; `objRegistry`
// lists them, and a slot's index in that list is the number callers name. Slot 0 holds
// the one-shot sound objects (PlayAudioAtPos.h).
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Registry.h"

#include <memory>
#include <vector>

namespace hw {

class Collider;

/// One slot of the pool: `poolSize` copies of `prefab`.
class MultiDimensionalPool : public Component {
 public:
  /// The template the slot's objects are copied from. [opt] A slot without one stays empty.
  GameObject* prefab = nullptr;
  /// How many copies are made. [Limit: >= 0]; a negative size makes none.
  int poolSize = 0;
  /// Index in `pooledObjs` of the object handed out next.
  int nextActive = 0;
  /// The copies' colliders never touch the player's capsule.
  bool ignorePlayerCollision = false;
  /// The copies, in the order they are handed out. An entry is null once its object
  /// was destroyed (a mark on a wall that went): the next hand-out makes a new copy.
  std::vector<GameObject*> pooledObjs;

  ~MultiDimensionalPool() override { *alive_ = false; }

  static void Describe(ComponentType<MultiDimensionalPool>& type);

 private:
  friend class KeloObjectPool;
  friend class PooledObject;
  /// Shared with the copies' PooledObject, which may outlive the slot at scene end.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

/// Put on every copy a slot makes: a copy handed out may be re-parented (a mark stuck
/// to a surface) and destroyed with its new parent; its slot then forgets it instead of
/// keeping a pointer to a freed object.
class PooledObject : public Component {
 public:
  void OnDestroy() override;
  static void Describe(ComponentType<PooledObject>&) {}

 private:
  friend class KeloObjectPool;
  MultiDimensionalPool* slot_ = nullptr;
  std::shared_ptr<bool> slotAlive_;
};

class KeloObjectPool : public Component {
 public:
  /// The one shared pool of the running level: the last one created; null when there
  /// is none (or it is gone).
  static KeloObjectPool* instance;

  /// The player's collider, taken from the main camera's controller at scene start. [opt]
  Component* FPSWalkerCapsule = nullptr;
  GameObject* myTransform = nullptr;
  /// The slots, by number. Left empty in the scene: the MultiDimensionalPools on the
  /// pool's children, in child order.
  std::vector<MultiDimensionalPool*> objRegistry;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  /// Hands out the next object of slot `objRegIndex` (the oldest, even when still in
  /// use), active, at `spawnPosition` with `spawnRotation`. Null, after one error naming
  /// the pool and the slot, for a slot that does not exist or holds nothing.
  /// [Units: world units]
  GameObject* SpawnPooledObj(int objRegIndex, Vec3 spawnPosition, Quat spawnRotation);
  /// SpawnPooledObj with the rotation as Euler angles, for scripts and messages. [Units: degrees]
  GameObject* SpawnPooledObjEuler(int objRegIndex, Vec3 spawnPosition, Vec3 spawnEulerAngles);
  /// Puts `obj` back: under the pool, inactive. Returns it; an object the slot does not
  /// hold is left as it is (with one error) and returned.
  GameObject* RecyclePooledObj(int objRegIndex, GameObject* obj);

  static void Describe(ComponentType<KeloObjectPool>& type);

 private:
  MultiDimensionalPool* Slot(int objRegIndex, const char* what) const;
  void FillSlot(MultiDimensionalPool& slot);
  GameObject& MakeCopy(MultiDimensionalPool& slot);
  void IgnorePlayer(GameObject& made);
};

}  // namespace hw
