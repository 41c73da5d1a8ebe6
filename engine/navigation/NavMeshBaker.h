#pragma once
// Turns a triangle soup into Detour navigation mesh data (Recast's solo-mesh pipeline:
// voxelise, filter, erode by the agent radius, regions, contours, polygons, detail).
// NavMeshBaker.cpp is the only file that includes Recast.
#include "platform/Navigation.h"

#include <cstdint>
#include <string>
#include <vector>

namespace hw {

/// World-space triangles to bake: `indices` holds three vertex indices per triangle,
/// counter-clockwise seen from the side that is walked on.
struct NavGeometry {
  std::vector<Vec3> vertices;
  std::vector<uint32_t> indices;

  bool empty() const { return indices.size() < 3; }
  /// Appends a triangle soup (three vertices per triangle).
  void AddTriangles(const std::vector<Vec3>& soup);
};

/// Detour tile data: one tile covering the whole scene, ready for dtNavMesh::init.
/// [Ownership: the vector's; Detour links the tile in place, so it must stay alive and
/// mutable as long as the mesh that uses it]
using NavMeshData = std::vector<unsigned char>;

struct BakeResult {
  /// Empty when nothing walkable was found or the bake failed.
  NavMeshData data;
  /// Why `data` is empty ("no walkable surface", "too many vertices"); empty on success.
  std::string problem;
  /// Triangles left out for bad indices or non-finite coordinates.
  int droppedTriangles = 0;
};

/// The version of the bake: raise it whenever a change to BakeNavMesh (its Recast
/// parameters, filters or steps) can change what it makes for the same input, so that
/// meshes kept on disk by an older baker are baked again.
inline constexpr uint32_t kNavBakerVersion = 1;

/// Bakes `geometry` with `settings` (clamped to their limits first). Never throws.
/// Cost: from a few milliseconds for a room to a few hundred for a large level.
BakeResult BakeNavMesh(const NavGeometry& geometry, const NavMeshSettings& settings);

/// `settings` with every value brought into its documented range.
NavMeshSettings ClampSettings(NavMeshSettings settings);

}  // namespace hw
