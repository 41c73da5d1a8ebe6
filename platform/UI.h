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
