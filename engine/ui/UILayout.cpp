/*
 * Turns the scene's interface objects into one flat list of draw items in screen pixels. A walk
 * from the scene's roots hands each parent's space, drawing group and clip down to its children;
 * the groups are then sorted and joined, with the screen texts put in between. BuildDrawList keeps
 * nothing between calls: it reads the scene, the screen size and the pointer and focus state
 * afresh. HitTest goes through the finished list backwards, so what is drawn last is hit first.
 * ScreenRectOf places a single object by the same rules without building a list.
 */
#include "engine/ui/UILayout.h"

#include "engine/ui/TextLayout.h"
#include "engine/ui/UIFocus.h"
#include "engine/ui/UIPointer.h"
#include "platform/Screen.h"
#include "platform/TouchControls.h"
#include "platform/World.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <unordered_set>

namespace hw::ui {

namespace {

// A user-interface space: a rectangle in its own units and the map from those units to
// screen pixels (screen = offset + scale * local).
struct Space {
  // The rectangle that children anchor to.
  Rect local;
  Vec2 offset{0};
  Vec2 scale{1};

  // A negative scale swaps the corners, so they are sorted again: 10 to 30 at offset 100 and scale
  // -1 maps to 90 and 70, which gives x 70 and width 20, not -20.
  Rect ToScreen(const Rect& r) const {
    Vec2 a = offset + scale * r.min(), b = offset + scale * r.max();
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
  }
};

Vec2 ScreenSize() { return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())}; }

// A canvas spans the whole screen, measured in units of its scale factor: at 1920 x 1080 pixels
// and a factor of 1.5 its local rectangle is 1280 x 720.
Space CanvasSpace(const Canvas* canvas) {
  const Vec2 screen = ScreenSize();
  // Objects outside any canvas are laid out as under a canvas with the default settings.
  const float sf = canvas ? canvas->scaleFactor() : CanvasScaleFactor(screen, {1280, 720}, 0.5f);
  return {Rect{0, 0, screen.x / sf, screen.y / sf}, Vec2(0), Vec2(sf)};
}

// A disabled canvas counts as none: its object is laid out like its neighbours and opens no
// drawing group.
const Canvas* EnabledCanvas(const GameObject& o) {
  const Canvas* canvas = o.GetComponent<Canvas>();
  return canvas && canvas->enabled() ? canvas : nullptr;
}

// The space of `o`'s own rectangle, given its parent's.
Space ChildSpace(const GameObject& o, const Space& parent) {
  // A canvas starts over from the screen, so the parent's space is dropped here, and the object's
  // own RectTransform and scale are not read.
  if (const Canvas* canvas = EnabledCanvas(o)) return CanvasSpace(canvas);
  const RectTransform* rt = o.GetComponent<RectTransform>();
  // Such an object is transparent to the layout: its children anchor to its parent's rectangle,
  // and its own scale is not applied.
  if (!rt) return parent;
  const Rect r =
      RectTransform::Layout(parent.local, rt->anchorMin, rt->anchorMax, rt->pivot, rt->anchoredPosition, rt->sizeDelta);
  const Vec3 s3 = o.transform.localScale();
  const Vec2 s(s3.x, s3.y);
  // The one point that scaling leaves in place. With the pivot at 100 and scale 0.5 the offset
  // added below is 50: local 100 stays at 50 + 50 = 100, while local 120 moves to 110.
  const Vec2 pivotAt = r.min() + Vec2(r.width, r.height) * rt->pivot;
  // Scaling about the pivot: local p maps to the parent's pivotAt + (p - pivotAt) * s.
  return {r, parent.offset + parent.scale * (pivotAt * (Vec2(1) - s)), parent.scale * s};
}

// Climbs to the root and applies ChildSpace on the way back down, level by level as Walk does, so
// a single lookup agrees with the draw list.
Space SpaceOf(const GameObject& o) {
  if (!o.parent()) return ChildSpace(o, CanvasSpace(nullptr));
  return ChildSpace(o, SpaceOf(*o.parent()));
}

// What one canvas draws, kept apart until the sort so that a nested canvas can move away from its
// parent's items as a whole.
struct Group {
  // The defaults serve group 0, which so takes its place among the canvases as one of order 0.
  int order = 0;
  bool overScreenTexts = false;
  std::vector<DrawItem> items;
};

// Cuts the drawn part first for the aspect ratio and then for the fill, but leaves rect whole: a
// bar filled to a tenth still takes clicks over its full length.
void AddImage(const Image& image, const Rect& rect, Color tint, std::vector<DrawItem>& out) {
  DrawItem item;
  item.object = &image.gameObject();
  item.rect = item.drawn = rect;
  item.color = image.color * tint;
  item.texture = image.sprite;
  item.raycastTarget = image.raycastTarget;
  // The height checks keep both ratios below from dividing by zero.
  if (image.preserveAspect && image.sprite && image.sprite.height() > 0 && rect.height > 0) {
    // A 200 x 100 sprite (want 2) in a 300 x 100 rectangle (have 3) is drawn 200 wide, 50 in from
    // the left. In a 100 x 100 rectangle it is drawn 50 high, 25 up.
    const float want = static_cast<float>(image.sprite.width()) / static_cast<float>(image.sprite.height());
    const float have = rect.width / rect.height;
    if (have > want) {
      item.drawn.width = rect.height * want;
      item.drawn.x = rect.x + (rect.width - item.drawn.width) * 0.5f;
    } else {
      item.drawn.height = rect.width / want;
      item.drawn.y = rect.y + (rect.height - item.drawn.height) * 0.5f;
    }
  }
  if (image.type == ImageType::Filled) {
    const float f = image.fillAmount();
    const bool fromEnd = image.fillOrigin == FillOrigin::End;
    // Texture rows run from the top, so v grows downward: uvMin is the top-left.
    if (image.fillMethod == FillMethod::Horizontal) {
      // The rectangle and the texture range are cut by the same share, so the picture is uncovered
      // and not squeezed. Filled to 0.25 from the end, a 100 wide image covers its last 25 pixels
      // with u from 0.75 to 1.
      const float w = item.drawn.width * f;
      if (fromEnd) {
        item.drawn.x += item.drawn.width - w;
        item.uvMin.x = 1 - f;
      } else {
        item.uvMax.x = f;
      }
      item.drawn.width = w;
    } else {
      // The screen's y grows upward, so a fill from the start rises from the bottom: at 0.25 it
      // shows v from 0.75 to 1, the lowest quarter of the texture. From the end it hangs from the
      // top and shows v from 0 to 0.25.
      const float h = item.drawn.height * f;
      if (fromEnd) {
        item.drawn.y += item.drawn.height - h;
        item.uvMax.y = f;
      } else {
        item.uvMin.y = 1 - f;
      }
      item.drawn.height = h;
    }
  }
  out.push_back(std::move(item));
}

// The handle's rectangle inside a scrollbar's rectangle.
Rect HandleRect(const Scrollbar& bar, const Rect& track) {
  // The handle's share of the track; the value then places it along what is left. A track of 200
  // with size 0.25 has a handle of 50 and 150 to travel, so value 0.5 puts it 75 in.
  const float size = std::clamp(bar.size, 0.0f, 1.0f);
  const float v = bar.value();
  Rect h = track;
  switch (bar.direction) {
    case ScrollbarDirection::LeftToRight:
    case ScrollbarDirection::RightToLeft: {
      h.width = track.width * size;
      // The reversed directions count from the far end: right to left, value 0 puts the handle at
      // the right.
      const float t = bar.direction == ScrollbarDirection::LeftToRight ? v : 1 - v;
      h.x = track.x + (track.width - h.width) * t;
      break;
    }
    case ScrollbarDirection::BottomToTop:
    case ScrollbarDirection::TopToBottom: {
      h.height = track.height * size;
      const float t = bar.direction == ScrollbarDirection::BottomToTop ? v : 1 - v;
      h.y = track.y + (track.height - h.height) * t;
      break;
    }
  }
  return h;
}

// How a button shows what it is doing: the same on every screen.
enum class ButtonLook { Plain, Hovered, Pressed, Disabled };

// The order of the checks is the precedence: a disabled button shows nothing else, and a held one
// looks pressed although the mouse is over it too.
ButtonLook LookOf(const Button& button) {
  if (!button.interactable) return ButtonLook::Disabled;
  if (IsHeldDown(button)) return ButtonLook::Pressed;
  if (IsHovered(button) || IsFocused(button)) return ButtonLook::Hovered;
  return ButtonLook::Plain;
}

// The alpha is kept in each look, so a see-through button stays as see-through as it was.
Color Shade(Color c, ButtonLook look) {
  switch (look) {
    case ButtonLook::Plain: return c;
    // Moves each channel the same share of its way to 1: 0 becomes 0.22 and 0.5 becomes 0.61, so
    // the result cannot pass white.
    case ButtonLook::Hovered: return Color(Vec3(c) + (Vec3(1) - Vec3(c)) * theme::kHoverLighten, c.w);  // lit up
    case ButtonLook::Pressed: return Color(Vec3(c) * theme::kPressedDarken, c.w);
    case ButtonLook::Disabled: return Color(Vec3(c) * theme::kDisabledDarken, c.w);
  }
  return c;
}

// Adds one object's parts from back to front: face, scrollbar handle, label, focus frame. The
// order counts for clicks too, as the handle must win over the track beneath it.
void AddElements(const GameObject& o, const Space& space, std::vector<DrawItem>& out) {
  const Rect rect = space.ToScreen(space.local);
  const Button* button = o.GetComponent<Button>();
  const bool buttonOn = button && button->enabled();
  const ButtonLook look = buttonOn ? LookOf(*button) : ButtonLook::Plain;

  const Image* image = o.GetComponent<Image>();
  const Scrollbar* bar = o.GetComponent<Scrollbar>();
  if (image && image->enabled()) {
    AddImage(*image, rect, Color(1), out);
    // AddImage has just pushed its item, so the last one is this picture.
    out.back().color = Shade(out.back().color, look);
  } else if (buttonOn || (bar && bar->enabled())) {
    // A button or bar without a picture still needs a face to be seen and clicked.
    DrawItem face;
    face.object = const_cast<GameObject*>(&o);
    face.rect = face.drawn = rect;
    face.color = buttonOn ? Shade(theme::kButtonFace, look) : theme::kTrack;
    face.raycastTarget = true;
    out.push_back(std::move(face));
  }
  if (bar && bar->enabled()) {
    DrawItem handle;
    handle.object = const_cast<GameObject*>(&o);
    // The hit area is the handle alone. Pointer input compares it with the whole bar's rectangle
    // to tell a grab on the handle from a press on the track.
    handle.rect = handle.drawn = HandleRect(*bar, rect);
    handle.color = bar->interactable ? theme::kHandle : Shade(theme::kHandle, ButtonLook::Disabled);
    handle.raycastTarget = true;
    out.push_back(std::move(handle));
  }
  const Text* label = o.GetComponent<Text>();
  if (label && label->enabled() && !label->text.empty()) {
    // The label is left without raycastTarget, so a click on the words goes through to the face
    // under them.
    DrawItem item;
    item.kind = ItemKind::Label;
    item.object = const_cast<GameObject*>(&o);
    item.rect = item.drawn = rect;
    item.color = label->color;
    item.text = label->text;
    // Font size 16 at a scale of 1.5 gives 24 pixels. The scale's sign is dropped, as a size
    // cannot be negative, and a tiny scale ends at 1 pixel instead of 0.
    item.pixelSize =
        std::max(1, static_cast<int>(std::lround(static_cast<float>(label->fontSize) * std::abs(space.scale.y))));
    out.push_back(std::move(item));
  }
  if (buttonOn && IsFocused(*button)) AddFocusFrame(const_cast<GameObject&>(o), rect, std::abs(space.scale.y), out);
}

// No clip yet means no limit, so the first one is taken as it is. Rectangles that do not meet give
// an empty one, never a negative size: 0 to 10 against 20 to 30 gives lo 20 and hi 20.
std::optional<Rect> Intersect(const std::optional<Rect>& a, const Rect& b) {
  if (!a) return b;
  const Vec2 lo = glm::max(a->min(), b.min()), hi = glm::max(lo, glm::min(a->max(), b.max()));
  return Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// The objects that hold something drawn (an image, a label, a button or a bar) and their
// ancestors: only their trees are walked, so a level's thousand props cost nothing here.
std::unordered_set<const GameObject*> TreesWithElements(const World& world) {
  std::unordered_set<const GameObject*> out;
  auto mark = [&out](const Component& c) {
    // Stops at the first ancestor that is in the set already, since that one's own ancestors went
    // in with it. A hundred buttons under one panel climb past the panel once.
    for (const GameObject* o = &c.gameObject(); o && out.insert(o).second; o = o->parent()) {
    }
  };
  world.ForEachComponent<Image>(mark, true);
  world.ForEachComponent<Text>(mark, true);
  world.ForEachComponent<Button>(mark, true);
  world.ForEachComponent<Scrollbar>(mark, true);
  return out;
}

// Depth first, parent before children, so children are drawn over their parent within a group. The
// group and the clip are passed by value: a change made here reaches the subtree but not the
// siblings.
void Walk(const GameObject& o, const Space& parentSpace, size_t group, std::optional<Rect> clip,
          const std::unordered_set<const GameObject*>& withElements, std::vector<Group>& groups) {
  if (!withElements.contains(&o) || !o.activeInHierarchy()) return;
  // A touch kit shows (and takes touches) only once touch is used or forced on.
  if (const TouchControlKit* kit = o.GetComponent<TouchControlKit>(); kit && !kit->visible()) return;
  if (const Canvas* canvas = EnabledCanvas(o)) {
    // The subtree is told its group by index, not by reference, because a later canvas's push_back
    // can move the groups in memory.
    groups.push_back({canvas->sortingOrder, canvas->overScreenTexts, {}});
    group = groups.size() - 1;
  }
  const Space space = ChildSpace(o, parentSpace);
  // Taken only after the push above, which could have moved the vector, and no longer used once
  // the children are walked, as they may add groups too.
  std::vector<DrawItem>& items = groups[group].items;
  const size_t first = items.size();
  AddElements(o, space, items);
  // The object itself gets the clip it inherited; its own window, if it is a scroll area, cuts
  // only what lies below it. A canvas nested in a scroll area is clipped as well.
  for (size_t i = first; i < items.size(); ++i) items[i].clip = clip;
  // A scroll area shows its content only inside its own rectangle.
  const ScrollRect* area = o.GetComponent<ScrollRect>();
  if (area && area->enabled()) clip = Intersect(clip, space.ToScreen(space.local));
  for (const auto& child : o.children()) Walk(*child, space, group, clip, withElements, groups);
}

void AddScreenTexts(const World& world, std::vector<DrawItem>& out) {
  std::vector<ScreenText*> texts = world.FindComponents<ScreenText>();
  // Stable, so that overlapping texts of equal order keep the order in which they were found.
  std::stable_sort(texts.begin(), texts.end(),
                   [](const ScreenText* a, const ScreenText* b) { return a->sortingOrder < b->sortingOrder; });
  for (ScreenText* t : texts) {
    if (!t->enabled() || t->text.empty()) continue;
    DrawItem item;
    item.kind = ItemKind::Label;
    item.object = &t->gameObject();
    // A point without size. Offset and font size are taken as pixels, with no canvas scale
    // applied.
    item.rect = item.drawn = {t->pixelOffset.x, t->pixelOffset.y, 0, 0};
    item.color = t->color;
    item.text = t->text;
    item.font = t->font;
    item.pixelSize = std::max(1, t->fontSize);
    item.anchor = t->anchor;
    item.alignment = t->alignment;
    item.lineSpacing = t->lineSpacing;
    out.push_back(std::move(item));
  }
}

}  // namespace

std::vector<DrawItem> BuildDrawList(const World& world) {
  std::vector<Group> groups(1);  // 0: everything outside a canvas
  const Space screen = CanvasSpace(nullptr);
  const std::unordered_set<const GameObject*> withElements = TreesWithElements(world);
  for (GameObject* root : world.roots()) Walk(*root, screen, 0, std::nullopt, withElements, groups);
  // The hud's screen texts come over every canvas but the panels that stop play.
  std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
    // False sorts before true, so the flag outweighs the order: a canvas of order 100 without it
    // comes before one of order 0 with it. Group indices no longer hold after this sort.
    return std::pair(a.overScreenTexts, a.order) < std::pair(b.overScreenTexts, b.order);
  });
  std::vector<DrawItem> out;
  bool textsAdded = false;
  for (Group& g : groups) {
    // The sort has put the groups without the flag first, so the texts belong just before the
    // first group that has it.
    if (g.overScreenTexts && !textsAdded) {
      AddScreenTexts(world, out);
      textsAdded = true;
    }
    std::move(g.items.begin(), g.items.end(), std::back_inserter(out));
  }
  // No group lies over the texts, so they end the list.
  if (!textsAdded) AddScreenTexts(world, out);
  return out;
}

// The result points into items and is good only as long as that list is left unchanged. The test
// uses the whole rect, not the drawn part.
const DrawItem* HitTest(const std::vector<DrawItem>& items, Vec2 point) {
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    if (it->raycastTarget && it->rect.Contains(point) && (!it->clip || it->clip->Contains(point))) return &*it;
  }
  return nullptr;
}

// Active and enabled states are not looked at, and no scroll area's clip is applied: a hidden
// button has a rectangle here too.
std::optional<Rect> ScreenRectOf(const GameObject& object) {
  bool inUi = false;
  for (const GameObject* o = &object; o && !inUi; o = o->parent()) {
    inUi = o->GetComponent<RectTransform>() || o->GetComponent<Canvas>();
  }
  // An element with no RectTransform or Canvas on it or above it still counts; SpaceOf gives it
  // the whole screen.
  inUi = inUi || object.GetComponent<Image>() || object.GetComponent<Button>() || object.GetComponent<Text>();
  if (!inUi) return std::nullopt;
  const Space space = SpaceOf(object);
  return space.ToScreen(space.local);
}

std::string DescribeDrawList(const std::vector<DrawItem>& items) {
  auto rect = [](const Rect& r) { return nlohmann::json::array({r.x, r.y, r.width, r.height}); };
  nlohmann::json list = nlohmann::json::array();
  for (const DrawItem& item : items) {
    nlohmann::json j;
    j["object"] = item.object ? item.object->Path() : "";
    j["kind"] = item.kind == ItemKind::Rectangle ? "rectangle" : "label";
    j["rect"] = rect(item.rect);
    j["drawn"] = rect(item.drawn);
    j["color"] = {item.color.x, item.color.y, item.color.z, item.color.w};
    j["button"] = item.object && item.object->GetComponentInParent<Button>() != nullptr;
    if (item.kind == ItemKind::Label) {
      j["text"] = item.text;
      const text::Block block =
          text::Layout(item.font, item.pixelSize, item.text, text::AnchorPoint(item.rect, item.anchor), item.anchor,
                       item.alignment, item.lineSpacing);
      // The corners start inside out so that the first quad sets both. Without quads they would
      // stay that way, so that case is written as an empty box.
      Vec2 lo(1e9f), hi(-1e9f);
      for (const text::Quad& q : block.quads) {
        lo = glm::min(lo, q.screen.min());
        hi = glm::max(hi, q.screen.max());
      }
      j["box"] = block.quads.empty() ? rect(Rect{}) : rect(Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y});
    }
    list.push_back(std::move(j));
  }
  return nlohmann::json{{"items", std::move(list)}}.dump(1);
}

namespace detail {
// In the object's own units, before the scale to pixels.
Rect LocalRectOf(const GameObject& object) { return SpaceOf(object).local; }
}  // namespace detail

}  // namespace hw::ui
