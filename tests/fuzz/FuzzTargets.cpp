#include "fuzz/FuzzTargets.h"

#include "engine/animation/AnimationClipData.h"
#include "engine/audio/AudioClipData.h"
#include "engine/automation/Script.h"
#include "engine/content/ContentLibrary.h"
#include "engine/input/Bindings.h"
#include "engine/input/InputState.h"
#include "engine/navigation/NavMeshCache.h"
#include "engine/store/SqlitePrefStore.h"
#include "engine/navigation/NavFixture.h"
#include "engine/render/AssetData.h"
#include "engine/render/ModelData.h"
#include "engine/render/Renderers.h"
#include "platform/Log.h"
#include "support/ContentRoots.h"
#include "support/TempDir.h"

#include <spdlog/spdlog.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace hw::fuzz {

namespace {

namespace fs = std::filesystem;

std::string_view Text(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

void WriteFile(const fs::path& file, std::string_view bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

/// A folder of the process's own for the targets that read files, removed at exit.
const test::TempDir& Folder() {
  static const test::TempDir dir("hellwave-fuzz");
  return dir;
}

int Bindings(const uint8_t* data, size_t size) {
  const LoadedBindings loaded = ParseBindings(std::string(Text(data, size)), "bindings.json");
  // What was read must write back into a file that reads the same.
  if (loaded.error.empty()) {
    const LoadedBindings again = ParseBindings(BindingsToJson(loaded.bindings), "bindings.json");
    if (!again.error.empty() || !(again.bindings == loaded.bindings)) __builtin_trap();
  }
  return 0;
}

/// The input is a store file and its write-ahead log: four bytes give the file's length
/// (modulo what there is), the rest after the file is the log.
int StoreFile(const uint8_t* data, size_t size) {
  const std::string path = Folder().File("progress.db");
  for (const char* suffix : {"", "-wal", "-shm", ".new", ".backup", ".backup.new"}) {
    std::error_code ec;
    fs::remove_all(path + suffix, ec);
  }
  size_t fileSize = size;
  if (size >= 4) {
    uint32_t length = 0;
    std::memcpy(&length, data, sizeof length);
    fileSize = length % (size - 4 + 1);
    data += 4;
    size -= 4;
  }
  if (fileSize > 0) WriteFile(path, Text(data, fileSize));
  if (size > fileSize) WriteFile(path + "-wal", Text(data + fileSize, size - fileSize));
  try {
    auto store = SqlitePrefStore::Open(path);
    store->GetInt("Gold");
    store->SetInt("Gold", store->GetInt("Gold") + 1);
    std::string error;
    store->WriteBackup(error);
  } catch (const StoreError&) {
  }
  try {
    SqlitePrefStore::ReadValues(path);
  } catch (const StoreError&) {
  }
  return 0;
}

int Wav(const uint8_t* data, size_t size) {
  AudioClip::Data clip;
  std::string error;
  DecodeWav(std::span(data, size), clip, error);
  return 0;
}

/// A small level baked once; each input is its cached mesh file. With the first byte
/// even, the input after it is the Detour data, put in a file whose header and
/// checksum are right (so the data itself is what is read); odd, the bytes after it are
/// the whole file.
int NavMeshFile(const uint8_t* data, size_t size) {
  static test::NavFixture level(test::FloorWithWall());
  static const fs::path cacheFile = [] {
    level.Load();
    for (const auto& entry : fs::directory_iterator(level.cacheDir.Path())) return entry.path();
    return fs::path();
  }();
  static const uint64_t hash = std::stoull(cacheFile.stem().string(), nullptr, 16);
  if (size == 0) return 0;
  const bool whole = data[0] & 1;
  if (whole) {
    WriteFile(cacheFile, Text(data + 1, size - 1));
  } else {
    WriteFile(cacheFile, EncodeNavMeshCacheFile(hash, NavMeshData(data + 1, data + size)));
  }
  level.Load();
  level.nav->CalculatePath({0, 0, -5}, {0, 0, 5});
  level.nav->SamplePosition({3, 0, 3}, 2);
  return 0;
}

/// The game's own content: its scenes and component types are what scripts name.
struct ScriptWorld {
  ContentLibrary content{test::SourceContent()};
  std::unique_ptr<SqlitePrefStore> store = SqlitePrefStore::Open(":memory:");
  InputState input;
  World world{World::Services{store.get(), &content, &input, {}}};
  std::ostringstream out, err;
  ScriptHost host{world, input, *store, [] {}, 60, {}, out, err};
};

int Script(const uint8_t* data, size_t size) {
  static ScriptWorld s;
  CheckScriptText(Text(data, size), "fuzz.hws", s.host);
  s.out.str({});
  s.err.str({});
  return 0;
}

/// A content folder that is the game's own, but for one scene ("Fuzz") and one template
/// ("FuzzTemplate") which each input becomes: everything they name (templates, clips,
/// sounds, pictures) is the game's.
struct SceneFolder {
  test::TempDir dir{"hellwave-fuzz-content"};
  SceneFolder() {
    const fs::path& source = test::SourceContent().folder();
    for (const auto& entry : fs::directory_iterator(source)) {
      const std::string name = entry.path().filename().string();
      if (name != "scenes" && name != "templates") fs::create_directory_symlink(entry.path(), dir.Path() / name);
    }
    fs::create_directory(dir.Path() / "scenes");
    fs::create_directory(dir.Path() / "templates");
    for (const auto& entry : fs::directory_iterator(source / "templates")) {
      fs::create_symlink(entry.path(), dir.Path() / "templates" / entry.path().filename());
    }
  }
};

/// Each input is built as a scene and as a template, into a world that never runs
/// them, as the content check does. Every problem must come as a ContentError; any
/// other exception escapes and is reported by libFuzzer.
int SceneJson(const uint8_t* data, size_t size) {
  static SceneFolder folder;
  WriteFile(folder.dir.Path() / "scenes" / "Fuzz.json", Text(data, size));
  WriteFile(folder.dir.Path() / "templates" / "FuzzTemplate.json", Text(data, size));
  ContentLibrary library{ContentRoot(folder.dir.Path())};
  World::Services services;
  services.content = &library;
  World world(std::move(services));
  try {
    World::Build build(world);
    library.BuildScene("Fuzz", world);
  } catch (const ContentError&) {
  }
  try {
    library.GetTemplate("FuzzTemplate", world);
  } catch (const ContentError&) {
  }
  library.ForgetTemplates();
  TakeClipLoadErrors();
  return 0;
}

int Clip(const uint8_t* data, size_t size) {
  std::string error;
  ParseAnimationClip(Text(data, size), "Fuzz", error);
  return 0;
}

int MeshText(const uint8_t* data, size_t size) {
  std::string error;
  render::ParseMeshText(Text(data, size), "fuzz.mesh", error);
  return 0;
}

/// Each input is a model file (.glb when it starts as one, .gltf otherwise) in the models/
/// folder of a content folder of its own, beside a picture and a buffer file it may name.
int Gltf(const uint8_t* data, size_t size) {
  static const fs::path root = [] {
    const fs::path models = Folder().Path() / "gltf" / "models";
    fs::create_directories(models);
    const std::vector<unsigned char> rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
    render::WritePng(models / kGltfPicture, 2, 2, rgba);
    WriteFile(models / "buffer.bin", std::string(64, '\x3f'));
    return models.parent_path();
  }();
  std::string error;
  ParseGltf(Text(data, size), "models/fuzz.glb", root, "models", error);
  return 0;
}

constexpr Target Table[] = {
    {"scene", SceneJson, "scene and template files (JSON) of the content library, with the game's templates and assets"},
    {"clip", Clip, "animation clip files (JSON)"},
    {"mesh", MeshText, "mesh files (the text mesh format)"},
    {"bindings", Bindings, "the player's bindings file (JSON), and that what it reads writes back the same"},
    {"store", StoreFile, "the progress store file with its write-ahead log, opened as the game opens it"},
    {"wav", Wav, "WAV sound files"},
    {"navmesh", NavMeshFile, "the navigation mesh cache file, and the Detour data inside it"},
    {"gltf", Gltf, "glTF models (.gltf text and .glb containers) with their buffers and pictures"},
    {"script", Script, "automation scripts, read and checked against the game's scenes and components"},
};

}  // namespace

std::span<const Target> Targets() { return Table; }

const Target* FindTarget(std::string_view name) {
  for (const Target& t : Table) {
    if (t.name == name) return &t;
  }
  return nullptr;
}

void SilenceLog() {
  log::SetQuiet(true);
  if (auto logger = spdlog::get("hellwave")) logger->set_level(spdlog::level::off);
}

}  // namespace hw::fuzz
