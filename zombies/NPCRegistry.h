#pragma once
// The level's list of living characters, on the scene object "NPC Manager": characters
// join when they are created and leave when they die. It chooses targets: the player
// against the nearest enemy character within sight, weighed by faction and by how
// quietly the player moves.
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Registry.h"

#include <vector>

namespace hw {

class AI;
class FPSRigidBodyWalker;

class NPCRegistry : public Component {
 public:
  FPSRigidBodyWalker* FPSWalker = nullptr;
  GameObject* playerObj = nullptr;
  GameObject* playerTransform = nullptr;
  std::vector<AI*> Npcs;
  float nearestNpcDist = 0, NpcDist = 0, playerDist = 0, playerDistMod = 0;

  void Start() override;

  /// Adds a character once (a second call changes nothing).
  void RegisterNPC(AI* NpcAI);
  void UnregisterNPC(AI* NpcAI);
  void FindClosestTarget(GameObject* NPC, AI* NpcAIcomponent, Vec3 myPos, float distance, int myFaction);
  /// Sends the friendly characters that follow the player (or were ordered to move) to `position`.
  void MoveFolowingNpcs(Vec3 position);

  static void Describe(ComponentType<NPCRegistry>& type);

 private:
  void FindPlayer();
};

/// The registry on the scene object "NPC Manager"; null when the scene has none.
NPCRegistry* FindNPCRegistry(World& world);

}  // namespace hw
