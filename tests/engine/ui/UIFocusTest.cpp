// How buttons show their states (under the mouse, held, focused, not available) and the
// keyboard and gamepad focus: which way the arrows move it, what it skips, what presses.
#include "engine/input/InputState.h"
#include "engine/ui/UIFocus.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UIPointer.h"
#include "platform/Screen.h"
#include "platform/UI.h"
#include "platform/UIElements.h"
#include "platform/World.h"

#include <gtest/gtest.h>

namespace hw {
namespace {

class FocusPresses : public Component {
 public:
  int presses = 0;
  void Count() { ++presses; }
  static void Describe(ComponentType<FocusPresses>& type) { type.Op("Count", &FocusPresses::Count); }
};
HW_REGISTER_COMPONENT(FocusPresses);

// A 3 x 2 grid of buttons 200 units apart; B1 (the middle of the top row) is covered by
// an overlay that takes clicks, as a locked level's button is.
struct FocusFixture : ::testing::Test {
  ui::PointerSystem pointer;
  ui::FocusSystem focus;
  InputState input;
  World world{World::Services{nullptr, nullptr, &input, {}}};
  GameObject* canvas = nullptr;
  std::map<std::string, GameObject*> buttons;

  FocusFixture() {
    world.AddSystem(input);
    world.AddSystem(pointer);
    world.AddSystem(focus);
    Screen::SetSize(1280, 720);
    canvas = &world.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    for (int row = 0; row < 2; ++row) {
      for (int col = 0; col < 3; ++col) {
        const std::string name = std::string(1, static_cast<char>('A' + row)) + std::to_string(col);
        GameObject& o = Box(name, {-200.0f + 200.0f * static_cast<float>(col), 100.0f - 200.0f * static_cast<float>(row)});
        o.AddComponent<FocusPresses>();
        o.AddComponent<Button>().onClick = Handler{&o, "FocusPresses", "Count", {}};
        buttons[name] = &o;
      }
    }
    Box("Lock", {0, 100});
  }
  GameObject& Box(const std::string& name, Vec2 at) {
    GameObject& o = world.CreateObject(name, canvas);
    auto& rt = o.AddComponent<RectTransform>();
    rt.anchoredPosition = at;
    rt.sizeDelta = {150, 150};
    o.AddComponent<Image>().color = Color(0.5f, 0.2f, 0.1f, 1);
    return o;
  }
  Button& ButtonOf(const std::string& name) { return *buttons.at(name)->GetComponent<Button>(); }
  int Presses(const std::string& name) { return buttons.at(name)->GetComponent<FocusPresses>()->presses; }
  std::string Focused() {
    for (auto& [name, o] : buttons) {
      if (ui::IsFocused(*o->GetComponent<Button>())) return name;
    }
    return "";
  }
  // One frame with `name` pressed (down, then up the next frame).
  void Tap(const std::string& name) {
    input.SetButton("keyboard", name, true);
    world.Frame(1.0 / 60);
    input.SetButton("keyboard", name, false);
    world.Frame(1.0 / 60);
  }
  Color DrawnColor(const std::string& name) {
    for (const ui::DrawItem& item : ui::BuildDrawList(world)) {
      if (item.object == buttons.at(name) && item.raycastTarget) return item.color;
    }
    return Color(-1);
  }
};

TEST(NextFocus, MovesToTheNearestButtonThatWayAndStaysAtTheEdge) {
  // A row of three and one below the middle; up to about 45° off the way counts as that way.
  const std::vector<Rect> r = {{0, 100, 50, 50}, {100, 100, 50, 50}, {200, 100, 50, 50}, {100, 0, 50, 50}};
  struct Case {
    int from;
    Vec2 direction;
    int to;
  };
  for (const Case& c : {Case{0, {1, 0}, 1}, Case{1, {1, 0}, 2}, Case{2, {1, 0}, 2}, Case{1, {0, -1}, 3},
                        Case{0, {0, -1}, 3}, Case{3, {0, 1}, 1}, Case{3, {-1, 0}, 0}, Case{3, {1, 0}, 2}, Case{-1, {1, 0}, 0}}) {
    EXPECT_EQ(ui::NextFocus(r, c.from, c.direction), c.to) << c.from << " towards " << c.direction.x << "," << c.direction.y;
  }
  EXPECT_EQ(ui::NextFocus({}, -1, {1, 0}), -1);
}

TEST_F(FocusFixture, ArrowsMoveTheFocusPastCoveredButtonsAndReturnPressesIt) {
  world.Frame(1.0 / 60);
  EXPECT_EQ(Focused(), "") << "no frame until a key asks for it";
  Tap("Right");
  EXPECT_EQ(Focused(), "A0") << "the first key shows the focus on the top-left button";
  Tap("Right");
  EXPECT_EQ(Focused(), "A2") << "the covered A1 cannot take the focus";
  Tap("Back");
  EXPECT_EQ(Focused(), "B2");
  Tap("Submit");
  EXPECT_EQ(Presses("B2"), 1);
  Tap("Jump");
  EXPECT_EQ(Presses("B2"), 2) << "Space and the pad's A press too";
  EXPECT_EQ(Presses("A0") + Presses("A1") + Presses("A2"), 0);
  ButtonOf("B1").interactable = false;
  Tap("Left");
  EXPECT_EQ(Focused(), "B0") << "a button that is not available is passed over";
}

TEST_F(FocusFixture, TheStickMovesOnceAPushAndTheMouseHidesTheFocus) {
  Tap("Right");
  input.SetAxis("gamepad", "Joystick Move X", 0.9f);
  for (int i = 0; i < 5; ++i) world.Frame(1.0 / 60);
  EXPECT_EQ(Focused(), "A2") << "held over five frames, one step (A1 is covered)";
  input.SetAxis("gamepad", "Joystick Move X", 0);
  world.Frame(1.0 / 60);
  ui::QueuePointerEvent({ui::PointerEvent::Type::Move, 0, {440, 460}});
  world.Frame(1.0 / 60);
  EXPECT_EQ(Focused(), "") << "the mouse moved: its hover look shows instead";
  EXPECT_TRUE(ui::IsHovered(ButtonOf("A0")));
  Tap("Submit");
  EXPECT_EQ(Presses("A2"), 0) << "a hidden focus presses nothing";
}

TEST_F(FocusFixture, EachStateHasItsOwnLook) {
  world.Frame(1.0 / 60);
  const Color plain = DrawnColor("B0");
  ui::QueuePointerEvent({ui::PointerEvent::Type::Move, 0, {440, 260}});  // over B0
  world.Frame(1.0 / 60);
  const Color hovered = DrawnColor("B0");
  EXPECT_GT(hovered.x, plain.x + 0.05f);
  EXPECT_GT(hovered.y, plain.y + 0.05f);
  ui::QueuePointerEvent({ui::PointerEvent::Type::Down, 0, {440, 260}});
  world.Frame(1.0 / 60);
  const Color held = DrawnColor("B0");
  EXPECT_LT(held.x, plain.x);
  ui::QueuePointerEvent({ui::PointerEvent::Type::Up, 0, {440, 260}});
  world.Frame(1.0 / 60);
  ButtonOf("B2").interactable = false;
  EXPECT_LT(DrawnColor("B2").x, plain.x);
  // The focus frame: four sides round the button, outside its face, taking no clicks.
  Tap("Right");
  int frameSides = 0;
  const Rect face = *ui::ScreenRectOf(*buttons.at("B0"));
  for (const ui::DrawItem& item : ui::BuildDrawList(world)) {
    if (item.object != buttons.at(Focused()) || item.raycastTarget) continue;
    ++frameSides;
    EXPECT_FALSE(item.rect.Contains(face.center()));
  }
  EXPECT_EQ(Focused(), "B0") << "keys start from the button under the mouse";
  EXPECT_EQ(frameSides, 4);
}

}  // namespace
}  // namespace hw
