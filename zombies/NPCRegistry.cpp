/*
 * Keeps the list of characters and answers two questions from it: whom a character should attack,
 * and who obeys the player's move order. FindClosestTarget writes its answer straight into the
 * asking AI, and leaves that AI's target as it was when nobody qualifies. The player is looked up
 * at Start and again during a search while still missing, so a player who appears late is found.
 */
#include "zombies/NPCRegistry.h"

#include "platform/Audio.h"
#include "platform/Random.h"
#include "platform/World.h"
#include "player/FPSRigidBodyWalker.h"
#include "zombies/AI.h"
#include "zombies/PlayerRefs.h"

#include <algorithm>

namespace hw {

NPCRegistry* FindNPCRegistry(World& world) {
  GameObject* manager = world.Find("NPC Manager");
  return manager ? manager->GetComponent<NPCRegistry>() : nullptr;
}

void NPCRegistry::FindPlayer() {
  const PlayerRefs refs = FindPlayerRefs(world());
  FPSWalker = refs.walker;
  playerObj = refs.object;
  playerTransform = refs.object;
}

void NPCRegistry::Start() { FindPlayer(); }

void NPCRegistry::RegisterNPC(AI* NpcAI) {
  if (NpcAI && std::find(Npcs.begin(), Npcs.end(), NpcAI) == Npcs.end()) Npcs.push_back(NpcAI);
}

// Does nothing for a character that is not listed.
void NPCRegistry::UnregisterNPC(AI* NpcAI) { std::erase(Npcs, NpcAI); }

// Picks between the player and the nearest enemy character. The distances are kept in members that
// each call overwrites, so they describe the latest search only.
void NPCRegistry::FindClosestTarget(GameObject* /*NPC*/, AI* ai, Vec3 myPos, float distance, int myFaction) {
  if (!ai) return;
  if (!playerObj) FindPlayer();
  nearestNpcDist = distance;
  // Without a player the distance is put just past the sight range, so the comparison below cannot
  // succeed.
  playerDist = playerObj ? glm::length(myPos - playerObj->transform.position()) : distance + 1;
  playerDistMod = distance;
  // Sneaking shortens the range only until the player has been heard. With a range of 20 and
  // sneakRangeMod 0.4, a crouched player is noticed within 8 and a prone one within 6; prone is
  // tested last and wins if both are set.
  if (!ai->heardPlayer && FPSWalker) {
    if (FPSWalker->crouched) playerDistMod = ai->sneakRangeMod * distance;
    if (FPSWalker->prone) playerDistMod = ai->sneakRangeMod * 0.75f * distance;
  }
  AI* closest = nullptr;
  for (AI* c : Npcs) {
    if (!c || c == ai) continue;
    NpcDist = glm::length(myPos - c->transform().position());
    if (NpcDist < distance && NpcDist < nearestNpcDist && FactionsAreEnemies(myFaction, c->factionNum)) {
      nearestNpcDist = NpcDist;
      closest = c;
    }
  }
  // Faction 1 does not pick the player by distance. huntPlayer overrides faction, range and any
  // nearer enemy, and needs only that a player exists.
  if (playerObj && ((myFaction != 1 && playerDist < playerDistMod && playerDist < nearestNpcDist) || ai->huntPlayer)) {
    ai->target = playerObj;
    ai->targetEyeHeight = 0.25f * PlayerCapsuleHeightOf(FPSWalker);
    // Cleared so that no character from an earlier search remains as the target beside the player.
    ai->TargetAIComponent = nullptr;
    return;
  }
  if (closest) {
    ai->TargetAIComponent = closest;
    ai->targetEyeHeight = closest->eyeHeight;
    ai->target = &closest->gameObject();
    // Starts the last seen position at the target's eye height, the point NPCAttack aims its
    // strikes around.
    ai->lastVisibleTargetPosition = closest->transform().position() + closest->transform().up() * closest->eyeHeight;
  }
}

void NPCRegistry::MoveFolowingNpcs(Vec3 position) {
  bool answered = false;
  for (AI* c : Npcs) {
    // Only faction 1 obeys, and a character with leadPlayer set is left out even if it also
    // follows.
    if (!c || c->factionNum != 1 || c->leadPlayer || !(c->followPlayer || c->orderedMove)) continue;
    c->GoToPosition(position, true);
    c->followPlayer = false;
    // One voice answers for the whole group. The first character with a vocalFx takes the turn,
    // even if the clip drawn for it is empty and nothing is heard.
    if (!answered && c->vocalFx) {
      const AudioClip& clip = random().Value() < 0.5f ? c->moveToFx1 : c->moveToFx2;
      if (clip) {
        c->vocalFx->clip = clip;
        c->vocalFx->pitch = random().Range(0.94f, 1.0f);
        c->vocalFx->spatialBlend = 0;
        c->vocalFx->Play();
      }
      answered = true;
    }
  }
}

void NPCRegistry::Describe(ComponentType<NPCRegistry>& t) {
  t.Field("FPSWalker", &NPCRegistry::FPSWalker)
      .Field("playerObj", &NPCRegistry::playerObj)
      .Field("playerTransform", &NPCRegistry::playerTransform)
      .Field("Npcs", &NPCRegistry::Npcs)
      .Field("nearestNpcDist", &NPCRegistry::nearestNpcDist)
      .Field("NpcDist", &NPCRegistry::NpcDist)
      .Field("playerDist", &NPCRegistry::playerDist)
      .Field("playerDistMod", &NPCRegistry::playerDistMod)
      .Op("UnregisterNPC", &NPCRegistry::UnregisterNPC)
      .Op("FindClosestTarget", &NPCRegistry::FindClosestTarget)
      .Op("MoveFolowingNpcs", &NPCRegistry::MoveFolowingNpcs);
}

HW_REGISTER_COMPONENT(NPCRegistry);

}  // namespace hw
