/*
 * Keeps baked meshes as files keyed by a hash of everything that shapes the bake. The caller takes
 * a key from NavBakeHash, asks Load for it and, after a miss, bakes and hands the result to Store
 * under the same key. Load compares the header with the running build before it reads the data,
 * then tests the checksum. Store encodes header and data into one string, writes it atomically and
 * trims the folder. The object holds only a folder and a limit, so what lasts between runs is in
 * the files: their names, contents and modification times.
 */
#include "engine/navigation/NavMeshCache.h"

#include "engine/system/SafeFile.h"

#include <fmt/format.h>
#include <recastnavigation/DetourNavMesh.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>
#include <vector>

namespace hw {

namespace {

// Raise when the file layout changes: older files then miss. (Changes to the bake
// itself raise kNavBakerVersion.)
constexpr uint32_t kFormatVersion = 2;
constexpr std::array<char, 8> kMagic{'H', 'W', 'N', 'A', 'V', 'M', 'S', 'H'};
// Written in the machine's own byte order: one of the opposite order reads 0x04030201 here and
// refuses the file.
constexpr uint32_t kByteOrderMark = 0x01020304;
// No level's mesh comes near this; a larger file is not read into memory.
constexpr uint64_t kMaxDataSize = 256ull * 1024 * 1024;

// Copied to and from disk as raw memory, so the order and size of the fields are the file format:
// changing them calls for a new kFormatVersion. 8 + 4 * 4 + 3 * 8 makes 48 bytes, which leaves no
// padding to write out.
struct FileHeader {
  std::array<char, 8> magic;
  uint32_t byteOrder;
  uint32_t version;
  uint32_t detourVersion;
  uint32_t bakerVersion;
  uint64_t hash;
  uint64_t dataSize;
  uint64_t checksum;
};
static_assert(sizeof(FileHeader) == 48);

// FNV-1a, 64 bits: fast, no dependency, plenty for a cache key checked again on load.
class Fnv {
 public:
  // The state carries on from call to call, so only the joined bytes count: "ab" then "c" hashes
  // like "abc". Data of varying length therefore needs its count hashed too.
  void Bytes(const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
      h_ ^= p[i];
      h_ *= 0x100000001b3ull;
    }
  }
  void U32(uint32_t v) { Bytes(&v, sizeof v); }
  void U64(uint64_t v) { Bytes(&v, sizeof v); }
  // By bit pattern, with -0 made +0 so equal values hash alike.
  void F32(float f) { U32(f == 0 ? 0u : std::bit_cast<uint32_t>(f)); }
  uint64_t value() const { return h_; }

 private:
  uint64_t h_ = 0xcbf29ce484222325ull;
};

uint64_t Checksum(const unsigned char* data, size_t size) {
  Fnv f;
  f.Bytes(data, size);
  return f.value();
}

}  // namespace

// The order of the fields is part of the key. The three versions go in as well, so raising one
// changes the file name looked up. Settings are hashed as given; NavigationSystem::Collect clamps
// them first, so a value past its limit shares the key of the limit itself.
uint64_t NavBakeHash(const NavGeometry& geometry, const NavMeshSettings& settings) {
  Fnv f;
  f.U32(kFormatVersion);
  f.U32(static_cast<uint32_t>(DT_NAVMESH_VERSION));
  f.U32(kNavBakerVersion);
  f.F32(settings.agentRadius);
  f.F32(settings.agentHeight);
  f.F32(settings.stepHeight);
  f.F32(settings.maxSlope);
  f.U32(settings.includeLayers.bits);
  // The counts mark where the vertices end and the indices begin; without them, different splits
  // of the same bytes could share a key.
  f.U64(geometry.vertices.size());
  for (Vec3 v : geometry.vertices) {
    f.F32(v.x);
    f.F32(v.y);
    f.F32(v.z);
  }
  f.U64(geometry.indices.size());
  for (uint32_t i : geometry.indices) f.U32(i);
  return f.value();
}

// 1000 bytes of mesh make a file of 1048, the sum that Load checks against the file's real size.
std::string EncodeNavMeshCacheFile(uint64_t hash, const NavMeshData& data) {
  FileHeader header{};
  header.magic = kMagic;
  header.byteOrder = kByteOrderMark;
  header.version = kFormatVersion;
  header.detourVersion = static_cast<uint32_t>(DT_NAVMESH_VERSION);
  header.bakerVersion = kNavBakerVersion;
  header.hash = hash;
  header.dataSize = data.size();
  header.checksum = Checksum(data.data(), data.size());
  std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
  bytes.append(reinterpret_cast<const char*>(data.data()), data.size());
  return bytes;
}

// Only works out the path; Store makes the folder.
std::filesystem::path DefaultNavMeshCacheDir() {
  namespace fs = std::filesystem;
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg && *xdg && fs::path(xdg).is_absolute()) return fs::path(xdg) / "hellwave" / "navmesh";
  const char* home = std::getenv("HOME");
  if (home && *home && fs::path(home).is_absolute()) return fs::path(home) / ".cache" / "hellwave" / "navmesh";
  return {};
}

// Padding to 16 digits gives each name one length, by which Trim knows the cache's files: hash
// 0x2a becomes 000000000000002a.navmesh.
std::filesystem::path NavMeshCache::FileFor(uint64_t hash) const {
  if (dir_.empty()) return {};
  // Only hex digits come from the key, so the name cannot leave the folder.
  return dir_ / fmt::format("{:016x}.navmesh", hash);
}

std::optional<NavMeshData> NavMeshCache::Load(uint64_t hash, std::string& problem) const {
  problem.clear();
  const std::filesystem::path path = FileFor(hash);
  if (path.empty()) return std::nullopt;
  std::error_code ec;
  // A path that cannot be examined counts as a plain miss too, with `problem` left empty.
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  const uintmax_t fileSize = std::filesystem::file_size(path, ec);
  if (ec) {
    problem = fmt::format("{}: cannot read its size: {}", path.string(), ec.message());
    return std::nullopt;
  }
  // Must come before the subtractions below: the sizes are unsigned, so a shorter file would wrap
  // round to a huge data size.
  if (fileSize < sizeof(FileHeader)) {
    problem = fmt::format("{}: too short for a header ({} bytes)", path.string(), fileSize);
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  FileHeader header{};
  if (!in.read(reinterpret_cast<char*>(&header), sizeof header)) {
    problem = fmt::format("{}: cannot read the header", path.string());
    return std::nullopt;
  }
  // Comes first because the other fields can be read sensibly only once the magic and the byte
  // order match.
  if (header.magic != kMagic || header.byteOrder != kByteOrderMark) {
    problem = fmt::format("{}: not a navigation mesh cache file", path.string());
    return std::nullopt;
  }
  if (header.version != kFormatVersion || header.detourVersion != static_cast<uint32_t>(DT_NAVMESH_VERSION)) {
    problem =
        fmt::format("{}: written by another version ({}/{})", path.string(), header.version, header.detourVersion);
    return std::nullopt;
  }
  if (header.bakerVersion != kNavBakerVersion) {
    problem = fmt::format("{}: baked by another version of the baker ({}, this one is {})", path.string(),
                          header.bakerVersion, kNavBakerVersion);
    return std::nullopt;
  }
  // The name already carries the hash; this catches a file that was renamed or copied over
  // another.
  if (header.hash != hash) {
    problem = fmt::format("{}: holds another scene's mesh", path.string());
    return std::nullopt;
  }
  // Bounds the size before memory is allocated for it, so a damaged header cannot ask for
  // gigabytes. It must also equal the rest of the file: 1048 bytes on disk have to say 1000.
  if (header.dataSize == 0 || header.dataSize > kMaxDataSize || header.dataSize != fileSize - sizeof(FileHeader)) {
    problem = fmt::format("{}: the size does not match ({} bytes of data said, {} in the file)", path.string(),
                          header.dataSize, fileSize - sizeof(FileHeader));
    return std::nullopt;
  }
  NavMeshData data(static_cast<size_t>(header.dataSize));
  if (!in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()))) {
    problem = fmt::format("{}: cannot read the data", path.string());
    return std::nullopt;
  }
  if (Checksum(data.data(), data.size()) != header.checksum) {
    problem = fmt::format("{}: the data is damaged (checksum)", path.string());
    return std::nullopt;
  }
  // Used now: the last to go when the folder is trimmed.
  std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now(), ec);
  // A failure to set the time is ignored: the data is good, and the file merely looks older to
  // Trim.
  return data;
}

// Without a folder this returns false with `problem` empty, since nothing went wrong; Build tests
// dir() before it calls.
bool NavMeshCache::Store(uint64_t hash, const NavMeshData& data, std::string& problem) const {
  problem.clear();
  const std::filesystem::path path = FileFor(hash);
  if (path.empty()) return false;
  std::error_code ec;
  std::filesystem::create_directories(dir_, ec);
  if (ec) {
    problem = fmt::format("{}: cannot make the folder: {}", dir_.string(), ec.message());
    return false;
  }
  const std::string bytes = EncodeNavMeshCacheFile(hash, data);
  if (!WriteFileAtomically(path, bytes, problem)) return false;
  // Runs after the write so that the new file counts towards the total. Its outcome does not
  // change the result of Store.
  Trim(path);
  return true;
}

void NavMeshCache::Trim(const std::filesystem::path& keep) const {
  namespace fs = std::filesystem;
  // A temporary file this old is a killed game's: a live one is renamed in milliseconds.
  constexpr auto kAbandoned = std::chrono::minutes(10);
  struct Entry {
    fs::path path;
    uintmax_t size;
    fs::file_time_type used;
  };
  std::vector<Entry> files;
  uintmax_t total = 0;
  std::error_code ec;
  const auto now = fs::file_time_type::clock::now();
  for (fs::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // 16 hex digits and the 8 characters of ".navmesh". The dot is the first character that is not
    // a hex digit, hence position 16.
    const bool cacheFile = name.size() == 16 + 8 && name.ends_with(".navmesh") &&
                           name.find_first_not_of("0123456789abcdef") == 16;
    const bool temporary = name.size() > 16 + 8 && name.find(".navmesh.new-") == 16 &&
                           name.find_first_not_of("0123456789abcdef") == 16;
    if ((!cacheFile && !temporary) || !it->is_regular_file(ec)) continue;
    const fs::file_time_type used = it->last_write_time(ec);
    // Temporary files do not count towards the limit. A young one may belong to another running
    // game, so it is left alone.
    if (temporary) {
      if (now - used > kAbandoned) fs::remove(it->path(), ec);
      continue;
    }
    files.push_back({it->path(), it->file_size(ec), used});
    total += files.back().size;
  }
  if (total <= limit_) return;
  // Oldest use first. With a limit of 64 and files of 30, 20 and 25, the total of 75 drops to 45
  // after the first removal and the rest stay.
  std::sort(files.begin(), files.end(), [](const Entry& a, const Entry& b) { return a.used < b.used; });
  for (const Entry& e : files) {
    if (total <= limit_) break;
    if (e.path == keep) continue;
    // Only a file really removed lowers the total; otherwise the loop goes on to the next oldest.
    if (fs::remove(e.path, ec)) total -= e.size;
  }
}

}  // namespace hw
