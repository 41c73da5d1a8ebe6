#pragma once
// Baked meshes kept on disk, so the next load of the same scene skips the bake.
//
// A file is named by a 64-bit hash of the geometry, the settings, the file format and
// the baker's version ("1f3a...c2.navmesh"). It holds a header (magic, byte order, file
// format, Detour's and the baker's versions, the hash again, the data size and a
// checksum of the data) and the Detour tile data. A file that does not match in every
// one of these is ignored and baked again (the bake then replaces it), never trusted: a
// cache can always be deleted. Files are written by temporary file, sync and rename.
// The folder is kept under a size limit: after each store the files used longest ago
// go first (a load marks a file as used).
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

/// The whole cache file for `data` baked under `hash`: its header, then the data.
std::string EncodeNavMeshCacheFile(uint64_t hash, const NavMeshData& data);

/// The cache folder's default size limit: many levels' meshes. [Units: bytes]
inline constexpr uintmax_t kNavMeshCacheLimit = 64ull * 1024 * 1024;

class NavMeshCache {
 public:
  /// `dir` empty: nothing is kept (every load bakes). The folder is made on first store.
  /// `limitBytes`: the most the cache's files in `dir` may hold together; the file just
  /// stored always stays, even when it alone is larger. [Units: bytes]
  explicit NavMeshCache(std::filesystem::path dir, uintmax_t limitBytes = kNavMeshCacheLimit)
      : dir_(std::move(dir)), limit_(limitBytes) {}

  /// The file for `hash` in the folder; empty without a folder.
  std::filesystem::path FileFor(uint64_t hash) const;
  /// The data kept for `hash`, or none when there is no file or it does not check out
  /// (`problem` then says why, for the log; empty when there was simply no file).
  std::optional<NavMeshData> Load(uint64_t hash, std::string& problem) const;
  /// Keeps `data` for `hash`, written to a temporary file, synced and renamed into
  /// place so a reader never sees half a file, then brings the folder under the limit.
  /// Returns false, with `problem` set, when it cannot.
  bool Store(uint64_t hash, const NavMeshData& data, std::string& problem) const;

  const std::filesystem::path& dir() const { return dir_; }
  uintmax_t limit() const { return limit_; }

 private:
  /// Removes the cache files used longest ago (and temporary files a killed game left)
  /// until the folder's cache files hold at most the limit; `keep` always stays. Only
  /// files named as this cache names them are ever removed.
  void Trim(const std::filesystem::path& keep) const;

  std::filesystem::path dir_;
  uintmax_t limit_;
};

}  // namespace hw
