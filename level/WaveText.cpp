/*
 * Formats three pushed-in numbers into one HUD line and places it on each update, once OnEnable
 * has looked up the text.
 */
#include "level/WaveText.h"

#include "platform/UIElements.h"

#include <fmt/format.h>

namespace hw {

std::string WaveText::Label(int level, int kills, int objective) {
  return fmt::format("Level {} - Kill Zombies: {}/{}", level, kills, objective);
}

void WaveText::OnEnable() {
  FindText(gameObject(), "WaveText");
  ResetPosition();
}

void WaveText::Update() {
  // With no text component there is nothing to write to, so the placement is skipped too.
  if (!guiTextComponent) return;
  guiTextComponent->text = Label(waveGui, waveGui2, waveGui3);
  Draw(kHeight);
}

void WaveText::Describe(ComponentType<WaveText>& type) {
  type.Field("waveGui", &WaveText::waveGui)
      .Field("waveGui2", &WaveText::waveGui2)
      .Field("waveGui3", &WaveText::waveGui3)
      .Field("waveGui4", &WaveText::waveGui4)
      .Field("waveGui5", &WaveText::waveGui5);
  DescribePlacement(type);
}

HW_REGISTER_COMPONENT(WaveText);

}  // namespace hw
