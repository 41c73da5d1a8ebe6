// The user interface as drawn and as hit: layout of rectangles under canvases and
// scaled parents, drawing order, the hit test, and pointer presses and drags.
#include "engine/ui/TextLayout.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UIPointer.h"
#include "platform/Screen.h"
#include "platform/UI.h"
#include "platform/UIElements.h"
#include "platform/World.h"

#include <gtest/gtest.h>

namespace hw {
namespace {

// Counts presses of the buttons it is bound to.
class PressCounter : public Component {
 public:
  int presses = 0;
  void Count() { ++presses; }
  static void Describe(ComponentType<PressCounter>& type) { type.Op("Count", &PressCounter::Count); }
};
HW_REGISTER_COMPONENT(PressCounter);

struct UiFixture : ::testing::Test {
  // Before the world: the world tells it about objects as they go.
  ui::PointerSystem system;
  World world{World::Services{}};
  GameObject* canvas = nullptr;

  UiFixture() {
    world.AddSystem(system);
    Screen::SetSize(1280, 720);
    canvas = &world.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
  }
  ~UiFixture() override { Screen::SetSize(1280, 720); }

  GameObject& Box(const std::string& name, Vec2 position, Vec2 size, GameObject* parent = nullptr) {
    GameObject& o = world.CreateObject(name, parent ? parent : canvas);
    auto& rt = o.AddComponent<RectTransform>();
    rt.anchoredPosition = position;
    rt.sizeDelta = size;
    o.AddComponent<Image>();
    return o;
  }
  Button& Clickable(GameObject& o) {
    auto& counter = o.AddComponent<PressCounter>();
    (void)counter;
    auto& button = o.AddComponent<Button>();
    button.onClick = Handler{&o, "PressCounter", "Count", {}};
    return button;
  }
  static int Presses(GameObject& o) { return o.GetComponent<PressCounter>()->presses; }

  void Pointer(ui::PointerEvent::Type type, Vec2 at, int pointer = 0) {
    ui::QueuePointerEvent({type, pointer, at});
    system.SampleInput(world);
  }
  void ClickAt(Vec2 at, int pointer = 0) {
    Pointer(ui::PointerEvent::Type::Down, at, pointer);
    Pointer(ui::PointerEvent::Type::Up, at, pointer);
  }
  GameObject* HitAt(Vec2 at) {
    const auto items = ui::BuildDrawList(world);
    const ui::DrawItem* hit = ui::HitTest(items, at);
    return hit ? hit->object : nullptr;
  }
};

TEST_F(UiFixture, RectanglesArePlacedInPixelsFromTheLowerLeftAtEveryScreenSize) {
  GameObject& a = Box("A", {100, -50}, {200, 100});
  // 1280x720 is the reference: UI units are pixels, centre (640, 360).
  EXPECT_EQ(ui::ScreenRectOf(a), (Rect{640 + 100 - 100, 360 - 50 - 50, 200, 100}));
  // Twice the reference size doubles every rectangle around the screen's centre.
  Screen::SetSize(2560, 1440);
  EXPECT_EQ(ui::ScreenRectOf(a), (Rect{1280 + 200 - 200, 720 - 100 - 100, 400, 200}));
  EXPECT_EQ(a.GetComponent<RectTransform>()->ScreenRect(), *ui::ScreenRectOf(a));
}

TEST_F(UiFixture, ScaleOfEveryParentAppliesAboutItsPivot) {
  GameObject& panel = Box("Panel", {0, 0}, {400, 200});
  panel.transform.SetLocalScale({2, 0.5f, 1});
  GameObject& child = Box("Child", {50, 0}, {100, 100}, &panel);
  EXPECT_EQ(ui::ScreenRectOf(panel), (Rect{640 - 400, 360 - 50, 800, 100}));
  // The child's offset and size are in the panel's scaled units.
  EXPECT_EQ(ui::ScreenRectOf(child), (Rect{640 + 100 - 100, 360 - 25, 200, 50}));
  // A hit outside the unscaled rectangle but inside the drawn one lands.
  EXPECT_EQ(HitAt({640 + 190, 360}), &child);
  EXPECT_EQ(HitAt({640 - 390, 360}), &panel);
  EXPECT_EQ(HitAt({640, 360 + 60}), nullptr);
}

TEST_F(UiFixture, TheLastSiblingIsDrawnOnTopAndTakesTheClick) {
  GameObject& under = Box("Under", {0, 0}, {300, 300});
  GameObject& over = Box("Over", {50, 0}, {300, 300});
  Clickable(under);
  Clickable(over);
  const auto items = ui::BuildDrawList(world);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items.front().object, &under);
  EXPECT_EQ(items.back().object, &over);
  ClickAt({660, 360});
  EXPECT_EQ(Presses(over), 1);
  EXPECT_EQ(Presses(under), 0);
  // Where only the lower one lies, it gets the click.
  ClickAt({640 - 140, 360});
  EXPECT_EQ(Presses(under), 1);
  // Moved last among its siblings, the other one is on top.
  under.GetComponent<RectTransform>()->SetAsLastSibling();
  ClickAt({660, 360});
  EXPECT_EQ(Presses(under), 2);
  EXPECT_EQ(Presses(over), 1);
}

TEST_F(UiFixture, ClicksPassThroughWhatIsNotARaycastTargetOrNotShown) {
  GameObject& button = Box("Button", {0, 0}, {200, 100});
  Clickable(button);
  GameObject& glass = Box("Glass", {0, 0}, {400, 400});
  glass.GetComponent<Image>()->raycastTarget = false;
  GameObject& hidden = Box("Hidden", {0, 0}, {400, 400});
  hidden.SetActive(false);
  ClickAt({640, 360});
  EXPECT_EQ(Presses(button), 1);
  hidden.SetActive(true);
  ClickAt({640, 360});
  EXPECT_EQ(Presses(button), 1);
}

TEST_F(UiFixture, AButtonIsPressedOnlyWhenLetGoOverItAndLooksPressedMeanwhile) {
  GameObject& a = Box("A", {-200, 0}, {100, 100});
  GameObject& b = Box("B", {200, 0}, {100, 100});
  Button& buttonA = Clickable(a);
  Clickable(b);
  Pointer(ui::PointerEvent::Type::Down, {440, 360});
  EXPECT_TRUE(ui::IsHeldDown(buttonA));
  const Color normal = a.GetComponent<Image>()->color;
  const auto items = ui::BuildDrawList(world);
  ASSERT_EQ(items.front().object, &a);
  EXPECT_LT(items.front().color.x, normal.x);  // the pressed look is darker
  EXPECT_EQ(items.back().color, normal);
  EXPECT_EQ(Presses(a), 0);
  // Dragged off and let go over the other button: neither is pressed.
  Pointer(ui::PointerEvent::Type::Move, {840, 360});
  Pointer(ui::PointerEvent::Type::Up, {840, 360});
  EXPECT_FALSE(ui::IsHeldDown(buttonA));
  EXPECT_EQ(Presses(a), 0);
  EXPECT_EQ(Presses(b), 0);
  // A finger works as the mouse does, even while the mouse holds another button.
  Pointer(ui::PointerEvent::Type::Down, {840, 360}, 0);
  ClickAt({440, 360}, 3);
  EXPECT_EQ(Presses(a), 1);
  buttonA.interactable = false;
  ClickAt({440, 360}, 3);
  EXPECT_EQ(Presses(a), 1);
  Pointer(ui::PointerEvent::Type::Up, {840, 360}, 0);
  EXPECT_EQ(Presses(b), 1);
}

TEST_F(UiFixture, AFilledImageDrawsOnlyItsShownPartButIsHitWhole) {
  GameObject& bar = Box("Bar", {0, 0}, {400, 40});
  Image& image = *bar.GetComponent<Image>();
  image.type = ImageType::Filled;
  image.SetFillAmount(0.25f);
  auto items = ui::BuildDrawList(world);
  EXPECT_EQ(items.back().drawn, (Rect{440, 340, 100, 40}));
  EXPECT_FLOAT_EQ(items.back().uvMax.x, 0.25f);
  image.fillOrigin = FillOrigin::End;
  items = ui::BuildDrawList(world);
  EXPECT_EQ(items.back().drawn, (Rect{740, 340, 100, 40}));
  EXPECT_EQ(items.back().rect, (Rect{440, 340, 400, 40}));
  image.SetFillAmount(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(image.fillAmount(), 0.0f);
}

TEST_F(UiFixture, DraggingAScrollbarMovesItsValueWithSnapping) {
  GameObject& track = Box("Track", {0, 0}, {1000, 40});
  Scrollbar& bar = track.AddComponent<Scrollbar>();
  bar.size = 0.2f;  // the handle is 200 px; it travels 800 px
  // Taken on the track: the handle's middle jumps under the pointer.
  Pointer(ui::PointerEvent::Type::Down, {140 + 100 + 400, 360});
  EXPECT_NEAR(bar.value(), 0.5f, 1e-4);
  Pointer(ui::PointerEvent::Type::Move, {140 + 100 + 200, 360});
  EXPECT_NEAR(bar.value(), 0.25f, 1e-4);
  Pointer(ui::PointerEvent::Type::Move, {5000, 360});
  EXPECT_EQ(bar.value(), 1.0f);
  Pointer(ui::PointerEvent::Type::Up, {5000, 360});
  bar.numberOfSteps = 3;  // 0, 0.5, 1
  ClickAt({140 + 100 + 260, 360});
  EXPECT_EQ(bar.value(), 0.5f);
  bar.direction = ScrollbarDirection::RightToLeft;
  ClickAt({140 + 100, 360});
  EXPECT_EQ(bar.value(), 1.0f);
}

TEST_F(UiFixture, AScrollAreaAndItsScrollbarFollowEachOther) {
  GameObject& view = Box("View", {0, 0}, {400, 200});
  GameObject& content = Box("Content", {0, 0}, {1200, 200}, &view);
  RectTransform& inside = *content.GetComponent<RectTransform>();
  inside.anchorMin = inside.anchorMax = inside.pivot = {0, 0.5f};  // left edge at the view's left
  GameObject& track = Box("Track", {0, -150}, {400, 20});
  Scrollbar& bar = track.AddComponent<Scrollbar>();
  ScrollRect& area = view.AddComponent<ScrollRect>();
  area.content = &inside;
  area.horizontalScrollbar = &bar;
  world.Frame(1.0 / 60);
  EXPECT_NEAR(bar.value(), 0, 1e-4);
  // The bar moved: the content follows, its right edge at the view's right at 1.
  bar.SetValue(1);
  world.Frame(1.0 / 60);
  EXPECT_NEAR(ui::ScreenRectOf(content)->max().x, ui::ScreenRectOf(view)->max().x, 1e-3);
  // The content dragged half its slack back to the right: the bar follows.
  Pointer(ui::PointerEvent::Type::Down, {640, 360});
  EXPECT_TRUE(area.dragging());
  Pointer(ui::PointerEvent::Type::Move, {640 + 400, 360});
  Pointer(ui::PointerEvent::Type::Up, {640 + 400, 360});
  EXPECT_FALSE(area.dragging());
  world.Frame(1.0 / 60);
  EXPECT_NEAR(bar.value(), 0.5f, 1e-3);
  // Content outside the window is neither shown nor hit.
  const auto items = ui::BuildDrawList(world);
  EXPECT_EQ(items[1].object, &content);
  EXPECT_EQ(items[1].clip, ui::ScreenRectOf(view));
  EXPECT_EQ(HitAt({640 + 190, 360}), &content);
  EXPECT_EQ(HitAt({640 + 210, 360}), nullptr);
}

TEST_F(UiFixture, ScreenTextsAreDrawnLastAtTheirPixelOffset) {
  GameObject& label = world.CreateObject("Label");
  ScreenText& t = label.AddComponent<ScreenText>();
  t.text = "Gold: 120";
  t.pixelOffset = {20, 700};
  t.fontSize = 30;
  Box("Panel", {0, 0}, {1280, 720});
  const auto items = ui::BuildDrawList(world);
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items.back().object, &label);
  EXPECT_EQ(items.back().pixelSize, 30);
  // Upper-left anchor: the block hangs below and right of the offset.
  const text::Block block = text::Layout({}, 30, t.text, t.pixelOffset, t.anchor, t.alignment, 1);
  ASSERT_FALSE(block.quads.empty());
  for (const text::Quad& q : block.quads) {
    EXPECT_GE(q.screen.x, 20 - 1);
    EXPECT_LE(q.screen.y + q.screen.height, 700 + 1);
  }
  // Nothing of a screen text takes clicks.
  EXPECT_EQ(HitAt({25, 690}), world.Find("Panel"));
}

TEST_F(UiFixture, AScreenTextOfALowerSortingOrderIsDrawnUnderTheOthersWhereverItSits) {
  GameObject& text = world.CreateObject("Counter");
  text.AddComponent<ScreenText>().text = "Level 1";
  GameObject& shadow = world.CreateObject("Shadow", &text);
  ScreenText& under = shadow.AddComponent<ScreenText>();
  under.text = "Level 1";
  GameObject& later = world.CreateObject("Later");
  later.AddComponent<ScreenText>().text = "05:09";
  auto order = [&] {
    std::vector<const GameObject*> objects;
    for (const ui::DrawItem& item : ui::BuildDrawList(world)) objects.push_back(item.object);
    return objects;
  };
  // In scene order the child comes after its parent, so it is drawn over it.
  EXPECT_EQ(order(), (std::vector<const GameObject*>{&text, &shadow, &later}));
  under.sortingOrder = -1;
  EXPECT_EQ(order(), (std::vector<const GameObject*>{&shadow, &text, &later}));
}

TEST_F(UiFixture, PanelsThatStopPlayAreDrawnOverTheHudTextsAndKeepTheirOrder) {
  auto panel = [&](const char* name, int order, bool overTexts) -> GameObject& {
    GameObject& root = world.CreateObject(name);
    Canvas& c = root.AddComponent<Canvas>();
    c.sortingOrder = order;
    c.overScreenTexts = overTexts;
    return Box(std::string(name) + " Box", {0, 0}, {1280, 720}, &root);
  };
  // Scene order on purpose unlike the drawing order.
  GameObject& results = panel("Results", 60, true);
  GameObject& pause = panel("Pause", 40, true);
  GameObject& text = world.CreateObject("Ammo");
  text.AddComponent<ScreenText>().text = "30 / 90";
  GameObject& fade = panel("Fade", 30, false);
  std::vector<const GameObject*> drawn;
  for (const ui::DrawItem& item : ui::BuildDrawList(world)) {
    if (item.object == &results || item.object == &pause || item.object == &text || item.object == &fade)
      drawn.push_back(item.object);
  }
  EXPECT_EQ(drawn, (std::vector<const GameObject*>{&fade, &text, &pause, &results}));
}

}  // namespace
}  // namespace hw
