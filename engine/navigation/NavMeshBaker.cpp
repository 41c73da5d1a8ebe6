// The only file that includes Recast: every Recast allocation is held by an owning
// pointer, so an early return frees what was made so far.
#include "engine/navigation/NavMeshBaker.h"

#include <fmt/format.h>
#include <recastnavigation/DetourAlloc.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/Recast.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace hw {

namespace {

// Puts the free function into the pointer's type, so each alias below releases with its matching
// Recast call and stores no function pointer.
template <class T, void (*Free)(T*)>
struct RecastFree {
  void operator()(T* p) const { Free(p); }
};
template <class T, void (*Free)(T*)>
using RecastPtr = std::unique_ptr<T, RecastFree<T, Free>>;

using Heightfield = RecastPtr<rcHeightfield, rcFreeHeightField>;
using CompactHeightfield = RecastPtr<rcCompactHeightfield, rcFreeCompactHeightfield>;
using ContourSet = RecastPtr<rcContourSet, rcFreeContourSet>;
using PolyMesh = RecastPtr<rcPolyMesh, rcFreePolyMesh>;
using PolyMeshDetail = RecastPtr<rcPolyMeshDetail, rcFreePolyMeshDetail>;

// Detour allocated this block, so it must go back through dtFree, not delete.
struct DetourFree {
  void operator()(unsigned char* p) const { dtFree(p); }
};

// The one polygon flag: walkable ground. The runtime's query filter asks for it.
constexpr unsigned short kWalkFlag = 1;
// Above this many heightfield columns the cells are made coarser: a bad or huge scene
// must not take gigabytes. 4M columns are a 500 m square at 0.25 m cells.
constexpr double kMaxColumns = 4.0 * 1024 * 1024;

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The geometry as Recast wants it: flat floats and ints, bad triangles left out.
struct FlatGeometry {
  std::vector<float> verts;
  std::vector<int> tris;
  int dropped = 0;
};

// Vertices are copied one for one, so the triangle indices stay valid without renumbering.
FlatGeometry Flatten(const NavGeometry& geometry) {
  FlatGeometry out;
  out.verts.reserve(geometry.vertices.size() * 3);
  for (Vec3 v : geometry.vertices) out.verts.insert(out.verts.end(), {v.x, v.y, v.z});
  const size_t n = geometry.vertices.size();
  out.tris.reserve(geometry.indices.size());
  // An incomplete last triangle is left out and not counted as dropped: with 8 indices, i takes 0
  // and 3 only.
  for (size_t i = 0; i + 2 < geometry.indices.size(); i += 3) {
    const uint32_t a = geometry.indices[i], b = geometry.indices[i + 1], c = geometry.indices[i + 2];
    // The range tests come first, so no vertex is read through a bad index.
    if (a >= n || b >= n || c >= n || !Finite(geometry.vertices[a]) || !Finite(geometry.vertices[b]) ||
        !Finite(geometry.vertices[c])) {
      ++out.dropped;
      continue;
    }
    out.tris.insert(out.tris.end(), {static_cast<int>(a), static_cast<int>(b), static_cast<int>(c)});
  }
  return out;
}

BakeResult Fail(std::string problem, int dropped) {
  BakeResult r;
  r.problem = std::move(problem);
  r.droppedTriangles = dropped;
  return r;
}

}  // namespace

void NavGeometry::AddTriangles(const std::vector<Vec3>& soup) {
  // Whole triangles only: 7 points give 7 / 3 * 3 = 6. Each point gets a new index after those
  // already there, so calls can follow one another.
  const size_t whole = soup.size() / 3 * 3;
  for (size_t i = 0; i < whole; ++i) {
    indices.push_back(static_cast<uint32_t>(vertices.size()));
    vertices.push_back(soup[i]);
  }
}

// std::clamp would let NaN through, so values that are not finite take the fallback: a radius of
// -1 becomes 0.01, a NaN becomes 0.5.
NavMeshSettings ClampSettings(NavMeshSettings s) {
  auto clampOr = [](float v, float lo, float hi, float fallback) {
    return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
  };
  s.agentRadius = clampOr(s.agentRadius, 0.01f, 50.0f, 0.5f);
  s.agentHeight = clampOr(s.agentHeight, 0.05f, 100.0f, 2.0f);
  s.stepHeight = clampOr(s.stepHeight, 0.0f, 50.0f, 0.4f);
  s.maxSlope = clampOr(s.maxSlope, 0.0f, 89.0f, 45.0f);
  return s;
}

// Runs the Recast stages in a fixed order, each built from earlier ones: spans, compact field,
// regions, contours, polygons, detail mesh, then one block of Detour data. The first stage to fail
// ends the bake with its problem text and the count of dropped triangles.
BakeResult BakeNavMesh(const NavGeometry& geometry, const NavMeshSettings& requested) {
  const NavMeshSettings settings = ClampSettings(requested);
  FlatGeometry flat = Flatten(geometry);
  const int ntris = static_cast<int>(flat.tris.size() / 3);
  const int nverts = static_cast<int>(flat.verts.size() / 3);
  if (ntris == 0) return Fail("no triangles", flat.dropped);

  // The false turns off Recast's own logging and timers.
  rcContext ctx(false);
  rcConfig cfg{};
  // Cells of half the agent radius keep narrow doors open; the height resolution follows
  // the step height so that steps are climbed as asked.
  cfg.cs = std::clamp(settings.agentRadius * 0.5f, 0.05f, 1.0f);
  cfg.ch = std::clamp(cfg.cs * 0.5f, 0.02f, 0.5f);
  // With a radius of 0.5, cs is 0.25 and ch 0.125. A step of 0.3 lowers ch to 0.1, three cells to
  // a step; a step of 0.4 would allow 0.133 and leaves 0.125.
  if (settings.stepHeight > 0) cfg.ch = std::clamp(std::min(cfg.ch, settings.stepHeight / 3.0f), 0.02f, 0.5f);
  rcCalcBounds(flat.verts.data(), nverts, cfg.bmin, cfg.bmax);
  // Room above the highest surface for the agent, so the top floor's columns are open.
  cfg.bmax[1] += settings.agentHeight;
  // Each round divides the column count by about 2.25: 16M columns become 7.1M, then 3.2M. The
  // product is taken in double because it could overflow an int.
  for (;;) {
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    if (static_cast<double>(cfg.width) * cfg.height <= kMaxColumns) break;
    cfg.cs *= 1.5f;
  }
  // The grid size is rounded to whole cells, so geometry narrower than half a cell leaves none.
  if (cfg.width <= 0 || cfg.height <= 0) return Fail("the walkable geometry has no extent", flat.dropped);
  // Recast keeps span heights in a few bits, so a very tall scene gets coarser height cells. This
  // must come before the cell counts below, which divide by ch.
  if ((cfg.bmax[1] - cfg.bmin[1]) / cfg.ch >= RC_SPAN_MAX_HEIGHT) {
    cfg.ch = (cfg.bmax[1] - cfg.bmin[1]) / (RC_SPAN_MAX_HEIGHT - 1);
  }
  cfg.walkableSlopeAngle = settings.maxSlope;
  // Height and radius round up so the agent gets enough room; the climb rounds down so it is not
  // given steps too high. At ch 0.125 and cs 0.25, a height of 2 is 16 cells, a step of 0.4 is 3
  // and a radius of 0.5 is 2. The 1e-4 terms absorb float error, and 3 is Recast's least height.
  cfg.walkableHeight = std::max(3, static_cast<int>(std::ceil(settings.agentHeight / cfg.ch)));
  cfg.walkableClimb = static_cast<int>(std::floor(settings.stepHeight / cfg.ch + 1e-4f));
  cfg.walkableRadius = static_cast<int>(std::ceil(settings.agentRadius / cfg.cs - 1e-4f));
  cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  // Region sizes count cells, so their real size follows cs: 64 cells cover 4 square units at
  // 0.25.
  cfg.minRegionArea = 8 * 8;
  cfg.mergeRegionArea = 20 * 20;
  cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
  cfg.detailSampleDist = cfg.cs * 6;
  cfg.detailSampleMaxError = cfg.ch;

  Heightfield solid(rcAllocHeightfield());
  if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return Fail("out of memory for the heightfield", flat.dropped);
  // Triangles start as unwalkable and only those within the slope are marked. Steep ones are still
  // rasterised, so they block the way.
  std::vector<unsigned char> areas(static_cast<size_t>(ntris), 0);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, flat.verts.data(), nverts, flat.tris.data(), ntris,
                          areas.data());
  if (!rcRasterizeTriangles(&ctx, flat.verts.data(), nverts, flat.tris.data(), areas.data(), ntris, *solid,
                            cfg.walkableClimb))
    return Fail("could not rasterise the triangles", flat.dropped);

  // The order matters: low obstacles the agent can step onto become walkable first, then ledges
  // and places without headroom are taken out.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

  CompactHeightfield chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
    return Fail("out of memory for the compact heightfield", flat.dropped);
  // Frees the heightfield early to keep peak memory down; the later stages read only the compact
  // one.
  solid.reset();
  // Draws the walkable area in by the agent's radius, so a path for its centre keeps its body off
  // the walls.
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf))
    return Fail("could not erode the walkable area", flat.dropped);
  // rcBuildRegions reads this distance field, so it has to be built first.
  if (!rcBuildDistanceField(&ctx, *chf)) return Fail("could not build the distance field", flat.dropped);
  if (!rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea))
    return Fail("could not build regions", flat.dropped);

  ContourSet contours(rcAllocContourSet());
  if (!contours || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours))
    return Fail("could not build contours", flat.dropped);
  PolyMesh pmesh(rcAllocPolyMesh());
  if (!pmesh || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *pmesh))
    return Fail("could not build polygons (too many vertices for one tile?)", flat.dropped);
  PolyMeshDetail dmesh(rcAllocPolyMeshDetail());
  if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
    return Fail("could not build the detail mesh", flat.dropped);
  // Recast can succeed with no polygons at all, so an empty mesh is caught here.
  if (pmesh->npolys == 0) return Fail("no walkable surface", flat.dropped);

  // Recast leaves the flags at 0, and a filter that asks for kWalkFlag would pass over such
  // polygons.
  for (int i = 0; i < pmesh->npolys; ++i) {
    if (pmesh->areas[i] == RC_WALKABLE_AREA) pmesh->flags[i] = kWalkFlag;
  }
  dtNavMeshCreateParams params{};
  params.verts = pmesh->verts;
  params.vertCount = pmesh->nverts;
  params.polys = pmesh->polys;
  params.polyAreas = pmesh->areas;
  params.polyFlags = pmesh->flags;
  params.polyCount = pmesh->npolys;
  params.nvp = pmesh->nvp;
  params.detailMeshes = dmesh->meshes;
  params.detailVerts = dmesh->verts;
  params.detailVertsCount = dmesh->nverts;
  params.detailTris = dmesh->tris;
  params.detailTriCount = dmesh->ntris;
  // Detour takes these three in world units, not in the cell counts used above.
  params.walkableHeight = settings.agentHeight;
  params.walkableRadius = settings.agentRadius;
  params.walkableClimb = settings.stepHeight;
  rcVcopy(params.bmin, pmesh->bmin);
  rcVcopy(params.bmax, pmesh->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;

  unsigned char* raw = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&params, &raw, &size)) return Fail("could not make the Detour mesh data", flat.dropped);
  // Frees Detour's block on return, after its bytes have been copied into the result.
  const std::unique_ptr<unsigned char, DetourFree> owned(raw);
  BakeResult result;
  result.data.assign(raw, raw + size);
  result.droppedTriangles = flat.dropped;
  return result;
}

}  // namespace hw
