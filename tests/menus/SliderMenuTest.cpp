// The sliding level row: snapping, the previous/next target, drags and the active slide.
#include "menus/FrontEndFixture.h"
#include "menus/SliderMenu.h"
#include "platform/TouchControls.h"
#include "platform/UIElements.h"
#include "support/ErrorLines.h"

#include <gtest/gtest.h>

#include <vector>

namespace hw::test {
namespace {

/// A row of `slides` slides under one content object, built in code.
struct Row {
  World world{World::Services{}};
  SliderMenu* slider = nullptr;
  std::vector<GameObject*> slides;

  // Builds the slider's object with the content and the scroll bar as separate children, so the
  // bar does not count among the slides' siblings. The fields are filled before the first frame
  // because the slider sizes itself then; tests may still change them until they call Frames.
  explicit Row(int count, bool desktop = false) {
    GameObject& root = world.CreateObject("Row");
    GameObject& content = world.CreateObject("Content", &root);
    for (int i = 0; i < count; ++i) slides.push_back(&world.CreateObject("Slide" + std::to_string(i), &content));
    GameObject& bar = world.CreateObject("ScrollBar", &root);
    slider = &root.AddComponent<SliderMenu>();
    slider->LevelThumbnails = slides;
    slider->HorizontalScrollBar = &bar;
    slider->DesktopPlatform = desktop;
    slider->Element_Scale = 2;
    slider->Transition_In = 0.5f;
    slider->Transition_Out = 0.5f;
  }
  void Frames(int n) {
    // A fixed step of a sixtieth of a second, so the results do not depend on the speed of the
    // machine.
    for (int i = 0; i < n; ++i) world.Frame(1.0 / 60.0);
  }
};

TEST(SliderMenu, StartSizesTheRowFromItsSlides) {
  Row row(10);
  row.slider->Element_Width = 300;
  row.slider->Element_Height = 200;
  row.slider->Element_Margin = 10;
  row.Frames(1);
  // n is the index of the last slide, not the number of slides. Ten slides have nine gaps between
  // them, so one step is 1/9 of the scroll range.
  EXPECT_FLOAT_EQ(row.slider->n, 9);
  EXPECT_FLOAT_EQ(row.slider->ScrollSteps, 1.0f / 9);
  // 320 is the width of 300 with a margin of 10 on both sides. The content is 12 such widths for
  // 10 slides, two more than the slides themselves fill.
  EXPECT_EQ(row.slider->ContentSize, Vec2(320 * 12, 200));
  EXPECT_EQ(row.slider->SlideSize, Vec2(300, 200));
  // Not a level-selection scene: the content keeps its position.
  EXPECT_EQ(row.slider->ContentPosition, Vec2(0, 0));
}

TEST(SliderMenu, NextAndPreviousStopAtBothEnds) {
  // Four slides lie at 0, 1/3, 2/3 and 1.
  Row row(4);
  row.Frames(1);
  row.slider->PreviousButton();
  // At the first slide the target cannot go lower, but the press still counts as a click.
  EXPECT_FLOAT_EQ(row.slider->k, 0);
  EXPECT_TRUE(row.slider->ButtonClicked);
  for (int i = 0; i < 3; ++i) row.slider->NextButton();
  EXPECT_FLOAT_EQ(row.slider->k, 1);
  // Three presses already reached 1, so a fourth must not push the target past the last slide.
  row.slider->NextButton();
  EXPECT_FLOAT_EQ(row.slider->k, 1);
  row.slider->PreviousButton();
  EXPECT_NEAR(row.slider->k, 2.0f / 3, 1e-6);
}

TEST(SliderMenu, AfterAPressTheValueGlidesToTheTargetSlide) {
  Row row(4);
  row.Frames(1);
  row.slider->NextButton();
  row.Frames(1);
  // One frame covers only part of the way: the press moves the target at once and the value
  // follows it.
  EXPECT_GT(row.slider->ScrollValue, 0);
  EXPECT_LT(row.slider->ScrollValue, 1.0f / 3);
  row.Frames(200);
  EXPECT_NEAR(row.slider->ScrollValue, 1.0f / 3, 1e-4);
  EXPECT_NEAR(row.slider->k, 1.0f / 3, 1e-6);
}

TEST(SliderMenu, TheValueSnapsToTheNearestSlideUnlessOnDesktop) {
  struct Case {
    float start, slide;  // slide value it settles on (s = 1/3)
  };
  // The borders lie halfway between slides, at 1/6, 1/2 and 5/6. 0.2 is just above 1/6 and goes up
  // to 1/3, while 0.1 falls back to 0.
  for (const Case& c : {Case{0.2f, 1.0f / 3}, Case{0.1f, 0}, Case{0.55f, 2.0f / 3}, Case{0.9f, 1}}) {
    Row row(4);
    row.Frames(1);
    row.slider->ScrollValue = c.start;
    row.Frames(300);
    EXPECT_NEAR(row.slider->ScrollValue, c.slide, 1e-3) << "from " << c.start;

    // The same start on a desktop row must stay put, since there the value is not pulled toward a
    // slide.
    Row desktop(4, true);
    desktop.Frames(1);
    desktop.slider->ScrollValue = c.start;
    desktop.Frames(30);
    EXPECT_FLOAT_EQ(desktop.slider->ScrollValue, c.start) << "desktop, from " << c.start;
  }
}

/// Fingers on the screen, as the touch backend samples them for a frame.
class TestTouches final : public TouchScreen {
 public:
  std::vector<Touch> fingers;
  int touchCount() const override { return static_cast<int>(fingers.size()); }
  Touch GetTouch(int i) const override { return fingers.at(static_cast<size_t>(i)); }
};

TEST(SliderMenu, WhileAFingerIsOnTheScreenTheValueStaysWhereItIsAndSnapsOnceItLifts) {
  Row row(4);
  TestTouches touches;
  SetTouches(row.world, &touches);
  row.Frames(1);
  row.slider->ScrollValue = 0.2f;  // between slides 0 and 1 (s = 1/3)
  struct Phase {
    std::vector<TouchPhase> fingers;
    bool snaps;
  };
  // The phases run in turn on one row. The value stays at 0.2 through the first three and starts
  // to climb toward 1/3 in the fourth. A finger reported as Ended no longer holds the row, but
  // another one that is still down does.
  const Phase phases[] = {
      {{TouchPhase::Began}, false},
      {{TouchPhase::Moved}, false},
      {{TouchPhase::Stationary, TouchPhase::Ended}, false},  // one of two fingers lifts
      {{TouchPhase::Ended}, true},                           // the last one lifts
      {{}, true},
  };
  for (const Phase& p : phases) {
    touches.fingers.clear();
    for (TouchPhase phase : p.fingers) {
      // The vector's size before the push serves as the finger's number, so the fingers are
      // numbered from 0.
      touches.fingers.push_back(Touch{static_cast<int>(touches.fingers.size()), {5, 5}, {0, 0}, phase});
    }
    const float before = row.slider->ScrollValue;
    row.Frames(1);
    if (p.snaps) {
      EXPECT_GT(row.slider->ScrollValue, before) << "snaps with " << p.fingers.size() << " finger(s) reported";
    } else {
      EXPECT_FLOAT_EQ(row.slider->ScrollValue, before) << "held with " << p.fingers.size() << " finger(s) reported";
    }
  }
  row.Frames(300);
  EXPECT_NEAR(row.slider->ScrollValue, 1.0f / 3, 1e-3);
  // The world holds a pointer to touches, which is destroyed before row, so it is taken back
  // first.
  SetTouches(row.world, nullptr);
}

TEST(SliderMenu, ADragHandsControlBackToTheFinger) {
  Row row(4, true);
  row.Frames(1);
  // Two presses put the target at 2/3, well away from 0.4, so the drag has to replace it for the
  // check on k to pass.
  row.slider->NextButton();
  row.slider->NextButton();
  row.slider->ScrollValue = 0.4f;
  row.slider->ContentDrag();
  EXPECT_FALSE(row.slider->ButtonClicked);
  EXPECT_FLOAT_EQ(row.slider->k, 0.4f);
  row.Frames(1);
  // The target now snaps toward slide 1; the value is left to the finger.
  EXPECT_FLOAT_EQ(row.slider->ScrollValue, 0.4f);
  // 0.4 lies between 1/6 and 1/2, the band of slide 1, so the target moves down toward 1/3.
  EXPECT_LT(row.slider->k, 0.4f);
}

TEST(SliderMenu, TheActiveSlideGrowsAndIsDrawnOverTheOthers) {
  Row row(3, true);
  row.Frames(1);
  row.slider->ScrollValue = 0.5f;  // slide 1 of 3
  // Slide 0 starts at full size, as if it had been the active one, so its shrinking can be seen as
  // well.
  row.slides[0]->transform.SetLocalScale(Vec3(2));
  row.Frames(1);
  // Both transitions are 0.5, so each frame covers half the remaining way: slide 1 goes from 1 to
  // 1.5 and slide 0 from 2 to 1.5.
  EXPECT_EQ(row.slides[1]->transform.localScale(), Vec3(1.5f));
  EXPECT_EQ(row.slides[0]->transform.localScale(), Vec3(1.5f));
  EXPECT_EQ(row.slides[2]->transform.localScale(), Vec3(1));
  // The last of the three siblings is drawn on top, so the enlarged slide covers its neighbours.
  EXPECT_EQ(row.slides[1]->SiblingIndex(), 2);
  row.Frames(40);
  EXPECT_NEAR(row.slides[1]->transform.localScale().x, 2, 1e-4);
  EXPECT_NEAR(row.slides[0]->transform.localScale().x, 1, 1e-4);
}

TEST(SliderMenu, TheScrollbarIsShownOrHiddenByTheSetting) {
  Row row(3);
  row.slider->Enable_Show_ScrollBar = false;
  row.Frames(1);
  EXPECT_FALSE(row.slider->HorizontalScrollBar->activeSelf());
  // Changed after the row has started, so the setting has to be read on later frames too.
  row.slider->Enable_Show_ScrollBar = true;
  row.Frames(1);
  EXPECT_TRUE(row.slider->HorizontalScrollBar->activeSelf());
}

TEST(SliderMenu, ARowOfFewerThanTwoSlidesStaysStillAndSaysWhy) {
  // Created before the row, so it is already listening when the first frame reports the problem.
  LogCatcher log;
  Row row(1);
  row.Frames(1);
  row.slider->NextButton();
  row.Frames(5);
  // A single slide has no gap to divide by, so the step stays 0 and the press that came before
  // cannot move the target.
  EXPECT_FLOAT_EQ(row.slider->ScrollSteps, 0);
  EXPECT_FLOAT_EQ(row.slider->k, 0);
  EXPECT_FLOAT_EQ(row.slider->ScrollValue, 0);
  EXPECT_TRUE(log.Has(LogLevel::Error,
                      "SliderMenu on Row: LevelThumbnails has 1 slide(s), needs at least 2; the row stays still"));
}

TEST(SliderMenu, BandsIncludeTheirUpperEdgeOnly) {
  // A quarter and its half are exact in a float, so the edges can be tested without rounding.
  // Slide 1 owns the values above 0.125 up to 0.375, which leaves 0.125 itself to slide 0.
  const float s = 0.25f;
  EXPECT_TRUE(SliderMenu::InBand(0.125f, 0, s));
  EXPECT_FALSE(SliderMenu::InBand(0.125f, 1, s));
  EXPECT_TRUE(SliderMenu::InBand(1.0f, 4, s));
  EXPECT_TRUE(SliderMenu::InBand(0.0f, 0, s));
  // The fraction is held between 0 and 1, so a large one ends on the target instead of shooting
  // past it.
  EXPECT_FLOAT_EQ(SliderMenu::Lerp(0, 10, 2), 10);
  EXPECT_FLOAT_EQ(SliderMenu::Lerp(0, 10, -1), 0);
}

TEST(SliderMenu, StartPutsTheBackgroundPictureOnTheSceneBackgroundOrSaysWhyNot) {
  ContentLibrary content(SourceContent());
  World::Services services;
  services.content = &content;
  World world(services);
  GameObject& backdrop = world.CreateObject("Background");
  Image& image = backdrop.AddComponent<Image>();
  SliderMenu& slider = world.CreateObject("Row").AddComponent<SliderMenu>();
  // Two slides are the least a row accepts; with fewer it would log an error of its own.
  slider.LevelThumbnails = {&world.CreateObject("A"), &world.CreateObject("B")};
  slider.Background = AssetRef{"textures/ui_backdrop.png"};
  world.Frame(1.0 / 60.0);
  ASSERT_TRUE(image.sprite);
  EXPECT_EQ(image.sprite.asset().path, "textures/ui_backdrop.png");

  // Without an object to show it on, the author is told which slider and picture.
  World bare(services);
  SliderMenu& lone = bare.CreateObject("Lone").AddComponent<SliderMenu>();
  lone.LevelThumbnails = {&bare.CreateObject("A"), &bare.CreateObject("B")};
  lone.Background = AssetRef{"textures/ui_backdrop.png"};
  // Starts listening only after the first world has run, so the one expected line belongs to the
  // lone slider.
  ErrorLines errors;
  bare.Frame(1.0 / 60.0);
  ASSERT_EQ(errors.lines.size(), 1u);
  EXPECT_NE(errors.lines[0].find("Lone"), std::string::npos);
  EXPECT_NE(errors.lines[0].find("ui_backdrop.png"), std::string::npos);
}

}  // namespace
}  // namespace hw::test
