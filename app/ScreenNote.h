#pragma once
// A short note over the game for a few real seconds ("Screenshot saved as ..."): a screen
// text on an object of its own that outlives scene changes and goes when its time is up.
#include "platform/World.h"

#include <string>

namespace hw {

class ScreenNote {
 public:
  /// The object's name, so scripts and tests can find it.
  static constexpr const char* kObjectName = "ScreenNote";

  /// Shows `text` at the top of the screen for `seconds` of real time from `now`, in place
  /// of a note still shown. [Units: real seconds]
  void Show(World& world, const std::string& text, double now, double seconds = 3);
  /// Every frame: takes the note away once its time is up. [Units: real seconds]
  void Update(World& world, double now);

 private:
  double until_ = -1;
};

}  // namespace hw
