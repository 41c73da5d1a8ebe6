#pragma once
// Navigation: a walkable mesh built from the scene's static geometry, and agents that
// find paths over it and walk them.
//
// The mesh. When a scene has loaded, its walkable mesh is built from every enabled,
// solid (not trigger) collider of the scene that belongs to no Rigidbody, on the
// settings' `includeLayers`. The settings are the scene's own (NavMeshSettings below,
// written in the scene file's "settings": {"navigation": {...}}); a scene that says
// nothing gets the defaults. Surfaces steeper than `maxSlope` are not walkable; steps
// up to `stepHeight` are climbed; nothing walkable remains closer than `agentRadius`
// to a wall or under a ceiling lower than `agentHeight`. Walkable surfaces face up:
// their triangles run counter-clockwise seen from above. A scene without walkable
// geometry has no mesh, and agents there are never on it.
// Cost: a cold build takes from a few milliseconds to a few hundred for a large level,
// once per scene load; the result is kept on disk, keyed by the geometry and the
// settings, so loading the same scene again skips the build. Queries and agent updates
// are cheap.
//
// Agents. Each enabled NavMeshAgent moves once per frame, after the per-frame calls and
// timed sequences (frame steps 3 and 4) and before the late per-frame calls, by the
// scaled frame time: it stands still at time scale 0. It moves its object's transform
// (position on the mesh plus `baseOffset`; yaw toward its motion when `updateRotation`)
// and steers around other agents. Moving the object's transform from code between
// updates moves the agent there (as Warp does, but keeping the path); moved where no
// mesh lies within its height, it is off the mesh.
#include "platform/Geometry.h"
#include "platform/Layers.h"
#include "platform/Object.h"
#include "platform/Registry.h"

#include <optional>
#include <vector>

namespace hw {

/// A scene's navigation settings: the scene file's "settings": {"navigation": {...}},
/// with these key names. Read when the mesh is built.
struct NavMeshSettings {
  /// How close to walls agents may come. [Units: world units] [Limit: > 0]
  float agentRadius = 0.5f;
  /// Lowest ceiling agents pass under. [Units: world units] [Limit: > 0]
  float agentHeight = 2;
  /// Highest step agents climb. [Units: world units] [Limit: >= 0]
  float stepHeight = 0.4f;
  /// Steepest walkable surface. [Units: degrees] [Limit: 0 to 89]
  float maxSlope = 45;
  /// Layers whose colliders make up the walkable geometry (bit value in scene data).
  LayerMask includeLayers = LayerMask::Everything();

  bool operator==(const NavMeshSettings&) const = default;
};

/// A point found on the walkable mesh.
struct NavMeshHit {
  /// The point on the mesh. [Units: world units]
  Vec3 position{0};
  /// Distance from the point asked about. [Units: world units]
  float distance = 0;
};

/// The walkable mesh of a running World. Reached through NavMeshOf(world()).
class NavMesh {
 public:
  virtual ~NavMesh() = default;

  /// Whether the current scene has a built mesh.
  virtual bool isBuilt() const = 0;
  /// The point of the mesh nearest to `source`, if one lies within `maxDistance` of it.
  /// [Units: world units] [Limit: >= 0]
  virtual std::optional<NavMeshHit> SamplePosition(Vec3 source, float maxDistance) const = 0;
  /// The corners of the shortest walkable path from `from` to `to`, both included, each
  /// first moved to the nearest point of the mesh; empty when either has no mesh point
  /// nearby. When `to` cannot be reached the path ends at the reachable point nearest to
  /// it. Cost: a path search; fine a few times per frame, not per agent per frame.
  virtual std::vector<Vec3> CalculatePath(Vec3 from, Vec3 to) const = 0;
};

/// The walkable mesh of `world`. Until a backend is set, a stand-in answers: never
/// built, no points, no paths.
NavMesh& NavMeshOf(World& world);
/// Engine and tests: makes `navMesh` the mesh service of `world` (null: back to the
/// stand-in). Not owning: the caller keeps it alive and unsets it before either goes
/// away. (World.h has no slot for it, hence the free accessor.)
void SetNavMesh(World& world, NavMesh* navMesh);

/// A character that walks the walkable mesh to a destination.
///
/// When it is enabled (and its object active), the agent is placed on the nearest point
/// of the mesh within `height` of its position; if there is none it is not on the mesh
/// (isOnNavMesh false) and does nothing until Warp puts it on, or it is enabled again.
/// While a scene loads, its mesh is built as its first agent is enabled, so components
/// may ask isOnNavMesh as soon as they are enabled themselves (also before the agent's
/// own turn comes). While disabled it neither moves nor keeps a path. The public
/// fields are read at every update, so a change applies from the next one.
/// How carefully an agent steers round the agents near it. Every level keeps agents
/// apart (they push off their neighbours); the avoidance levels also look ahead at the
/// neighbours' motion, at a cost per agent and frame that grows with the level.
enum class ObstacleAvoidanceType {
  NoObstacleAvoidance = 0,
  LowQualityObstacleAvoidance = 1,
  MedQualityObstacleAvoidance = 2,
  GoodQualityObstacleAvoidance = 3,
  HighQualityObstacleAvoidance = 4,
};

class NavMeshAgent : public Component {
 public:
  /// For steering around other agents. [Units: world units] [Limit: > 0]
  float radius = 0.5f;
  /// [Units: world units] [Limit: > 0]
  float height = 2;
  /// Height of the object's origin above the mesh surface; may be negative.
  /// [Units: world units]
  float baseOffset = 0;
  /// Top speed along the path. [Units: world units / s] [Limit: >= 0]; 0 stands still.
  float speed = 3.5f;
  /// How fast it reaches `speed` and brakes. [Units: world units / s²] [Limit: > 0]
  float acceleration = 8;
  /// How fast it turns toward its motion. [Units: degrees / s] [Limit: >= 0]
  float angularSpeed = 120;
  /// It stops this far short of the destination. [Units: world units] [Limit: >= 0]
  float stoppingDistance = 0;
  /// It slows down on the last stretch so as to stop at the destination.
  bool autoBraking = true;
  /// It turns its object (yaw only) toward where it moves.
  bool updateRotation = true;
  /// Steering round other agents; a crowd's far members can do with less.
  ObstacleAvoidanceType obstacleAvoidanceType = ObstacleAvoidanceType::LowQualityObstacleAvoidance;
  /// Beyond this distance from the main camera the agent steers every second frame,
  /// beyond twice it every fourth, and in between goes on at its velocity along the mesh
  /// (meanwhile the others do not steer round it); 0 (or less) steers every frame. For
  /// crowds: a far agent's steering is most of its cost. [Units: world units]
  float reducedRateDistance = 0;

  /// Asks for a path to the point of the mesh nearest to `target`. The path is made at
  /// the next update (pathPending until then); an unreachable target gives a path to the
  /// reachable point nearest to it. Returns false, keeping the old path, when the agent
  /// is not on the mesh or no point of the mesh lies near `target`. Does not resume a
  /// stopped agent. A target a short way along the mesh from the current one (a chased
  /// player who moved a little) moves the end of the path there at once instead of
  /// planning anew; one that moved further, or round a wall, gets a new path.
  bool SetDestination(Vec3 target);
  /// The destination asked for last, moved onto the mesh. [Units: world units]
  Vec3 destination() const { return destination_; }
  /// Drops the path: the agent brakes to a halt where it is.
  void ResetPath();

  /// A stopped agent keeps its path but does not move: its velocity is zero at once.
  bool isStopped() const { return stopped_; }
  void SetStopped(bool stopped);
  void Stop() { SetStopped(true); }
  void Resume() { SetStopped(false); }

  /// It has a path to follow (also a partial one, and also while stopped). Arriving
  /// (within `stoppingDistance` of the destination) ends the path.
  bool hasPath() const;
  /// A path was asked for and is not made yet.
  bool pathPending() const;
  /// It stands on the walkable mesh (see the class comment).
  bool isOnNavMesh() const;
  /// Distance left along the path; 0 without a path; the straight-line distance to the
  /// destination while pathPending. [Units: world units]
  float remainingDistance() const;
  /// Current velocity; zero off the mesh. [Units: world units / s]
  Vec3 velocity() const;
  /// The corners of the current path, from the agent's position to its end; empty
  /// without a path. For debug drawing. Cost: a path walk.
  std::vector<Vec3> pathCorners() const;

  /// Moves the agent to the point of the mesh nearest to `position` at once, dropping its
  /// path. Returns false, leaving it where it was, when no point of the mesh lies within
  /// its height of `position`.
  bool Warp(Vec3 position);

  void OnEnable() override;
  void OnDisable() override;

  static void Describe(ComponentType<NavMeshAgent>& type);

 private:
  friend class NavigationSystem;
  // Kept by the navigation backend (engine/navigation).
  int slot_ = -1;  // the agent's place in the crowd; -1 while not on the mesh
  bool registered_ = false;  // the backend knows it (it is enabled)
  bool stopped_ = false;
  bool following_ = false;  // a destination was set and not yet reached or dropped
  Vec3 destination_{0};
  Vec3 placedPosition_{0};  // the transform position written at the last update
  int steerEvery_ = 1;  // this frame: it steers one frame in this many
};

}  // namespace hw
