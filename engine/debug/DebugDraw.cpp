/*
 * Keeps one process-wide switch and line list, which gathers lines while the switch is on.
 */
#include "engine/debug/DebugDraw.h"

namespace hw::debug {

namespace {
struct State {
  bool enabled = false;
  std::vector<Line> lines;
};
State& TheState() {
  static State state;
  return state;
}
}  // namespace

bool Enabled() { return TheState().enabled; }
void SetEnabled(bool enabled) {
  TheState().enabled = enabled;
  // Otherwise old lines would show when the view comes back on.
  if (!enabled) TheState().lines.clear();
}
void AddLine(Vec3 from, Vec3 to, Color color) {
  if (TheState().enabled) TheState().lines.push_back({from, to, color});
}
const std::vector<Line>& Lines() { return TheState().lines; }
void Clear() { TheState().lines.clear(); }

}  // namespace hw::debug
