// A character's hits: retaliation, hit points, the reaction, the knock-down with its
// stand-up or crawl, the backstab, and the start of a death (CharacterDeath.cpp holds
// the ragdoll, the replacement corpse and the push).
#include "zombies/CharacterDamage.h"

#include "platform/Animation.h"
#include "platform/Navigation.h"
#include "platform/Physics.h"
#include "platform/Random.h"
#include "platform/Time.h"
#include "platform/World.h"
#include "player/FPSPlayer.h"
#include "zombies/AI.h"
#include "zombies/LocationDamage.h"
#include "zombies/PlayerRefs.h"
#include "zombies/PlayerWeaponSense.h"
#include "zombies/RemoveBody.h"

namespace hw {

namespace {
/// A hit that leaves this many hit points or fewer knocks the character down.
constexpr float kKnockDownHitPoints = 100;
constexpr float kBackstabFactor = 32;
/// Below this share of the initial hit points, a hit makes the character turn on its attacker.
constexpr float kRetaliateRatio = 0.65f;
constexpr double kFallSeconds = 1.3;
constexpr double kLieSeconds = 10;
constexpr double kStandUpSeconds = 1.3;
constexpr double kPopupDelay = 0.1;
/// The pose a knocked-down character lies in, taken as a clip when it gets up or crawls.
constexpr const char* kLyingPose = "lying";
constexpr float kRiseBlendSeconds = 0.4f;
}  // namespace

// Popup objects left unassigned are taken from the first three children, in the order score,
// blood, headshot, so the order of the children matters.
void CharacterDamage::OnEnable() {
  down = fall = die = false;
  if (!Score && gameObject().childCount() > 0) Score = gameObject().GetChild(0);
  if (!Blood && gameObject().childCount() > 1) Blood = gameObject().GetChild(1);
  if (!Headshot && gameObject().childCount() > 2) Headshot = gameObject().GetChild(2);
  myTransform = &gameObject();
  RemoveBodyComponent = gameObject().GetComponent<RemoveBody>();
  // The removal stays off while the character lives; StartCorpseRemoval turns it on at death.
  if (removeBody && RemoveBodyComponent) RemoveBodyComponent->SetEnabled(false);
  if (!AIComponent) AIComponent = gameObject().GetComponent<AI>();
  // A character with initialHitPoints 100 starts at 50. Retaliate compares against the full
  // figure, so the ratio begins at 0.5.
  hitPoints = initialHitPoints * 0.5f;
  // The number of bodies selects the kind of death: two or more go limp, one or none takes the way
  // through Die.
  bodies = RagdollBodies(gameObject());
}

Animation* CharacterDamage::OwnAnimation() const { return AIComponent ? AIComponent->AnimationComponent : nullptr; }

// A clip the character does not have is skipped quietly. ClampForever holds the last frame, so a
// body that fell stays on the ground when the clip ends.
void CharacterDamage::PlayOnce(const char* clip) {
  Animation* animation = OwnAnimation();
  if (!animation || !animation->GetState(clip)) return;
  animation->GetState(clip)->wrapMode = WrapMode::ClampForever;
  animation->Rewind(clip);
  animation->Play(clip);
}

bool CharacterDamage::PlayerIsMeleeAttacking() const {
  if (!AIComponent || !AIComponent->playerObj) return false;
  return SenseCurrentWeapon(AIComponent->playerObj->GetComponent<FPSPlayer>()).meleeAttack;
}

// Called before the damage is taken off, so the ratio is that of the hit points before this hit:
// at 70 of 100 a hit of 30 changes nothing, and the next one, at 40, makes the character turn.
// Once damaged is set, later hits no longer change the target here.
void CharacterDamage::Retaliate(GameObject* attacker, bool isPlayer, bool isExplosion) {
  AI* ai = AIComponent;
  if (!ai || ai->damaged || ai->huntPlayer || !(hitPoints / initialHitPoints < kRetaliateRatio) || !attacker ||
      isExplosion) {
    return;
  }
  if (isPlayer) {
    if (ai->ignoreFriendlyFire) return;
    ai->target = ai->playerObj;
    ai->targetEyeHeight = 0.25f * ai->PlayerCapsuleHeight();
    // This opens the player to the senses of a faction 1 character, which otherwise pass him over.
    ai->playerAttacked = true;
    // Cleared so that CanSeeTarget does not judge the player by the state of the former opponent.
    ai->TargetAIComponent = nullptr;
    ai->damaged = true;
    return;
  }
  AI* other = attacker->GetComponent<AI>();
  // Attackers of the same faction, or without an AI, provoke nothing.
  if (other && other->factionNum != ai->factionNum) {
    ai->target = attacker;
    ai->TargetAIComponent = other;
    ai->targetEyeHeight = other->eyeHeight;
    ai->damaged = true;
  }
}

// The steps run in a fixed order: choose a target, take off the hit points, store the details of
// the hit, then start the death. Later stages read the stored details instead of being handed
// them.
void CharacterDamage::ApplyDamage(float damage, Vec3 attackDir, Vec3 attackerPos, GameObject* attacker, bool isPlayer,
                                  bool isExplosion, Rigidbody* hitBody, float bodyForce) {
  // A dead character takes no more hits, which keeps the death from starting twice. During the 1.3
  // s of the fall hits are dropped entirely, without retaliation.
  if (hitPoints <= 0 || fall) return;
  Retaliate(attacker, isPlayer, isExplosion);

  if (hitPoints - damage <= 0) {
    // Even a backstab leaves exactly 0 when the plain hit would have killed.
    hitPoints = 0;
  } else if (AIComponent && AIComponent->playerIsBehind && PlayerIsMeleeAttacking()) {
    // A backstab with damage 20 takes 640: 1000 hit points become 360, and 500 become -140, which
    // the test for death below accepts as well as 0. This branch neither plays the reaction nor
    // knocks the character down.
    hitPoints -= kBackstabFactor * damage;
    FPSPlayer* player = AIComponent->playerObj ? AIComponent->playerObj->GetComponent<FPSPlayer>() : nullptr;
    if (sloMoBackstab && player) player->ActivateBulletTime(sloMoBackstabTime);
  } else {
    hitPoints -= damage;
    // A character that is down or crawling does not flinch, and this also keeps a second up() from
    // starting while the first still runs.
    if (!down && !crawling) {
      if (Animation* animation = OwnAnimation(); animation && animation->GetState("gshot")) {
        // The reaction plays over whatever else runs, so a fall that starts with it keeps it.
        animation->GetState("gshot")->wrapMode = WrapMode::Once;
        animation->GetState("gshot")->layer = 1;
        animation->Rewind("gshot");
        animation->Play("gshot");
      }
      // With 130 hit points a hit of 40 leaves 90, and the character falls; with 150 it leaves
      // 110, and there is just the reaction.
      if (hitPoints <= kKnockDownHitPoints) StartSequence("up", up());
    }
  }

  // Stored before the death starts, because the push reads them: PushReplacement at once,
  // ApplyForce after a short wait.
  attackerPos2 = attackerPos;
  attackDir2 = attackDir;
  explosionCheck = isExplosion;
  // This time widens the attack range in UpdateAlertRange and keeps CanSeeTarget alerted, so being
  // hit also ends the blind spot for a while.
  if (AIComponent) AIComponent->attackedTime = static_cast<float>(time().time);
  if (hitPoints > 0) return;

  if (AIComponent && AIComponent->vocalFx) AIComponent->vocalFx->Stop();
  if (isPlayer && random().Value() <= sloMoDeathChance && AIComponent && AIComponent->playerObj) {
    if (auto* player = AIComponent->playerObj->GetComponent<FPSPlayer>()) player->ActivateBulletTime(sloMoDeathTime);
  }
  if (bodies.size() <= 1) {
    Die();
    return;
  }
  if (ragdollActive) return;
  if (AIComponent && AIComponent->factionNum > 1) {
    // RagDollDie stops the AI's sequences, but up() runs on this component. The flag makes it end
    // after the lying phase instead of raising the corpse.
    die = true;
    if (Blood) Blood->SetActive(true);
    StartSequence("waitscore", waitscore());
  }
  RagDollDie(hitBody, bodyForce);
}

// Timeline from the hit: falling until 1.3 s, lying until 11.3 s, then either up again at 12.6 s
// or crawling from 11.3 s on. The flags tell ApplyDamage which phase it meets: fall rejects hits,
// down lets them hurt without a reaction.
Sequence CharacterDamage::up() {
  AI* ai = AIComponent;
  down = true;
  fall = true;
  if (ai && ai->agent) ai->agent->Stop();
  PlayOnce("die");
  co_await Wait{kFallSeconds};

  Animation* animation = OwnAnimation();
  // Switched off while the body lies, so no clip poses it; it has to be on again before the pose
  // is captured.
  if (animation) animation->SetEnabled(false);
  fall = false;
  co_await Wait{kLieSeconds};
  if (die) co_return;

  if (animation) {
    animation->SetEnabled(true);
    // Whatever put the body where it lies (the fall's clip, a push), the next clip starts
    // from that pose instead of jumping to its own first key.
    animation->CapturePose(kLyingPose);
  }
  // Both ways of getting up blend from the captured pose over 0.4 s, and a missing clip skips just
  // the animation, not the change of state.
  if (random().Range(0, 2) == 0) {
    if (animation && animation->GetState("standup")) {
      animation->GetState("standup")->wrapMode = WrapMode::Once;
      animation->Rewind("standup");
      animation->CrossFade("standup", kRiseBlendSeconds);
    }
    co_await Wait{kStandUpSeconds};
    // Cleared after the clip has had its time, so a hit halfway up does not start another
    // knock-down.
    down = false;
  } else {
    // Stays set from here on, so later hits neither flinch nor topple the crawler.
    crawling = true;
    if (animation && animation->GetState("crawling")) {
      animation->GetState("crawling")->wrapMode = WrapMode::Loop;
      animation->CrossFade("crawling", kRiseBlendSeconds);
    }
    down = false;
  }
}

// The head's flag is read after the wait, so one set shortly after the killing hit was applied
// still counts. Without a head part the ordinary score popup is shown.
Sequence CharacterDamage::waitscore() {
  co_await Wait{kPopupDelay};
  const LocationDamage* head = Headshotcheck ? Headshotcheck->GetComponent<LocationDamage>() : nullptr;
  if (head && head->headShotState) {
    if (Headshot) Headshot->SetActive(true);
  } else if (Score) {
    Score->SetActive(true);
  }
}

// The ragdoll flags are polled here, so a change of ragdollActive takes effect at the next Update
// and not at the moment it is set.
void CharacterDamage::Update() {
  if (bodies.size() >= 2) SwitchRagdoll();
}

// The strings are the names the fields and operations are registered under, so renaming a C++
// member does not rename its entry.
void CharacterDamage::Describe(ComponentType<CharacterDamage>& t) {
  t.Field("AIComponent", &CharacterDamage::AIComponent)
      .Field("RemoveBodyComponent", &CharacterDamage::RemoveBodyComponent)
      .Field("hitPoints", &CharacterDamage::hitPoints)
      .Field("initialHitPoints", &CharacterDamage::initialHitPoints)
      .Field("attackForce", &CharacterDamage::attackForce)
      .Field("gunItem", &CharacterDamage::gunItem)
      .Field("gunObj", &CharacterDamage::gunObj)
      .Field("gunInst", &CharacterDamage::gunInst)
      .Field("Score", &CharacterDamage::Score)
      .Field("Blood", &CharacterDamage::Blood)
      .Field("Headshot", &CharacterDamage::Headshot)
      .Field("Headshotcheck", &CharacterDamage::Headshotcheck)
      .Field("bodies", &CharacterDamage::bodies)
      .Field("ragdollActive", &CharacterDamage::ragdollActive)
      .Field("ragdollState", &CharacterDamage::ragdollState)
      .Field("down", &CharacterDamage::down)
      .Field("fall", &CharacterDamage::fall)
      .Field("crawling", &CharacterDamage::crawling)
      .Field("die", &CharacterDamage::die)
      .Field("deadReplacement", &CharacterDamage::deadReplacement)
      .Field("dead", &CharacterDamage::dead)
      .Field("dieSound", &CharacterDamage::dieSound)
      .Field("notParent", &CharacterDamage::notParent)
      .Field("removeBody", &CharacterDamage::removeBody)
      .Field("bodyStayTime", &CharacterDamage::bodyStayTime)
      .Field("gunStayTime", &CharacterDamage::gunStayTime)
      .Field("sloMoDeathChance", &CharacterDamage::sloMoDeathChance)
      .Field("sloMoBackstab", &CharacterDamage::sloMoBackstab)
      .Field("sloMoDeathTime", &CharacterDamage::sloMoDeathTime)
      .Field("sloMoBackstabTime", &CharacterDamage::sloMoBackstabTime)
      .Field("attackerPos2", &CharacterDamage::attackerPos2)
      .Field("attackDir2", &CharacterDamage::attackDir2)
      .Field("myTransform", &CharacterDamage::myTransform)
      .Field("explosionCheck", &CharacterDamage::explosionCheck)
      .Field("raymask", &CharacterDamage::raymask)
      .Op("ApplyDamage", &CharacterDamage::ApplyDamage)
      .Op("Die", &CharacterDamage::Die)
      .Op("ApplyForce", &CharacterDamage::ApplyForce)
      .Op("CopyTransformsRecurse", &CharacterDamage::CopyTransformsRecurse)
      .Op("up", &CharacterDamage::up)
      .Op("waitscore", &CharacterDamage::waitscore);
}

HW_REGISTER_COMPONENT(CharacterDamage);

}  // namespace hw
