#pragma once
// On-screen user interface components. The window backend draws them and turns
// clicks and touches into presses; headless, the automation script presses buttons.
#include "platform/Object.h"
#include "platform/Registry.h"

#include <string>

namespace hw {

/// A button: pressing it runs `onClick`, the handler bound in the scene data. An
/// inactive or non-interactable button cannot be pressed.
class Button : public Component {
 public:
  Handler onClick;
  bool interactable = true;
  /// The screen's way back: Escape or the gamepad's B press the topmost shown button
  /// marked so.
  bool cancel = false;
  /// Read-out: the button has the keyboard and gamepad focus (written by the engine every
  /// frame; writing it changes nothing).
  bool focused = false;

  /// Runs the bound handler as a real press does. Returns false when the button cannot
  /// be pressed now (then nothing runs), has no handler, or its handler failed (logged).
  bool Press();

  static void Describe(ComponentType<Button>& type);
};

/// A text shown on screen. Any component with a registered text field named "text"
/// is what the automation script's expect-text reads.
class Text : public Component {
 public:
  std::string text;
  int fontSize = 24;
  Color color{1, 1, 1, 1};

  static void Describe(ComponentType<Text>& type);
};

}  // namespace hw
