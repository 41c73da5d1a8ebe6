#pragma once
// The navigation settings a scene file writes:
//
//   "settings": { "navigation": { "agentRadius": 0.4, "agentHeight": 1.8,
//                                 "stepHeight": 0.3, "maxSlope": 40,
//                                 "includeLayers": -1 } }
//
// Every key is optional; a missing one keeps its default (NavMeshSettings).
#include "engine/navigation/NavigationSystem.h"

#include <nlohmann/json_fwd.hpp>

#include <string_view>

namespace hw {

class ContentLibrary;

/// The settings in `sceneSettings` (the scene's "settings" object; null: defaults).
/// A bad value (wrong type, out of range, unknown key) logs one error naming
/// `sceneFile` and the key, and keeps that key's default. Never throws.
NavMeshSettings ReadNavMeshSettings(const nlohmann::json* sceneSettings, std::string_view sceneFile);

/// The settings source for NavigationSystem: the running scene's file in `content`.
NavigationSystem::SettingsSource SceneNavMeshSettings(ContentLibrary& content);

}  // namespace hw
