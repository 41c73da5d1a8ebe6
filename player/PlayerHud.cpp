/*
 * Makes scene copies of the player's HUD templates and draws on them. Start builds the lasting
 * copies and stores them in FPSPlayer's fields, which the update and toggle methods then read;
 * flashes, overlays and fades make a copy of their own for each run. Colours go through one named
 * field, so the same code tints different kinds of component. The timed effects are sequences that
 * all end in FadeAlpha, which changes opacity only, so the hue has to be set before it runs.
 */
#include "player/PlayerHud.h"

#include "platform/Settings.h"
#include "platform/Time.h"
#include "platform/UI.h"
#include "platform/UIElements.h"
#include "platform/World.h"
#include "player/FPSPlayer.h"
#include "player/HealthTextDisplay.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace hw {

namespace {
constexpr Color kClearBlack{0, 0, 0, 0};
// The hit marker stays this long after a hit. [Units: seconds]
constexpr double kHitMarkerTime = 0.3;
// [Units: scaled seconds]
constexpr float kPainFadeTime = 0.75f;
constexpr float kLevelFadeTime = 2.0f;
}  // namespace

// Works from the floor, so negative halves follow the same rule: 2.5 has floor 2, which is even,
// and gives 2; -2.5 has floor -3, which is odd, and gives -2.
int RoundHalfToEven(float value) {
  if (std::isnan(value)) return 0;
  constexpr float kMax = 2147483520.0f;  // the largest float below 2^31
  // Saturation comes before the cast because converting a double outside the int range to int is
  // undefined behaviour.
  if (value >= kMax) return std::numeric_limits<int>::max();
  if (value <= -kMax) return std::numeric_limits<int>::min();
  const double v = value;
  const double low = std::floor(v);
  const double diff = v - low;
  double r = diff < 0.5 ? low : (diff > 0.5 ? low + 1 : (std::fmod(low, 2.0) == 0 ? low : low + 1));
  return static_cast<int>(r);
}

std::string HealthLabel(float hitPoints, bool showNegative) {
  int shown = RoundHalfToEven(hitPoints);
  // The sign is tested after rounding, so -0.4 is already 0 here and reads the same with or
  // without showNegative.
  if (shown < 0 && !showNegative) shown = 0;
  return "Health : " + std::to_string(shown);
}

Color HealthColor(float hitPoints, Color own) {
  const HudColours colours = HudColoursOf(Settings().colours);
  // The thresholds see the unrounded value: 25.4 is labelled 25 but takes the healthLow colour.
  // The lower limit must be tested first, or 40 would catch the critical range as well.
  if (hitPoints <= 25) return colours.healthCritical;
  if (hitPoints <= 40) return colours.healthLow;
  return own;
}

// ---- level start -------------------------------------------------------------------------

void PlayerHud::Start() {
  FPSPlayer& p = player_;
  if (GameObject* fade = MakeCopy(p.levelLoadFadeObj)) {
    SetColor(fade, Color(0, 0, 0, 1));
    p.StartSequence("LevelFade", FadeAlpha(fade, 1, 0, kLevelFadeTime, true));
  }
  MakeHealthText();
  if (p.showHelpText) p.helpGuiObjInstance = MakeCopy(p.helpGuiObj);
  MakeReticles();
}

GameObject* PlayerHud::MakeCopy(GameObject* hudTemplate) {
  if (!hudTemplate) return nullptr;
  GameObject& made = player_.world().Instantiate(*hudTemplate);
  // The copy is switched on explicitly, so a template may be kept inactive in the scene.
  made.SetActive(true);
  return &made;
}

void PlayerHud::MakeHealthText() {
  FPSPlayer& p = player_;
  p.healthGuiObjInstance = MakeCopy(p.healthGuiObj);
  if (!p.healthGuiObjInstance) return;
  // The display named "Health" is the health text (the first display when none is), the
  // first other one its second copy.
  const auto displays = p.healthGuiObjInstance->GetComponentsInChildren<HealthTextDisplay>(true);
  for (HealthTextDisplay* display : displays) {
    // Each display gets the flag, not only the two that end up in HealthText and HealthText2. A
    // HealthText that is already set is kept.
    display->showNegative = p.showHpUnderZero;
    if (!p.HealthText && display->gameObject().name() == "Health") p.HealthText = display;
  }
  if (!p.HealthText && !displays.empty()) p.HealthText = displays.front();
  for (HealthTextDisplay* display : displays) {
    if (!p.HealthText2 && display != p.HealthText) p.HealthText2 = display;
  }
  // Hidden only after the displays have been found, so HealthText is set even when showHealth is
  // off.
  p.healthGuiObjInstance->SetActive(p.showHealth);
}

void PlayerHud::MakeReticles() {
  FPSPlayer& p = player_;
  p.CrosshairGuiObjInstance = MakeCopy(p.CrosshairGuiObj);
  if (p.CrosshairGuiObjInstance) {
    SetPicture(p.CrosshairGuiObjInstance, p.aimingReticle);
    SetColor(p.CrosshairGuiObjInstance, p.reticleColor);
    p.CrosshairGuiObjInstance->SetActive(p.crosshairEnabled);
  }
  p.hitmarkerGuiObjInstance = MakeCopy(p.hitmarkerGuiObj);
  if (p.hitmarkerGuiObjInstance) {
    SetPicture(p.hitmarkerGuiObjInstance, p.hitmarkerReticle);
    SetColor(p.hitmarkerGuiObjInstance, p.hitmarkerColor);
    p.hitmarkerGuiObjInstance->SetActive(false);
  }
}

// ---- drawing on the copies ---------------------------------------------------------------

Component* PlayerHud::Colored(GameObject* object) const {
  if (!object) return nullptr;
  Component* found = nullptr;
  object->ForEachInTree([&](GameObject& o) {
    for (const auto& c : o.components()) {
      // The walk goes on after a match; the !found test is what makes the first component win.
      if (!found && color_.Has(c.get())) found = c.get();
    }
  });
  return found;
}

void PlayerHud::SetColor(GameObject* object, Color color) const { color_.Set(Colored(object), color); }

void PlayerHud::SetAlpha(Component* colored, float alpha) const {
  if (!colored) return;
  // The whole colour is read back so that only the opacity changes and the hue set earlier stays.
  Color color = color_.Get(colored, Color(1));
  color.w = alpha;
  color_.Set(colored, color);
}

// Shows `picture` on the first Image of the copy's tree; an unset picture leaves the
// template's own.
void PlayerHud::SetPicture(GameObject* object, const Texture& picture) {
  if (!object || picture.empty()) return;
  if (Image* image = object->GetComponentInChildren<Image>(true)) image->sprite = picture;
}

void PlayerHud::ShowHealth() {
  // Each display redraws only when its number, its colour or the screen width changed.
  if (player_.HealthText) player_.HealthText->Show(player_.hitPoints);
  if (player_.HealthText2) player_.HealthText2->Show(player_.hitPoints);
}

// ---- pain and fades ------------------------------------------------------------------------

void PlayerHud::PainFlash(float alpha) {
  FPSPlayer& p = player_;
  GameObject* flash = MakeCopy(p.painFadeObj);
  if (!flash) return;
  SetPicture(flash, p.painTexture);
  // The flash takes the colour's hue; its opacity is the hit's alone.
  Color color = p.PainColor;
  color.w = alpha;
  SetColor(flash, color);
  // Each hit fades its own copy from its own starting opacity, so a new flash does not alter the
  // copy of an earlier one.
  p.StartSequence(FadeAlpha(flash, alpha, 0, kPainFadeTime, true));
}

void PlayerHud::ShowLowHealth() {
  if (player_.painFadeObj) player_.StartSequence("LowHealth", LowHealthOverlay());
}

// The lowlife flag has to be set before this runs; if it is already false, the overlay starts to
// fade at once.
Sequence PlayerHud::LowHealthOverlay() {
  GameObject* overlay = MakeCopy(player_.painFadeObj);
  if (!overlay) co_return;
  SetPicture(overlay, player_.painTexture);
  SetColor(overlay, player_.painFadeColor);
  while (player_.lowlife) co_await NextFrame{};
  // Starts from the overlay colour's own alpha, so the opacity does not jump when the fade begins.
  co_await FadeAlpha(overlay, player_.painFadeColor.w, 0, kPainFadeTime, true);
}

Sequence PlayerHud::FadeToBlack() {
  GameObject* fade = MakeCopy(player_.levelLoadFadeObj);
  if (!fade) {
    // Waits as long as the fade would take, so a sequence that awaits this one keeps its timing
    // without a template.
    co_await Wait{kLevelFadeTime};
    co_return;
  }
  SetColor(fade, kClearBlack);
  co_await FadeAlpha(fade, 0, 1, kLevelFadeTime, false);
}

// The object must not be null, since it is dereferenced for removal; callers check their copy
// first. Opacity follows the elapsed share of the time: from 1 to 0 over 2 s, 0.5 s in gives 1 -
// 0.25 = 0.75. The cap at 1 makes the last step land exactly on the target even when a long frame
// overshoots.
Sequence PlayerHud::FadeAlpha(GameObject* object, float from, float to, float seconds, bool destroyAfter) {
  Component* colored = Colored(object);
  float elapsed = 0;
  SetAlpha(colored, from);
  while (elapsed < seconds) {
    co_await NextFrame{};
    elapsed += player_.time().deltaTime;
    SetAlpha(colored, from + (to - from) * std::min(elapsed / seconds, 1.0f));
  }
  if (destroyAfter) player_.world().Destroy(*object);
}

// ---- crosshair, hit marker and help ----------------------------------------------------------

void PlayerHud::UpdateHitmarker() {
  FPSPlayer& p = player_;
  const bool alive = p.hitPoints >= 1;
  const bool show = p.Now() - p.hitTime < kHitMarkerTime && alive;
  // hitMarkerState is a latch that keeps the sound and the recolouring to the first frame of a
  // hit. It is only set here, so it must be cleared before the next hit can sound.
  if (show && !p.hitMarkerState) {
    p.Play(p.hitMarker);
    p.hitMarkerState = true;
    // The colour scheme may have changed since the marker was made (the options screen).
    SetColor(p.hitmarkerGuiObjInstance, HudColoursOf(Settings().colours).hitMarker.value_or(p.hitmarkerColor));
  }
  if (GameObject* marker = p.hitmarkerGuiObjInstance; marker && marker->activeSelf() != show) marker->SetActive(show);
  if (GameObject* crosshair = p.CrosshairGuiObjInstance) {
    const bool visible = p.crosshairEnabled && alive && !p.zoomed;
    // The object's real state is compared along with the stored one, so a crosshair switched by
    // other code is put right on the next call.
    if (visible != p.crosshairVisibleState || crosshair->activeSelf() != visible) {
      p.crosshairVisibleState = visible;
      crosshair->SetActive(visible);
    }
  }
}

void PlayerHud::UpdateReticle(bool pickup) {
  FPSPlayer& p = player_;
  // Picture and colour are written only when the pickup state changes, so this can be called every
  // frame.
  if (!p.useSwapReticle || p.crosshairTextureState == pickup) return;
  p.crosshairTextureState = pickup;
  // An empty pickup picture leaves the current one in place, and the swap then shows in the colour
  // alone.
  SetPicture(p.CrosshairGuiObjInstance, pickup ? p.pickupReticle : p.aimingReticle);
  SetColor(p.CrosshairGuiObjInstance, pickup ? p.pickupReticleColor : p.reticleColor);
}

void PlayerHud::ToggleHelp() {
  FPSPlayer& p = player_;
  // The help key brings the help text back even in a level that starts without it.
  if (!p.helpGuiObjInstance) {
    // A fresh copy is already active, so the first press shows the text and the next one hides it.
    p.helpGuiObjInstance = MakeCopy(p.helpGuiObj);
  } else {
    p.helpGuiObjInstance->SetActive(!p.helpGuiObjInstance->activeSelf());
  }
}

}  // namespace hw
