/*
 * Gives a world its navigation mesh and moves agents over it with Detour's crowd. Collect gathers
 * settings, geometry and their hash; Build turns them into a Runtime, from the cache or by a bake,
 * and places the agents on it. Path queries and agent calls go through that Runtime and give empty
 * or false answers while there is none. Each frame Advance hands the agents' settings to the
 * crowd, steps it, and FinishAgent writes the results to the transforms. An agent's slot_ is an
 * index into the current crowd, so it has to be cleared whenever the Runtime is replaced.
 */
#include "engine/navigation/NavigationSystem.h"

#include "engine/debug/DebugDraw.h"
#include "platform/Log.h"

#include <recastnavigation/DetourAlloc.h>
#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace hw {

namespace {

// Detour's objects come from its own allocator and must go back through the matching dtFree
// function; a plain delete would bypass it.
template <class T, void (*Free)(T*)>
struct DetourFree {
  void operator()(T* p) const { Free(p); }
};
using NavMeshPtr = std::unique_ptr<dtNavMesh, DetourFree<dtNavMesh, dtFreeNavMesh>>;
using QueryPtr = std::unique_ptr<dtNavMeshQuery, DetourFree<dtNavMeshQuery, dtFreeNavMeshQuery>>;
using CrowdPtr = std::unique_ptr<dtCrowd, DetourFree<dtCrowd, dtFreeCrowd>>;

constexpr unsigned short kWalkFlag = 1;  // as the baker sets it
constexpr int kQueryNodes = 4096;
// Caps both the polygons of a path and its corners; CalculatePath and StraightPath size their
// buffers by it.
constexpr int kMaxPathPolys = 1024;
// How far off the mesh a destination or a path end may lie. [Units: world units]
const float kTargetExtents[3] = {5, 10, 5};
// Half sizes, as Detour takes them: the box is 4 wide, 8 high and 4 deep, centred on the point.
const float kPathExtents[3] = {2, 4, 2};
// Within this of its destination (beyond the stopping distance) an agent has arrived.
constexpr float kArriveSlack = 0.1f;
// A transform moved further than this since the last update was moved by code.
constexpr float kMovedByCode = 1e-3f;

// Detour takes a pointer to three floats, so this relies on x, y and z lying next to each other in
// Vec3.
const float* F(const Vec3& v) { return &v.x; }
Vec3 V(const float* f) { return {f[0], f[1], f[2]}; }

// Rounds up to a multiple of 4, the alignment of Detour's arrays within a tile: 13 gives 16, and
// 16 stays 16.
int Align4(int x) { return (x + 3) & ~3; }

// The way left to the end of the agent's path when the end is among its next corners
// (then they are the whole way); none while the end is further off.
std::optional<float> WayLeftInSight(const dtCrowdAgent& ca) {
  // The crowd keeps just the next few corners, so the last one is the path's end only when it
  // carries the end flag.
  if (ca.ncorners == 0 || (ca.cornerFlags[ca.ncorners - 1] & DT_STRAIGHTPATH_END) == 0) return std::nullopt;
  float left = dtVdist(ca.npos, &ca.cornerVerts[0]);
  for (int i = 1; i < ca.ncorners; ++i) left += dtVdist(&ca.cornerVerts[(i - 1) * 3], &ca.cornerVerts[i * 3]);
  return left;
}

// The agent's height above the mesh; a non-finite value counts as 0.
Vec3 Lift(const NavMeshAgent& agent) { return Vec3(0, std::isfinite(agent.baseOffset) ? agent.baseOffset : 0.0f, 0); }

// Copies the value out because `offset` need not be aligned for T. The caller must know that
// offset + sizeof(T) lies within the data.
template <class T>
T ReadAt(const NavMeshData& data, size_t offset) {
  T value;
  std::memcpy(&value, data.data() + offset, sizeof value);
  return value;
}

// Whether the tile data is laid out as its own header says, every index in it points
// inside its arrays and every position lies inside the tile's bounds, so that Detour,
// which follows them unchecked, stays inside the buffer and finds what it looks for
// (its closest-point search reads a null pointer for a polygon whose detail mesh has no
// boundary edge, a case found by fuzzing the cache file). Our bakes have one tile and
// no off-mesh links; anything else is refused.
bool TileDataIsSound(const NavMeshData& data) {
  if (data.size() < sizeof(dtMeshHeader)) return false;
  const auto h = ReadAt<dtMeshHeader>(data, 0);
  if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION) return false;
  // Bounding the counts first keeps the size sums below within an int: 16777216 vertices of 12
  // bytes make 201326592.
  const int counts[] = {h.polyCount,       h.vertCount,      h.maxLinkCount, h.detailMeshCount,
                        h.detailVertCount, h.detailTriCount, h.bvNodeCount,  h.offMeshConCount};
  for (int c : counts) {
    if (c < 0 || c > (1 << 24)) return false;
  }
  // The polygon loop below reads the detail mesh of the same index, so there must be one for each
  // polygon.
  if (h.polyCount == 0 || h.offMeshConCount != 0 || h.detailMeshCount != h.polyCount) return false;
  for (float f : {h.walkableHeight, h.walkableRadius, h.walkableClimb}) {
    if (!std::isfinite(f) || f < 0) return false;
  }
  for (int i = 0; i < 3; ++i) {
    if (!std::isfinite(h.bmin[i]) || !std::isfinite(h.bmax[i]) || h.bmin[i] > h.bmax[i]) return false;
  }
  if (!std::isfinite(h.bvQuantFactor) || h.bvQuantFactor <= 0) return false;
  // The offsets follow the order in which Detour lays out a tile, each array starting where the
  // one before it ends: 5 vertices take 60 bytes, so the polygons start 60 bytes after vertsAt.
  const size_t vertsAt = static_cast<size_t>(Align4(static_cast<int>(sizeof(dtMeshHeader))));
  const size_t polysAt = vertsAt + static_cast<size_t>(Align4(12 * h.vertCount));
  const size_t linksAt = polysAt + static_cast<size_t>(Align4(static_cast<int>(sizeof(dtPoly)) * h.polyCount));
  const size_t detailAt = linksAt + static_cast<size_t>(Align4(static_cast<int>(sizeof(dtLink)) * h.maxLinkCount));
  const size_t detailVertsAt =
      detailAt + static_cast<size_t>(Align4(static_cast<int>(sizeof(dtPolyDetail)) * h.detailMeshCount));
  const size_t detailTrisAt = detailVertsAt + static_cast<size_t>(Align4(12 * h.detailVertCount));
  const size_t bvAt = detailTrisAt + static_cast<size_t>(Align4(4 * h.detailTriCount));
  const size_t end = bvAt + static_cast<size_t>(Align4(static_cast<int>(sizeof(dtBVNode)) * h.bvNodeCount));
  // Neither shorter nor longer will do. From here on, a read by an index below its count stays
  // inside the buffer.
  if (end != data.size()) return false;

  // Recast places every vertex on the tile's grid inside its bounds; a little slack for
  // rounding.
  auto inside = [&](size_t at) {
    const auto v = ReadAt<std::array<float, 3>>(data, at);
    for (int i = 0; i < 3; ++i) {
      const float slack = 1e-3f * std::max(1.0f, h.bmax[i] - h.bmin[i]);
      if (!std::isfinite(v[i]) || v[i] < h.bmin[i] - slack || v[i] > h.bmax[i] + slack) return false;
    }
    return true;
  };
  for (int v = 0; v < h.vertCount; ++v) {
    if (!inside(vertsAt + static_cast<size_t>(v) * 12)) return false;
  }
  for (int v = 0; v < h.detailVertCount; ++v) {
    if (!inside(detailVertsAt + static_cast<size_t>(v) * 12)) return false;
  }

  for (int p = 0; p < h.polyCount; ++p) {
    const auto poly = ReadAt<dtPoly>(data, polysAt + static_cast<size_t>(p) * sizeof(dtPoly));
    // The corner count must be checked before the loop below uses it to index the fixed arrays of
    // dtPoly.
    if (poly.vertCount < 3 || poly.vertCount > DT_VERTS_PER_POLYGON || poly.getType() != DT_POLYTYPE_GROUND)
      return false;
    for (int j = 0; j < poly.vertCount; ++j) {
      if (poly.verts[j] >= h.vertCount) return false;
      const unsigned short n = poly.neis[j];
      // Neighbours are stored one higher than their index, with 0 for an outer edge: of 10
      // polygons, 10 names the last and 11 is refused. The flag marks edges that lead to another
      // tile.
      if (n != 0 && (n & DT_EXT_LINK) == 0 && n - 1 >= h.polyCount) return false;
    }
    const auto pd = ReadAt<dtPolyDetail>(data, detailAt + static_cast<size_t>(p) * sizeof(dtPolyDetail));
    // Added in 64 bits, as a base near the top of the 32-bit range would wrap round to a small sum
    // and pass.
    if (pd.triCount == 0 || static_cast<long long>(pd.vertBase) + pd.vertCount > h.detailVertCount ||
        static_cast<long long>(pd.triBase) + pd.triCount > h.detailTriCount)
      return false;
    bool boundary = false;
    for (int t = 0; t < pd.triCount; ++t) {
      const size_t at = detailTrisAt + (static_cast<size_t>(pd.triBase) + static_cast<size_t>(t)) * 4;
      for (int k = 0; k < 3; ++k) {
        // A detail triangle numbers the polygon's own corners first and its extra vertices after
        // them: with 4 corners and 2 extras, 0 to 5 are valid. The fourth byte holds the edge
        // flags.
        if (data[at + static_cast<size_t>(k)] >= poly.vertCount + pd.vertCount) return false;
        boundary = boundary || (dtGetDetailTriEdgeFlags(data[at + 3], k) & DT_DETAIL_EDGE_BOUNDARY) != 0;
      }
    }
    if (!boundary) return false;
  }
  // A node's i is a polygon index in a leaf, or minus the number of nodes to skip: node 3 with -4
  // leads to node 7, which may be one past the last node.
  for (int b = 0; b < h.bvNodeCount; ++b) {
    const auto node = ReadAt<dtBVNode>(data, bvAt + static_cast<size_t>(b) * sizeof(dtBVNode));
    if (node.i >= h.polyCount) return false;
    // Negative: an escape over a subtree, which must land inside the tree.
    if (node.i < 0 && static_cast<long long>(b) - node.i > h.bvNodeCount) return false;
    for (int i = 0; i < 3; ++i) {
      if (node.bmin[i] > node.bmax[i]) return false;
    }
  }
  return true;
}

// Kept inside a function so that it exists at first use, whatever the order of static
// initialisation. The map owns nothing: an entry must be taken out before its NavMesh is
// destroyed.
std::unordered_map<const World*, NavMesh*>& NavMeshServices() {
  static std::unordered_map<const World*, NavMesh*> services;
  return services;
}

// Answers for a world without a navigation backend: nothing is walkable.
class NoNavMesh final : public NavMesh {
 public:
  bool isBuilt() const override { return false; }
  std::optional<NavMeshHit> SamplePosition(Vec3, float) const override { return std::nullopt; }
  std::vector<Vec3> CalculatePath(Vec3, Vec3) const override { return {}; }
};

}  // namespace

NavMesh& NavMeshOf(World& world) {
  static NoNavMesh none;
  auto it = NavMeshServices().find(&world);
  return it == NavMeshServices().end() ? static_cast<NavMesh&>(none) : *it->second;
}

void SetNavMesh(World& world, NavMesh* navMesh) {
  if (navMesh) {
    NavMeshServices()[&world] = navMesh;
  } else {
    NavMeshServices().erase(&world);
  }
}

// Null when the world has no backend or has one of another type.
NavigationSystem* NavigationSystem::Of(World& world) { return dynamic_cast<NavigationSystem*>(&NavMeshOf(world)); }

// The Detour objects of one built mesh. Members go in reverse order: the crowd and the
// query point into the mesh, the mesh into the data.
struct NavigationSystem::Runtime {
  // Detour holds pointers into this buffer, so the vector must not be resized or replaced while
  // the mesh lives.
  NavMeshData data;
  NavMeshPtr mesh;
  QueryPtr query;
  CrowdPtr crowd;
  dtQueryFilter filter;
  // Polygon edges for the debug view: the mesh's outline, then its inner edges.
  std::vector<std::pair<Vec3, Vec3>> outline;
  std::vector<std::pair<Vec3, Vec3>> inner;
  int polygons = 0;

  // Takes `bytes` when Detour accepts them; leaves them alone otherwise.
  bool Init(NavMeshData& bytes, int maxAgents, float maxAgentRadius) {
    if (!TileDataIsSound(bytes)) return false;
    data = std::move(bytes);
    mesh.reset(dtAllocNavMesh());
    // With flags 0 Detour does not take over the buffer, which the vector frees.
    if (!mesh || dtStatusFailed(mesh->init(data.data(), static_cast<int>(data.size()), 0))) {
      // Moving the vector hands the same buffer back, so it is still there while the mesh is
      // freed.
      bytes = std::move(data);
      mesh.reset();
      return false;
    }
    query.reset(dtAllocNavMeshQuery());
    crowd.reset(dtAllocCrowd());
    if (!query || dtStatusFailed(query->init(mesh.get(), kQueryNodes)) || !crowd ||
        !crowd->init(maxAgents, maxAgentRadius, mesh.get()))
      return false;
    // The queries use this filter and the crowd its own filter 0. Both have to accept the same
    // polygons, or Nearest could find a destination that agents may not walk to.
    filter.setIncludeFlags(kWalkFlag);
    filter.setExcludeFlags(0);
    crowd->getEditableFilter(0)->setIncludeFlags(kWalkFlag);
    // Set 0 is copied, changed and written back below; PushParams points agents at it through
    // obstacleAvoidanceType.
    dtObstacleAvoidanceParams avoid = *crowd->getObstacleAvoidanceParams(0);
    // The cheapest of Recast's sample settings: enough to steer round a few neighbours, and
    // avoidance is most of the crowd's cost per frame.
    avoid.velBias = 0.5f;
    avoid.adaptiveDivs = 5;
    avoid.adaptiveRings = 2;
    avoid.adaptiveDepth = 1;
    crowd->setObstacleAvoidanceParams(0, &avoid);
    CollectEdges();
    return true;
  }

  void CollectEdges() {
    const dtNavMesh& m = *mesh;
    for (int t = 0; t < m.getMaxTiles(); ++t) {
      const dtMeshTile* tile = m.getTile(t);
      // A tile slot that is not in use has no header.
      if (!tile || !tile->header) continue;
      for (int p = 0; p < tile->header->polyCount; ++p) {
        const dtPoly& poly = tile->polys[p];
        if (poly.getType() != DT_POLYTYPE_GROUND) continue;
        ++polygons;
        for (int j = 0; j < poly.vertCount; ++j) {
          const Vec3 a = V(&tile->verts[poly.verts[j] * 3]);
          const Vec3 b = V(&tile->verts[poly.verts[(j + 1) % poly.vertCount] * 3]);
          // An edge without a neighbour is outline. A shared edge turns up in both polygons and is
          // kept from the lower one: polygons 2 and 5 add theirs while p is 2, and it is skipped
          // when p is 5.
          if (poly.neis[j] == 0) {
            outline.emplace_back(a, b);
          } else if ((poly.neis[j] & DT_EXT_LINK) == 0 && poly.neis[j] - 1 > p) {
            inner.emplace_back(a, b);  // each shared edge once
          }
        }
      }
    }
  }

  // The nearest polygon to `p` within `extents`, and the point on it.
  bool Nearest(Vec3 p, const float* extents, dtPolyRef& ref, Vec3& onMesh) const {
    // Detour reports success with a ref of 0 when the box holds no polygon, so both the status and
    // the ref are tested below.
    ref = 0;
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
    float nearest[3];
    if (dtStatusFailed(query->findNearestPoly(F(p), extents, &filter, &ref, nearest)) || ref == 0) return false;
    onMesh = V(nearest);
    return true;
  }

  // Pulls a line taut through the corridor `polys` and returns its corners, both ends included.
  // `from` should lie on the first polygon and `to` on the last. An empty corridor or a failed
  // search gives an empty list.
  std::vector<Vec3> StraightPath(Vec3 from, Vec3 to, const dtPolyRef* polys, int count) const {
    std::vector<float> verts(kMaxPathPolys * 3);
    int n = 0;
    if (count <= 0 || dtStatusFailed(query->findStraightPath(F(from), F(to), polys, count, verts.data(), nullptr,
                                                             nullptr, &n, kMaxPathPolys)))
      return {};
    std::vector<Vec3> out;
    out.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) out.push_back(V(&verts[static_cast<size_t>(i) * 3]));
    return out;
  }
};

// The cache is set up from options_, as the parameter has been moved from by then.
NavigationSystem::NavigationSystem(World& world, Options options)
    : world_(world), options_(std::move(options)), cache_(options_.cacheDir, options_.cacheLimitBytes) {
  // The crowd needs room for at least one agent.
  options_.maxAgents = std::max(options_.maxAgents, 1);
  world_.AddSystem(*this);
  SetNavMesh(world_, this);
}

// Agents can outlive the system, so their slot and registration are cleared. The world must still
// exist here, since the system signs off from it.
NavigationSystem::~NavigationSystem() {
  for (NavMeshAgent* a : agents_) {
    a->slot_ = -1;
    a->registered_ = false;
  }
  SetNavMesh(world_, nullptr);
  world_.RemoveSystem(*this);
}

// ---- building ----------------------------------------------------------------------------

void NavigationSystem::SceneChanged(World&) {
  // A build made while this scene was being activated saw the same objects, as a rule;
  // checking costs a walk over the scene and a hash.
  if (earlyBuildScenes_ == scenesChanged_) {
    // Leaves the mesh and the agents' paths alone when the hash is unchanged, and only places
    // agents that are still off the mesh.
    BuildIfChanged();
  } else {
    Rebuild();
  }
  // Counted last, so agents added during an activation see the number this function compares: for
  // the third scene both are 2, and then it becomes 3.
  ++scenesChanged_;
}

bool NavigationSystem::SceneBeingActivated() const {
  // Time since the load stands at 0 until the first frame of the scene; the count and
  // frame tell one activation from the next.
  return world_.time.timeSinceLevelLoad == 0 &&
         !(earlyBuildScenes_ == scenesChanged_ && earlyBuildFrame_ == world_.time.frameCount);
}

// The settings come first because the geometry is chosen by their layer mask. Without a settings
// source the defaults apply; without a geometry source the geometry is empty and Build makes no
// mesh.
NavigationSystem::Source NavigationSystem::Collect() const {
  Source source;
  source.settings = ClampSettings(options_.settings ? options_.settings(world_) : NavMeshSettings{});
  if (options_.geometry) source.geometry = options_.geometry(world_, source.settings.includeLayers);
  source.hash = NavBakeHash(source.geometry, source.settings);
  return source;
}

// Builds even when nothing has changed, though the mesh may still come from the cache.
bool NavigationSystem::Rebuild() { return Build(Collect()); }

// The hash decides whether the present mesh still fits; built_ tells a hash that was really
// recorded from the state before the first build.
bool NavigationSystem::BuildIfChanged() {
  Source source = Collect();
  if (!built_ || source.hash != meshHash_) return Build(source);
  // The last build of this same input ended without a mesh, so trying again is pointless.
  if (!rt_) return false;
  for (NavMeshAgent* a : agents_) {
    if (a->slot_ < 0) Place(*a, a->transform().position(), false);
  }
  return true;
}

bool NavigationSystem::Build(const Source& source) {
  // The slots belong to the crowd freed on the next line; kept, they would name strangers in the
  // new one. following_ is left set so that Place can ask for the destination again at the end.
  for (NavMeshAgent* a : agents_) a->slot_ = -1;
  rt_.reset();
  report_ = {};
  // Recorded before any early return, so BuildIfChanged remembers a build that gave no mesh as
  // well.
  meshHash_ = source.hash;
  built_ = true;
  const std::string& scene = world_.ActiveScene();
  const auto start = std::chrono::steady_clock::now();
  auto elapsed = [&] {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  };
  const NavGeometry& geometry = source.geometry;
  const NavMeshSettings& settings = source.settings;
  const uint64_t hash = source.hash;
  if (geometry.empty()) {
    report_.note = "no walkable geometry";
    log::Info("navigation: scene \"{}\" has no walkable geometry, so no mesh", scene);
    return false;
  }
  // The largest agent the crowd is prepared for: twice the baked radius but at least 1, so 0.4
  // gives 1 and 0.8 gives 1.6.
  const float maxAgentRadius = std::max(settings.agentRadius * 2, 1.0f);

  std::string problem;
  // A file that passes the cache's checks must still pass Init. If it does not, rt_ stays null,
  // `problem` gets the reason and the bake below takes over.
  if (std::optional<NavMeshData> cached = cache_.Load(hash, problem)) {
    auto rt = std::make_unique<Runtime>();
    if (rt->Init(*cached, options_.maxAgents, maxAgentRadius)) {
      rt_ = std::move(rt);
      report_ = {MeshSource::Cache, elapsed(), rt_->polygons, {}};
      log::Info("navigation: scene \"{}\": mesh of {} polygons from the cache in {:.1f} ms", scene, report_.polygons,
                report_.milliseconds);
    } else {
      problem = cache_.FileFor(hash).string() + ": the mesh data inside does not hold together";
    }
  }
  if (!problem.empty()) log::Info("navigation: ignoring the cached mesh ({}); baking again", problem);

  // Reached with no mesh after a plain miss as well as after a refused file, which Store then
  // replaces under the same name.
  if (!rt_) {
    BakeResult baked = BakeNavMesh(geometry, settings);
    if (baked.droppedTriangles > 0)
      log::Error("navigation: scene \"{}\": {} triangles with bad indices or coordinates left out", scene,
                 baked.droppedTriangles);
    if (baked.data.empty()) {
      report_.note = baked.problem;
      log::Info("navigation: scene \"{}\" has no mesh: {}", scene, baked.problem);
      return false;
    }
    std::string storeProblem;
    // Taken before Init, which moves the vector away and lets Detour write its links into it. The
    // cache must get the bytes as they were baked.
    const NavMeshData copy = baked.data;
    auto rt = std::make_unique<Runtime>();
    if (!rt->Init(baked.data, options_.maxAgents, maxAgentRadius)) {
      report_.note = "Detour refused the baked data";
      log::Error("navigation: scene \"{}\": Detour refused the baked mesh", scene);
      return false;
    }
    rt_ = std::move(rt);
    // A failed store costs only a new bake next time, so it is logged and the mesh stays in use.
    if (!cache_.dir().empty() && !cache_.Store(hash, copy, storeProblem))
      log::Error("navigation: could not keep the baked mesh: {}", storeProblem);
    report_ = {MeshSource::Baked, elapsed(), rt_->polygons, problem};
    log::Info("navigation: scene \"{}\": baked {} polygons in {:.1f} ms", scene, report_.polygons,
              report_.milliseconds);
  }
  // Destinations set before this build (as a scene was activated) are asked for again.
  for (NavMeshAgent* a : agents_) Place(*a, a->transform().position(), true);
  return true;
}

// ---- queries -------------------------------------------------------------------------------

bool NavigationSystem::isBuilt() const { return rt_ != nullptr; }

// Written as a negated comparison so that NaN is refused along with negative distances.
std::optional<NavMeshHit> NavigationSystem::SamplePosition(Vec3 source, float maxDistance) const {
  if (!rt_ || !(maxDistance >= 0) || !std::isfinite(maxDistance)) return std::nullopt;
  const float extents[3] = {maxDistance, maxDistance, maxDistance};
  dtPolyRef ref;
  Vec3 onMesh;
  if (!rt_->Nearest(source, extents, ref, onMesh)) return std::nullopt;
  const float distance = glm::length(onMesh - source);
  // The search box reaches further at its corners than along its axes: with a distance of 1, a
  // point off by 1 on each axis is 1.73 away and is turned down here.
  if (distance > maxDistance) return std::nullopt;
  return NavMeshHit{onMesh, distance};
}

// Works in three steps: both ends are moved onto the mesh, findPath links their polygons into a
// corridor, and StraightPath reduces that to corners. If either end is too far from the mesh the
// result is empty.
std::vector<Vec3> NavigationSystem::CalculatePath(Vec3 from, Vec3 to) const {
  if (!rt_) return {};
  dtPolyRef startRef, endRef;
  Vec3 start, end;
  if (!rt_->Nearest(from, kPathExtents, startRef, start) || !rt_->Nearest(to, kPathExtents, endRef, end)) return {};
  std::vector<dtPolyRef> polys(kMaxPathPolys);
  int count = 0;
  const dtStatus status =
      rt_->query->findPath(startRef, endRef, F(start), F(end), &rt_->filter, polys.data(), &count, kMaxPathPolys);
  if (dtStatusFailed(status) || count == 0) return {};
  // The corridor stops short when the target cannot be reached or lies more than kMaxPathPolys
  // polygons away.
  if (polys[static_cast<size_t>(count - 1)] != endRef) {
    // Partial: end at the point of the last reached polygon nearest to the target.
    float closest[3];
    if (dtStatusSucceed(
            rt_->query->closestPointOnPoly(polys[static_cast<size_t>(count - 1)], F(end), closest, nullptr)))
      end = V(closest);
  }
  return rt_->StraightPath(start, end, polys.data(), count);
}

// ---- agents --------------------------------------------------------------------------------

void NavigationSystem::AddAgent(NavMeshAgent& agent) {
  // The flag keeps an agent that is added twice from being listed twice.
  if (!agent.registered_) {
    agents_.push_back(&agent);
    agent.registered_ = true;
  }
  // An agent enabled while its scene loads gets the mesh right away, so it can be given a
  // destination before SceneChanged runs. Noting the scene count and frame makes the agents that
  // follow skip the check: fifty of them cost one walk over the scene.
  if (SceneBeingActivated()) {
    earlyBuildScenes_ = scenesChanged_;
    earlyBuildFrame_ = world_.time.frameCount;
    BuildIfChanged();  // places this agent with the others
  }
  // Also runs after an early build that could not place the agent; without a mesh Place just
  // returns false.
  if (agent.slot_ < 0) Place(agent, agent.transform().position(), false);
}

// Takes the agent out of the crowd before it is forgotten. Calling it again for the same agent
// does nothing further.
void NavigationSystem::RemoveAgent(NavMeshAgent& agent) {
  Unplace(agent);
  agent.following_ = false;
  agent.registered_ = false;
  std::erase(agents_, &agent);
}

void NavigationSystem::ObjectRemoved(World&, GameObject& object) {
  for (NavMeshAgent* a : object.GetComponents<NavMeshAgent>()) RemoveAgent(*a);
}

int NavigationSystem::activeAgentCount() const {
  return static_cast<int>(std::count_if(agents_.begin(), agents_.end(), [](NavMeshAgent* a) { return a->slot_ >= 0; }));
}

// Moves the agent onto the nearest mesh point and gives it a new crowd slot. If no point is within
// reach it returns false with the old slot untouched, and Advance then removes the agent itself.
// With `keepPath` the old destination is asked for again, otherwise the path is dropped.
bool NavigationSystem::Place(NavMeshAgent& agent, Vec3 position, bool keepPath) {
  if (!rt_) return false;
  // The agent's own height is the reach: one 2 high is placed from up to 2 units away. The lower
  // bound keeps the box from being empty.
  const float reach = std::isfinite(agent.height) ? std::max(agent.height, 0.01f) : 2.0f;
  const float extents[3] = {reach, reach, reach};
  dtPolyRef ref;
  Vec3 onMesh;
  if (!rt_->Nearest(position, extents, ref, onMesh) || glm::length(onMesh - position) > reach) return false;
  Unplace(agent);
  // Starting values that let the agent into the crowd; PushParams puts the real ones in once the
  // slot is known.
  dtCrowdAgentParams params{};
  params.radius = 0.5f;
  params.height = 2;
  params.maxAcceleration = 8;
  params.maxSpeed = 0;
  const int slot = rt_->crowd->addAgent(F(onMesh), &params);
  // The crowd gives a negative index when its slots are all taken.
  if (slot < 0) {
    log::Error("navigation: object \"{}\": more than {} agents at once; this one stays off the mesh",
               agent.gameObject().Path(), options_.maxAgents);
    return false;
  }
  agent.slot_ = slot;
  PushParams(agent);
  // A new slot knows no target, so the stored destination has to be looked up and requested again.
  // If the mesh no longer comes near it, the agent stops following.
  if (keepPath && agent.following_) {
    dtPolyRef targetRef;
    Vec3 target;
    if (rt_->Nearest(agent.destination_, kTargetExtents, targetRef, target))
      rt_->crowd->requestMoveTarget(slot, targetRef, F(target));
    else
      agent.following_ = false;
  } else {
    agent.following_ = false;
  }
  // Remembers exactly what is written to the transform, so that Advance does not take this move
  // for one made by other code.
  agent.placedPosition_ = onMesh + Lift(agent);
  agent.transform().SetPosition(agent.placedPosition_);
  return true;
}

void NavigationSystem::Unplace(NavMeshAgent& agent) {
  if (rt_ && agent.slot_ >= 0) rt_->crowd->removeAgent(agent.slot_);
  agent.slot_ = -1;
}

// Copies the agent's public fields into the crowd. Advance calls it each frame, so a changed field
// takes effect without a setter. The agent must have a slot, and rt_ must exist.
void NavigationSystem::PushParams(NavMeshAgent& agent) {
  dtCrowdAgent* ca = rt_->crowd->getEditableAgent(agent.slot_);
  if (!ca) return;
  // NaN, infinity, zero and negative values give the fallback, so they do not get into the crowd's
  // arithmetic.
  auto positive = [](float v, float fallback) { return std::isfinite(v) && v > 0 ? v : fallback; };
  auto nonNegative = [](float v) { return std::isfinite(v) && v > 0 ? v : 0.0f; };
  dtCrowdAgentParams p = ca->params;
  p.radius = positive(agent.radius, 0.5f);
  p.height = positive(agent.height, 2.0f);
  p.maxAcceleration = positive(agent.acceleration, 8.0f);
  float top = agent.stopped_ ? 0.0f : nonNegative(agent.speed);
  const std::optional<float> left = agent.following_ ? WayLeftInSight(*ca) : std::nullopt;
  // The highest speed from which it can stop over a distance d is sqrt(2 * acceleration * d). With
  // acceleration 8, 5 units left and a stopping distance of 1, d is 4 and the cap is 8; at 0.25 it
  // is 2.
  if (agent.autoBraking && left) {
    // No faster than lets it brake to a stop at the stopping distance.
    top = std::min(top, std::sqrt(2 * p.maxAcceleration * std::max(*left - nonNegative(agent.stoppingDistance), 0.0f)));
  }
  p.maxSpeed = top;
  // These ranges grow with the agent: a radius of 0.5 gives 6 for neighbours and 15 for shortening
  // the path.
  p.collisionQueryRange = p.radius * 12;
  p.pathOptimizationRange = p.radius * 30;
  p.separationWeight = 2;
  p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                  DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
  // Both indices name the entries that Runtime::Init has set up.
  p.obstacleAvoidanceType = 0;
  p.queryFilterType = 0;
  p.userData = &agent;
  rt_->crowd->updateAgentParameters(agent.slot_, &p);
}

// The agent's fields change only after the crowd accepts the request, so a false return leaves the
// former destination in force. What is stored is the point on the mesh, not the target as given.
bool NavigationSystem::SetDestination(NavMeshAgent& agent, Vec3 target) {
  if (!rt_ || agent.slot_ < 0) return false;
  dtPolyRef ref;
  Vec3 onMesh;
  if (!rt_->Nearest(target, kTargetExtents, ref, onMesh)) return false;
  if (!rt_->crowd->requestMoveTarget(agent.slot_, ref, F(onMesh))) return false;
  agent.destination_ = onMesh;
  agent.following_ = true;
  return true;
}

// The agent keeps its slot and goes on taking part in the crowd, without a target.
void NavigationSystem::ResetPath(NavMeshAgent& agent) {
  agent.following_ = false;
  if (rt_ && agent.slot_ >= 0) rt_->crowd->resetMoveTarget(agent.slot_);
}

// The flag is kept even for an agent off the mesh; PushParams applies it once the agent is placed.
void NavigationSystem::SetStopped(NavMeshAgent& agent, bool stopped) {
  agent.stopped_ = stopped;
  if (!rt_ || agent.slot_ < 0) return;
  if (stopped) {
    // Clearing the velocities halts it at once instead of braking, and PushParams then holds its
    // top speed at 0. The target stays, so it can carry on when released.
    if (dtCrowdAgent* ca = rt_->crowd->getEditableAgent(agent.slot_)) {
      dtVset(ca->vel, 0, 0, 0);
      dtVset(ca->nvel, 0, 0, 0);
      dtVset(ca->dvel, 0, 0, 0);
    }
  }
  PushParams(agent);
}

// Drops the current path, as the agent starts afresh at the new place.
bool NavigationSystem::Warp(NavMeshAgent& agent, Vec3 position) {
  return agent.registered_ && Place(agent, position, false);  // a disabled agent stays off
}

bool NavigationSystem::PathPending(const NavMeshAgent& agent) const {
  if (!rt_ || agent.slot_ < 0 || !agent.following_) return false;
  const dtCrowdAgent* ca = rt_->crowd->getAgent(agent.slot_);
  return ca && (ca->targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
                ca->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
                ca->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH);
}

bool NavigationSystem::HasPath(const NavMeshAgent& agent) const {
  if (!rt_ || agent.slot_ < 0 || !agent.following_) return false;
  const dtCrowdAgent* ca = rt_->crowd->getAgent(agent.slot_);
  return ca && ca->targetState == DT_CROWDAGENT_TARGET_VALID;
}

// Rebuilds the whole list from the corridor's polygons, since the crowd's own corner list covers
// only the next stretch.
std::vector<Vec3> NavigationSystem::PathCorners(const NavMeshAgent& agent) const {
  if (!HasPath(agent)) return {};
  const dtCrowdAgent* ca = rt_->crowd->getAgent(agent.slot_);
  return rt_->StraightPath(V(ca->npos), V(ca->corridor.getTarget()), ca->corridor.getPath(),
                           ca->corridor.getPathCount());
}

// While the path is being searched this is the straight line to the destination, which a real path
// can exceed. After that it is the length along the corners, or 0 when the request gave no valid
// path.
float NavigationSystem::RemainingDistance(const NavMeshAgent& agent) const {
  if (!rt_ || agent.slot_ < 0 || !agent.following_) return 0;
  const dtCrowdAgent* ca = rt_->crowd->getAgent(agent.slot_);
  if (PathPending(agent)) return glm::length(agent.destination_ - V(ca->npos));
  const std::vector<Vec3> corners = PathCorners(agent);
  float total = 0;
  for (size_t i = 1; i < corners.size(); ++i) total += glm::length(corners[i] - corners[i - 1]);
  return total;
}

Vec3 NavigationSystem::Velocity(const NavMeshAgent& agent) const {
  if (!rt_ || agent.slot_ < 0) return Vec3(0);
  const dtCrowdAgent* ca = rt_->crowd->getAgent(agent.slot_);
  return ca ? V(ca->vel) : Vec3(0);
}

// ---- the frame -----------------------------------------------------------------------------

void NavigationSystem::Advance(World&, float deltaTime) {
  // The order matters: moves made by code are picked up first, then settings are pushed, the crowd
  // is stepped, and the results are written back.
  if (!rt_) return;
  // Nothing below enables or disables a component, so the list stays as it is.
  for (NavMeshAgent* a : agents_) {
    if (a->slot_ < 0) continue;
    const Vec3 now = a->transform().position();
    // The lift is taken off before placing, as Place looks for the mesh at foot level. An agent
    // moved out of reach leaves the crowd and is passed over here until something such as Warp
    // places it again.
    if (glm::length(now - a->placedPosition_) > kMovedByCode) {
      if (!Place(*a, now - Lift(*a), true)) Unplace(*a);
    }
    if (a->slot_ >= 0) PushParams(*a);
  }
  // With no time passing the crowd stands still, but moved agents have still been placed above.
  if (deltaTime > 0) rt_->crowd->update(deltaTime, nullptr);
  for (NavMeshAgent* a : agents_) {
    if (a->slot_ >= 0) FinishAgent(*a, deltaTime);
  }
  if (debug::Enabled()) DrawDebug();
}

void NavigationSystem::FinishAgent(NavMeshAgent& agent, float deltaTime) {
  dtCrowdAgent* ca = rt_->crowd->getEditableAgent(agent.slot_);
  if (!ca) return;
  if (agent.stopped_) {
    // Neighbours' separation must not set a stopped agent sliding.
    dtVset(ca->vel, 0, 0, 0);
  }
  const Vec3 position = V(ca->npos);
  if (agent.following_ && ca->targetState == DT_CROWDAGENT_TARGET_VALID) {
    // With a stopping distance of 1 the agent has arrived at 1.1 or less. The slack is needed
    // because braking brings it ever more slowly towards the exact distance.
    const float stopAt = std::isfinite(agent.stoppingDistance) ? std::max(agent.stoppingDistance, 0.0f) : 0.0f;
    const std::optional<float> left = WayLeftInSight(*ca);
    if (left && *left <= stopAt + kArriveSlack) {
      agent.following_ = false;
      // Without a target the crowd brakes it at its acceleration.
      rt_->crowd->resetMoveTarget(agent.slot_);
    }
  }
  // The new position is remembered together with the transform, which is what Advance compares
  // next frame.
  agent.placedPosition_ = position + Lift(agent);
  agent.transform().SetPosition(agent.placedPosition_);

  // Only movement along the ground sets the facing. Below 0.05 the direction means little, so the
  // agent keeps the one it has.
  const Vec3 flat(ca->vel[0], 0, ca->vel[2]);
  if (agent.updateRotation && deltaTime > 0 && glm::length(flat) > 0.05f) {
    // Yaw 0 faces along +z and 90 along +x, hence x before z.
    const float want = glm::degrees(std::atan2(flat.x, flat.z));
    const float have = agent.transform().eulerAngles().y;
    // Takes the shorter way round: from -170 to 170 is -20, not 340. At 120 degrees a second and a
    // step of 0.05 s the turn is held to 6, so the yaw becomes -176.
    const float diff = std::remainder(want - have, 360.0f);
    const float turn = std::isfinite(agent.angularSpeed) ? std::max(agent.angularSpeed, 0.0f) * deltaTime : 0.0f;
    const float yaw = have + std::clamp(diff, -turn, turn);
    // Pitch and roll are set to 0, so the agent stays upright on slopes.
    agent.transform().SetRotation(EulerToQuat({0, yaw, 0}));
  }
}

// Needs rt_, which Advance has checked.
void NavigationSystem::DrawDebug() const {
  const Color outline{0.1f, 0.9f, 1.0f, 1};
  const Color inner{0.1f, 0.5f, 0.6f, 1};
  const Color path{1.0f, 0.8f, 0.1f, 1};
  const Vec3 lift(0, 0.05f, 0);  // above the floor it lies on, so it is not hidden in it
  for (const auto& [a, b] : rt_->outline) debug::AddLine(a + lift, b + lift, outline);
  for (const auto& [a, b] : rt_->inner) debug::AddLine(a + lift, b + lift, inner);
  for (const NavMeshAgent* agent : agents_) {
    // Empty for an agent without a valid path, so nothing is drawn for it.
    const std::vector<Vec3> corners = PathCorners(*agent);
    for (size_t i = 1; i < corners.size(); ++i) debug::AddLine(corners[i - 1] + lift, corners[i] + lift, path);
  }
}

}  // namespace hw
