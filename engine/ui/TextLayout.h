#pragma once
// Text with stb_truetype: fonts are baked into one alpha atlas per pixel size, and a
// text block is laid out into glyph quads in pixels (y up). Headless the same layout
// runs (sizes of texts are known) but nothing is drawn.
#include "platform/Geometry.h"
#include "platform/Render.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hw {

namespace text {

/// One size of one font, baked for the characters U+0020 to U+00FF.
struct BakedFont {
  int pixelSize = 0;
  int atlasWidth = 0;
  int atlasHeight = 0;
  /// One byte of coverage per atlas pixel, rows from the top.
  std::vector<unsigned char> atlas;
  /// [Units: pixels] above and below the baseline, and between lines.
  float ascent = 0, descent = 0, lineHeight = 0;
  struct Glyph {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;   // atlas rectangle, pixels from the top left
    float xoff = 0, yoff = 0, advance = 0;  // yoff: top of the glyph below the baseline's top
  };
  Glyph glyphs[224];
  /// The renderer's texture of the atlas, made on first use.
  mutable unsigned glTexture = 0;
  ~BakedFont();
};

/// The default font (DejaVu Sans from HELLWAVE_FONT_DIR); empty when it cannot be read
/// (logged once): texts then lay out as nothing.
Font DefaultFont();
/// `font` baked at `pixelSize` [Limit: 1 to 256; other sizes are clamped]. Cached for
/// the life of the font. Null for an empty font with no default.
const BakedFont* Bake(const Font& font, int pixelSize);

/// A laid-out glyph: where it goes and where it sits in the atlas.
struct Quad {
  Rect screen;        // pixels, y up
  Vec2 uvMin, uvMax;  // atlas fractions; uvMin is the top-left of the glyph
};

struct Block {
  const BakedFont* font = nullptr;
  std::vector<Quad> quads;
  /// Width and height of the whole block. [Units: pixels]
  Vec2 size{0};
};

/// Lays out `text` (UTF-8; "\n" breaks lines) so that `anchor`'s point of the block sits
/// at `at`, with lines lined up by `alignment`. [Units: pixels, y up]
Block Layout(const Font& font, int pixelSize, std::string_view text, Vec2 at, TextAnchor anchor,
             TextAlignment alignment, float lineSpacing);

/// The point of `rect` that `anchor` names.
Vec2 AnchorPoint(const Rect& rect, TextAnchor anchor);

}  // namespace text
}  // namespace hw
