#pragma once
// The player's heads-up display: the copies FPSPlayer makes of its HUD templates (the
// health text, the help text, the crosshair, the hit marker, the pain flash, the low-health
// overlay and the level fades) and what is drawn on them.
//
// The templates, the instances and the reticle pictures and colours are FPSPlayer's
// registered fields, so scenes and scripts keep reaching them by their names; this class
// is the code that makes and draws them. It is a part of FPSPlayer and lives as long as it:
// its timed sequences run on the player component.
#include "platform/Math.h"
#include "platform/NamedField.h"
#include "platform/Render.h"
#include "platform/Sequence.h"

#include <string>

namespace hw {

class FPSPlayer;
class GameObject;
class Component;

/// `hitPoints` rounded to the nearest whole number, halves to the even one (98.5 → 98,
/// 99.5 → 100). Values beyond the int range saturate; NaN is 0.
int RoundHalfToEven(float value);
/// The health text: "Health : N"; a negative N shows as 0 unless `showNegative`.
std::string HealthLabel(float hitPoints, bool showNegative);
/// Red at or below 25 hit points, yellow at or below 40, otherwise `own`.
Color HealthColor(float hitPoints, Color own);

class PlayerHud {
 public:
  explicit PlayerHud(FPSPlayer& player) : player_(player) {}

  /// Level start: fades the level in from black over 2 s, then makes the health text
  /// (hidden without `showHealth`), the help text (with `showHelpText`), the crosshair
  /// and the hidden hit marker.
  void Start();

  /// An active copy of `hudTemplate`, owned by the scene; null without a template.
  GameObject* MakeCopy(GameObject* hudTemplate);

  /// Writes the hit points into both health texts.
  void ShowHealth();
  /// A copy of the pain flash in `PainColor`'s hue (showing `painTexture` when set) at
  /// opacity `alpha` (the colour's own alpha is not used), fading out over 0.75 s and then
  /// removed.
  void PainFlash(float alpha);
  /// The low-health overlay in `painFadeColor` (white at full opacity unless the scene
  /// sets another): stays while `lowlife`, then fades out over 0.75 s and is removed.
  void ShowLowHealth();
  /// A copy of the level fade that darkens to black over 2 s and stays (death, restart).
  /// Without a level fade template, a 2 s wait.
  Sequence FadeToBlack();

  /// The hit marker shows for 0.3 s after `hitTime` (with its sound once); the crosshair
  /// while alive and not aiming.
  void UpdateHitmarker();
  /// The crosshair's picture and colour: the pickup ones while facing something usable.
  void UpdateReticle(bool pickup);
  /// Hides or shows the help text; makes it when the level started without it.
  void ToggleHelp();

 private:
  void MakeHealthText();
  void MakeReticles();
  /// The first component in `object`'s tree that registers a `color`.
  Component* Colored(GameObject* object) const;
  void SetColor(GameObject* object, Color color) const;
  void SetAlpha(Component* colored, float alpha) const;
  static void SetPicture(GameObject* object, const Texture& picture);
  Sequence FadeAlpha(GameObject* object, float from, float to, float seconds, bool destroyAfter);
  Sequence LowHealthOverlay();

  FPSPlayer& player_;
  /// HUD copies are Images or Texts: their colour is reached by the field's name.
  NamedField<Color> color_{"color"};
};

}  // namespace hw
