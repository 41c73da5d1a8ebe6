#pragma once
// A screenshot of a windowed run, read back for checks: its pixels by screen coordinates
// (from the lower-left corner, as the layout has them) and, when the run wrote one, the
// user interface's layout beside it (NAME.ui.json next to NAME.png).
#include "engine/render/Renderers.h"
#include "platform/Geometry.h"
#include "platform/Math.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace hw::test {

struct Screenshot {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;  // rows from the top, as the file has them
  /// The layout's draw items; null when the picture was loaded without it.
  nlohmann::json items;

  /// A pixel, 0 to 1 per channel; coordinates outside the picture take its edge.
  Vec3 At(int x, int y) const {
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(height - 1 - y, 0, height - 1);
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return Vec3(rgba[i], rgba[i + 1], rgba[i + 2]) / 255.0f;
  }
  /// Mean colour over the part of `r` inside the picture; black when none is.
  Vec3 Mean(const Rect& r) const {
    Vec3 sum(0);
    int n = 0;
    for (int y = std::max(0, static_cast<int>(r.y)); y < std::min(height, static_cast<int>(r.y + r.height)); ++y) {
      for (int x = std::max(0, static_cast<int>(r.x)); x < std::min(width, static_cast<int>(r.x + r.width)); ++x, ++n)
        sum += At(x, y);
    }
    return n ? sum / static_cast<float>(n) : Vec3(0);
  }
  float Brightness(const Rect& r) const {
    const Vec3 m = Mean(r);
    return (m.x + m.y + m.z) / 3;
  }
  /// Pixels of `r` within `within` of `color`.
  int CountNear(const Rect& r, Vec3 color, float within) const {
    int n = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y) {
      for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x)
        n += glm::distance(At(x, y), color) < within;
    }
    return n;
  }
};

/// How the picture's colours spread: how many distinct colours it holds, and the one that
/// covers most pixels with its count. A place has many shades and no colour covering a large
/// part of the view (a blank sky, an untextured wall).
struct ColourSpread {
  size_t distinct = 0;
  std::uint32_t commonest = 0;  // 0xRRGGBB
  size_t commonestPixels = 0;
  double CommonestShare(const Screenshot& shot) const {
    const size_t pixels = static_cast<size_t>(shot.width) * static_cast<size_t>(shot.height);
    return pixels ? static_cast<double>(commonestPixels) / static_cast<double>(pixels) : 1.0;
  }
};

inline ColourSpread SpreadOf(const Screenshot& shot) {
  std::unordered_map<std::uint32_t, size_t> counts;
  ColourSpread spread;
  const size_t pixels = static_cast<size_t>(shot.width) * static_cast<size_t>(shot.height);
  for (size_t i = 0; i < pixels; ++i) {
    const unsigned char* p = &shot.rgba[i * 4];
    const std::uint32_t rgb = (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
    if (++counts[rgb] > spread.commonestPixels) {
      spread.commonestPixels = counts[rgb];
      spread.commonest = rgb;
    }
  }
  spread.distinct = counts.size();
  return spread;
}

/// Reads `png`, and with `withLayout` the layout beside it; the reason when it cannot.
inline std::string LoadScreenshot(const std::filesystem::path& png, Screenshot& shot, bool withLayout = true) {
  if (!render::ReadPng(png, shot.width, shot.height, shot.rgba)) return "cannot read " + png.string();
  if (!withLayout) return {};
  const std::filesystem::path layoutFile = std::filesystem::path(png).replace_extension(".ui.json");
  std::ifstream in(layoutFile);
  const nlohmann::json layout = nlohmann::json::parse(in, nullptr, false);
  if (layout.is_discarded() || !layout.contains("items")) return "no layout in " + layoutFile.string();
  shot.items = layout["items"];
  return {};
}

/// NAME.png (and its layout) from the folder a windowed run wrote its pictures to, named
/// by HELLWAVE_WINDOWED_SHOTS; the reason when it cannot.
inline std::string LoadWindowedShot(std::string_view name, Screenshot& shot) {
  const char* dir = std::getenv("HELLWAVE_WINDOWED_SHOTS");
  if (!dir) return "HELLWAVE_WINDOWED_SHOTS names no folder";
  return LoadScreenshot(std::filesystem::path(dir) / (std::string(name) + ".png"), shot);
}

}  // namespace hw::test
