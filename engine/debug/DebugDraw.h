#pragma once
// The debug view's line list: backends (physics colliders, the navigation mesh, agent
// paths) add world-space lines while the view is on, and the renderer draws and clears
// them each frame. A key in the window toggles the view; headless it stays off.
#include "platform/Math.h"

#include <vector>

namespace hw::debug {

struct Line {
  Vec3 from;
  Vec3 to;
  Color color{0, 1, 0, 1};
};

/// Whether the debug view is shown. Adding lines while it is off costs nothing.
bool Enabled();
void SetEnabled(bool enabled);

/// Adds a line for the coming frame's picture.
void AddLine(Vec3 from, Vec3 to, Color color);
/// The lines added since the last Clear. [Ownership: the debug view's]
const std::vector<Line>& Lines();
/// Called by the renderer after drawing.
void Clear();

}  // namespace hw::debug
