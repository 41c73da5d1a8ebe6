// Writes the glTF fuzz target's seeds (tests/fuzz/seeds/gltf/) with the tests' own glTF
// writer: small whole models that between them reach every part of the loader (skins,
// pictures in the container and beside the file, every material input, strips and fans,
// matrices, the three interpolations, normalised keys, nodes outside the scene). Each
// file is loaded before it is written, so a seed that stops loading is noticed here.
//   hellwave_gltf_seeds tests/fuzz/seeds/gltf
#include "engine/render/ModelData.h"
#include "engine/render/Renderers.h"
#include "fuzz/FuzzTargets.h"
#include "support/GltfWriter.h"
#include "support/TempDir.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace hw::test {
namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// The two-bone column with every material input: base colour, normal and emissive
/// pictures, a cut-out and a blended material, a sampler. `picture` is the PNG put in
/// the container, or empty to name the file beside the model instead.
GltfWriter Textured(const std::string& picture) {
  GltfWriter g = TwoBoneModel();
  nlohmann::json image = {{"name", "skin"}};
  if (picture.empty()) {
    image["uri"] = fuzz::kGltfPicture;
  } else {
    image["bufferView"] = g.Bytes(picture);
    image["mimeType"] = "image/png";
  }
  g.Add("images", image);
  g.Add("samplers", {{"magFilter", 9729}, {"minFilter", 9987}, {"wrapS", 10497}, {"wrapT", 33071}});
  g.Add("textures", {{"source", 0}, {"sampler", 0}});
  g.doc["materials"][0] = {{"name", "Skin"},
                           {"pbrMetallicRoughness", {{"baseColorFactor", {0.8, 0.2, 0.1, 1}}, {"baseColorTexture", {{"index", 0}}}, {"roughnessFactor", 0.4}}},
                           {"normalTexture", {{"index", 0}, {"scale", 0.5}}},
                           {"emissiveTexture", {{"index", 0}}},
                           {"emissiveFactor", {1, 0.5, 0}},
                           {"alphaMode", "MASK"},
                           {"alphaCutoff", 0.3},
                           {"doubleSided", true}};
  g.Add("materials", {{"name", "Glass"}, {"alphaMode", "BLEND"}, {"pbrMetallicRoughness", {{"baseColorFactor", {0.2, 0.4, 1, 0.5}}}}});
  return g;
}

/// Strips, fans and lists without indices; transforms as a matrix and as parts; no
/// scene list (every root is drawn) and a mesh in the second material.
GltfWriter Shapes() {
  GltfWriter g;
  const int square = g.Floats({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, "VEC3");
  const int uvs = g.Floats({0, 0, 1, 0, 0, 1, 1, 1}, "VEC2");
  const int fan = g.Floats({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, -1, 0.5f, 0}, "VEC3");
  const int triangle = g.Floats({0, 0, 0, 1, 0, 0, 0, 0, 1}, "VEC3");
  const int up = g.Floats({0, 1, 0, 0, 1, 0, 0, 1, 0}, "VEC3");
  g.Add("materials", {{"name", "Paint"}});
  g.Add("meshes", {{"name", "Strip"}, {"primitives", {{{"attributes", {{"POSITION", square}, {"TEXCOORD_0", uvs}}}, {"mode", 5}, {"material", 0}}}}});
  g.Add("meshes", {{"name", "Fan"}, {"primitives", {{{"attributes", {{"POSITION", fan}}}, {"mode", 6}}}}});
  g.Add("meshes", {{"name", "List"}, {"primitives", {{{"attributes", {{"POSITION", triangle}, {"NORMAL", up}}}, {"mode", 4}}}}});
  g.Add("nodes", {{"name", "Turned"}, {"mesh", 0}, {"matrix", {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 2, 0, 3, 1}}, {"children", {1, 2}}});
  g.Add("nodes", {{"name", "Part"}, {"mesh", 1}, {"translation", {0, 1, 0}}, {"rotation", {0, 0.38268343, 0, 0.92387953}}, {"scale", {2, 2, 2}}});
  g.Add("nodes", {{"name", "Part"}, {"mesh", 2}});
  g.Add("nodes", {{"name", "Alone/Root"}, {"mesh", 2}, {"translation", {-3, 0, 0}}});
  return g;
}

/// The column's clips plus cubic, step and normalised-key curves, a scale channel, a
/// node outside the scene that a channel names, and a morph-weight channel (skipped).
GltfWriter Curves() {
  GltfWriter g = TwoBoneModel();
  g.Add("nodes", {{"name", "Elsewhere"}});
  const int times = g.Floats({0, 0.5f, 1}, "SCALAR");
  // In, value, out per key.
  const int cubic = g.Floats({0, 0, 0, 0, 0, 0, 0, 1, 0,  //
                              0, 1, 0, 0, 1, 0, 0, 1, 0,  //
                              0, 1, 0, 0, 0, 0, 0, 0, 0},
                             "VEC3");
  const int steps = g.Floats({1, 1, 1, 2, 2, 2, 1, 1, 1}, "VEC3");
  const int turns = g.Shorts({0, 0, 0, 65535, 0, 46341, 0, 46341, 0, 65535, 0, 0}, "VEC4");
  g.doc["accessors"][static_cast<size_t>(turns)]["normalized"] = true;
  const int weights = g.Floats({0, 1, 0}, "SCALAR");
  g.Add("animations", {{"name", "sway"},
                       {"samplers", {{{"input", times}, {"output", cubic}, {"interpolation", "CUBICSPLINE"}},
                                     {{"input", times}, {"output", steps}, {"interpolation", "STEP"}},
                                     {{"input", times}, {"output", turns}, {"interpolation", "LINEAR"}},
                                     {{"input", times}, {"output", weights}}}},
                       {"channels", {{{"sampler", 0}, {"target", {{"node", 0}, {"path", "translation"}}}},
                                     {{"sampler", 1}, {"target", {{"node", 2}, {"path", "scale"}}}},
                                     {{"sampler", 2}, {"target", {{"node", 1}, {"path", "rotation"}}}},
                                     {{"sampler", 1}, {"target", {{"node", 4}, {"path", "scale"}}}},
                                     {{"sampler", 3}, {"target", {{"node", 3}, {"path", "weights"}}}}}}});
  return g;
}

int Run(const fs::path& out) {
  TempDir work("hellwave-gltf-seeds");
  const fs::path pictureFile = work.Path() / "models" / fuzz::kGltfPicture;
  fs::create_directories(pictureFile.parent_path());
  const std::vector<unsigned char> rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
  if (!render::WritePng(pictureFile, 2, 2, rgba)) {
    std::fprintf(stderr, "cannot write %s\n", pictureFile.c_str());
    return 1;
  }
  const std::string picture = ReadBytes(pictureFile);
  const std::vector<std::pair<std::string, std::string>> seeds = {
      {"two_bones.glb", TwoBoneModel().Binary()},
      {"two_bones.gltf", TwoBoneModel().Text()},
      {"textured.glb", Textured(picture).Binary()},
      {"textured_beside.gltf", Textured({}).Text()},
      {"shapes.gltf", Shapes().Text()},
      {"curves.glb", Curves().Binary()},
  };
  fs::create_directories(out);
  int failed = 0;
  for (const auto& [name, bytes] : seeds) {
    std::string error;
    const auto model = ParseGltf(bytes, "models/" + name, work.Path(), "models", error);
    if (!model || !model->problems.empty()) {
      std::fprintf(stderr, "%s does not load: %s\n", name.c_str(),
                   model ? model->problems.front().c_str() : error.c_str());
      ++failed;
      continue;
    }
    GltfWriter::Write(out / name, bytes);
    std::printf("%s: %zu bytes\n", (out / name).c_str(), bytes.size());
  }
  return failed ? 1 : 0;
}

}  // namespace
}  // namespace hw::test

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  return hw::test::Run(argv[1]);
}
