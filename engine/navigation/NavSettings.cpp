/*
 * Reads the "navigation" object of a scene's settings into NavMeshSettings: it starts from the
 * defaults and overwrites a field only when its value passes the checks. One table drives the
 * float keys, and the layer mask is handled apart. SceneNavMeshSettings wraps the reader in a
 * callback that looks up the active scene each time it is called.
 */
#include "engine/navigation/NavSettings.h"

#include "engine/content/ContentLibrary.h"
#include "platform/Log.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <string>

namespace hw {

namespace {

// Ties a JSON key to the member it sets and to its range, so another float setting needs only a
// table row. With `minIncluded` false the minimum itself is refused: an agentRadius of 0 is an
// error, a stepHeight of 0 is fine.
struct FloatKey {
  const char* name;
  float NavMeshSettings::*field;
  float min;
  float max;
  bool minIncluded;
};

constexpr FloatKey kFloatKeys[] = {
    {"agentRadius", &NavMeshSettings::agentRadius, 0, 50, false},
    {"agentHeight", &NavMeshSettings::agentHeight, 0, 100, false},
    {"stepHeight", &NavMeshSettings::stepHeight, 0, 50, true},
    {"maxSlope", &NavMeshSettings::maxSlope, 0, 89, true},
};

}  // namespace

NavMeshSettings ReadNavMeshSettings(const nlohmann::json* sceneSettings, std::string_view sceneFile) {
  NavMeshSettings out;
  if (!sceneSettings || !sceneSettings->is_object()) return out;
  const auto nav = sceneSettings->find("navigation");
  if (nav == sceneSettings->end()) return out;
  if (!nav->is_object()) {
    log::Error(
        "{}: settings: \"navigation\" must be an object of agentRadius, agentHeight, stepHeight, maxSlope and "
        "includeLayers; using the defaults",
        sceneFile);
    return out;
  }
  for (const auto& [key, value] : nav->items()) {
    bool known = false;
    for (const FloatKey& k : kFloatKeys) {
      if (key != k.name) continue;
      known = true;
      const bool number = value.is_number();
      const double v = number ? value.get<double>() : 0;
      // Compared as a double, before narrowing: 50.0000001 would round to 50 as a float and slip
      // past the limit.
      const bool inRange = number && std::isfinite(v) && v <= k.max && (k.minIncluded ? v >= k.min : v > k.min);
      if (!inRange) {
        log::Error("{}: settings: navigation.{}: must be a number {} {} and at most {}; using {}", sceneFile, key,
                   k.minIncluded ? "from" : "above", k.min, k.max, out.*k.field);
      } else {
        out.*k.field = static_cast<float>(v);
      }
    }
    if (key == "includeLayers") {
      known = true;
      // Read as 64 bits, so 4294967295 is refused instead of wrapping to -1. A value written as
      // 1.0 is not an integer here.
      if (value.is_number_integer() && value.get<long long>() >= INT32_MIN && value.get<long long>() <= INT32_MAX) {
        out.includeLayers = LayerMask::FromValue(static_cast<int>(value.get<long long>()));
      } else {
        log::Error("{}: settings: navigation.includeLayers: must be a layer mask (a 32-bit integer); using every layer",
                   sceneFile);
      }
    }
    if (!known) log::Error("{}: settings: navigation: unknown key \"{}\"", sceneFile, key);
  }
  return out;
}

// The callback keeps a reference to `content`, which must outlive it. An exception while reading
// gives the defaults, so the scene can still get a mesh.
NavigationSystem::SettingsSource SceneNavMeshSettings(ContentLibrary& content) {
  return [&content](World& world) {
    const std::string& scene = world.ActiveScene();
    const std::string file = "content/scenes/" + scene + ".json";
    try {
      return ReadNavMeshSettings(content.SceneSettings(scene), file);
    } catch (const std::exception& e) {
      log::Error("{}: cannot read the navigation settings: {}", file, e.what());
      return NavMeshSettings{};
    }
  };
}

}  // namespace hw
