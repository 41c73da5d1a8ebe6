#pragma once
// Clicks, touches and drags on the user interface. The window turns mouse and touch
// events into pointer events (pixels from the lower-left corner); the automation
// script's click-at injects them the same way. At each frame's input sampling the
// queued events are hit-tested against the drawn user interface (UILayout's HitTest):
// a button is pressed when a pointer goes up over the button it went down on; a
// scrollbar's handle follows a pointer that went down on the bar; a scroll area's
// content follows a pointer dragged on it.
#include "platform/Math.h"
#include "platform/World.h"

#include <functional>
#include <optional>

namespace hw {
class Button;
class ScrollRect;

namespace ui {

struct PointerEvent {
  enum class Type { Down, Up, Move };
  Type type = Type::Move;
  /// 0 the mouse, 1 and up a finger.
  int pointer = 0;
  /// [Units: pixels from the lower-left corner of the screen]
  Vec2 position{0};
};

/// Queues an event for the next input sampling.
void QueuePointerEvent(const PointerEvent& event);

/// How injected events reach the game: by default straight into the queue (headless);
/// the window replaces it with real events pushed through its event queue. An empty
/// function restores the default.
void SetPointerInjector(std::function<void(const PointerEvent&)> injector);
void InjectPointerEvent(const PointerEvent& event);

/// Whether the mouse is over this (interactable) button now: its hover look.
bool IsHovered(const Button& button);
/// Goes up each time the player uses a pointer: a press or release, a finger, the mouse
/// moved (the focus frame hides when it changes).
unsigned PointerUseCount();

/// Whether a pointer is dragging this scroll area's content now.
bool IsDragging(const ScrollRect& area);

/// Handles the queued pointer events in step 1 of each frame.
class PointerSystem final : public WorldSystem {
 public:
  PointerSystem() = default;
  /// Forgets the presses and the mouse: the next system starts afresh.
  ~PointerSystem() override;
  void SampleInput(World& world) override;
  void SceneChanged(World& world) override;
  void ObjectRemoved(World& world, GameObject& object) override;
};

}  // namespace ui
}  // namespace hw
