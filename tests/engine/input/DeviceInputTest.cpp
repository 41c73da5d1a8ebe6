// SDL events, made by hand, through DeviceInput and InputState as one frame samples them.
#include "engine/input/DeviceInput.h"
#include "engine/world/WorldFixture.h"
#include "engine/input/InputState.h"
#include "engine/settings/SettingsStore.h"
#include "platform/Settings.h"
#include "platform/TouchControls.h"
#include "platform/World.h"

#include <gtest/gtest.h>

#include <SDL.h>

namespace hw {
namespace {

SDL_Event Key(SDL_Scancode code, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.scancode = code;
  return e;
}

SDL_Event PadButton(SDL_GameControllerButton button, bool down, SDL_JoystickID pad = 0) {
  SDL_Event e{};
  e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
  e.cbutton.which = pad;
  e.cbutton.button = static_cast<Uint8>(button);
  return e;
}

SDL_Event PadAxis(SDL_GameControllerAxis axis, float value, SDL_JoystickID pad = 0) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.which = pad;
  e.caxis.axis = static_cast<Uint8>(axis);
  e.caxis.value = static_cast<Sint16>(value * 32767);
  return e;
}

SDL_Event MouseButton(Uint8 button, bool down, Uint32 which = 0) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = button;
  e.button.which = which;
  return e;
}

struct DeviceFixture : ::testing::Test {
  InputState input;
  DeviceInput devices{input, DefaultBindings()};
  test::FunctionScenes scenes;
  World world{World::Services{nullptr, &scenes, &input, {}}};

  DeviceFixture() {
    world.AddSystem(devices);  // before InputState, which samples what it pushes
    world.AddSystem(input);
  }
  void Frame() { world.Frame(1.0 / 60); }
  void Send(const SDL_Event& e) { devices.HandleEvent(e); }
};

TEST_F(DeviceFixture, AKeyIsPressedOnlyInTheFrameItGoesDownAndReleasedInTheFrameItGoesUp) {
  Send(Key(SDL_SCANCODE_SPACE, true));
  Frame();
  EXPECT_TRUE(input.GetButton("Jump"));
  EXPECT_TRUE(input.GetButtonDown("Jump"));
  Frame();
  EXPECT_TRUE(input.GetButton("Jump"));
  EXPECT_FALSE(input.GetButtonDown("Jump")) << "held, but no longer pressed";
  SDL_Event repeat = Key(SDL_SCANCODE_SPACE, true);
  repeat.key.repeat = 1;
  Send(repeat);
  Frame();
  EXPECT_FALSE(input.GetButtonDown("Jump")) << "key repeat is not a new press";
  Send(Key(SDL_SCANCODE_SPACE, false));
  Frame();
  EXPECT_FALSE(input.GetButton("Jump"));
  EXPECT_TRUE(input.GetButtonUp("Jump"));
  Frame();
  EXPECT_FALSE(input.GetButtonUp("Jump"));
}

TEST_F(DeviceFixture, ATapBetweenTwoFramesIsStillOneFrameOfPress) {
  Send(Key(SDL_SCANCODE_R, true));
  Send(Key(SDL_SCANCODE_R, false));
  Frame();
  EXPECT_TRUE(input.GetButtonDown("Reload"));
  Frame();
  EXPECT_FALSE(input.GetButton("Reload"));
  EXPECT_TRUE(input.GetButtonUp("Reload"));
}

TEST_F(DeviceFixture, OppositeDirectionsTogetherCancel) {
  Send(Key(SDL_SCANCODE_A, true));
  Send(Key(SDL_SCANCODE_D, true));
  Send(PadButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true));
  Send(PadButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true));
  Send(PadButton(SDL_CONTROLLER_BUTTON_DPAD_UP, true));
  Frame();
  // The direction buttons both hold (the input reader turns that into 0); the d-pad axis
  // is a sum and gives 0 itself.
  EXPECT_TRUE(input.GetButton("Left"));
  EXPECT_TRUE(input.GetButton("Right"));
  EXPECT_EQ(input.GetAxis("Xbox Dpad X"), 0);
  EXPECT_EQ(input.GetAxis("Xbox Dpad Y"), 1);
  Send(PadButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false));
  Frame();
  EXPECT_EQ(input.GetAxis("Xbox Dpad X"), -1);
}

TEST_F(DeviceFixture, ATriggerCountsAsHeldOnlyAboveATenth) {
  struct Case {
    float pull;
    bool held;
  };
  const Case cases[] = {{0, false}, {0.05f, false}, {0.1f, false}, {0.11f, true}, {1, true}, {0.02f, false}};
  bool wasHeld = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pull);
    Send(PadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, c.pull));
    Send(PadAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, c.pull));
    Frame();
    EXPECT_NEAR(input.GetAxis("Xbox R Trigger"), c.pull, 1e-4f) << "the axis itself is raw";
    EXPECT_NEAR(input.GetAxis("Xbox L Trigger"), c.pull, 1e-4f);
    EXPECT_EQ(input.GetButton("Fire"), c.held);
    EXPECT_EQ(input.GetButton("Zoom"), c.held);
    EXPECT_EQ(input.GetButtonDown("Fire"), c.held && !wasHeld) << "a pull is one press";
    wasHeld = c.held;
  }
}

TEST_F(DeviceFixture, SticksArePassedRawWithUpPositive) {
  Send(PadAxis(SDL_CONTROLLER_AXIS_LEFTX, 0.2f));
  Send(PadAxis(SDL_CONTROLLER_AXIS_LEFTY, 0.5f));  // SDL: pushed toward the player
  Send(PadAxis(SDL_CONTROLLER_AXIS_RIGHTX, -1));
  Send(PadAxis(SDL_CONTROLLER_AXIS_RIGHTY, -0.25f));
  Frame();
  EXPECT_NEAR(input.GetAxis("Joystick Move X"), 0.2f, 1e-4f) << "no dead zone here: the reader applies it";
  EXPECT_NEAR(input.GetAxis("Joystick Move Y"), -0.5f, 1e-4f);
  EXPECT_NEAR(input.GetAxis("Joystick Look X"), -1, 1e-4f);
  EXPECT_NEAR(input.GetAxis("Joystick Look Y"), 0.25f, 1e-4f);
}

TEST_F(DeviceFixture, MouseMotionAndWheelAreThisFramesMovementOnly) {
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.xrel = 10;
  motion.motion.yrel = -5;
  Send(motion);
  Send(motion);
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = 1;
  wheel.wheel.preciseY = 1;
  Send(wheel);
  Frame();
  EXPECT_FLOAT_EQ(input.GetAxis("Mouse X"), 20 * 0.1f);
  EXPECT_FLOAT_EQ(input.GetAxis("Mouse Y"), 10 * 0.1f) << "moving up looks up";
  EXPECT_FLOAT_EQ(input.GetAxis("Mouse Scroll Wheel"), 1);
  Frame();
  EXPECT_EQ(input.GetAxis("Mouse X"), 0);
  EXPECT_EQ(input.GetAxis("Mouse Scroll Wheel"), 0);
}

TEST_F(DeviceFixture, ThePlayersMouseSensitivityScalesTheMotionOnTopOfTheBindings) {
  GameSettings s;
  s.mouseSensitivity = 2.5f;
  ApplySettings(s);
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.xrel = 10;
  motion.motion.yrel = 4;
  Send(motion);
  Frame();
  ResetSettings();
  EXPECT_FLOAT_EQ(input.GetAxis("Mouse X"), 10 * 0.1f * 2.5f);
  EXPECT_FLOAT_EQ(input.GetAxis("Mouse Y"), -4 * 0.1f * 2.5f);
}

TEST_F(DeviceFixture, AControlTakenForABindingFeedsNothing) {
  std::vector<std::string> offered;
  devices.takeControl = [&](const std::string& control) {
    offered.push_back(control);
    return control == "key:Space";
  };
  Send(Key(SDL_SCANCODE_SPACE, true));
  Send(Key(SDL_SCANCODE_W, true));
  Send(PadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1));
  Frame();
  EXPECT_FALSE(input.GetButton("Jump")) << "the key bound is not also a jump";
  EXPECT_TRUE(input.GetButton("Forward"));
  EXPECT_EQ(offered, (std::vector<std::string>{"key:Space", "key:W", "pad:righttrigger"}));
}

TEST_F(DeviceFixture, MouseButtonsFireButTheMouseSdlMakesUpFromTouchesDoesNot) {
  Send(MouseButton(SDL_BUTTON_LEFT, true, SDL_TOUCH_MOUSEID));
  Frame();
  EXPECT_FALSE(input.GetButton("Fire"));
  Send(MouseButton(SDL_BUTTON_LEFT, true));
  Send(MouseButton(SDL_BUTTON_RIGHT, true));
  Frame();
  EXPECT_TRUE(input.GetButton("Fire"));
  EXPECT_TRUE(input.GetButton("Zoom"));
}

TEST_F(DeviceFixture, LosingFocusOrAControllerLetsGoOfWhatItHeld) {
  Send(Key(SDL_SCANCODE_W, true));
  Send(PadButton(SDL_CONTROLLER_BUTTON_A, true, 3));
  Send(PadButton(SDL_CONTROLLER_BUTTON_X, true, 4));
  Frame();
  EXPECT_TRUE(input.GetButton("Forward"));
  EXPECT_TRUE(input.GetButton("Jump"));
  EXPECT_TRUE(input.GetButton("Reload"));

  SDL_Event removed{};
  removed.type = SDL_CONTROLLERDEVICEREMOVED;
  removed.cdevice.which = 3;
  Send(removed);
  Frame();
  EXPECT_FALSE(input.GetButton("Jump")) << "the unplugged pad's buttons are up";
  EXPECT_TRUE(input.GetButton("Reload")) << "the other pad is untouched";

  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  Send(focus);
  Frame();
  EXPECT_FALSE(input.GetButton("Forward"));
  EXPECT_FALSE(input.GetButton("Reload"));
}

TEST_F(DeviceFixture, TheMouseIsCapturedInALevelWhileTimeRunsAndFreeElsewhere) {
  scenes.scenes["Menu"] = [](World&) {};
  scenes.scenes["City"] = [](World&) {};
  world.LoadSceneNow("Menu");
  Frame();
  EXPECT_FALSE(devices.mouseCaptured()) << "menus leave the mouse free";
  world.LoadSceneNow("City");
  Frame();
  EXPECT_TRUE(devices.mouseCaptured()) << "a level catches it";
  world.time.timeScale = 0;  // the pause panel or the results screen
  Frame();
  EXPECT_FALSE(devices.mouseCaptured());
  world.time.timeScale = 1;
  SetTouchControlsForced(true);
  Frame();
  EXPECT_FALSE(devices.mouseCaptured()) << "the mouse is a finger on the touch kit";
  SetTouchControlsForced(false);
  devices.ForceMouseCapture(false);
  Frame();
  EXPECT_FALSE(devices.mouseCaptured()) << "the window's own say wins";
  devices.ForceMouseCapture(std::nullopt);
  Frame();
  EXPECT_TRUE(devices.mouseCaptured());
}

// Hears the message the devices send when the player's attention goes.
class AttentionCounter : public Component {
 public:
  int pauses = 0;
  void OnApplicationPause(bool pause) { pauses += pause ? 1 : 0; }
  static void Describe(ComponentType<AttentionCounter>& type) {
    type.Op("OnApplicationPause", &AttentionCounter::OnApplicationPause);
  }
};
HW_REGISTER_COMPONENT(AttentionCounter);

SDL_Event WindowFocus(bool gained) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
  return e;
}

SDL_Event PadRemoved(SDL_JoystickID pad) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERDEVICEREMOVED;
  e.cdevice.which = pad;
  return e;
}

TEST_F(DeviceFixture, LosingTheFocusFreesTheMouseAndPausesAndSoDoesUnpluggingThePadInUse) {
  scenes.scenes["City"] = [](World& w) { w.CreateObject("Listener").AddComponent<AttentionCounter>(); };
  world.LoadSceneNow("City");
  Frame();
  AttentionCounter* heard = world.Find("Listener")->GetComponent<AttentionCounter>();
  ASSERT_TRUE(devices.mouseCaptured());
  Send(WindowFocus(false));
  Frame();
  EXPECT_FALSE(devices.mouseCaptured()) << "another window has the keyboard: the pointer is the desktop's";
  EXPECT_EQ(heard->pauses, 1);
  Frame();
  EXPECT_EQ(heard->pauses, 1) << "once per loss";
  Send(WindowFocus(true));
  Frame();
  EXPECT_TRUE(devices.mouseCaptured());

  struct Case {
    const char* what;
    SDL_JoystickID used;     // the pad last used (-1: the keyboard was, after it)
    SDL_JoystickID removed;  // the pad unplugged
    int pauses;
  };
  const Case cases[] = {
      {"the pad in use", 3, 3, 1},
      {"another pad", 3, 4, 0},
      {"a pad used before the keyboard", -1, 3, 0},
  };
  for (const Case& c : cases) {
    heard->pauses = 0;
    Send(PadButton(SDL_CONTROLLER_BUTTON_X, true, 3));
    Send(PadButton(SDL_CONTROLLER_BUTTON_X, false, 3));
    if (c.used < 0) Send(Key(SDL_SCANCODE_W, true));
    Frame();
    Send(PadRemoved(c.removed));
    Frame();
    EXPECT_EQ(heard->pauses, c.pauses) << c.what;
    if (c.used < 0) Send(Key(SDL_SCANCODE_W, false));
  }
}

}  // namespace
}  // namespace hw
