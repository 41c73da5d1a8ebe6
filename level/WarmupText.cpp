/*
 * Update compares the pushed warm-up time and the screen width with the values last drawn and
 * returns early when both match. OnEnable restores the base position and resets the remembered
 * time, so the next Update draws again.
 */
#include "level/WarmupText.h"

#include "platform/Screen.h"
#include "platform/UIElements.h"

namespace hw {

std::string_view WarmupText::Label() const {
  // `waveBegins` is not cleared when the level is won, so completion has to be tested first.
  if (waveComplete) return "LEVEL COMPLETE";
  if (waveBegins) return "WELCOME TO HELL";
  return "Kill Zombies";
}

void WarmupText::OnEnable() {
  FindText(gameObject(), "WarmupText");
  ResetPosition();
  oldWarmup = kNeverDrawn;
  oldWidth = static_cast<float>(Screen::width());
}

void WarmupText::Update() {
  const float width = static_cast<float>(Screen::width());
  if (warmupGui == oldWarmup && width == oldWidth) return;
  if (guiTextComponent) {
    guiTextComponent->text = std::string(Label());
    Draw();
  }
  oldWidth = width;
  oldWarmup = warmupGui;
}

void WarmupText::Describe(ComponentType<WarmupText>& type) {
  type.Field("warmupGui", &WarmupText::warmupGui)
      .Field("oldWarmup", &WarmupText::oldWarmup)
      .Field("waveBegins", &WarmupText::waveBegins)
      .Field("waveComplete", &WarmupText::waveComplete)
      .Field("oldWidth", &WarmupText::oldWidth);
  DescribePlacement(type);
}

HW_REGISTER_COMPONENT(WarmupText);

}  // namespace hw
