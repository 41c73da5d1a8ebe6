#include "level/GoldText.h"

#include "platform/PrefStore.h"
#include "platform/UIElements.h"

#include <string>

namespace hw {

void GoldText::Start() {
  ResetPosition();
  FindText(gameObject(), "GoldText");
  UpdateGold();
}

void GoldText::UpdateGold() {
  // A popup may pay before the counter's own scene start.
  if (!guiTextComponent) FindText(gameObject(), "GoldText");
  guiTextComponent->text = std::to_string(Prefs().GetInt("Gold"));
  Draw();
}

void GoldText::Describe(ComponentType<GoldText>& type) {
  DescribePlacement(type);
  type.Op("UpdateGold", &GoldText::UpdateGold);
}

HW_REGISTER_COMPONENT(GoldText);

}  // namespace hw
