// Rebinding one action at a time: the conflicts it shows, the file it rewrites, the
// listening for the next key or button, and the reset to the defaults.
#include "engine/input/PlayerBindings.h"
#include "engine/input/Rebinding.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace hw::test {
namespace {

using Strings = std::vector<std::string>;

std::string Read(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Rebinding, AKeyTakenFromAnotherActionShowsTheConflictOnBothUntilMovedAgain) {
  InputBindings b = DefaultBindings();
  EXPECT_TRUE(ConflictingActions(b, "Jump", InputDevice::Keyboard).empty());
  ASSERT_TRUE(Rebind(b, "Jump", "key:C"));
  EXPECT_EQ(ControlsFeeding(b, "Jump", InputDevice::Keyboard), Strings{"key:C"}) << "Space lets go of Jump";
  EXPECT_EQ(ConflictingActions(b, "Jump", InputDevice::Keyboard), Strings{"Crouch"});
  EXPECT_EQ(ConflictingActions(b, "Crouch", InputDevice::Keyboard), Strings{"Jump"});
  EXPECT_EQ(ControlsFeeding(b, "Jump", InputDevice::Gamepad), Strings{"pad:a"}) << "the gamepad keeps its own";
  ASSERT_TRUE(b.controls.contains("key:Space"));
  EXPECT_EQ(b.controls.at("key:Space"), (std::vector<BindingTarget>{{"Submit", false, 1}})) << "the menus keep it";
  ASSERT_TRUE(Rebind(b, "Reload", "key:F9"));
  ASSERT_TRUE(Rebind(b, "Reload", "key:F10"));
  EXPECT_FALSE(b.controls.contains("key:F9")) << "a control that feeds nothing any more is dropped";

  ASSERT_TRUE(Rebind(b, "Jump", "key:Space"));
  EXPECT_TRUE(ConflictingActions(b, "Crouch", InputDevice::Keyboard).empty());
}

TEST(Rebinding, TheMenusOwnInputsAndAxesStayOnTheirControlsAndAreNoConflict) {
  InputBindings b = DefaultBindings();
  ASSERT_TRUE(Rebind(b, "Crouch", "pad:x"));
  // pad:b fed Crouch and the menus' Cancel: Cancel stays, and it is no conflict of Reload's.
  ASSERT_TRUE(b.controls.contains("pad:b"));
  EXPECT_EQ(b.controls.at("pad:b"), (std::vector<BindingTarget>{{"Cancel", false, 1}}));
  EXPECT_EQ(ConflictingActions(b, "Crouch", InputDevice::Gamepad), Strings{"Reload"});
  // A trigger feeds an axis and a button: the axis stays when Fire moves away.
  ASSERT_TRUE(Rebind(b, "Fire", "pad:rightshoulder"));
  EXPECT_EQ(b.controls.at("pad:righttrigger"), (std::vector<BindingTarget>{{"Xbox R Trigger", true, 1}}));
}

TEST(Rebinding, AnOlderFileWithoutTheMenusInputsGetsTheirDefaultControls) {
  InputBindings old = DefaultBindings();
  for (auto& [control, targets] : old.controls) {
    std::erase_if(targets, [](const BindingTarget& t) { return t.name == "Submit" || t.name == "Menu Up"; });
  }
  ASSERT_TRUE(Rebind(old, "Jump", "key:J"));
  AddMissingMenuInputs(old);
  EXPECT_EQ(ControlsFeeding(old, "Jump", InputDevice::Keyboard), Strings{"key:J"}) << "the player's own kept";
  for (const char* control : {"key:Return", "key:Keypad Enter", "key:Space", "pad:a", "key:Up"}) {
    const auto& targets = old.controls.at(control);
    EXPECT_TRUE(std::any_of(targets.begin(), targets.end(),
                            [](const BindingTarget& t) { return t.name == "Submit" || t.name == "Menu Up"; }))
        << control;
  }
}

TEST(Rebinding, OnlyActionsAndButtonLikeControlsOfTheRightDeviceCanBeBound) {
  struct Case {
    const char* action;
    const char* control;
    bool bound;
  };
  const Case cases[] = {
      {"Fire", "mouse:Right", true},   {"Fire", "pad:lefttrigger", true}, {"Jump", "key:F5", true},
      {"Fire", "mouse:X", false},      {"Fire", "pad:leftx", false},      {"Submit", "key:K", false},
      {"Cancel", "pad:y", false},      {"Nothing", "key:K", false},       {"Jump", "key:NotAKey", false},
  };
  for (const Case& c : cases) {
    InputBindings b = DefaultBindings();
    EXPECT_EQ(Rebind(b, c.action, c.control), c.bound) << c.action << " on " << c.control;
    if (!c.bound) {
      EXPECT_EQ(b, DefaultBindings()) << c.action << " on " << c.control << " changed something";
    }
  }
  const Strings actions = RebindableActions();
  EXPECT_NE(std::find(actions.begin(), actions.end(), "Fire"), actions.end());
  EXPECT_EQ(std::find(actions.begin(), actions.end(), "Submit"), actions.end());
}

struct EditorFixture : ::testing::Test {
  TempDir dir{"hellwave-bindings"};
  std::filesystem::path file = dir.Path() / "bindings.json";
  PlayerBindings& editor = PlayerBindings::Instance();
  InputBindings pushed;  // what the device input was handed last
  EditorFixture() {
    editor.onChange = [this](const InputBindings& b) { pushed = b; };
    editor.Use(DefaultBindings(), file);
  }
  ~EditorFixture() override {
    editor.onChange = nullptr;
    editor.Use(DefaultBindings(), {});
  }
};

TEST_F(EditorFixture, TheNextKeyIsBoundWithItsConflictShownAndTheResetPutsTheDefaultsBack) {
  editor.Listen("Jump", InputDevice::Keyboard);
  EXPECT_EQ(editor.listening(), "Jump");
  EXPECT_FALSE(editor.Offer("pad:a")) << "a gamepad button does not answer a keyboard binding";
  EXPECT_TRUE(editor.Offer("key:C"));
  EXPECT_EQ(editor.listening(), "");
  EXPECT_EQ(editor.ControlsOf("Jump", InputDevice::Keyboard), Strings{"C"});
  EXPECT_EQ(editor.ConflictsOf("Jump", InputDevice::Keyboard), Strings{"Crouch"});
  EXPECT_EQ(pushed, editor.bindings()) << "the device input uses the new bindings at once";
  const LoadedBindings kept = ParseBindings(Read(file), file.string());
  EXPECT_TRUE(kept.error.empty()) << kept.error;
  EXPECT_EQ(kept.bindings, editor.bindings()) << "and they are kept";
  EXPECT_FALSE(editor.Offer("key:V")) << "nothing is listened for any more";

  editor.ResetToDefaults();
  EXPECT_EQ(editor.bindings(), DefaultBindings());
  EXPECT_TRUE(editor.ConflictsOf("Jump", InputDevice::Keyboard).empty());
  EXPECT_EQ(Read(file), BindingsToJson(DefaultBindings()));
  EXPECT_EQ(pushed, DefaultBindings());
}

TEST_F(EditorFixture, EscapeOrTheStartButtonGivesUpWithoutBinding) {
  for (const char* giveUp : {"key:Escape", "pad:start"}) {
    editor.Listen("Reload", InputDevice::Gamepad);
    EXPECT_TRUE(editor.Offer(giveUp)) << giveUp << " is taken, so it does not also pause";
    EXPECT_EQ(editor.listening(), "") << giveUp;
    EXPECT_EQ(editor.bindings(), DefaultBindings()) << giveUp;
  }
  EXPECT_FALSE(std::filesystem::exists(file)) << "nothing changed, nothing written";
  editor.Listen("Reload", InputDevice::Gamepad);
  EXPECT_TRUE(editor.Offer("pad:y"));
  EXPECT_EQ(editor.ControlsOf("Reload", InputDevice::Gamepad), Strings{"Gamepad y"});
  EXPECT_EQ(editor.ConflictsOf("Reload", InputDevice::Gamepad), Strings{"Select Next Weapon"});
}

}  // namespace
}  // namespace hw::test
