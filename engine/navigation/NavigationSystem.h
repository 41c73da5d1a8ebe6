#pragma once
// The navigation backend of a World: builds the scene's walkable mesh when a scene has
// loaded (from the disk cache when the same geometry and settings were baked before),
// answers the NavMesh queries, and moves the NavMeshAgents on a DetourCrowd once per
// frame (WorldSystem::Advance). Detour is included only by NavigationSystem.cpp.
#include "engine/navigation/NavMeshBaker.h"
#include "engine/navigation/NavMeshCache.h"
#include "platform/Navigation.h"
#include "platform/World.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace hw {

class NavigationSystem final : public WorldSystem, public NavMesh {
 public:
  /// The walkable triangles of the running scene on `layers`, in world space.
  using GeometrySource = std::function<NavGeometry(World&, LayerMask layers)>;
  /// The running scene's settings (see NavMeshSettings).
  using SettingsSource = std::function<NavMeshSettings(World&)>;

  struct Options {
    /// Required: where the triangles come from.
    GeometrySource geometry;
    /// Null: every scene gets the default settings.
    SettingsSource settings;
    /// Where baked meshes are kept; empty keeps none (every load bakes).
    std::filesystem::path cacheDir;
    /// The most the kept meshes may hold together (NavMeshCache). [Units: bytes]
    uintmax_t cacheLimitBytes = kNavMeshCacheLimit;
    /// Agents walking at once; more are left off the mesh, with an error. [Limit: >= 1]
    int maxAgents = 512;
  };

  /// How the current mesh came to be.
  enum class MeshSource { None, Baked, Cache };
  struct BuildReport {
    MeshSource source = MeshSource::None;
    /// Time the build (or the cache load) took. [Units: real milliseconds]
    double milliseconds = 0;
    int polygons = 0;
    /// Why there is no mesh, or why a cache file was passed over; empty otherwise.
    std::string note;
  };

  /// Adds itself to `world` as a system and as its NavMesh. Make it after the world and
  /// let it go before the world does.
  NavigationSystem(World& world, Options options);
  ~NavigationSystem() override;
  NavigationSystem(const NavigationSystem&) = delete;
  NavigationSystem& operator=(const NavigationSystem&) = delete;

  // ---- WorldSystem ----
  void Advance(World& world, float deltaTime) override;
  void SceneChanged(World& world) override;
  void ObjectRemoved(World& world, GameObject& object) override;

  // ---- NavMesh ----
  bool isBuilt() const override;
  std::optional<NavMeshHit> SamplePosition(Vec3 source, float maxDistance) const override;
  std::vector<Vec3> CalculatePath(Vec3 from, Vec3 to) const override;

  /// Builds the mesh for the scene now running, from the cache or by baking, and places
  /// every enabled agent on it. Returns whether there is a mesh. SceneChanged builds
  /// too, as does the first agent enabled while a scene is being activated (so that
  /// components can ask isOnNavMesh as they are enabled); a build that finds the
  /// geometry and settings of the current mesh keeps it.
  bool Rebuild();
  const BuildReport& lastBuild() const { return report_; }
  /// Agents on the mesh now.
  int activeAgentCount() const;

  // ---- for NavMeshAgent ----
  void AddAgent(NavMeshAgent& agent);
  void RemoveAgent(NavMeshAgent& agent);
  bool SetDestination(NavMeshAgent& agent, Vec3 target);
  void ResetPath(NavMeshAgent& agent);
  void SetStopped(NavMeshAgent& agent, bool stopped);
  bool Warp(NavMeshAgent& agent, Vec3 position);
  bool HasPath(const NavMeshAgent& agent) const;
  bool PathPending(const NavMeshAgent& agent) const;
  float RemainingDistance(const NavMeshAgent& agent) const;
  Vec3 Velocity(const NavMeshAgent& agent) const;
  std::vector<Vec3> PathCorners(const NavMeshAgent& agent) const;

  /// The system serving `world`'s agents, or null when none is set.
  static NavigationSystem* Of(World& world);

 private:
  struct Runtime;
  struct Source {
    NavGeometry geometry;
    NavMeshSettings settings;
    uint64_t hash = 0;
  };
  Source Collect() const;
  bool Build(const Source& source);
  /// Builds unless the current mesh came from the same geometry and settings.
  bool BuildIfChanged();
  /// Whether a scene is being activated and nothing was built for it yet.
  bool SceneBeingActivated() const;
  bool Place(NavMeshAgent& agent, Vec3 position, bool keepPath);
  void Unplace(NavMeshAgent& agent);
  void PushParams(NavMeshAgent& agent);
  void FinishAgent(NavMeshAgent& agent, float deltaTime);
  void DrawDebug() const;

  World& world_;
  Options options_;
  NavMeshCache cache_;
  std::unique_ptr<Runtime> rt_;
  std::vector<NavMeshAgent*> agents_;
  BuildReport report_;
  bool built_ = false;     // a build ran (it may have found nothing walkable)
  uint64_t meshHash_ = 0;  // of the source the last build used
  int scenesChanged_ = 0;  // SceneChanged calls so far
  // The last build made while a scene was being activated: SceneChanged calls so far
  // and the frame then.
  int earlyBuildScenes_ = -1;
  long earlyBuildFrame_ = -1;
};

}  // namespace hw
