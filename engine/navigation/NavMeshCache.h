#pragma once
// Baked meshes kept on disk, so the next load of the same scene skips the bake.
//
// A file is named by a 64-bit hash of the geometry, the settings and the format
// version ("1f3a...c2.navmesh"). It holds a header (magic, byte order, version, the
// hash again, the data size and a checksum of the data) and the Detour tile data. A
// file that does not match in every one of these is ignored (and replaced by the next
// store), never trusted: a cache can always be deleted.
#include "engine/navigation/NavMeshBaker.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace hw {

/// The key of a bake: changes with any vertex, index or setting.
uint64_t NavBakeHash(const NavGeometry& geometry, const NavMeshSettings& settings);

/// $XDG_CACHE_HOME/hellwave/navmesh (~/.cache/hellwave/navmesh when unset, empty or
/// not absolute); empty when neither that nor $HOME gives an absolute folder.
std::filesystem::path DefaultNavMeshCacheDir();

class NavMeshCache {
 public:
  /// `dir` empty: nothing is kept (every load bakes). The folder is made on first store.
  explicit NavMeshCache(std::filesystem::path dir) : dir_(std::move(dir)) {}

  /// The file for `hash` in the folder; empty without a folder.
  std::filesystem::path FileFor(uint64_t hash) const;
  /// The data kept for `hash`, or none when there is no file or it does not check out
  /// (`problem` then says why, for the log; empty when there was simply no file).
  std::optional<NavMeshData> Load(uint64_t hash, std::string& problem) const;
  /// Keeps `data` for `hash`, written to a temporary file and renamed into place so a
  /// reader never sees half a file. Returns false, with `problem` set, when it cannot.
  bool Store(uint64_t hash, const NavMeshData& data, std::string& problem) const;

  const std::filesystem::path& dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
};

}  // namespace hw
