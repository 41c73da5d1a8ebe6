#pragma once
// The sliding row of level thumbnails in a level-selection scene. A scrollbar value v
// runs from 0 (first slide) to 1 (last); slides sit ScrollSteps apart on it. Every
// frame the value (unless on desktop or while a finger is on the screen) and the button
// target `k` are pulled toward the nearest slide, the
// slide under v grows to Element_Scale and is drawn over the others, and after a
// previous/next press v follows `k`. A drag hands control back to the finger.
//
// The on-screen pieces (scrollbar, the content rectangle, the slides' rectangles and
// the background picture) are drawn by the UI backend. The slider keeps the values it
// sets on them in its own fields: the scrollbar value in `ScrollValue`, the content's
// anchored position and size in `ContentPosition` and `ContentSize`, each slide's size
// in `SlideSize`; the slides' scale and drawing order are set on their objects.
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Registry.h"
#include "platform/Value.h"

#include <string_view>
#include <vector>

namespace hw {

class SliderMenu : public Component {
 public:
  // ---- settings (scene) ----
  /// Whether the scrollbar's object is shown.
  bool Enable_Show_ScrollBar = false;
  /// [opt] The scrollbar's scene object.
  GameObject* HorizontalScrollBar = nullptr;
  /// [opt] The picture put on the scene object named "Background" at scene start.
  AssetRef Background;
  /// [opt] The container of the slides.
  GameObject* ScrollContent = nullptr;
  /// One object per slide, in slide order. [Limit: at least 2 for the row to move]
  std::vector<GameObject*> LevelThumbnails;
  /// Size of one slide. [Units: UI units]
  float Element_Width = 400;
  float Element_Height = 300;
  /// Margin on each side of a slide. [Units: UI units]
  float Element_Margin = 0;
  /// Scale of the active slide.
  float Element_Scale = 1.2f;
  /// Per-frame interpolation toward the active scale and back to 1. [Limit: 0 to 1]
  float Transition_In = 0.1f;
  float Transition_Out = 0.1f;
  /// When set the scrollbar value is never snapped to a slide.
  bool DesktopPlatform = false;

  // ---- run time ----
  /// The scrollbar's value. [Limit: 0 to 1]
  float ScrollValue = 0;
  /// Target value for button-driven moves. [Limit: 0 to 1]
  float k = 0;
  /// From a previous/next press until the next drag.
  bool ButtonClicked = false;
  /// Number of slides minus 1.
  float n = 0;
  /// 1 / (number of slides - 1): the value distance between neighbouring slides; 0
  /// with fewer than two slides (the row then stays still).
  float ScrollSteps = 0;
  /// The content rectangle's anchored position and size. [Units: UI units]
  Vec2 ContentPosition{0, 0};
  Vec2 ContentSize{0, 0};
  /// Every slide's rectangle size. [Units: UI units]
  Vec2 SlideSize{0, 0};

  void Start() override;
  void Update() override;

  void NextButton();
  void PreviousButton();
  void ContentDrag();

  /// The row's opening x for the level-selection scene `scene` at "LevelUnlock"
  /// `levelUnlock`, so it opens on the highest unlocked level of that map; false for a
  /// scene that is not a level selection (the position is left as it is).
  static bool StartX(std::string_view scene, int levelUnlock, float& x);
  /// Whether `value` lies in slide `j`'s band for steps `s`:
  /// s(j - 0.5) < value <= clamp(s(j + 0.5), 0, 1).
  static bool InBand(float value, int j, float s);
  /// a + (b - a) t with t clamped to 0..1.
  static float Lerp(float a, float b, float t);

  static void Describe(ComponentType<SliderMenu>& type);

 private:
  /// Puts `Background` on the image of the scene object named "Background".
  void ApplyBackground();
  int SlideCount() const { return static_cast<int>(LevelThumbnails.size()); }
  /// Pulls `value` toward the slide whose band holds it, going through the slides in
  /// order and testing the value afresh for each.
  void SnapToSlides(float& value) const;
  void ScaleSlides();
  /// Whether a finger touches the screen now (the touches sampled for this frame).
  bool FingerOnScreen();
};

}  // namespace hw
