#pragma once
// Engine-side helpers both renderers share: the quality presets' costs, scene render
// settings, camera order and the image effects' per-picture calls.
#include "platform/Render.h"

#include <nlohmann/json_fwd.hpp>

#include <span>
#include <string>
#include <vector>

namespace hw::render {

/// What a quality preset spends.
struct QualityCosts {
  /// Fraction of the screen's pixels the 3D picture is drawn at. [Limit: 0 to 1]
  float renderScale = 1;
  /// Lights that light one drawn object at most (the nearest and brightest first).
  int maxLights = 8;
  /// Whether cameras' image effects run.
  bool imageEffects = true;
  /// Whether fog and specular highlights are computed per pixel (else per vertex).
  bool perPixelLighting = true;
  /// Side of the sun's shadow map in pixels; 0 draws no shadows.
  int shadowMapSize = 1536;
  /// Shadow samples per pixel across one side of the filter (1: the hardware's 2×2 only).
  int shadowFilter = 2;
  /// How far from the camera shadows reach. [Units: world units]
  float shadowDistance = 60;
};
QualityCosts CostsOf(int qualityLevel);

/// Every shader name the engine ships.
std::span<const std::string> ShaderNames();

/// Resets the world's RenderSettings and applies the scene's "render" settings
/// (ambientLight, fog, fogColor, fogMode, fogDensity, fogStartDistance, fogEndDistance);
/// bad values are logged naming the scene and the key, and left at their defaults.
void ApplySceneRenderSettings(World& world, const nlohmann::json* sceneSettings, const std::string& sceneName);

/// Applies the scene's render settings when the world's active scene is not
/// `appliedScene` (and then remembers it there).
void ApplySceneSettingsIfChanged(World& world, std::string& appliedScene);

/// Enabled cameras on active objects, lowest depth first (scene order among equals).
std::vector<Camera*> CamerasInOrder(World& world);

/// Makes missing effect materials, switches off effects without a camera or with an
/// unsupported shader (logged once), and runs OnRenderImage of the others.
void PrepareImageEffects(World& world);

}  // namespace hw::render
