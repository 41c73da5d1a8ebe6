#include "menus/SliderMenu.h"

#include "platform/Assets.h"
#include "platform/Log.h"
#include "platform/PrefStore.h"
#include "platform/SceneLoader.h"
#include "platform/Render.h"
#include "platform/TouchControls.h"
#include "platform/UIElements.h"
#include "platform/World.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace hw {

namespace {
constexpr float kSnapFactor = 0.1f;
constexpr float kFarLeft = -3600;  // the row's position on a map's tenth slide
}  // namespace

bool SliderMenu::StartX(std::string_view scene, int levelUnlock, float& x) {
  // Slides sit 400 units apart; the map's first level opens at x = 0. Not clamped at the
  // low end: below the map's first level the row opens to the right of it. Worked in
  // 64 bits: the key may hold anything written from outside the game.
  auto fromLevel = [&](int lastLevel) {
    const std::int64_t at = 400 * static_cast<std::int64_t>(lastLevel - 9) - 400 * static_cast<std::int64_t>(levelUnlock);
    x = levelUnlock <= lastLevel ? static_cast<float>(at) : kFarLeft;
  };
  if (scene == "Levels") {
    fromLevel(10);
  } else if (scene == "Level2") {
    fromLevel(20);
  } else if (scene == "Level3") {
    fromLevel(30);
  } else {
    return false;
  }
  return true;
}

bool SliderMenu::InBand(float value, int j, float s) {
  const auto jf = static_cast<float>(j);
  return s * (jf - 0.5f) < value && value <= std::clamp(s * (jf + 0.5f), 0.0f, 1.0f);
}

float SliderMenu::Lerp(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }

void SliderMenu::Start() {
  float x = 0;
  if (StartX(Scenes().ActiveScene(), Prefs().GetInt("LevelUnlock"), x)) ContentPosition = Vec2(x, 0);
  ApplyBackground();
  // The rectangles' sizes are applied by the UI backend from these fields.
  const int count = SlideCount();
  SlideSize = Vec2(Element_Width, Element_Height);
  ContentSize = Vec2((Element_Width + 2 * Element_Margin) * static_cast<float>(count + 2), Element_Height);
  n = static_cast<float>(count - 1);
  if (count < 2) {
    log::Error("SliderMenu on {}: LevelThumbnails has {} slide(s), needs at least 2; the row stays still",
               gameObject().Path(), count);
    ScrollSteps = 0;
    return;
  }
  ScrollSteps = 1.0f / static_cast<float>(count - 1);
}

void SliderMenu::ApplyBackground() {
  if (Background.empty()) return;
  GameObject* target = world().Find("Background", true);
  Image* image = target ? target->GetComponent<Image>() : nullptr;
  if (!image) {
    log::Error("SliderMenu on {}: Background {} has no scene object \"Background\" with an Image to show it",
               gameObject().Path(), Background.path);
    return;
  }
  // A picture that does not load has said why; the image keeps the one it has.
  if (Texture picture = Texture::Load(ContentRootOf(*this), Background)) image->sprite = std::move(picture);
}

void SliderMenu::SnapToSlides(float& value) const {
  for (int j = 0; j < SlideCount(); ++j) {
    if (InBand(value, j, ScrollSteps)) value = Lerp(value, ScrollSteps * static_cast<float>(j), kSnapFactor);
  }
}

void SliderMenu::ScaleSlides() {
  const Vec3 active(Element_Scale);
  for (int i = 0; i < SlideCount(); ++i) {
    GameObject* slide = LevelThumbnails[static_cast<size_t>(i)];
    if (!slide) continue;
    Transform& t = slide->transform;
    if (InBand(ScrollValue, i, ScrollSteps)) {
      t.SetLocalScale(glm::mix(t.localScale(), active, std::clamp(Transition_In, 0.0f, 1.0f)));
      // Last among its siblings: drawn over its neighbours.
      slide->SetSiblingIndex(std::numeric_limits<int>::max());
    } else {
      t.SetLocalScale(glm::mix(t.localScale(), Vec3(1), std::clamp(Transition_Out, 0.0f, 1.0f)));
    }
  }
}

bool SliderMenu::FingerOnScreen() {
  // A finger that lifted this frame is still reported once (phase Ended): it no longer
  // holds the row, so the snap starts in that frame.
  const TouchScreen& touches = TouchesOf(world());
  for (int i = 0; i < touches.touchCount(); ++i) {
    const TouchPhase phase = touches.GetTouch(i).phase;
    if (phase != TouchPhase::Ended && phase != TouchPhase::Canceled) return true;
  }
  return false;
}

void SliderMenu::Update() {
  if (HorizontalScrollBar) HorizontalScrollBar->SetActive(Enable_Show_ScrollBar);
  if (!DesktopPlatform && !FingerOnScreen()) SnapToSlides(ScrollValue);
  SnapToSlides(k);
  ScaleSlides();
  if (ButtonClicked) ScrollValue = Lerp(ScrollValue, k, kSnapFactor);
}

void SliderMenu::NextButton() {
  k = std::clamp(k + ScrollSteps, 0.0f, 1.0f);
  ButtonClicked = true;
}

void SliderMenu::PreviousButton() {
  k = std::clamp(k - ScrollSteps, 0.0f, 1.0f);
  ButtonClicked = true;
}

void SliderMenu::ContentDrag() {
  ButtonClicked = false;
  k = std::clamp(ScrollValue, 0.0f, 1.0f);
}

void SliderMenu::Describe(ComponentType<SliderMenu>& type) {
  type.Field("Enable_Show_ScrollBar", &SliderMenu::Enable_Show_ScrollBar)
      .Field("HorizontalScrollBar", &SliderMenu::HorizontalScrollBar)
      .Field("Background", &SliderMenu::Background)
      .Field("ScrollContent", &SliderMenu::ScrollContent)
      .Field("LevelThumbnails", &SliderMenu::LevelThumbnails)
      .Field("Element_Width", &SliderMenu::Element_Width)
      .Field("Element_Height", &SliderMenu::Element_Height)
      .Field("Element_Margin", &SliderMenu::Element_Margin)
      .Field("Element_Scale", &SliderMenu::Element_Scale)
      .Field("Transition_In", &SliderMenu::Transition_In)
      .Field("Transition_Out", &SliderMenu::Transition_Out)
      .Field("DesktopPlatform", &SliderMenu::DesktopPlatform)
      .Field("ScrollValue", &SliderMenu::ScrollValue)
      .Field("k", &SliderMenu::k)
      .Field("ButtonClicked", &SliderMenu::ButtonClicked)
      .Field("n", &SliderMenu::n)
      .Field("ScrollSteps", &SliderMenu::ScrollSteps)
      .Field("ContentPosition", &SliderMenu::ContentPosition)
      .Field("ContentSize", &SliderMenu::ContentSize)
      .Field("SlideSize", &SliderMenu::SlideSize);
  type.Op("NextButton", &SliderMenu::NextButton)
      .Op("PreviousButton", &SliderMenu::PreviousButton)
      .Op("ContentDrag", &SliderMenu::ContentDrag);
}

HW_REGISTER_COMPONENT(SliderMenu);

}  // namespace hw
