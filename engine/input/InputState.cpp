/*
 * Keeps what each source holds apart from what the game reads. SetButton, SetAxis and ReleaseAll
 * change the pending maps alone; Sample then merges them into one state per name and works out the
 * edges, so the Get calls answer the same until the next Sample or ConsumePresses.
 */
#include "engine/input/InputState.h"

#include <algorithm>

namespace hw {

namespace {
// Mouse motion and the scroll wheel are deltas, not deflections: they are not clamped.
bool IsUnboundedAxis(std::string_view name) { return name.starts_with("Mouse "); }
}  // namespace

bool InputState::GetButton(std::string_view name) const {
  auto it = buttons_.find(name);
  return it != buttons_.end() && it->second.held;
}

bool InputState::GetButtonDown(std::string_view name) const {
  auto it = buttons_.find(name);
  return it != buttons_.end() && it->second.down;
}

bool InputState::GetButtonUp(std::string_view name) const {
  auto it = buttons_.find(name);
  return it != buttons_.end() && it->second.up;
}

float InputState::GetAxis(std::string_view name) const {
  auto it = axes_.find(name);
  return it == axes_.end() ? 0.0f : it->second;
}

void InputState::SetButton(std::string_view source, std::string_view name, bool held) {
  auto& bySource = pendingButtons_[std::string(source)];
  if (held) {
    bySource[std::string(name)] = true;
  } else if (auto it = bySource.find(name); it != bySource.end()) {
    bySource.erase(it);
  }
}

// The value stays pending after a sample, so a source of deltas has to push again, zero included,
// or the old motion repeats each frame.
void InputState::SetAxis(std::string_view source, std::string_view name, float value) {
  pendingAxes_[std::string(source)][std::string(name)] = value;
}

void InputState::ReleaseAll(std::string_view source) {
  if (auto it = pendingButtons_.find(source); it != pendingButtons_.end()) it->second.clear();
  if (auto it = pendingAxes_.find(source); it != pendingAxes_.end()) it->second.clear();
}

void InputState::Sample() {
  // Entries stay in the map after release, which lets the loop below see held false against
  // wasHeld true and report the release once.
  for (auto& [name, b] : buttons_) {
    b.down = b.up = false;
    b.wasHeld = b.held;
    b.held = false;
  }
  for (const auto& [source, held] : pendingButtons_) {
    for (const auto& [name, isHeld] : held) {
      if (isHeld) buttons_[name].held = true;
    }
  }
  for (auto& [name, b] : buttons_) {
    if (b.consumed) {
      // A press the menus took reads as up until the player lets go of it.
      if (!b.held) b.consumed = false;
      b.held = false;
      continue;
    }
    b.down = b.held && !b.wasHeld;
    b.up = !b.held && b.wasHeld;
  }
  axes_.clear();
  for (const auto& [source, values] : pendingAxes_) {
    for (const auto& [name, v] : values) axes_[name] += v;
  }
  // Clamping waits for the full sum: 0.8 and 0.7 give 1, while 1 and -0.4 give 0.6.
  for (auto& [name, v] : axes_) {
    if (!IsUnboundedAxis(name)) v = std::clamp(v, -1.0f, 1.0f);
  }
}

// Clearing held as well makes wasHeld false at the next sample, so no release edge follows.
void InputState::ConsumePresses() {
  for (auto& [name, b] : buttons_) {
    if (!b.down) continue;
    b.down = false;
    b.held = false;
    b.consumed = true;
  }
}

}  // namespace hw
