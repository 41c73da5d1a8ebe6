#pragma once
// A spawn point: makes zombies from its five templates one every `spawnDelay` seconds
// (the first at once) while fewer than `maxActiveNpcs` of them live and, per wave, until
// it has made `NpcsToSpawn`; hands each its patrol set-up; counts each death of one it
// made toward the wave keeper's objective, and asks the keeper for the level's end once
// the objective is met. The wave keeper sets the pacing and holds and releases the pause.
#include "platform/Object.h"
#include "platform/Registry.h"

#include <vector>

namespace hw {

class AI;
class WaypointGroup;

class NPCSpawner : public Component {
 public:
  /// The level's wave keeper (its component implements KillCounter).
  Component* WaveManager = nullptr;
  std::vector<GameObject*> NPCPrefab;
  float spawnDelay = 30;
  float spawnTime = -1024;
  GameObject* NPCInstance = nullptr;
  std::vector<AI*> Npcs;
  WaypointGroup* waypointGroup = nullptr;
  int firstWaypoint = 1;
  bool unlimitedSpawning = true;
  bool huntPlayer = false;
  int maxActiveNpcs = 10;
  int NpcsToSpawn = 1000;
  int spawnedNpcAmt = 0;
  bool pauseSpawning = false;

  void Start() override;
  void Update() override;

  void Spawn(GameObject* NpcPrefab);
  void UnregisterSpawnedNPC(AI* NpcAI);

  static void Describe(ComponentType<NPCSpawner>& type);

 private:
  bool finalWaveAsked_ = false;
  int madeEver_ = 0;
};

}  // namespace hw
