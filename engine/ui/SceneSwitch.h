#pragma once
// A small content helper: writes one progress key and changes scene, so that scene
// data can bind a button to "remember this and go there" without a game component.
#include "platform/Object.h"
#include "platform/Registry.h"

#include <string>

namespace hw {

class SceneSwitch : public Component {
 public:
  /// Progress key written by Go; empty: no key is written.
  std::string key;
  /// The value written under `key`.
  int value = 0;
  /// The scene Go asks for (loaded at the end of the frame).
  std::string scene;

  /// Writes `key` (when set), then asks for `scene`. An empty scene is logged as an error.
  void Go();

  static void Describe(ComponentType<SceneSwitch>& type);
};

}  // namespace hw
