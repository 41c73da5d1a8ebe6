#pragma once
// The loading router of the scene "Loading": every road into and out of a level passes
// through it. When the scene starts it reads "Map" and "EndLevel" and loads either the
// map's gameplay scene or the map selection "Menu".
#include "platform/Object.h"
#include "platform/Registry.h"

#include <string_view>

namespace hw {

class Loading : public Component {
 public:
  void Start() override;

  /// The scene the router goes to for these keys; empty for a "Map" outside 0 to 2,
  /// where it loads nothing and the player stays in "Loading".
  static std::string_view Route(int map, int endLevel);

  static void Describe(ComponentType<Loading>& type);
};

}  // namespace hw
