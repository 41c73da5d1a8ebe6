#pragma once
// The game's navigation backend: meshes baked from the static colliders of each loaded
// scene, with the scene file's navigation settings, cached under the user's cache folder.
#include "engine/navigation/NavigationSystem.h"

#include <memory>

namespace hw {

class ContentLibrary;

/// Every static collider's triangles on `layers` (engine/physics/StaticGeometry.h says
/// which count), in world space and scene order. Objects of a scene still being
/// activated count as they will be once it runs, so the mesh can be built while agents
/// are enabled. Cost: walks every object once.
NavGeometry StaticNavGeometry(World& world, LayerMask layers);

/// A NavigationSystem serving `world` as the game runs it. Keep it while the world runs
/// and let it go before the world (and `content`) do.
std::unique_ptr<WorldSystem> StartNavigation(World& world, ContentLibrary& content);

}  // namespace hw
