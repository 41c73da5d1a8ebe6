/*
 * Keeps the player's weapon inventory and changes the weapon in hand. Update turns input, a drop
 * or a death into an index of `weaponOrder` and hands it to StartSelectWeapon; the SelectWeapon
 * sequence then checks it, lowers the old weapon, waits, and lets Activate swap the objects and
 * the shared pointers. The steps talk through flags: `dropWeapon` asks for an automatic draw,
 * `displayingGrenade` and `pullGrenadeState` hold off further grenade input, and `switching` locks
 * input while a change runs. Start has to come first, since it finds the components and numbers
 * the weapons.
 */
#include "player/PlayerWeapons.h"

#include "platform/Animation.h"
#include "platform/Audio.h"
#include "platform/Physics.h"
#include "platform/PrefStore.h"
#include "platform/Time.h"
#include "platform/World.h"
#include "player/CameraControl.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/InputControl.h"
#include "player/Ironsights.h"
#include "player/PlayerRig.h"
#include "player/WeaponBehavior.h"
#include "player/WeaponPickup.h"

namespace hw {

namespace {
// A switch blocks the next one this long. [Units: scaled seconds]
constexpr float kSwitchTime = 0.87f;
// A sprint-lowering edge blocks switching this long.
constexpr float kSprintSwitchTime = 0.44f;
// A grenade drawn with the grenade-select button counts as shown this long.
constexpr float kGrenadeDisplayTime = 2.0f;
// The draw at level start is instant: no lowering, no wait, and no selection input.
constexpr float kLevelStartTime = 2.0f;
// No switch sound or camera clip before this.
constexpr float kSwitchSoundTime = 1.0f;
// How long the current weapon takes to go down before the next comes up.
constexpr float kLowerTime = 0.2f;
}  // namespace

float PlayerWeapons::Now() const { return static_cast<float>(time().time); }
float PlayerWeapons::SinceLevelLoad() const { return static_cast<float>(time().timeSinceLevelLoad); }

WeaponBehavior* PlayerWeapons::WeaponAt(int index) const {
  if (index < 0 || index >= static_cast<int>(weaponOrder.size()) || !weaponOrder[index]) return nullptr;
  return weaponOrder[index]->GetComponent<WeaponBehavior>();
}

// ---- level start ---------------------------------------------------------------------------

void PlayerWeapons::Start() {
  FindComponents();
  firstWeapon = Prefs().GetInt("Weapon");
  CurrentWeaponBehaviorComponent = WeaponAt(firstWeapon);
  weaponBehaviors = gameObject().GetComponentsInChildren<WeaponBehavior>(true);
  MakeAmmoHud();
  // Numbers are written before the grenade block below, which copies `weaponNumber` into
  // `grenadeWeapon`.
  for (int i = 0; i < static_cast<int>(weaponOrder.size()); ++i) {
    if (WeaponBehavior* w = WeaponAt(i)) w->weaponNumber = i;
  }
  currentGrenade = 0;
  GrenadeWeaponBehaviorComponent = grenadeOrder.empty() || !grenadeOrder[0] ? nullptr : grenadeOrder[0]->GetComponent<WeaponBehavior>();
  if (GrenadeWeaponBehaviorComponent) grenadeWeapon = GrenadeWeaponBehaviorComponent->weaponNumber;
  const WeaponBehavior* first = WeaponAt(firstWeapon);
  StartSelectWeapon(first && first->haveWeapon ? firstWeapon : 0, false, false);
  // The backup weapon stays out of the count. Owning it plus one counted pistol gives a total of
  // 1, and dropping the pistol gives 0, which is what makes DrawAfterDrop turn to the backup. Has
  // to come before UpdateTotalWeapons.
  if (WeaponBehavior* backup = WeaponAt(backupWeapon)) {
    backup->droppable = false;
    backup->addsToTotalWeaps = false;
  }
  UpdateTotalWeapons();
}

void PlayerWeapons::FindComponents() {
  PlayerRig::Around(*this).FillUnset(FPSPlayerComponent, InputComponent, FPSWalkerComponent, IronsightsComponent,
                                     CameraControlComponent);
  if (!cameraObj && CameraControlComponent) cameraObj = &CameraControlComponent->gameObject();
  if (!cameraObj) cameraObj = world().FindWithTag("MainCamera", true);
  if (!playerObj && FPSPlayerComponent) playerObj = &FPSPlayerComponent->gameObject();
  if (!CameraAnimationComponent && CameraControlComponent) {
    if (GameObject* animated = CameraControlComponent->AnimationObject()) CameraAnimationComponent = animated->GetComponent<Animation>();
  }
  if (!aSource) aSource = gameObject().GetComponent<AudioSource>();
  if (aSource) aSource->spatialBlend = 0;
}

void PlayerWeapons::MakeAmmoHud() {
  if (ammoGuiObjInstance || !FPSPlayerComponent || !FPSPlayerComponent->ammoGuiObj) return;
  ammoGuiObjInstance = &world().Instantiate(*FPSPlayerComponent->ammoGuiObj);
  ammoGuiObjInstance->SetActive(true);
}

// ---- SelectWeapon ------------------------------------------------------------------------------

bool PlayerWeapons::SelectRefused(int index, bool isOffhandThrow) const {
  const WeaponBehavior* target = WeaponAt(index);
  if (!target) return true;
  // Index 0 passes even when not owned: SelectWeapon takes `haveWeapon` from the empty hands at
  // the first real draw, yet holstering, death and the loss of the last weapon still have to reach
  // them.
  if (!target->haveWeapon && index != 0) return true;
  if (!target->cycleSelect && !isOffhandThrow) return true;
  // Lowered for a climb or a swim; an empty grenade in hand hides itself and must not
  // keep the player from switching away from it.
  const WeaponBehavior* current = Current();
  if (FPSWalkerComponent && FPSWalkerComponent->hideWeapon && !(current && current->HidesWhenEmpty())) return true;
  return pullGrenadeState;
}

void PlayerWeapons::StartSelectWeapon(int index, bool isOffhandThrow, bool endOffhandThrow) {
  StartSequence("SelectWeapon", SelectWeapon(index, isOffhandThrow, endOffhandThrow));
}

// Parameters are taken by value, so they stay valid across the wait. Until Activate runs after it,
// `currentWeapon` and Current() still name the old weapon, the one being lowered.
Sequence PlayerWeapons::SelectWeapon(int index, bool isOffhandThrow, bool endOffhandThrow) {
  // Ends the request left by DropWeapon, so one drop leads to one automatic draw; left set,
  // UpdateSwitching would ask for the next weapon again once the lock ended.
  dropWeapon = false;
  if (SelectRefused(index, isOffhandThrow)) co_return;
  // Once a weapon was drawn the empty hands can no longer be cycled to.
  if (index != 0) {
    if (WeaponBehavior* hands = WeaponAt(0)) hands->haveWeapon = false;
  }
  if (FPSPlayerComponent) FPSPlayerComponent->zoomed = false;
  if (WeaponBehavior* current = Current()) {
    if (current->weaponLightObj) current->weaponLightObj->SetActive(false);
    current->StopReloadForSwitch();
  }
  if (IronsightsComponent) IronsightsComponent->reloading = false;
  // Starts the lock that UpdateTimers turns into `switching`. A switch begun at 10.0 s activates
  // the new weapon at about 10.2 s and keeps input blocked until 10.87 s.
  switchTime = Now();
  if (SinceLevelLoad() > kSwitchSoundTime) {
    // Grenade draws are silent. `displayingGrenade` lasts 2 s and the return from a shown grenade
    // starts after 1 s, so that return is silent too.
    if (!offhandThrowActive && !displayingGrenade && aSource && !changesnd.empty())
      aSource->PlayOneShot(AudioClip::Load(world().contentRoot(), changesnd), 1);
    if (CameraAnimationComponent && CameraAnimationComponent->GetState("CameraSwitch")) {
      CameraAnimationComponent->GetState("CameraSwitch")->speed = 1;
      CameraAnimationComponent->Rewind("CameraSwitch");
      CameraAnimationComponent->CrossFade("CameraSwitch", 0.1f);
    }
  }
  if (SinceLevelLoad() > kLevelStartTime) {
    LowerForSwitch(isOffhandThrow);
    co_await Wait{kLowerTime};
  }
  Activate(index, endOffhandThrow);
}

void PlayerWeapons::LowerForSwitch(bool isOffhandThrow) {
  if (!IronsightsComponent) return;
  const WeaponBehavior* current = Current();
  // Three times the offset for a vertical weapon, except when it makes way for an off-hand draw.
  // The offset stays until Activate sets it back to 0 for the new weapon.
  IronsightsComponent->switchMove = current && current->verticalWeapon && !isOffhandThrow ? -1.2f : -0.4f;
}

void PlayerWeapons::Activate(int index, bool endOffhandThrow) {
  // The others go first, so the old and the new weapon are not active together. This runs before
  // the checks on the new entry; SelectRefused has already screened the index, as a bad one would
  // leave no weapon active.
  for (int i = 0; i < static_cast<int>(weaponOrder.size()); ++i) {
    if (i != index) PutAway(i);
  }
  GameObject* object = index >= 0 && index < static_cast<int>(weaponOrder.size()) ? weaponOrder[index] : nullptr;
  WeaponBehavior* weapon = WeaponAt(index);
  if (!object || !weapon) return;
  // Sights, player and inventory hold their own pointers to the weapon in hand, and they must
  // change together. They are set before SetActive and InitializeWeapon so that whatever those run
  // already finds the new weapon.
  if (IronsightsComponent) {
    IronsightsComponent->WeaponBehaviorComponent = weapon;
    IronsightsComponent->weaponObj = object;
  }
  if (FPSPlayerComponent) FPSPlayerComponent->WeaponBehaviorComponent = weapon;
  CurrentWeaponBehaviorComponent = weapon;
  object->SetActive(true);
  // Back-dating shortens the lock: counted from this moment, 0.87 - 0.5 leaves 0.37 s of blocked
  // input, where an ordinary switch has 0.67 s left after its 0.2 s lowering.
  if (endOffhandThrow) {
    weapon->isOffhandThrow = true;
    // The return after a quick throw ends its switch sooner.
    switchTime = Now() - 0.5f;
  }
  // During this call Current() is already the new weapon while `currentWeapon` still holds the
  // previous index.
  weapon->InitializeWeapon();
  currentWeapon = index;
  weapon->LowerForDraw();
  if (SinceLevelLoad() > kLevelStartTime && IronsightsComponent) IronsightsComponent->switchMove = 0;
}

void PlayerWeapons::PutAway(int index) {
  GameObject* object = weaponOrder[index];
  if (!object) return;
  if (WeaponBehavior* weapon = object->GetComponent<WeaponBehavior>(); weapon && object->activeSelf()) {
    weapon->SetSprintClipToEnd();
    weapon->sprintState = true;
  }
  object->SetActive(false);
}

// ---- every frame -------------------------------------------------------------------------------

void PlayerWeapons::Update() {
  if (grenadeThrownState) {
    StartSelectWeapon(prevWepToGrenIndex, false, true);
    pullGrenadeState = grenadeThrownState = offhandThrowActive = false;
  }
  if (InputComponent && !SelectionBlocked()) {
    UpdateGrenadeSelect();
    UpdateQuickThrow();
    // A recent sprint edge holds back drops and ordinary switching, but not the two grenade steps
    // above.
    if (!sprintSwitching) {
      UpdateDrop();
      UpdateDeathDrop();
      UpdateSwitching();
    }
  }
  // Kept outside the input block: `switching` closes that block, so timers updated inside it would
  // never release the lock.
  UpdateTimers();
  UpdatePausedAudio();
}

void PlayerWeapons::LateUpdate() {
  // After the camera has taken its place for the frame.
  if (!cameraObj) return;
  transform().SetPosition(cameraObj->transform.position());
  transform().SetRotation(cameraObj->transform.rotation());
}

bool PlayerWeapons::SelectionBlocked() const {
  // These conditions hold back the death drop along with the input steps. It is not lost, because
  // UpdateDeathDrop tests the player's state and acts once the block lifts.
  if (SinceLevelLoad() <= kLevelStartTime || !(time().timeScale > 0) || switching) return true;
  const FPSRigidBodyWalker* w = FPSWalkerComponent;
  if (w && ((w->sprintActive && !w->grounded) || w->holdingObject)) return true;
  const bool alive = !FPSPlayerComponent || FPSPlayerComponent->hitPoints >= 1;
  // Firing blocks just the living: a player who dies while shooting must still get to
  // UpdateDeathDrop. Without a player component the player counts as alive.
  return Current() && Current()->shooting && alive;
}

void PlayerWeapons::UpdateGrenadeSelect() {
  if (!InputComponent->selectGrenPress || displayingGrenade || grenadeOrder.empty()) return;
  auto grenadeAt = [&](int i) -> WeaponBehavior* {
    return grenadeOrder[i] ? grenadeOrder[i]->GetComponent<WeaponBehavior>() : nullptr;
  };
  const int count = static_cast<int>(grenadeOrder.size());
  if (currentGrenade < 0 || currentGrenade >= count) currentGrenade = 0;
  const int next = currentGrenade + 1 < count ? currentGrenade + 1 : 0;
  // Looks one entry ahead and moves on only if that grenade is owned and has rounds; otherwise the
  // present one is kept. With two kinds and the second used up, a press shows the first again.
  if (const WeaponBehavior* g = grenadeAt(next); g && g->haveWeapon && g->ammo > 0) currentGrenade = next;
  GrenadeWeaponBehaviorComponent = grenadeAt(currentGrenade);
  const WeaponBehavior* g = GrenadeWeaponBehaviorComponent;
  if (!g || !g->haveWeapon || g->ammo <= 0) return;
  grenadeWeapon = g->weaponNumber;
  prevWepToGrenIndex = currentWeapon;
  // Raised before the draw so that SelectWeapon finds it and stays silent. For a press at 10 s the
  // grenade is up at 10.2, the way back starts at 11, the old weapon is up at 11.2, and the flag
  // falls after 12, when another grenade can be picked.
  displayingGrenade = true;
  grenDisplayTime = Now();
  StartSelectWeapon(grenadeWeapon, true, false);
  StartSequence("DisplayGrenadeSwitch", DisplayGrenadeSwitch());
}

Sequence PlayerWeapons::DisplayGrenadeSwitch() {
  // Longer than the 0.87 s lock, so the draw has finished. The return index is read after the
  // wait; the two steps that write it stand back while `displayingGrenade` is set, which outlasts
  // this second.
  co_await Wait{1.0};
  StartSelectWeapon(prevWepToGrenIndex, false, false);
}

void PlayerWeapons::UpdateQuickThrow() {
  const WeaponBehavior* g = GrenadeWeaponBehaviorComponent;
  // `grenadeHold` stays true while the button is down, so `pullGrenadeState` is what stops a new
  // throw from starting in the frames that follow. A grenade already in hand is not thrown this
  // way.
  if (!g || currentWeapon == grenadeWeapon || g->ammo <= 0 || displayingGrenade || !InputComponent->grenadeHold ||
      pullGrenadeState) {
    return;
  }
  // A throw that cannot draw the grenade must not leave the throw half begun: nothing
  // would ever end it.
  if (SelectRefused(grenadeWeapon, true)) return;
  offhandThrowActive = true;
  prevWepToGrenIndex = currentWeapon;
  StartSelectWeapon(grenadeWeapon, true, false);
  pullGrenadeState = true;
}

void PlayerWeapons::UpdateDrop() {
  const WeaponBehavior* current = Current();
  if (!InputComponent->dropPress || currentWeapon == 0 || pullGrenadeState || !current) return;
  if (FPSWalkerComponent && FPSWalkerComponent->sprintActive) return;
  // DropWeapon does not look at `droppable` itself; this test is what keeps the backup weapon,
  // marked undroppable by Start, in the inventory.
  if (current->droppable && !current->dropWillDupe) DropWeapon(currentWeapon);
}

void PlayerWeapons::UpdateDeathDrop() {
  if (!FPSPlayerComponent || FPSPlayerComponent->hitPoints >= 1 || deadDropped) return;
  if (WeaponBehavior* current = Current()) {
    current->droppable = true;
    if (current->muzzleFlash) current->muzzleFlash->SetActive(false);
  }
  deadDropped = true;
  DropWeapon(currentWeapon);
}

void PlayerWeapons::UpdateSwitching() {
  if ((CameraControlComponent && CameraControlComponent->thirdPersonActive) || !(time().timeScale > 0)) return;
  const InputControl& in = *InputComponent;
  int target = -1;
  // Earlier branches win: previous, then next, then a direct key. A pending `dropWeapon` acts like
  // a press of next, and as UpdateDrop runs earlier in the frame, the replacement is asked for at
  // once. If switching is blocked, the request waits in the flag.
  if (in.selectPrevPress || in.mouseWheel < 0) {
    target = PreviousIndex();
  } else if (in.selectNextPress || in.mouseWheel > 0 || (dropWeapon && totalWeapons > 0)) {
    target = NextIndex(dropWeapon);
  } else {
    target = DirectIndex();
  }
  if (target >= 0) StartSelectWeapon(target, false, false);
}

bool PlayerWeapons::Selectable(int index, bool afterDrop) const {
  const WeaponBehavior* w = WeaponAt(index);
  // Leaving out `currentWeapon` lets the searches pass over their own starting point. After a drop
  // the backup is left out as well, so it is not drawn while another weapon remains.
  return w && w->haveWeapon && w->cycleSelect && index != currentWeapon && !(afterDrop && index == backupWeapon);
}

int PlayerWeapons::PreviousIndex() const {
  const int count = static_cast<int>(weaponOrder.size());
  // Walks down from the current weapon, then wraps to the top. With 1, 2 and 5 owned and 1 in
  // hand, index 0 fails because the empty hands are no longer owned, and the second loop returns
  // 5.
  if (currentWeapon != 0) {
    for (int i = currentWeapon - 1; i >= 0; --i) {
      if (Selectable(i, false)) return i;
    }
  }
  for (int i = count - 1; i >= 0; --i) {
    if (Selectable(i, false)) return i;
  }
  return -1;
}

int PlayerWeapons::NextIndex(bool afterDrop) const {
  const int count = static_cast<int>(weaponOrder.size());
  // Starts at the current index, which Selectable rejects, and treats a negative one as 0. After
  // dropping 5 with 1 (the backup) and 2 left, nothing follows 5, and the wrap below skips 1 and
  // returns 2.
  for (int i = std::max(currentWeapon, 0); i < count; ++i) {
    if (Selectable(i, afterDrop)) return i;
  }
  for (int i = 0; i < count - 1; ++i) {
    if (Selectable(i, afterDrop)) return i;
  }
  return -1;
}

int PlayerWeapons::DirectIndex() const {
  const InputControl& in = *InputComponent;
  // The position in this array is the weapon index, so the order must not change. Ownership is not
  // tested here: a key for a weapon not owned still gives its index, and SelectRefused turns it
  // down.
  const bool presses[] = {in.holsterPress,     in.selectWeap1Press, in.selectWeap2Press, in.selectWeap3Press,
                          in.selectWeap4Press, in.selectWeap5Press, in.selectWeap6Press, in.selectWeap7Press,
                          in.selectWeap8Press, in.selectWeap9Press};
  for (int index = 0; index < 10; ++index) {
    if (!presses[index]) continue;
    // Only the first pressed counts, and only for an entry the list has.
    if (index >= static_cast<int>(weaponOrder.size()) || index == currentWeapon) return -1;
    return index;
  }
  return -1;
}

void PlayerWeapons::UpdateTimers() {
  const float now = Now();
  switching = now < switchTime + kSwitchTime;
  if (displayingGrenade && now > grenDisplayTime + kGrenadeDisplayTime) displayingGrenade = false;
  sprintSwitching = now < sprintSwitchTime + kSprintSwitchTime;
}

void PlayerWeapons::UpdatePausedAudio() {
  AudioSource* effects = Current() ? Current()->AudioSourceFor(WeaponAudio::Effects) : nullptr;
  if (!effects) return;
  const bool stopped = !(time().timeScale > 0);
  // `audioPaused` remembers what was done, so Pause and UnPause are called once per change and not
  // in each frame.
  if (stopped && !audioPaused) {
    effects->Pause();
    audioPaused = true;
  } else if (!stopped && audioPaused) {
    effects->UnPause();
    audioPaused = false;
  }
}

// ---- drops and the count -----------------------------------------------------------------------

void PlayerWeapons::DropWeapon(int weapon) {
  WeaponBehavior* dropped = WeaponAt(weapon);
  if (!dropped) return;
  // Cleared first, because the recount below must no longer include this weapon and DrawAfterDrop
  // decides by that count.
  dropped->haveWeapon = false;
  if (AudioSource* effects = dropped->AudioSourceFor(WeaponAudio::Effects)) effects->Stop();
  const bool deathDrop = FPSPlayerComponent && FPSPlayerComponent->hitPoints < 1;
  if ((currentWeapon != backupWeapon || deathDrop) && currentWeapon != 0) dropWeapon = true;
  UpdateTotalWeapons();
  if (dropped->weaponDropObj) SpawnDrop(*dropped);
  const int draw = DrawAfterDrop(deathDrop);
  if (draw >= 0) StartSelectWeapon(draw, false, false);
}

// Picks what to draw straight after a drop; -1 means DropWeapon starts nothing. When the last
// counted weapon goes, the total is 0 and the result is the backup if still owned, otherwise the
// empty hands.
int PlayerWeapons::DrawAfterDrop(bool deathDrop) const {
  if (deathDrop) return 0;
  // With weapons left, the next one is drawn by the switching step (dropWeapon is set).
  if (totalWeapons != 0 || currentWeapon == 0 || currentWeapon == backupWeapon) return -1;
  const WeaponBehavior* backup = WeaponAt(backupWeapon);
  const bool healthy = !FPSPlayerComponent || FPSPlayerComponent->hitPoints > 1;
  return backup && backup->haveWeapon && healthy ? backupWeapon : 0;
}

void PlayerWeapons::SpawnDrop(WeaponBehavior& weapon) {
  if (!cameraObj) return;
  const Transform& cam = cameraObj->transform;
  const Vec3 at = cam.position() + cam.forward() * 0.25f + cam.up() * 0.05f;
  GameObject& made = world().Instantiate(*weapon.weaponDropObj, at, cam.rotation());
  made.SetActive(true);
  // The drop gives back this very weapon, with the rounds it was dropped with.
  if (auto* pickup = made.GetComponent<WeaponPickup>()) {
    pickup->weaponObj = &weapon.gameObject();
    pickup->weaponNumber = weapon.weaponNumber;
    pickup->PlayerWeaponsComponent = this;
  }
  if (auto* body = made.GetComponent<Rigidbody>()) {
    body->SetVelocity(cam.forward() * 3.0f);
    body->SetAngularVelocity(Vec3(random().Range(-3.0f, 3.0f), random().Range(-3.0f, 3.0f), random().Range(-3.0f, 3.0f)));
  }
}

// Recounts from scratch and must follow a change to `haveWeapon`, or the automatic draw works from
// an old total. Starting at 1 leaves out the empty hands.
void PlayerWeapons::UpdateTotalWeapons() {
  totalWeapons = 0;
  for (int i = 1; i < static_cast<int>(weaponOrder.size()); ++i) {
    const WeaponBehavior* w = WeaponAt(i);
    if (w && w->haveWeapon && w->addsToTotalWeaps) ++totalWeapons;
  }
}

// Works on the list Start gathered, inactive weapons included, and refills weapons already owned
// as well.
void PlayerWeapons::GiveAllWeaponsAndAmmo() {
  for (WeaponBehavior* w : weaponBehaviors) {
    // The empty hands are not a weapon to give: they would come back into the cycle.
    if (!w || w->unarmed) continue;
    w->haveWeapon = true;
    w->ammo = w->maxAmmo;
  }
  UpdateTotalWeapons();
}

void PlayerWeapons::Describe(ComponentType<PlayerWeapons>& type) {
  type.Field("playerObj", &PlayerWeapons::playerObj)
      .Field("cameraObj", &PlayerWeapons::cameraObj)
      .Field("InputComponent", &PlayerWeapons::InputComponent)
      .Field("FPSWalkerComponent", &PlayerWeapons::FPSWalkerComponent)
      .Field("FPSPlayerComponent", &PlayerWeapons::FPSPlayerComponent)
      .Field("CurrentWeaponBehaviorComponent", &PlayerWeapons::CurrentWeaponBehaviorComponent)
      .Field("IronsightsComponent", &PlayerWeapons::IronsightsComponent)
      .Field("CameraControlComponent", &PlayerWeapons::CameraControlComponent)
      .Field("CameraAnimationComponent", &PlayerWeapons::CameraAnimationComponent)
      .Field("firstWeapon", &PlayerWeapons::firstWeapon)
      .Field("maxWeapons", &PlayerWeapons::maxWeapons)
      .Field("backupWeapon", &PlayerWeapons::backupWeapon)
      .Field("grenadeWeapon", &PlayerWeapons::grenadeWeapon)
      .Field("totalWeapons", &PlayerWeapons::totalWeapons)
      .Field("currentWeapon", &PlayerWeapons::currentWeapon)
      .Field("currentGrenade", &PlayerWeapons::currentGrenade)
      .Field("weaponOrder", &PlayerWeapons::weaponOrder)
      .Field("weaponBehaviors", &PlayerWeapons::weaponBehaviors)
      .Field("grenadeOrder", &PlayerWeapons::grenadeOrder)
      .Field("ammoGuiObjInstance", &PlayerWeapons::ammoGuiObjInstance)
      .Field("switchTime", &PlayerWeapons::switchTime)
      .Field("sprintSwitchTime", &PlayerWeapons::sprintSwitchTime)
      .Field("switching", &PlayerWeapons::switching)
      .Field("displayingGrenade", &PlayerWeapons::displayingGrenade)
      .Field("grenDisplayTime", &PlayerWeapons::grenDisplayTime)
      .Field("sprintSwitching", &PlayerWeapons::sprintSwitching)
      .Field("proneMove", &PlayerWeapons::proneMove)
      .Field("dropWeapon", &PlayerWeapons::dropWeapon)
      .Field("deadDropped", &PlayerWeapons::deadDropped)
      .Field("changesnd", &PlayerWeapons::changesnd)
      .Field("audioPaused", &PlayerWeapons::audioPaused)
      .Field("aSource", &PlayerWeapons::aSource)
      .Field("prevWepToGrenIndex", &PlayerWeapons::prevWepToGrenIndex)
      .Field("pullGrenadeState", &PlayerWeapons::pullGrenadeState)
      .Field("grenadeThrownState", &PlayerWeapons::grenadeThrownState)
      .Field("offhandThrowActive", &PlayerWeapons::offhandThrowActive)
      .Field("GrenadeWeaponBehaviorComponent", &PlayerWeapons::GrenadeWeaponBehaviorComponent)
      .Field("shellParentTime", &PlayerWeapons::shellParentTime)
      .Field("shellDzParentTime", &PlayerWeapons::shellDzParentTime)
      .Field("shellBtParentTime", &PlayerWeapons::shellBtParentTime)
      .Op("SelectWeapon", &PlayerWeapons::SelectWeapon)
      .Op("DropWeapon", &PlayerWeapons::DropWeapon)
      .Op("UpdateTotalWeapons", &PlayerWeapons::UpdateTotalWeapons)
      .Op("DisplayGrenadeSwitch", &PlayerWeapons::DisplayGrenadeSwitch)
      .Op("GiveAllWeaponsAndAmmo", &PlayerWeapons::GiveAllWeaponsAndAmmo);
}

HW_REGISTER_COMPONENT(PlayerWeapons);

}  // namespace hw
