// The touch-control kit fed by a fake touch screen, and by SDL finger events through
// DeviceInput.
#include "engine/input/DeviceInput.h"
#include "engine/input/InputState.h"
#include "engine/input/TouchKit.h"
#include "engine/settings/SettingsStore.h"
#include "platform/Settings.h"
#include "platform/Log.h"
#include "platform/Screen.h"
#include "platform/TouchControls.h"
#include "platform/UIElements.h"
#include "platform/World.h"
#include "support/ErrorLines.h"

#include <gtest/gtest.h>

#include <vector>

namespace hw {
namespace {

class FakeTouches final : public TouchScreen {
 public:
  std::vector<Touch> touches;
  int touchCount() const override { return static_cast<int>(touches.size()); }
  Touch GetTouch(int i) const override { return touches.at(static_cast<size_t>(i)); }
};

// A kit on a 1280 × 720 screen without a canvas (one UI unit is one pixel): a jump button
// at (100, 100)-(200, 200), a fixed stick centred on (400, 150) and a look area over the
// right half of the screen.
struct KitFixture : ::testing::Test {
  InputState input;
  World world{World::Services{nullptr, nullptr, &input, {}}};
  FakeTouches fake;
  TouchKit kit;
  GameObject& root = world.CreateObject("Kit");
  TouchControlKit& kitComponent = root.AddComponent<TouchControlKit>();

  KitFixture() {
    Screen::SetSize(1280, 720);
    SetTouches(world, &fake);
    SetTouchInUse(false);
    SetTouchControlsForced(false);
    kitComponent.visibility = TouchKitVisibility::Always;
  }
  ~KitFixture() override { SetTouches(world, nullptr); }

  GameObject& Control(const char* name, Vec2 corner, Vec2 size) {
    GameObject& o = world.CreateObject(name, &root);
    auto& rt = o.AddComponent<RectTransform>();
    rt.anchorMin = rt.anchorMax = rt.pivot = {0, 0};
    rt.anchoredPosition = corner;
    rt.sizeDelta = size;
    return o;
  }
  TouchButton& Button(const char* name, const char* button, Vec2 corner, Vec2 size = {100, 100}) {
    auto& b = Control(name, corner, size).AddComponent<TouchButton>();
    b.button = button;
    return b;
  }
  void Frame(std::vector<Touch> touches) {
    fake.touches = std::move(touches);
    kit.Sample(world, input);
    input.Sample();
  }
};

Touch At(int finger, Vec2 p, TouchPhase phase, Vec2 delta = {0, 0}) { return {finger, p, delta, phase}; }

TEST_F(KitFixture, AButtonIsHeldWhileItsFingerStaysDownEvenWhenItSlidesOff) {
  Button("JumpButton", "Jump", {100, 100});
  Frame({At(1, {50, 50}, TouchPhase::Began)});
  EXPECT_FALSE(input.GetButton("Jump")) << "a finger beside the button";
  Frame({At(1, {50, 50}, TouchPhase::Ended), At(2, {150, 150}, TouchPhase::Began)});
  EXPECT_TRUE(input.GetButtonDown("Jump"));
  Frame({At(2, {600, 150}, TouchPhase::Moved)});
  EXPECT_TRUE(input.GetButton("Jump")) << "the finger still belongs to the button";
  EXPECT_FALSE(input.GetButtonDown("Jump"));
  Frame({At(2, {600, 150}, TouchPhase::Ended)});
  EXPECT_TRUE(input.GetButtonUp("Jump"));
  Frame({At(3, {600, 150}, TouchPhase::Moved)});
  EXPECT_FALSE(input.GetButton("Jump")) << "a finger that never landed on it";
}

TEST_F(KitFixture, TheTopmostControlTakesAFingerAndAToggleFlipsOnEachTap) {
  Button("Under", "Fire", {100, 100});
  TouchButton& over = Button("Over", "Crouch", {150, 150});
  over.toggle = true;
  Frame({At(1, {175, 175}, TouchPhase::Began)});
  EXPECT_TRUE(input.GetButton("Crouch"));
  EXPECT_FALSE(input.GetButton("Fire")) << "the later sibling is drawn on top and takes it";
  Frame({At(1, {175, 175}, TouchPhase::Ended)});
  EXPECT_TRUE(input.GetButton("Crouch")) << "a toggle stays held after the tap";
  Frame({At(2, {175, 175}, TouchPhase::Began)});
  Frame({At(2, {175, 175}, TouchPhase::Ended)});
  EXPECT_FALSE(input.GetButton("Crouch"));
  EXPECT_FALSE(over.held());
}

TEST_F(KitFixture, AStickDeflectsWithinTheUnitCircleAndSpringsBack) {
  auto& stick = Control("Stick", {300, 50}, {200, 200}).AddComponent<TouchStick>();
  stick.floating = false;
  stick.range = 50;
  Frame({At(1, {425, 150}, TouchPhase::Began)});
  EXPECT_NEAR(input.GetAxis("Joystick Move X"), 0.5f, 1e-5f);
  EXPECT_NEAR(input.GetAxis("Joystick Move Y"), 0, 1e-5f);
  Frame({At(1, {400 + 300, 150 + 400}, TouchPhase::Moved)});
  EXPECT_NEAR(input.GetAxis("Joystick Move X"), 0.6f, 1e-5f);
  EXPECT_NEAR(input.GetAxis("Joystick Move Y"), 0.8f, 1e-5f) << "beyond the range: full length, same direction";
  const std::vector<TouchControlView> views = kit.Views(world);
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(views[0].kind, TouchControlView::Kind::Stick);
  EXPECT_EQ(views[0].area, (Rect{300, 50, 200, 200}));
  EXPECT_NEAR(views[0].knob.x, 400 + 30, 1e-4f);
  EXPECT_NEAR(views[0].knob.y, 150 + 40, 1e-4f);
  Frame({At(1, {700, 550}, TouchPhase::Ended)});
  EXPECT_EQ(input.GetAxis("Joystick Move X"), 0);
  EXPECT_EQ(stick.value(), Vec2(0, 0));

  stick.floating = true;  // now it centres where the finger lands
  Frame({At(2, {320, 60}, TouchPhase::Began)});
  EXPECT_EQ(input.GetAxis("Joystick Move X"), 0);
  Frame({At(2, {320, 35}, TouchPhase::Moved)});
  EXPECT_NEAR(input.GetAxis("Joystick Move Y"), -0.5f, 1e-5f);
}

TEST_F(KitFixture, ALookAreaFeedsFingerMovementLikeTheMouse) {
  auto& look = Control("Look", {640, 0}, {640, 720}).AddComponent<TouchLookArea>();
  look.sensitivity = 0.1f;
  Frame({At(4, {900, 300}, TouchPhase::Began)});
  EXPECT_EQ(input.GetAxis("Mouse X"), 0);
  Frame({At(4, {920, 296}, TouchPhase::Moved, {20, -4})});
  EXPECT_NEAR(input.GetAxis("Mouse X"), 2, 1e-5f);
  EXPECT_NEAR(input.GetAxis("Mouse Y"), -0.4f, 1e-5f);
  Frame({At(4, {920, 296}, TouchPhase::Stationary)});
  EXPECT_EQ(input.GetAxis("Mouse X"), 0);
}

TEST_F(KitFixture, ThePlayersTouchSensitivityScalesTheLookArea) {
  auto& look = Control("Look", {640, 0}, {640, 720}).AddComponent<TouchLookArea>();
  look.sensitivity = 0.1f;
  GameSettings s;
  s.touchSensitivity = 3;
  ApplySettings(s);
  Frame({At(4, {900, 300}, TouchPhase::Began)});
  Frame({At(4, {920, 300}, TouchPhase::Moved, {20, 0})});
  ResetSettings();
  EXPECT_NEAR(input.GetAxis("Mouse X"), 20 * 0.1f * 3, 1e-5f);
}

TEST_F(KitFixture, ThePlayersLayoutMovesAndSizesAControlAndItsOpacityDimsEveryFace) {
  TouchButton& jump = Button("Jump", "Jump", {100, 100});
  TouchButton& fire = Button("Fire", "Fire", {300, 100});
  jump.gameObject().AddComponent<Image>().color = Color(1, 1, 1, 0.8f);
  fire.gameObject().AddComponent<Image>().color = Color(1, 0, 0, 0.5f);
  GameSettings s;
  s.touchLayout["Jump"] = {{40, -20}, 1.5f};
  s.touchOpacity = 0.5f;
  ApplySettings(s);
  for (int i = 0; i < 3; ++i) Frame({});  // applied once, not again on top of itself
  auto* rt = jump.gameObject().GetComponent<RectTransform>();
  EXPECT_EQ(rt->anchoredPosition, Vec2(140, 80));
  EXPECT_EQ(jump.gameObject().transform.localScale(), Vec3(1.5f, 1.5f, 1));
  EXPECT_FLOAT_EQ(jump.gameObject().GetComponent<Image>()->color.w, 0.4f);
  EXPECT_EQ(fire.gameObject().GetComponent<RectTransform>()->anchoredPosition, Vec2(300, 100)) << "not in the layout";
  EXPECT_FLOAT_EQ(fire.gameObject().GetComponent<Image>()->color.w, 0.25f);
  // The moved button takes its finger where it is now drawn: its middle was (150, 150), now
  // it spans (140, 80) to (290, 230) scaled about its pivot in the lower-left corner.
  Frame({At(1, {280, 220}, TouchPhase::Began)});
  EXPECT_TRUE(input.GetButton("Jump"));
  Frame({At(1, {280, 220}, TouchPhase::Ended)});
  ResetSettings();
  Frame({});
  EXPECT_EQ(rt->anchoredPosition, Vec2(100, 100)) << "back where the kit puts it";
  EXPECT_EQ(jump.gameObject().transform.localScale(), Vec3(1));
  EXPECT_FLOAT_EQ(jump.gameObject().GetComponent<Image>()->color.w, 0.8f);
}

TEST_F(KitFixture, AHiddenKitFeedsNothingAndLetsGoOfItsFingers) {
  kitComponent.visibility = TouchKitVisibility::WhenTouchUsed;
  Button("JumpButton", "Jump", {100, 100});
  SetTouchInUse(false);
  EXPECT_FALSE(kitComponent.visible());
  SetTouchControlsForced(true);
  EXPECT_TRUE(kitComponent.visible()) << "the setting shows it whatever the device";
  SetTouchControlsForced(false);
  SetTouchInUse(true);
  EXPECT_TRUE(kitComponent.visible()) << "shown once touch is used";
  Frame({At(1, {150, 150}, TouchPhase::Began)});
  EXPECT_TRUE(input.GetButton("Jump"));
  root.SetActive(false);
  Frame({At(1, {150, 150}, TouchPhase::Stationary)});
  EXPECT_FALSE(input.GetButton("Jump"));
  EXPECT_TRUE(kit.Views(world).empty());
}

TEST_F(KitFixture, AButtonForAnUnknownNameIsReportedOnceAndFeedsNothing) {
  test::ErrorLines caught;
  std::vector<std::string>& errors = caught.lines;
  Button("Typo", "Jmup", {100, 100});
  Frame({At(1, {150, 150}, TouchPhase::Began)});
  Frame({At(1, {150, 150}, TouchPhase::Stationary)});
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Kit/Typo"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("Jmup"), std::string::npos);
}

TEST_F(KitFixture, SdlFingersReachTheKitAndAQuickTapIsOneFrameOfPress) {
  SetTouches(world, nullptr);  // DeviceInput brings its own touch screen
  Button("JumpButton", "Jump", {100, 100});
  DeviceInput devices(input, DefaultBindings());
  world.AddSystem(devices);
  world.AddSystem(input);
  SDL_Event e{};
  e.type = SDL_FINGERDOWN;
  e.tfinger.touchId = 1;
  e.tfinger.fingerId = 77;
  e.tfinger.x = 150.0f / 1280;
  e.tfinger.y = 1 - 150.0f / 720;  // SDL measures from the top
  devices.HandleEvent(e);
  e.type = SDL_FINGERUP;
  devices.HandleEvent(e);
  EXPECT_TRUE(TouchInUse());
  world.Frame(1.0 / 60);
  EXPECT_TRUE(input.GetButtonDown("Jump"));
  world.Frame(1.0 / 60);
  EXPECT_TRUE(input.GetButtonUp("Jump"));

  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.scancode = SDL_SCANCODE_W;
  devices.HandleEvent(key);
  EXPECT_FALSE(TouchInUse()) << "the keyboard takes over: the kit hides";
  world.RemoveSystem(devices);
  world.RemoveSystem(input);
}

}  // namespace
}  // namespace hw
