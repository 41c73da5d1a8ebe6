/*
 * Turns font files and UTF-8 text into positioned glyph quads. Font::Load reads each file into
 * shared data, Bake fills that data's cache with one atlas per pixel size, and Layout asks Bake
 * for the atlas before placing glyphs. Layout works in two passes, because alignment and anchoring
 * need the width of the widest line, known only once all lines are measured. The caches are plain
 * maps with no lock, so calls must not overlap across threads.
 */
#include "engine/ui/TextLayout.h"

#include "engine/content/ContentPaths.h"
#include "engine/render/AssetData.h"
#include "platform/Log.h"

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>

namespace hw {

struct Font::Data {
  AssetRef asset;
  // stb_truetype keeps a pointer into these bytes inside `info`, so they must not change or move
  // after stbtt_InitFont.
  std::vector<unsigned char> ttf;
  stbtt_fontinfo info{};
  // Mutable because Bake fills it through const data. Entries are not removed, so a Block's font
  // pointer holds as long as this data does.
  mutable std::map<int, std::unique_ptr<text::BakedFont>> baked;
};

namespace {
const AssetRef kNoAsset;

std::shared_ptr<const Font::Data> ReadFont(const std::filesystem::path& file, AssetRef asset) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    log::Error("font \"{}\": cannot open {}", asset.empty() ? file.string() : asset.path, file.string());
    return nullptr;
  }
  auto data = std::make_shared<Font::Data>();
  data->asset = std::move(asset);
  data->ttf.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // The empty test comes first because stb_truetype reads the header straight from the pointer,
  // with no length to check against.
  if (data->ttf.empty() ||
      !stbtt_InitFont(&data->info, data->ttf.data(), stbtt_GetFontOffsetForIndex(data->ttf.data(), 0))) {
    log::Error("font \"{}\": not a TrueType font", file.string());
    return nullptr;
  }
  return data;
}

// Decodes one UTF-8 character; malformed bytes read as '?'.
uint32_t NextCodepoint(std::string_view s, size_t& i) {
  const auto b = static_cast<unsigned char>(s[i++]);
  if (b < 0x80) return b;
  // The lead byte gives the number of bytes to follow; -1 marks a continuation byte with no lead.
  int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
  if (extra < 0) return '?';
  // The mask keeps the lead byte's payload: 5, 4 or 3 bits for 1, 2 or 3 more bytes. C3 A9 gives
  // 3, then 3 * 64 + 41 = 233, which is U+00E9.
  uint32_t cp = b & (0x3Fu >> extra);
  for (int k = 0; k < extra; ++k) {
    // The offending byte is not consumed, so a cut-off sequence costs one '?' and the character
    // after it is still read.
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return '?';
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3Fu);
  }
  return cp;
}
}  // namespace

Font Font::Load(const ContentRoot& root, const AssetRef& ref) {
  if (ref.empty()) return {};
  const ResolvedPath resolved = root.Resolve(ref.path);
  if (!resolved) {
    log::Error("font: {}", resolved.error);
    return {};
  }
  // By file: a font is read once and shared.
  static std::map<std::string, std::shared_ptr<const Data>, std::less<>> cache;
  const std::string file = resolved.file.string();
  if (auto it = cache.find(file); it != cache.end()) return Font(it->second);
  auto data = ReadFont(resolved.file, ref);
  if (!data) return {};
  // Only successes are kept: a font that failed is read, and logged, again at the next Load.
  // References resolving to the same file share the AssetRef of the first.
  cache[file] = data;
  return Font(data);
}

const AssetRef& Font::asset() const { return data_ ? data_->asset : kNoAsset; }

namespace text {

BakedFont::~BakedFont() { render::ReleaseGpuObject(render::GpuKind::Texture, glTexture); }

Font DefaultFont() {
  static const Font font = [] {
    auto data = ReadFont(std::filesystem::path(HELLWAVE_FONT_DIR) / "DejaVuSans.ttf", {});
    return data ? Font(data) : Font();
  }();
  return font;
}

const BakedFont* Bake(const Font& requested, int pixelSize) {
  const Font font = requested ? requested : DefaultFont();
  if (!font) return nullptr;
  const Font::Data& data = *font.data();
  // Clamped before the lookup, so sizes 300 and 256 share one cache entry.
  pixelSize = std::clamp(pixelSize, 1, 256);
  if (auto it = data.baked.find(pixelSize); it != data.baked.end()) return it->second.get();
  auto baked = std::make_unique<BakedFont>();
  baked->pixelSize = pixelSize;
  stbtt_bakedchar chars[224];
  // Grow the atlas until every character fits.
  for (int side = 128; side <= 4096; side *= 2) {
    baked->atlas.assign(static_cast<size_t>(side) * static_cast<size_t>(side), 0);
    // The result is positive only when all 224 characters fitted; otherwise the next side is tried
    // on a freshly cleared atlas.
    const int rows = stbtt_BakeFontBitmap(data.ttf.data(), 0, static_cast<float>(pixelSize), baked->atlas.data(), side,
                                          side, 32, 224, chars);
    baked->atlasWidth = baked->atlasHeight = side;
    if (rows > 0) break;
  }
  const float scale = stbtt_ScaleForPixelHeight(&data.info, static_cast<float>(pixelSize));
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&data.info, &ascent, &descent, &gap);
  baked->ascent = static_cast<float>(ascent) * scale;
  // stb_truetype gives descent as negative below the baseline; it is stored positive here. With
  // ascent 1900, descent -500, gap 0 and scale 0.01 the three values are 19, 5 and 24.
  baked->descent = -static_cast<float>(descent) * scale;
  baked->lineHeight = static_cast<float>(ascent - descent + gap) * scale;
  for (int i = 0; i < 224; ++i) {
    const stbtt_bakedchar& c = chars[i];
    baked->glyphs[i] = {static_cast<float>(c.x0),
                        static_cast<float>(c.y0),
                        static_cast<float>(c.x1),
                        static_cast<float>(c.y1),
                        c.xoff,
                        c.yoff,
                        c.xadvance};
  }
  const BakedFont* out = baked.get();
  data.baked.emplace(pixelSize, std::move(baked));
  return out;
}

Vec2 AnchorPoint(const Rect& rect, TextAnchor anchor) {
  const int a = static_cast<int>(anchor);
  // Anchors count along rows from the top left: value 5 is column 2, row 1, the right edge at half
  // height.
  const int column = std::clamp(a, 0, 8) % 3, row = std::clamp(a, 0, 8) / 3;  // row 0 is the top
  return {rect.x + rect.width * 0.5f * static_cast<float>(column),
          rect.y + rect.height * (1.0f - 0.5f * static_cast<float>(row))};
}

Block Layout(const Font& font, int pixelSize, std::string_view textUtf8, Vec2 at, TextAnchor anchor,
             TextAlignment alignment, float lineSpacing) {
  Block block;
  block.font = Bake(font, pixelSize);
  if (!block.font || textUtf8.empty()) return block;
  const BakedFont& f = *block.font;
  // A NaN or infinite spacing would spread into every quad position, so it counts as 1.
  const float lineStep = f.lineHeight * (std::isfinite(lineSpacing) ? lineSpacing : 1.0f);

  // First pass: glyphs of each line at a pen starting from 0, baseline of line n at -n * step.
  struct Line {
    // A range in block.quads, so the second pass can shift a line's glyphs in place.
    size_t first = 0, count = 0;
    float width = 0;
  };
  std::vector<Line> lines(1);
  float pen = 0;
  int lineIndex = 0;
  for (size_t i = 0; i < textUtf8.size();) {
    uint32_t cp = NextCodepoint(textUtf8, i);
    // A line break makes no quad, but even a trailing one adds a line and so counts in the height.
    if (cp == '\n') {
      lines.push_back({block.quads.size(), 0, 0});
      pen = 0;
      ++lineIndex;
      continue;
    }
    // Keeps the index below within 0 to 223. Tabs and carriage returns become '?' too.
    if (cp < 32 || cp > 255) cp = '?';
    const BakedFont::Glyph& g = f.glyphs[cp - 32];
    const float baseline = -static_cast<float>(lineIndex) * lineStep;
    Quad q;
    // The atlas measures yoff downward and the screen upward, so the sign flips. With the baseline
    // at 0, yoff -10 and height 12, the bottom is at -2 and the top at 10.
    q.screen = {pen + g.xoff, baseline - (g.yoff + (g.y1 - g.y0)), g.x1 - g.x0, g.y1 - g.y0};
    q.uvMin = {g.x0 / static_cast<float>(f.atlasWidth), g.y0 / static_cast<float>(f.atlasHeight)};
    q.uvMax = {g.x1 / static_cast<float>(f.atlasWidth), g.y1 / static_cast<float>(f.atlasHeight)};
    pen += g.advance;
    block.quads.push_back(q);
    lines.back().count++;
    lines.back().width = pen;
  }
  float width = 0;
  for (const Line& line : lines) width = std::max(width, line.width);
  const float height = f.ascent + f.descent + lineStep * static_cast<float>(lines.size() - 1);
  block.size = {width, height};

  // Second pass: line up the lines and move the block so the anchor sits at `at`.
  const Rect box{0, 0, width, height};
  const Vec2 anchorInBox = AnchorPoint(box, anchor);
  const Vec2 move = at - anchorInBox;
  for (const Line& line : lines) {
    float shift = 0;
    // Alignment shifts a line within the block's own width; the anchor alone places the block. In
    // a block 100 wide, a line of 60 moves 20 for Center and 40 for Right.
    if (alignment == TextAlignment::Center) shift = (width - line.width) * 0.5f;
    if (alignment == TextAlignment::Right) shift = width - line.width;
    for (size_t k = line.first; k < line.first + line.count; ++k) {
      // Baseline of the first line sits `descent + steps` above the box bottom.
      // On whole pixels: each glyph's texels then land one to one on the screen's pixels,
      // which keeps small text sharp (the atlas is baked at the size drawn).
      Rect& r = block.quads[k].screen;
      r.x = std::round(r.x + shift + move.x);
      r.y = std::round(r.y + height - f.ascent + move.y);
    }
  }
  return block;
}

}  // namespace text
}  // namespace hw
