// Keyboard and gamepad focus: the first button of a menu, moves by direction, presses, the
// way back, panels that open over others and close again, and the presses the menus take.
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

// Counts the presses that reach a button's handler. The handler finds Count by its text name, so
// the name given in Describe must match the one used in Make.
class FocusPressCounter : public Component {
 public:
  int presses = 0;
  void Count() { ++presses; }
  static void Describe(ComponentType<FocusPressCounter>& type) { type.Op("Count", &FocusPressCounter::Count); }
};
HW_REGISTER_COMPONENT(FocusPressCounter);

// A canvas with real input, pointer and focus systems, driven one frame at a time. Members are
// destroyed in reverse order, so the systems outlive the world that was given them, and input must
// come before focus, which is built from a reference to it.
struct FocusFixture : ::testing::Test {
  InputState input;
  ui::PointerSystem pointer;
  ui::FocusSystem focus{input};
  World world{World::Services{nullptr, nullptr, &input, {}}};
  GameObject* canvas = nullptr;

  FocusFixture() {
    world.AddSystem(input);
    world.AddSystem(pointer);
    world.AddSystem(focus);
    Screen::SetSize(1280, 720);
    canvas = &world.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
  }

  // Adds a button that counts its own presses. The position is an offset from the middle of the
  // parent with y upwards, so {0, 100} lies above {0, 0}; without a parent it goes on the canvas.
  GameObject& Make(const std::string& name, Vec2 position, GameObject* parent = nullptr, Vec2 size = {200, 60}) {
    GameObject& o = world.CreateObject(name, parent ? parent : canvas);
    auto& rt = o.AddComponent<RectTransform>();
    rt.anchoredPosition = position;
    rt.sizeDelta = size;
    o.AddComponent<Image>();
    o.AddComponent<FocusPressCounter>();
    o.AddComponent<Button>().onClick = Handler{&o, "FocusPressCounter", "Count", {}};
    return o;
  }
  static int Presses(GameObject& o) { return o.GetComponent<FocusPressCounter>()->presses; }
  // Reads the button's own flag, which stays set while the focus frame is hidden; ui::FocusShown()
  // tells whether the frame shows.
  static bool Focused(GameObject& o) { return o.GetComponent<Button>()->focused; }

  void Frame() { world.Frame(1.0 / 60); }
  // Press and release each get a frame of their own, so a second Tap of the same name counts as a
  // new press.
  void Tap(const char* name) {
    input.SetButton("test", name, true);
    Frame();
    input.SetButton("test", name, false);
    Frame();
  }
  // The axes keep their values after the frame, so a test must call Stick(0, 0) before the next
  // push can count.
  void Stick(float x, float y) {
    input.SetAxis("test", "Joystick Move X", x);
    input.SetAxis("test", "Joystick Move Y", y);
    Frame();
  }
};

TEST_F(FocusFixture, TheTopButtonHasTheFocusAndArrowsMoveItToTheNearestInTheirDirection) {
  GameObject& play = Make("Play", {0, 100});
  GameObject& options = Make("Options", {0, 0});
  GameObject& quit = Make("Quit", {0, -100});
  GameObject& side = Make("Side", {300, 0});
  Frame();
  EXPECT_TRUE(Focused(play)) << "the first button of the menu, before any key";
  EXPECT_FALSE(ui::FocusShown());
  Tap("Menu Down");
  EXPECT_TRUE(Focused(play)) << "the first key only shows where the focus is";
  EXPECT_TRUE(ui::IsFocused(*play.GetComponent<Button>()));
  struct Step {
    const char* key;
    GameObject* then;
  };
  // Each step starts where the one before ended. Side is level with Options, so right and left go
  // between them; the second "Menu Down" finds nothing below Quit and stays; the last step ends on
  // Options, the button Submit then presses.
  const Step steps[] = {{"Menu Down", &options}, {"Menu Right", &side}, {"Menu Left", &options},
                        {"Menu Down", &quit},    {"Menu Down", &quit},  {"Menu Up", &options}};
  for (const Step& s : steps) {
    Tap(s.key);
    EXPECT_TRUE(Focused(*s.then)) << s.key << " should reach " << s.then->name();
  }
  EXPECT_EQ(Presses(options), 0);
  Tap("Submit");
  EXPECT_EQ(Presses(options), 1);
  EXPECT_EQ(Presses(play) + Presses(quit) + Presses(side), 0);
}

TEST_F(FocusFixture, TheGamepadsStickMovesOncePerPushAndItsAPresses) {
  GameObject& a = Make("A", {0, 100});
  GameObject& b = Make("B", {0, 0});
  GameObject& c = Make("C", {0, -100});
  Frame();
  Stick(0, -1);  // shows the focus
  Stick(0, 0);
  Stick(0, -1);
  EXPECT_TRUE(Focused(b));
  // Easing from -1 to -0.9 and back is still the same push: only the return to the centre below
  // allows another move.
  Stick(0, -0.9f);
  Stick(0, -1);
  EXPECT_TRUE(Focused(b)) << "held down, the stick moves only once";
  Stick(0, 0);
  Stick(0, -1);
  EXPECT_TRUE(Focused(c));
  Tap("Submit");
  EXPECT_EQ(Presses(c), 1);
  EXPECT_EQ(Presses(a), 0);
}

TEST_F(FocusFixture, APanelOverTheMenuTakesTheFocusAndClosingItGivesItBack) {
  Make("Play", {0, 100});
  GameObject& options = Make("Options", {0, 0});
  GameObject& panel = world.CreateObject("Panel", canvas);
  auto& rt = panel.AddComponent<RectTransform>();
  rt.anchorMin = {0, 0};
  // Anchors in opposite corners with no extra size stretch the panel over the whole canvas,
  // whatever the canvas measures.
  rt.anchorMax = {1, 1};
  rt.sizeDelta = {0, 0};
  panel.AddComponent<Image>();  // covers the menu: its buttons cannot take clicks or the focus
  // First is placed higher than Back, so it is the one to get the focus when the panel opens.
  GameObject& first = Make("First", {-300, 200}, &panel);
  GameObject& back = Make("Back", {0, -250}, &panel);
  back.GetComponent<Button>()->cancel = true;
  panel.SetActive(false);
  Frame();
  Tap("Menu Down");
  // The first tap only shows the focus on Play; this one moves it to Options, so the return
  // checked at the end cannot be mistaken for the default choice of the top button.
  Tap("Menu Down");
  ASSERT_TRUE(Focused(options));

  panel.SetActive(true);
  Frame();
  EXPECT_TRUE(Focused(first)) << "the panel's first button";
  EXPECT_FALSE(Focused(options));
  Tap("Cancel");
  EXPECT_EQ(Presses(back), 1) << "the way back is pressed wherever the focus is";
  EXPECT_EQ(Presses(first), 0);

  panel.SetActive(false);
  Frame();
  EXPECT_TRUE(Focused(options)) << "back to the button that had the focus";
}

TEST_F(FocusFixture, APressTheMenusTakeIsNotSeenByTheGameButOneTheyDoNotUseIs) {
  GameObject& resume = Make("Resume", {0, 0});
  resume.GetComponent<Button>()->cancel = true;
  Frame();
  // Escape feeds both the pause and the way back: the menus take it.
  input.SetButton("test", "Cancel", true);
  input.SetButton("test", "Pause", true);
  Frame();
  EXPECT_EQ(Presses(resume), 1);
  EXPECT_FALSE(input.GetButtonDown("Pause")) << "the same Escape does not also pause";
  EXPECT_FALSE(input.GetButton("Pause")) << "nor does it read as held (a crouch toggles on the held state)";
  // Nothing changes in the input here: a second frame with both buttons held shows that the press
  // stays taken beyond the frame in which it was used.
  Frame();
  EXPECT_FALSE(input.GetButton("Pause")) << "still held: still taken";
  EXPECT_FALSE(input.GetButtonDown("Pause"));
  input.SetButton("test", "Cancel", false);
  input.SetButton("test", "Pause", false);
  Frame();
  EXPECT_FALSE(input.GetButtonUp("Pause")) << "nor is its release seen";

  resume.SetActive(false);  // no menu: Escape is the game's
  Frame();
  // Both buttons were released above, so this is a fresh press and GetButtonDown can report it.
  input.SetButton("test", "Cancel", true);
  input.SetButton("test", "Pause", true);
  Frame();
  EXPECT_TRUE(input.GetButtonDown("Pause"));
}

TEST_F(FocusFixture, TheMouseHidesTheFocusFrameAndKeysShowItAgain) {
  GameObject& a = Make("A", {0, 0});
  Frame();
  // With a single button there is nowhere to move, so the key only makes the frame show.
  Tap("Menu Up");
  ASSERT_TRUE(ui::IsFocused(*a.GetComponent<Button>()));
  const auto framed = [&] {
    size_t frames = 0;
    // The frame's sides carry the button's object as its own image does; the image takes clicks,
    // so leaving out raycast targets counts the sides alone.
    for (const ui::DrawItem& item : ui::BuildDrawList(world)) frames += item.object == &a && !item.raycastTarget;
    return frames;
  };
  EXPECT_EQ(framed(), 4u) << "four sides of the frame, which take no clicks";
  // Gives the pointer a known position. The tap after it shows the focus again, so the second
  // event at the same point tests a move of zero distance.
  ui::QueuePointerEvent({ui::PointerEvent::Type::Move, 0, {10, 10}});
  Frame();
  Tap("Menu Up");
  ui::QueuePointerEvent({ui::PointerEvent::Type::Move, 0, {10, 10}});
  Frame();
  EXPECT_TRUE(ui::FocusShown()) << "a pointer that did not move (a window appearing under it) changes nothing";
  ui::QueuePointerEvent({ui::PointerEvent::Type::Move, 0, {30, 10}});
  Frame();
  EXPECT_FALSE(ui::FocusShown());
  EXPECT_TRUE(Focused(a)) << "the focus itself stays";
  EXPECT_EQ(framed(), 0u);
}

TEST(NextFocus, PrefersTheButtonsInItsRowOrColumnThenTheNearestStraightAhead) {
  // Each is x, y, width, height with y upwards. The centres are (50, 20), (50, -80), (110, -40)
  // and (450, 20).
  const Rect buttons[] = {{0, 0, 100, 40}, {0, -100, 100, 40}, {60, -60, 100, 40}, {400, 0, 100, 40}};
  // Button 2 is only 60 lower but 60 to the side; button 1 is 100 lower and exactly in line, and
  // wins.
  EXPECT_EQ(ui::NextFocus(buttons, 0, {0, -1}), 1) << "down: straight below, not the nearer one aside";
  EXPECT_EQ(ui::NextFocus(buttons, 1, {0, 1}), 0);
  EXPECT_EQ(ui::NextFocus(buttons, 0, {1, 0}), 3) << "right: along the row, past a nearer one below it";
  // Button 2 spans y from -60 to -20 and button 3 from 0 to 40, so they share no row, yet button 3
  // is the only one further right.
  EXPECT_EQ(ui::NextFocus(buttons, 2, {1, 0}), 3) << "nothing in its row: the nearest that way";
  EXPECT_EQ(ui::NextFocus(buttons, 3, {1, 0}), 3) << "nothing further right: stays";
  // An index of -1 means that no button has the focus yet. Buttons 0 and 3 are equally high, so
  // the left one is chosen.
  EXPECT_EQ(ui::NextFocus(buttons, -1, {0, 0}), 0) << "first: top, then left";
  // An empty list gives -1, which a caller must check before using the result as an index.
  EXPECT_EQ(ui::NextFocus({}, -1, {0, 1}), -1);
}

}  // namespace
}  // namespace hw
