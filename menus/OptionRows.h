#pragma once
// The rows of the options screen's setting pages: one table, one piece of code per kind of
// row (a number stepped within its limits, a switch, a choice among names).
#include "platform/Settings.h"

#include <functional>
#include <string>
#include <vector>

namespace hw {

class OptionsMenu;

enum class OptionPage { Look = 0, Sound = 1, Display = 2, Controls = 3, Touch = 4 };
inline constexpr int kOptionPages = 5;

struct OptionRow {
  /// The row's object name ("FieldOfView").
  std::string name;
  std::string label;
  OptionPage page;
  /// The value as shown ("90°", "80 %", "On").
  std::function<std::string(const OptionsMenu&, const GameSettings&)> show;
  /// One step down (-1) or up (+1); the settings are then applied.
  std::function<void(OptionsMenu&, GameSettings&, int direction)> step;
};

/// Every row, page by page.
const std::vector<OptionRow>& OptionRows();

}  // namespace hw
