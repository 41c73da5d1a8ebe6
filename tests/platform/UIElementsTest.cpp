// The layout maths platform/UIElements.h carries inline: canvas scaling, rectangle
// placement and an image's fill amount.
#include "platform/UIElements.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

namespace hw::test {
namespace {

constexpr float kEps = 1e-5f;

TEST(CanvasScaleFactor, MatchesWidthHeightOrTheirGeometricMean) {
  const Vec2 reference{1280, 720};
  EXPECT_NEAR(CanvasScaleFactor({2560, 720}, reference, 0), 2, kEps);
  EXPECT_NEAR(CanvasScaleFactor({2560, 720}, reference, 1), 1, kEps);
  EXPECT_NEAR(CanvasScaleFactor({2560, 2880}, reference, 0.5f), std::sqrt(2.0f * 4.0f), 1e-4f);
  EXPECT_NEAR(CanvasScaleFactor({0, 720}, reference, 0.5f), 1, kEps);
  EXPECT_NEAR(CanvasScaleFactor({1280, 720}, {0, 720}, 0.5f), 1, kEps);
}

TEST(RectTransformLayout, PlacesFixedAndStretchedRectangles) {
  const Rect parent{0, 0, 1000, 500};
  // Anchored at the centre: a 100 × 50 box whose centre sits 10 right of the parent's.
  const Rect centred = RectTransform::Layout(parent, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 0}, {100, 50});
  EXPECT_NEAR(centred.x, 460, kEps);
  EXPECT_NEAR(centred.y, 225, kEps);
  EXPECT_NEAR(centred.width, 100, kEps);
  // Stretched across the width with a 20-unit margin on each side, 40 high at the top.
  const Rect bar = RectTransform::Layout(parent, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {-40, 40});
  EXPECT_NEAR(bar.x, 20, kEps);
  EXPECT_NEAR(bar.width, 960, kEps);
  EXPECT_NEAR(bar.y, 460, kEps);
  EXPECT_NEAR(bar.height, 40, kEps);
  // Pivot at the lower-left corner: the anchored position is that corner.
  const Rect row = RectTransform::Layout(parent, {0, 0}, {0, 0}, {0, 0}, {-3600, 0}, {4800, 300});
  EXPECT_NEAR(row.x, -3600, kEps);
  EXPECT_NEAR(row.y, 0, kEps);
}

TEST(Image, FillAmountStaysWithinZeroAndOne) {
  Image image;
  EXPECT_EQ(image.fillAmount(), 1);
  const std::pair<float, float> cases[] = {{0.35f, 0.35f}, {1.7f, 1},  {-0.2f, 0},
                                           {std::nanf(""), 0}, {std::numeric_limits<float>::infinity(), 1}};
  for (const auto& [given, kept] : cases) {
    image.SetFillAmount(given);
    EXPECT_EQ(image.fillAmount(), kept) << given;
  }
}

}  // namespace
}  // namespace hw::test
