// The behaviour's activation, spawning, travel and speed, the yaw and footstep loops,
// the friendly commands, and its registration.
#include "zombies/AI.h"

#include "platform/Animation.h"
#include "platform/Audio.h"
#include "platform/Log.h"
#include "platform/Navigation.h"
#include "platform/Random.h"
#include "platform/Time.h"
#include "platform/World.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/PlayerWeapons.h"
#include "player/WeaponBehavior.h"
#include "player/WeaponEffects.h"
#include "zombies/CharacterDamage.h"
#include "zombies/NPCAttack.h"
#include "zombies/NPCRegistry.h"
#include "zombies/NPCSpawner.h"
#include "zombies/PlayerRefs.h"
#include "zombies/WaypointGroup.h"

#include <algorithm>
#include <cmath>

namespace hw {

// The relation is one-sided for other numbers. Faction 3 attacks faction 4, since 4 != 3, but 4
// falls to the default and does not attack 3 back. Callers must therefore pass the attacker's
// faction first.
bool FactionsAreEnemies(int mine, int theirs) {
  switch (mine) {
    case 1: return theirs == 2 || theirs == 3;
    case 2: return theirs == 1 || theirs == 3;
    case 3: return theirs != 3;
    default: return false;
  }
}

namespace {
/// Within this of the player a zombie's agent steers round the others. [Units: world units]
constexpr float kCarefulSteeringRange = 20;
}  // namespace

// Times such as timeout, attackTime, commandedTime and lastTauntTime are built from this clock, so
// they can be compared with one another. AttackTarget's test of timeSinceLevelLoad uses a
// different one.
float AI::Now() const { return static_cast<float>(time().time); }

void AI::Start() {
  // Creation: join the level's registry, then maybe not exist at all.
  NPCMgrObj = world().Find("NPC Manager");
  NPCRegistryComponent = NPCMgrObj ? NPCMgrObj->GetComponent<NPCRegistry>() : nullptr;
  if (NPCRegistryComponent) NPCRegistryComponent->RegisterNPC(this);
  // A draw above randomSpawnChance removes the character: with 0.25, a draw of 0.6 destroys it and
  // a draw of 0.1 keeps it.
  if (random().Value() > randomSpawnChance) {
    // Leave the registry before the object is destroyed, so the registry is not left holding a
    // pointer to it.
    if (NPCRegistryComponent) NPCRegistryComponent->UnregisterNPC(this);
    world().Destroy(gameObject());
  }
}

// Overwrites the cached player references, with null components when no player is found. playerObj
// and playerTransform name the same object. OnEnable calls this, and SpawnNPC repeats it for a
// hunter, whose target comes straight from playerObj.
void AI::FindPlayer() {
  const PlayerRefs refs = FindPlayerRefs(world());
  playerObj = refs.object;
  playerTransform = refs.object;
  FPSWalker = refs.walker;
  PlayerWeaponsComponent = refs.player ? refs.player->PlayerWeaponsComponent : nullptr;
  WeaponBehaviorComponent = refs.player ? refs.player->WeaponBehaviorComponent : nullptr;
}

// Runs on activation and may run again, so the per-life state is reset here while the audio
// sources are made once. The component lookups have to come before the closing SpawnNPC call,
// which needs the agent, the model object and the player.
void AI::OnEnable() {
  myTransform = &gameObject();
  upVec = kUp;
  startPosition = transform().position();
  timeout = 0;
  attackedTime = -16;
  collisionState = false;

  // Without this guard a second activation would add another pair of audio sources to the object.
  if (!audioMade_) {
    // The voice and the footsteps: fully 3D, heard up to 50 units away.
    auto make = [&](float volume) {
      auto& source = gameObject().AddComponent<AudioSource>();
      source.volume = volume;
      source.spatialBlend = 1;
      source.pitch = 1;
      source.maxDistance = 50;
      source.rolloffMode = AudioRolloffMode::Linear;
      source.playOnAwake = false;
      return &source;
    };
    footstepsFx = make(footStepVol);
    vocalFx = make(vocalVol);
    audioMade_ = true;
  }
  searchMask = kCharacterSearchMask;

  // The fallback has a second effect: SpawnNPC starts the yaw loop when the model is an object of
  // its own, so a character that animates itself gets no yaw offset.
  if (!objectWithAnims) objectWithAnims = &gameObject();
  if (useMecanim) {
    AnimatorComponent = objectWithAnims->GetComponent<Animator>();
  } else {
    AnimationComponent = objectWithAnims->GetComponent<Animation>();
    if (AnimationComponent) {
      // Looping is the default for the whole component, and shoot is then set to play once,
      // because one strike is one pass of the clip. States are looked up one by one and skipped
      // when missing, so a model may lack some of these clips.
      AnimationComponent->wrapMode = WrapMode::Loop;
      if (AnimationState* s = AnimationComponent->GetState("shoot")) s->wrapMode = WrapMode::Once;
      // The movement clips go on layer -1 and shoot is left out, because Shoot starts the strike
      // clip and then has SetSpeed(0) cross-fade to idle in the same step.
      for (const char* moving : {"idle", "walk", "run"}) {
        if (AnimationState* s = AnimationComponent->GetState(moving)) s->layer = -1;
      }
      if (AnimationState* s = AnimationComponent->GetState("walk")) s->speed = walkAnimSpeed;
      if (AnimationState* s = AnimationComponent->GetState("shoot")) s->speed = shootAnimSpeed;
      if (AnimationState* s = AnimationComponent->GetState("run")) s->speed = runAnimSpeed;
      AnimationComponent->Stop();
    }
  }

  FindPlayer();
  NPCAttackComponent = gameObject().GetComponent<NPCAttack>();
  // Effects that are already assigned are kept; the level's own are looked up when the pointer is
  // null.
  if (NPCAttackComponent && !NPCAttackComponent->WeaponEffectsComponent) {
    // The strike shows its impacts with the level's effects, as the player's shots do.
    NPCAttackComponent->WeaponEffectsComponent =
        LevelWeaponEffects(playerObj ? playerObj->GetComponent<FPSPlayer>() : nullptr, world());
  }
  CharacterDamageComponent = gameObject().GetComponent<CharacterDamage>();
  agent = gameObject().GetComponent<NavMeshAgent>();
  if (agent) {
    agent->speed = walkSpeed;
    agent->acceleration = 60;
  }
  colliders = gameObject().GetComponentsInChildren<Collider>(true);
  // attackRangeAmt is the working range that AttackTarget compares with the target's distance. It
  // is copied here, before SpawnNPC can change attackRange for a hunter.
  attackRangeAmt = attackRange;

  if (useMecanim) {
    SetAnimatorBools(true, false, false);
  } else {
    CrossFadeClip("idle");
  }
  // With spawned set, activation ends here and whoever created the character has to call SpawnNPC.
  // Otherwise it starts itself. Stopping all sequences first also ends a turn left running, which
  // SpawnNPC's own list of loops does not name.
  if (!spawned) {
    StopAllSequences();
    SpawnNPC();
  }
}

// Starts the loops and picks one of three behaviours, in this order of priority: hunt the player,
// patrol the waypoints, or stand watch. Without an agent on the navigation mesh it logs and
// returns before touching the running loops, so nothing is started.
void AI::SpawnNPC() {
  if (!agent || !agent->isOnNavMesh()) {
    log::Error(
        "<color=red>NPC can't find Navmesh:</color> Please bake Navmesh for this scene or reposition NPC closer to "
        "navmesh. ({})",
        gameObject().Path());
    return;
  }
  // A restart (the spawner's call after the template's own activation, or a loop that
  // found huntPlayer set) replaces the loops instead of running a second set beside them.
  for (const char* loop : {"StandWatch", "Patrol", "AttackTarget", "PlayFootSteps", "UpdateModelYaw"}) StopSequence(loop);
  spawnTime = Now();
  StartSequence("PlayFootSteps", PlayFootSteps());
  // UpdateModelYaw overwrites the local rotation of objectWithAnims. On the character's own object
  // that would undo the turns made by RotateTowards, so the loop runs just for a separate model.
  if (objectWithAnims && objectWithAnims != &gameObject()) StartSequence("UpdateModelYaw", UpdateModelYaw());

  // A hunter takes the player as its target without having to see or hear him. With no player in
  // the level the target is null, and AttackTarget ends on its first check of the target.
  if (huntPlayer) {
    FindPlayer();
    factionNum = 3;
    target = playerObj;
    // The aim point lies a quarter of the capsule's height above the player's position: a capsule
    // 2 units high gives 0.5.
    targetEyeHeight = 0.25f * PlayerCapsuleHeight();
    if (playerObj) lastVisibleTargetPosition = playerObj->transform.position() + playerObj->transform.up() * targetEyeHeight;
    attackRange = 5;
    StartSequence("AttackTarget", AttackTarget());
    // Set the speed before travelling, because TravelToPoint hands speedAmt to both the agent and
    // the animation.
    speedAmt = walkSpeed;
    if (playerObj) TravelToPoint(playerObj->transform.position());
    return;
  }
  // firstWaypoint counts from 1. With five waypoints, 3 selects wayPoints[2], while 0, 6 or an
  // empty slot falls through to standing watch. standWatch wins over a valid waypoint group.
  if (!standWatch && waypointGroup && firstWaypoint >= 1 &&
      firstWaypoint <= static_cast<int>(waypointGroup->wayPoints.size()) && waypointGroup->wayPoints[firstWaypoint - 1]) {
    curWayPoint = waypointGroup->wayPoints[firstWaypoint - 1];
    speedAmt = walkSpeed;
    // The first waypoint replaces the spawn position as startPosition.
    startPosition = curWayPoint->transform.position();
    TravelToPoint(startPosition);
    StartSequence("Patrol", Patrol());
    return;
  }
  TravelToPoint(startPosition);
  StartSequence("StandWatch", StandWatch());
}

// Gives the agent a destination and matches speed and animation to speedAmt, which the caller sets
// beforehand. During a strike the call does nothing, so the character stays put until Shoot sets
// attackFinished again.
void AI::TravelToPoint(Vec3 position) {
  if (!attackFinished || !agent) return;
  // Near the player the crowd steers round its neighbours; far off, where nobody sees
  // how, keeping apart is enough and costs much less.
  if (playerObj) {
    // At 19 units the agent steers round others; at exactly 20 it no longer does. The choice is
    // made again on each call, so it follows the distance as long as the character is being sent
    // somewhere.
    const bool near = glm::length(playerObj->transform.position() - transform().position()) < kCarefulSteeringRange;
    agent->obstacleAvoidanceType =
        near ? ObstacleAvoidanceType::LowQualityObstacleAvoidance : ObstacleAvoidanceType::NoObstacleAvoidance;
  }
  agent->SetDestination(position);
  // A knocked-down character keeps the new destination but is not resumed, so this call does not
  // set it moving while it lies there.
  if (IsDown()) return;
  // Resume undoes an earlier StopAgent; a new destination alone is not relied on to do so.
  agent->Resume();
  SetAgentSpeed(speedAmt);
  // This has to follow SetDestination, because SetSpeed shows movement just when the agent has a
  // path or is computing one.
  SetSpeed(speedAmt);
}

// Chooses animation and footstep rhythm; the agent's real speed is set by SetAgentSpeed. With
// walkSpeed 1, a speed of 6 runs, 1 walks and 0 stands. Without a path the character counts as
// standing whatever the speed.
void AI::SetSpeed(float speed) {
  const bool moving = AgentHasPath();
  const bool running = speed > walkSpeed && moving;
  const bool walking = !running && speed > 0 && moving;
  if (useMecanim) {
    if (AnimatorComponent) {
      if (running || walking) {
        AnimatorComponent->SetBool("Attacking", false);
        SetAnimatorBools(false, walking, running);
      } else {
        // A standing character returns to Idle once the strike is over and attackTime, set two
        // seconds past the hit, has gone by. Until then this branch leaves Attacking as it is.
        // Starting to move clears Attacking at once.
        AnimatorComponent->SetBool("Idle", attackFinished && attackTime < Now());
        if (attackFinished && attackTime < Now()) AnimatorComponent->SetBool("Attacking", false);
        AnimatorComponent->SetBool("Walk", false);
        AnimatorComponent->SetBool("Run", false);
      }
    }
  } else {
    if (running || walking) {
      // A crawler has one movement clip, used at walking and running speed alike.
      if (IsCrawling()) {
        if (AnimationComponent) AnimationComponent->Play("crawling");
      } else {
        CrossFadeClip(running ? "run" : "walk");
      }
    } else {
      CrossFadeClip("idle");
    }
    // A model that carries its own animator beside the clips hears whether it moves.
    if (auto* own = gameObject().GetComponent<Animator>()) own->SetBool("Run", running || walking);
  }
  // Two loops read this value: PlayFootSteps waits this long between steps, and UpdateModelYaw
  // takes a positive value to mean moving.
  stepInterval = running ? runStepTime : walking ? walkStepTime : -1;
}

// Sends the character toward the target's current position; the argument is not read. A null
// target is allowed, since both target tests check for it, and it ends in the branch that gives
// up.
void AI::SearchTarget(Vec3 /*position*/) {
  if (!attackFinished) return;
  if (TargetIsPlayer() || TargetIsLiveCharacter()) {
    // A hunter is already sent after the player by AttackTarget in each round, so nothing is left
    // to do here.
    if (!huntPlayer) {
      speedAmt = walkSpeed;
      TravelToPoint(target->transform.position());
    }
  } else {
    // Clearing timeout makes AttackTarget abandon the chase the next time it finds the target out
    // of sight and no strike running.
    timeout = 0;
    damaged = false;
  }
}

// Turns the model inside its parent toward movingYaw or idleYaw at 180 degrees per second. A frame
// of 0.02 s allows 3.6 degrees, so a change of 90 takes half a second. The clamp makes the last
// step land on the goal exactly. Angles are not wrapped: going from 170 to -170 sweeps through 340
// degrees.
Sequence AI::UpdateModelYaw() {
  for (;;) {
    const float goal = stepInterval > 0 ? movingYaw : idleYaw;
    const float step = 180.0f * time().deltaTime;
    yawAmt += std::clamp(goal - yawAmt, -step, step);
    if (objectWithAnims) objectWithAnims->transform.SetLocalEulerAngles({0, yawAmt, 0});
    co_await NextFrame{};
  }
}

// Runs until it is stopped by name. A change of pace is noticed after the current wait, so a
// character that starts running keeps the walking interval for one more step.
Sequence AI::PlayFootSteps() {
  for (;;) {
    if (!footSteps.empty() && stepInterval > 0 && footstepsFx) {
      footstepsFx->pitch = 1;
      // The list was checked for being empty above, so the draw has at least one index to choose
      // from.
      footstepsFx->PlayOneShot(footSteps[random().Range(0, static_cast<int>(footSteps.size()))], footStepVol);
    }
    // Kept apart from the sound test, so a character without clips still waits properly. While
    // standing, the loop looks again on the next frame, and the first step sounds as soon as
    // movement starts.
    if (stepInterval > 0) {
      co_await Wait{stepInterval};
    } else {
      co_await NextFrame{};
    }
  }
}

void AI::CommandNPC() {
  // Commands closer together than half a second are dropped, so one press does not toggle twice.
  // After a command at 10.0, one at 10.3 is ignored and one at 10.5 is accepted.
  if (factionNum != 1 || !followOnUse || commandedTime + 0.5f > Now()) return;
  commandedTime = Now();
  // Either answer cancels a running order given through GoToPosition.
  orderedMove = false;
  followPlayer = !followPlayer;
  const bool even = random().Value() < 0.5f;
  if (followPlayer) {
    PlayVoice(even ? followFx1 : followFx2, vocalVol);
  } else {
    // Staying makes the present spot the new startPosition, so the character does not keep its old
    // post.
    startPosition = transform().position();
    PlayVoice(even ? stayFx1 : stayFx2, vocalVol);
  }
}

// Records the order without moving the agent; the journey starts when startPosition is next passed
// to TravelToPoint. cancelRotate ends a turn in progress at its next frame check, and
// RotateTowards clears the flag as it finishes.
void AI::GoToPosition(Vec3 position, bool runToPos) {
  startPosition = position;
  orderedMove = runToPos;
  cancelRotate = true;
}

void AI::ChangeFaction(int factionChange) {
  // The old target was chosen under the old faction. With it gone, a running AttackTarget resets
  // its alarm state and ends on its next round.
  target = nullptr;
  factionNum = factionChange;
}

// ---- small helpers ----

bool AI::IsDown() const { return CharacterDamageComponent && CharacterDamageComponent->down; }
// As with IsDown, an object without a CharacterDamage component simply answers false.
bool AI::IsCrawling() const { return CharacterDamageComponent && CharacterDamageComponent->crawling; }
Collider* AI::PlayerCapsule() const { return PlayerCapsuleOf(FPSWalker); }
float AI::PlayerCapsuleHeight() const { return PlayerCapsuleHeightOf(FPSWalker); }
// The null test matters: without it, a character with no target in a level with no player would
// compare null with null and answer true.
bool AI::TargetIsPlayer() const { return target && target == playerObj; }

// The enabled state is read from TargetAIComponent, not from target itself, so code that changes
// the target has to keep both in step.
bool AI::TargetIsLiveCharacter() const { return target && TargetAIComponent && TargetAIComponent->isActiveAndEnabled(); }

// Climbs from the object through its parents, so a collider deep in the skeleton is recognised
// too. The walk ends with false once there is no further parent.
bool AI::IsOwnPart(const GameObject& object) const {
  for (const GameObject* o = &object; o; o = o->parent()) {
    if (o == &gameObject()) return true;
  }
  return false;
}

// Uses the world's up direction, not the character's own, so a tilted body does not shift the eyes
// sideways. Standing at height 1 with eyeHeight 0.4, the eyes are at 1.4.
Vec3 AI::EyePosition() const { return transform().position() + upVec * eyeHeight; }

// Writes the three flags together so that no earlier state stays on beside the new one. Attacking
// is left to the callers.
void AI::SetAnimatorBools(bool idle, bool walk, bool run) {
  if (!AnimatorComponent) return;
  AnimatorComponent->SetBool("Idle", idle);
  AnimatorComponent->SetBool("Walk", walk);
  AnimatorComponent->SetBool("Run", run);
}

// When the model lacks the clip, the current animation goes on undisturbed.
void AI::CrossFadeClip(const char* clip, float fade) {
  if (AnimationComponent && AnimationComponent->GetState(clip)) AnimationComponent->CrossFade(clip, fade);
}

// All voice lines share one source, so a new line replaces the one being spoken. The small random
// pitch change varies repeated clips. Setting lastTauntTime means that a reply to a command also
// delays the next taunt; an empty clip returns earlier and delays nothing.
void AI::PlayVoice(const AudioClip& clip, float volume) {
  if (!vocalFx || !clip) return;
  vocalFx->clip = clip;
  vocalFx->volume = volume;
  vocalFx->pitch = random().Range(0.94f, 1.0f);
  vocalFx->spatialBlend = 1;
  vocalFx->Play();
  lastTauntTime = Now();
}

void AI::StopAgent() {
  if (agent) agent->Stop();
}

void AI::SetAgentSpeed(float speed) {
  if (agent) agent->speed = speed;
}

// A path still being computed counts, so the walk animation can start in the same call that sets
// the destination.
bool AI::AgentHasPath() const { return agent && (agent->hasPath() || agent->pathPending()); }

// The strings are the registered names and are independent of the member names, so renaming a
// member does not require changing its string. A field left out here, such as shootAngle, is not
// registered.
void AI::Describe(ComponentType<AI>& t) {
  t.Field("spawned", &AI::spawned)
      .Field("playerObj", &AI::playerObj)
      .Field("playerTransform", &AI::playerTransform)
      .Field("NPCMgrObj", &AI::NPCMgrObj)
      .Field("NPCRegistryComponent", &AI::NPCRegistryComponent)
      .Field("FPSWalker", &AI::FPSWalker)
      .Field("NPCAttackComponent", &AI::NPCAttackComponent)
      .Field("CharacterDamageComponent", &AI::CharacterDamageComponent)
      .Field("PlayerWeaponsComponent", &AI::PlayerWeaponsComponent)
      .Field("WeaponBehaviorComponent", &AI::WeaponBehaviorComponent)
      .Field("NPCSpawnerComponent", &AI::NPCSpawnerComponent)
      .Field("TargetAIComponent", &AI::TargetAIComponent)
      .Field("agent", &AI::agent)
      .Field("colliders", &AI::colliders)
      .Field("collisionState", &AI::collisionState)
      .Field("AnimationComponent", &AI::AnimationComponent)
      .Field("AnimatorComponent", &AI::AnimatorComponent)
      .Field("useMecanim", &AI::useMecanim)
      .Field("objectWithAnims", &AI::objectWithAnims)
      .Field("walkAnimSpeed", &AI::walkAnimSpeed)
      .Field("runAnimSpeed", &AI::runAnimSpeed)
      .Field("shootAnimSpeed", &AI::shootAnimSpeed)
      .Field("idleYaw", &AI::idleYaw)
      .Field("movingYaw", &AI::movingYaw)
      .Field("yawAmt", &AI::yawAmt)
      .Field("randomSpawnChance", &AI::randomSpawnChance)
      .Field("runSpeed", &AI::runSpeed)
      .Field("walkSpeed", &AI::walkSpeed)
      .Field("speedAmt", &AI::speedAmt)
      .Field("lastRunTime", &AI::lastRunTime)
      .Field("myTransform", &AI::myTransform)
      .Field("upVec", &AI::upVec)
      .Field("startPosition", &AI::startPosition)
      .Field("spawnTime", &AI::spawnTime)
      .Field("factionNum", &AI::factionNum)
      .Field("ignoreFriendlyFire", &AI::ignoreFriendlyFire)
      .Field("playerAttacked", &AI::playerAttacked)
      .Field("attackedTime", &AI::attackedTime)
      .Field("damaged", &AI::damaged)
      .Field("huntPlayer", &AI::huntPlayer)
      .Field("patrolOnce", &AI::patrolOnce)
      .Field("walkOnPatrol", &AI::walkOnPatrol)
      .Field("waypointGroup", &AI::waypointGroup)
      .Field("firstWaypoint", &AI::firstWaypoint)
      .Field("curWayPoint", &AI::curWayPoint)
      .Field("countBackwards", &AI::countBackwards)
      .Field("standWatch", &AI::standWatch)
      .Field("pickNextDestDist", &AI::pickNextDestDist)
      .Field("followPlayer", &AI::followPlayer)
      .Field("followOnUse", &AI::followOnUse)
      .Field("leadPlayer", &AI::leadPlayer)
      .Field("orderedMove", &AI::orderedMove)
      .Field("playerFollow", &AI::playerFollow)
      .Field("commandedTime", &AI::commandedTime)
      .Field("talkedTime", &AI::talkedTime)
      .Field("stayFx1", &AI::stayFx1)
      .Field("stayFx2", &AI::stayFx2)
      .Field("followFx1", &AI::followFx1)
      .Field("followFx2", &AI::followFx2)
      .Field("moveToFx1", &AI::moveToFx1)
      .Field("moveToFx2", &AI::moveToFx2)
      .Field("jokeFx", &AI::jokeFx)
      .Field("jokeFx2", &AI::jokeFx2)
      .Field("jokeActivate", &AI::jokeActivate)
      .Field("jokePlaying", &AI::jokePlaying)
      .Field("jokeCount", &AI::jokeCount)
      .Field("vocalVol", &AI::vocalVol)
      .Field("tauntSnds", &AI::tauntSnds)
      .Field("cancelAttackTaunt", &AI::cancelAttackTaunt)
      .Field("lastTauntTime", &AI::lastTauntTime)
      .Field("tauntDelay", &AI::tauntDelay)
      .Field("tauntChance", &AI::tauntChance)
      .Field("tauntVol", &AI::tauntVol)
      .Field("alertSnds", &AI::alertSnds)
      .Field("alertVol", &AI::alertVol)
      .Field("alertTaunt", &AI::alertTaunt)
      .Field("vocalFx", &AI::vocalFx)
      .Field("footstepsFx", &AI::footstepsFx)
      .Field("footSteps", &AI::footSteps)
      .Field("footStepVol", &AI::footStepVol)
      .Field("walkStepTime", &AI::walkStepTime)
      .Field("runStepTime", &AI::runStepTime)
      .Field("stepInterval", &AI::stepInterval)
      .Field("shootRange", &AI::shootRange)
      .Field("attackRange", &AI::attackRange)
      .Field("attackRangeAmt", &AI::attackRangeAmt)
      .Field("listenRange", &AI::listenRange)
      .Field("sneakRangeMod", &AI::sneakRangeMod)
      .Field("shotDuration", &AI::shotDuration)
      .Field("delayShootTime", &AI::delayShootTime)
      .Field("randShotDelay", &AI::randShotDelay)
      .Field("eyeHeight", &AI::eyeHeight)
      .Field("target", &AI::target)
      .Field("targetVisible", &AI::targetVisible)
      .Field("targetPos", &AI::targetPos)
      .Field("targetDistance", &AI::targetDistance)
      .Field("targetDirection", &AI::targetDirection)
      .Field("targetEyeHeight", &AI::targetEyeHeight)
      .Field("lastVisibleTargetPosition", &AI::lastVisibleTargetPosition)
      .Field("attackTime", &AI::attackTime)
      .Field("attackFinished", &AI::attackFinished)
      .Field("turning", &AI::turning)
      .Field("cancelRotate", &AI::cancelRotate)
      .Field("sightBlocked", &AI::sightBlocked)
      .Field("playerIsBehind", &AI::playerIsBehind)
      .Field("pursueTarget", &AI::pursueTarget)
      .Field("timeout", &AI::timeout)
      .Field("heardPlayer", &AI::heardPlayer)
      .Field("heardTarget", &AI::heardTarget)
      .Field("searchMask", &AI::searchMask)
      .Op("SpawnNPC", &AI::SpawnNPC)
      .Op("TravelToPoint", &AI::TravelToPoint)
      .Op("SetSpeed", &AI::SetSpeed)
      .Op("SearchTarget", &AI::SearchTarget)
      .Op("CanSeeTarget", &AI::CanSeeTarget)
      .Op("StandWatch", &AI::StandWatch)
      .Op("Patrol", &AI::Patrol)
      .Op("AttackTarget", &AI::AttackTarget)
      .Op("Shoot", &AI::Shoot)
      .Op("RotateTowards", &AI::RotateTowards)
      .Op("UpdateModelYaw", &AI::UpdateModelYaw)
      .Op("PlayFootSteps", &AI::PlayFootSteps)
      .Op("CommandNPC", &AI::CommandNPC)
      .Op("GoToPosition", &AI::GoToPosition)
      .Op("ChangeFaction", &AI::ChangeFaction);
}

HW_REGISTER_COMPONENT(AI);

}  // namespace hw
