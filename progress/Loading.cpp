#include "progress/Loading.h"

#include "platform/PrefStore.h"
#include "platform/SceneLoader.h"

#include <array>

namespace hw {

std::string_view Loading::Route(int map, int endLevel) {
  static constexpr std::array<std::string_view, 3> kLevelScenes = {"City", "Town", "Hospital"};
  if (map < 0 || map > 2) return {};
  // Only exactly 1 means "the level is over": any other value (re)starts the map's level.
  if (endLevel == 1) return "Menu";
  return kLevelScenes[static_cast<size_t>(map)];
}

void Loading::Start() {
  const std::string_view next = Route(Prefs().GetInt("Map"), Prefs().GetInt("EndLevel"));
  if (!next.empty()) Scenes().LoadScene(next);
}

void Loading::Describe(ComponentType<Loading>&) {}

HW_REGISTER_COMPONENT(Loading);

}  // namespace hw
