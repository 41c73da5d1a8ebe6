#pragma once
// Checks of a windowed run's picture against the layout written beside it, shared by the
// windowed tests' checks.
#include "support/Screenshot.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace hw::test {

inline Rect Inset(const Rect& r, float by) { return {r.x + by, r.y + by, r.width - 2 * by, r.height - 2 * by}; }

inline Rect RectOf(const nlohmann::json& j) {
  return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j[3].get<float>()};
}

/// Whether something mostly opaque is drawn after item `index` over `point` (a lock over a
/// button, a panel over a menu).
inline bool CoveredLater(const nlohmann::json& items, size_t index, Vec2 point) {
  for (size_t later = index + 1; later < items.size(); ++later) {
    const nlohmann::json& over = items[later];
    if (over["kind"] == "rectangle" && over["color"][3].get<float>() >= 0.5f && RectOf(over["drawn"]).Contains(point)) {
      return true;
    }
  }
  return false;
}

/// Every uncovered button stands out from the background (the corner pixel) and every
/// uncovered text is drawn in its own colour inside the box the layout gives it; at least
/// one of each.
inline void ExpectControlsAndTextsShow(const Screenshot& pic) {
  const nlohmann::json& items = pic.items;
  const Vec3 background = pic.At(1, 1);
  int buttons = 0, texts = 0;
  for (size_t index = 0; index < items.size(); ++index) {
    const nlohmann::json& item = items[index];
    const std::string path = item["object"].get<std::string>();
    const Rect rect = RectOf(item["rect"]);
    if (item["kind"] == "rectangle" && item["button"].get<bool>() && rect.width > 12 && rect.height > 12 &&
        !CoveredLater(items, index, rect.center())) {
      ++buttons;
      EXPECT_GT(glm::distance(pic.Mean(Inset(rect, 4)), background), 0.08f) << path << " does not stand out";
    }
    if (item["kind"] == "label") {
      const Rect box = RectOf(item["box"]);
      if (box.width <= 0 || CoveredLater(items, index, box.center())) continue;
      ++texts;
      // Solid glyph strokes in the text's own colour, inside the box the layout gives. The
      // strokes of small text are a pixel or two wide and blended at their edges, so fewer
      // pixels reach the full colour.
      const Vec3 color(item["color"][0].get<float>(), item["color"][1].get<float>(), item["color"][2].get<float>());
      const float near = box.height < 24 ? 0.4f : 0.2f;
      EXPECT_GE(pic.CountNear(box, color, near), std::max(1, static_cast<int>(box.width * box.height * 0.03f)))
          << "text " << item["text"] << " of " << path << " is not drawn";
    }
  }
  EXPECT_GE(buttons, 1);
  EXPECT_GE(texts, 1);
}

}  // namespace hw::test
