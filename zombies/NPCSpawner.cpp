/*
 * Makes characters from templates at a limited pace, keeps those still alive in `Npcs`, and
 * reports their deaths to the wave keeper. Update decides when to spawn and Spawn does it without
 * checking any limit, so a direct call to Spawn ignores the pause and the caps. A character leaves
 * the list through UnregisterSpawnedNPC, which makes room for the next one.
 */
#include "zombies/NPCSpawner.h"

#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Time.h"
#include "platform/World.h"
#include "zombies/AI.h"
#include "zombies/LevelReceivers.h"
#include "zombies/WaypointGroup.h"

#include <algorithm>

namespace hw {

namespace {
/// Only the first five templates are ever chosen.
constexpr int kTemplateChoices = 5;
}  // namespace

// Far enough back that the first spawn needs no wait: with a delay of 30, -1024 + 30 is already
// below time 0.
void NPCSpawner::Start() { spawnTime = -1024; }

void NPCSpawner::Update() {
  const int living = static_cast<int>(Npcs.size());
  if (living < NpcsToSpawn) {
    // maxActiveNpcs caps those alive at once, while NpcsToSpawn caps the total made unless
    // unlimitedSpawning is set. With caps of 3 and 10, a limited spawner refills to 3 until its
    // count reaches 10.
    if (!pauseSpawning && living < maxActiveNpcs && (unlimitedSpawning || spawnedNpcAmt < NpcsToSpawn) &&
        spawnTime + spawnDelay < time().time) {
      const int k = random().Range(0, kTemplateChoices);
      if (k < static_cast<int>(NPCPrefab.size()) && NPCPrefab[k]) {
        Spawn(NPCPrefab[k]);
      } else {
        // A scene error, named once per draw that misses; the pause keeps it from repeating every frame.
        log::Error("NPCSpawner {}: NPCPrefab has no template at {} (a spawner lists five)", gameObject().Path(), k);
        spawnTime = static_cast<float>(time().time);
      }
    }
  } else {
    // Reached when as many live as NpcsToSpawn; nothing in this class lifts the pause again, so
    // later deaths alone do not restart spawning.
    pauseSpawning = true;
  }
  // Gives null both for an unset WaveManager and for a component that is not a KillCounter; the
  // spawner then works without an objective.
  auto* keeper = dynamic_cast<KillCounter*>(WaveManager);
  if (keeper && !finalWaveAsked_ && keeper->ObjectiveMet()) {
    // Set before the sequence starts, so this spawner asks only once although the objective stays
    // met on later frames.
    finalWaveAsked_ = true;
    StartSequence("FinalWave", keeper->FinalWave());
  }
}

void NPCSpawner::Spawn(GameObject* NpcPrefab) {
  if (!NpcPrefab) return;
  NPCInstance = &world().Instantiate(*NpcPrefab, transform().position(), transform().rotation());
  spawnTime = static_cast<float>(time().time);
  // Counted before the AI check below, so a copy without an AI still uses up a delay and a place
  // in the total, but never enters `Npcs`.
  spawnedNpcAmt += 1;
  // Named after the spawner and its count ("Spawner North 3"), so logs and scripts can
  // tell the copies of one template apart.
  NPCInstance->SetName(gameObject().name() + " " + std::to_string(++madeEver_));
  AI* ai = NPCInstance->GetComponent<AI>();
  if (!ai) {
    log::Error("NPCSpawner {}: template {} has no AI component", gameObject().Path(), NpcPrefab->name());
    return;
  }
  Npcs.push_back(ai);
  ai->NPCSpawnerComponent = this;
  // Only ever switches hunting on; a template that already hunts keeps doing so.
  if (huntPlayer) ai->huntPlayer = true;
  ai->spawned = true;
  ai->waypointGroup = waypointGroup;
  ai->walkOnPatrol = false;
  ai->standWatch = false;
  ai->firstWaypoint = firstWaypoint;
  // Comes last, so the spawner link and patrol settings are in place when the character starts.
  ai->SpawnNPC();
}

void NPCSpawner::UnregisterSpawnedNPC(AI* NpcAI) {
  const auto it = std::find(Npcs.begin(), Npcs.end(), NpcAI);
  // A character reported twice, or made elsewhere, is not in the list and so adds no kill.
  if (it == Npcs.end()) return;
  Npcs.erase(it);
  auto* keeper = dynamic_cast<KillCounter*>(WaveManager);
  if (keeper && keeper->CountsKills()) keeper->AddKilledNpc();
}

void NPCSpawner::Describe(ComponentType<NPCSpawner>& t) {
  t.Field("WaveManager", &NPCSpawner::WaveManager)
      .Field("NPCPrefab", &NPCSpawner::NPCPrefab)
      .Field("spawnDelay", &NPCSpawner::spawnDelay)
      .Field("spawnTime", &NPCSpawner::spawnTime)
      .Field("NPCInstance", &NPCSpawner::NPCInstance)
      .Field("Npcs", &NPCSpawner::Npcs)
      .Field("waypointGroup", &NPCSpawner::waypointGroup)
      .Field("firstWaypoint", &NPCSpawner::firstWaypoint)
      .Field("unlimitedSpawning", &NPCSpawner::unlimitedSpawning)
      .Field("huntPlayer", &NPCSpawner::huntPlayer)
      .Field("maxActiveNpcs", &NPCSpawner::maxActiveNpcs)
      .Field("NpcsToSpawn", &NPCSpawner::NpcsToSpawn)
      .Field("spawnedNpcAmt", &NPCSpawner::spawnedNpcAmt)
      .Field("pauseSpawning", &NPCSpawner::pauseSpawning)
      .Op("Spawn", &NPCSpawner::Spawn)
      .Op("UnregisterSpawnedNPC", &NPCSpawner::UnregisterSpawnedNPC);
}

HW_REGISTER_COMPONENT(NPCSpawner);

}  // namespace hw
