#pragma once
// The behaviour of every non-player character: zombies, the child to rescue, the
// creature a cinematic turns. It has no per-frame logic: an idle watch (StandWatch) or a
// waypoint patrol (Patrol) ticks every 0.3 s, an attack loop (AttackTarget) takes over
// when a target is seen or heard, a strike (Shoot) and a turn (RotateTowards) run inside
// it, and two small loops keep the model's yaw (UpdateModelYaw) and the footsteps
// (PlayFootSteps). Moving is the navigation agent's; the hit is NPCAttack's; the
// knock-down and crawl state is CharacterDamage's, consulted before moving, turning or
// striking.
//
// The code is split by step: AI.cpp (activation, spawning, travel and speed, the yaw and
// footstep loops, registration), AIPatrol.cpp (watch, patrol, following), AISenses.cpp
// (sight and hearing), AIAttack.cpp (the attack loop, the strike, the turn).
#include "platform/Audio.h"
#include "platform/Layers.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Physics.h"
#include "platform/Registry.h"
#include "platform/Sequence.h"

#include <vector>

namespace hw {

class Animation;
class Animator;
class AudioSource;
class CharacterDamage;
class Collider;
class FPSPlayer;
class FPSRigidBodyWalker;
class NavMeshAgent;
class NPCAttack;
class NPCRegistry;
class NPCSpawner;
class PlayerWeapons;
class WeaponBehavior;
class WaypointGroup;

/// The layers that block a character's sight line and take its strikes: 0, 10, 11, 13, 20.
inline constexpr LayerMask kCharacterSearchMask{(1u << 0) | (1u << 10) | (1u << 11) | (1u << 13) | (1u << 20)};

/// Whether a character of faction `mine` attacks one of faction `theirs`: 1 hates 2 and
/// 3, 2 hates 1 and 3, 3 hates every faction but 3, any other faction hates nobody.
bool FactionsAreEnemies(int mine, int theirs);

class AI : public Component {
 public:
  // ---- references ----
  bool spawned = false;
  GameObject* playerObj = nullptr;
  GameObject* playerTransform = nullptr;
  GameObject* NPCMgrObj = nullptr;
  NPCRegistry* NPCRegistryComponent = nullptr;
  FPSRigidBodyWalker* FPSWalker = nullptr;
  NPCAttack* NPCAttackComponent = nullptr;
  CharacterDamage* CharacterDamageComponent = nullptr;
  PlayerWeapons* PlayerWeaponsComponent = nullptr;
  /// The player's current weapon, refreshed by the hearing test.
  WeaponBehavior* WeaponBehaviorComponent = nullptr;
  NPCSpawner* NPCSpawnerComponent = nullptr;
  AI* TargetAIComponent = nullptr;
  NavMeshAgent* agent = nullptr;
  std::vector<Collider*> colliders;
  bool collisionState = false;

  // ---- animation ----
  Animation* AnimationComponent = nullptr;
  Animator* AnimatorComponent = nullptr;
  bool useMecanim = false;
  GameObject* objectWithAnims = nullptr;
  float walkAnimSpeed = 1, runAnimSpeed = 1, shootAnimSpeed = 1;
  /// [Units: degrees]
  float idleYaw = 0, movingYaw = 0, yawAmt = 0;

  // ---- spawning and movement ----
  float randomSpawnChance = 1;
  /// [Units: world units / s]
  float runSpeed = 6, walkSpeed = 1, speedAmt = 1;
  float lastRunTime = 0;
  GameObject* myTransform = nullptr;
  Vec3 upVec{0, 1, 0};
  Vec3 startPosition{0};
  float spawnTime = 0;

  // ---- faction and alarm ----
  int factionNum = 1;
  bool ignoreFriendlyFire = false;
  bool playerAttacked = false;
  float attackedTime = -16;
  bool damaged = false;

  // ---- patrol ----
  bool huntPlayer = false;
  bool patrolOnce = false;
  bool walkOnPatrol = true;
  WaypointGroup* waypointGroup = nullptr;
  int firstWaypoint = 1;
  GameObject* curWayPoint = nullptr;
  bool countBackwards = false;
  bool standWatch = false;
  float pickNextDestDist = 2.5f;

  // ---- following and commands (friendly characters) ----
  bool followPlayer = false;
  bool followOnUse = false, leadPlayer = false, orderedMove = false, playerFollow = false;
  float commandedTime = 0, talkedTime = 0;
  AudioClip stayFx1, stayFx2, followFx1, followFx2, moveToFx1, moveToFx2, jokeFx, jokeFx2;
  float jokeActivate = 33;
  bool jokePlaying = false;
  int jokeCount = 0;

  // ---- voice and footsteps ----
  float vocalVol = 0.7f;
  std::vector<AudioClip> tauntSnds;
  bool cancelAttackTaunt = false;
  float lastTauntTime = 0, tauntDelay = 2, tauntChance = 0.5f, tauntVol = 0.7f;
  std::vector<AudioClip> alertSnds;
  float alertVol = 0.7f;
  bool alertTaunt = false;
  AudioSource* vocalFx = nullptr;
  AudioSource* footstepsFx = nullptr;
  std::vector<AudioClip> footSteps;
  float footStepVol = 0.5f, walkStepTime = 1, runStepTime = 1;
  /// Seconds between two steps; -1 while standing.
  float stepInterval = -1;

  // ---- combat ranges and timing ----
  float shootRange = 15, attackRange = 30, attackRangeAmt = 30, listenRange = 30;
  float sneakRangeMod = 0.4f;
  /// Not settable by the scene. [Units: degrees]
  float shootAngle = 3;
  float shotDuration = 0, delayShootTime = 0.35f, randShotDelay = 0.75f;
  float eyeHeight = 0.4f;

  // ---- target state ----
  GameObject* target = nullptr;
  bool targetVisible = false;
  Vec3 targetPos{0};
  float targetDistance = 0;
  Vec3 targetDirection{0};
  float targetEyeHeight = 0;
  Vec3 lastVisibleTargetPosition{0};
  float attackTime = -16;
  bool attackFinished = true;
  bool turning = false, cancelRotate = false;
  bool sightBlocked = false;
  bool playerIsBehind = false;
  bool pursueTarget = false;
  float timeout = 0;
  bool heardPlayer = false, heardTarget = false;
  LayerMask searchMask = kCharacterSearchMask;

  void Start() override;
  void OnEnable() override;

  // ---- operations ----
  void SpawnNPC();
  void TravelToPoint(Vec3 position);
  void SetSpeed(float speed);
  void SearchTarget(Vec3 position);
  void CanSeeTarget();
  GameObject* PickNextWaypoint(GameObject* current, int index);
  Sequence StandWatch();
  Sequence Patrol();
  Sequence AttackTarget();
  Sequence Shoot();
  Sequence RotateTowards(Vec3 position, float rotationSpeed, float turnTimer, bool attacking);
  Sequence UpdateModelYaw();
  Sequence PlayFootSteps();
  /// The player's use key on a friendly character: follow, or stay.
  void CommandNPC();
  void GoToPosition(Vec3 position, bool runToPos);
  void ChangeFaction(int factionChange);

  // ---- what other components ask ----
  /// The character is knocked down (falling, lying or standing up).
  bool IsDown() const;
  /// The character crawls for the rest of its life.
  bool IsCrawling() const;
  /// The player's capsule, or null.
  Collider* PlayerCapsule() const;
  /// Height of the player's capsule (2 when it has none). [Units: world units]
  float PlayerCapsuleHeight() const;
  /// `target` is the player (his body).
  bool TargetIsPlayer() const;
  /// `target` is a character whose behaviour is enabled.
  bool TargetIsLiveCharacter() const;
  /// `object` is this character's own or one of its parts.
  bool IsOwnPart(const GameObject& object) const;
  /// Where the strike and sight lines start. [Units: world units]
  Vec3 EyePosition() const;

  static void Describe(ComponentType<AI>& type);

 private:
  float Now() const;
  void FindPlayer();
  void SetAnimatorBools(bool idle, bool walk, bool run);
  void CrossFadeClip(const char* clip, float fade = 0.3f);
  void PlayVoice(const AudioClip& clip, float volume);
  void Idle();
  void UpdateAlertRange();
  /// One watch or patrol tick's look round; true when an attack should start.
  bool LookForTarget();
  /// A following character moves toward the player; true when it did the moving.
  bool FollowPlayerStep();
  void StopAgent();
  void SetAgentSpeed(float speed);
  bool AgentHasPath() const;
  void Taunt();
  bool TargetAvailable() const;
  float HorizontalAngleTo(Vec3 point) const;

  std::vector<RaycastHit> hits_;
  bool audioMade_ = false;
};

}  // namespace hw
