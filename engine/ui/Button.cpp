/*
 * Runs a button's bound handler and registers Button and Text with their fields. A press on an
 * inactive or non-interactable button is refused silently, one with no handler is logged, and
 * otherwise InvokeHandler's result is returned.
 */
#include "platform/Log.h"
#include "platform/UI.h"

namespace hw {

bool Button::Press() {
  if (!isActiveAndEnabled() || !interactable) return false;
  if (onClick.empty()) {
    log::Error("{}: button has no handler bound", gameObject().Path());
    return false;
  }
  return InvokeHandler(onClick);
}

void Button::Describe(ComponentType<Button>& type) {
  type.Field("onClick", &Button::onClick)
      .Field("interactable", &Button::interactable)
      .Field("cancel", &Button::cancel)
      .Field("focused", &Button::focused)
      .Op("Press", &Button::Press);
}

void Text::Describe(ComponentType<Text>& type) {
  type.Field("text", &Text::text).Field("fontSize", &Text::fontSize).Field("color", &Text::color);
}

HW_REGISTER_COMPONENT(Button);
HW_REGISTER_COMPONENT(Text);

}  // namespace hw
