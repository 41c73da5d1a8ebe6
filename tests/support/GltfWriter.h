#pragma once
// Small glTF 2.0 files written by tests: one binary buffer built up value by value, and
// the JSON that points into it. Values are given in glTF's own axes (right-handed).
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace hw::test {

class GltfWriter {
 public:
  nlohmann::json doc = {{"asset", {{"version", "2.0"}}}};

  /// An accessor of floats (`type` "SCALAR", "VEC2", "VEC3", "VEC4" or "MAT4"); its index.
  int Floats(const std::vector<float>& values, const std::string& type) {
    const size_t offset = Append(values.data(), values.size() * sizeof(float));
    const int components = type == "SCALAR" ? 1 : type == "VEC2" ? 2 : type == "VEC3" ? 3 : type == "VEC4" ? 4 : 16;
    nlohmann::json accessor = {{"bufferView", View(offset, values.size() * sizeof(float))},
                               {"componentType", 5126},
                               {"count", values.size() / static_cast<size_t>(components)},
                               {"type", type}};
    if (type == "VEC3" && !values.empty()) {  // POSITION accessors must carry their box
      std::vector<float> lo(values.begin(), values.begin() + 3), hi = lo;
      for (size_t i = 0; i < values.size(); ++i) {
        lo[i % 3] = std::min(lo[i % 3], values[i]);
        hi[i % 3] = std::max(hi[i % 3], values[i]);
      }
      accessor["min"] = lo;
      accessor["max"] = hi;
    }
    return Add("accessors", accessor);
  }
  /// An accessor of unsigned shorts (indices as "SCALAR", joints as "VEC4").
  int Shorts(const std::vector<std::uint16_t>& values, const std::string& type) {
    const size_t offset = Append(values.data(), values.size() * sizeof(std::uint16_t));
    const size_t components = type == "SCALAR" ? 1 : 4;
    return Add("accessors", {{"bufferView", View(offset, values.size() * sizeof(std::uint16_t))},
                             {"componentType", 5123},
                             {"count", values.size() / components},
                             {"type", type}});
  }
  /// Raw bytes in the buffer (a picture's file, say); the index of their buffer view.
  int Bytes(const std::string& data) { return View(Append(data.data(), data.size()), data.size()); }
  int Add(const char* list, nlohmann::json item) {
    doc[list].push_back(std::move(item));
    return static_cast<int>(doc[list].size()) - 1;
  }

  /// The file as .gltf text with the buffer inline (base64).
  std::string Text() {
    nlohmann::json out = doc;
    out["buffers"] = {{{"byteLength", bytes_.size()}, {"uri", "data:application/octet-stream;base64," + Base64(bytes_)}}};
    return out.dump();
  }
  /// The file as a .glb container.
  std::string Binary() {
    nlohmann::json out = doc;
    out["buffers"] = {{{"byteLength", bytes_.size()}}};
    std::string json = out.dump();
    while (json.size() % 4) json += ' ';
    std::vector<unsigned char> bin = bytes_;
    while (bin.size() % 4) bin.push_back(0);
    std::string file;
    auto u32 = [&](std::uint32_t v) { file.append(reinterpret_cast<const char*>(&v), 4); };
    file += "glTF";
    u32(2);
    u32(static_cast<std::uint32_t>(12 + 8 + json.size() + 8 + bin.size()));
    u32(static_cast<std::uint32_t>(json.size()));
    u32(0x4E4F534A);  // JSON
    file += json;
    u32(static_cast<std::uint32_t>(bin.size()));
    u32(0x004E4942);  // BIN
    file.append(reinterpret_cast<const char*>(bin.data()), bin.size());
    return file;
  }

  static void Write(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
  }

 private:
  std::vector<unsigned char> bytes_;

  size_t Append(const void* data, size_t size) {
    while (bytes_.size() % 4) bytes_.push_back(0);
    const size_t offset = bytes_.size();
    bytes_.resize(offset + size);
    std::memcpy(bytes_.data() + offset, data, size);
    return offset;
  }
  int View(size_t offset, size_t length) {
    return Add("bufferViews", {{"buffer", 0}, {"byteOffset", offset}, {"byteLength", length}});
  }
  static std::string Base64(const std::vector<unsigned char>& in) {
    static const char* kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < in.size(); i += 3) {
      const std::uint32_t n = (in[i] << 16) | (i + 1 < in.size() ? in[i + 1] << 8 : 0) | (i + 2 < in.size() ? in[i + 2] : 0);
      out += kDigits[(n >> 18) & 63];
      out += kDigits[(n >> 12) & 63];
      out += i + 1 < in.size() ? kDigits[(n >> 6) & 63] : '=';
      out += i + 2 < in.size() ? kDigits[n & 63] : '=';
    }
    return out;
  }
};

/// A column of two bones: "Root" holds "Upper" (at the origin) and "Body", the skinned
/// mesh; "Upper" holds "Lower", one unit up. The mesh is a strip two units tall, 0.2
/// wide: its bottom row follows Upper, its middle row both, its top row Lower. Clips:
/// "bend" turns Lower 90° about z over 1 s (the top swings to -x in glTF's axes), "lift"
/// moves Root up by 1 over 1 s, and "stand" holds Lower straight. The material's picture
/// is `texture` (a file name beside the model) when given.
inline GltfWriter TwoBoneModel(const std::string& texture = {}) {
  GltfWriter g;
  const int positions = g.Floats({-0.1f, 0, 0, 0.1f, 0, 0, -0.1f, 1, 0, 0.1f, 1, 0, -0.1f, 2, 0, 0.1f, 2, 0}, "VEC3");
  const int normals = g.Floats({0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}, "VEC3");
  const int uvs = g.Floats({0, 1, 1, 1, 0, 0.5f, 1, 0.5f, 0, 0, 1, 0}, "VEC2");
  const int joints = g.Shorts({0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, "VEC4");
  const int weights = g.Floats({1, 0, 0, 0, 1, 0, 0, 0, 0.5f, 0.5f, 0, 0, 0.5f, 0.5f, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, "VEC4");
  const int indices = g.Shorts({0, 1, 3, 0, 3, 2, 2, 3, 5, 2, 5, 4}, "SCALAR");
  nlohmann::json material = {{"name", "Skin"}, {"pbrMetallicRoughness", {{"baseColorFactor", {0.8, 0.2, 0.1, 1}}}}};
  if (!texture.empty()) {
    g.Add("images", {{"uri", texture}});
    g.Add("textures", {{"source", 0}});
    material["pbrMetallicRoughness"]["baseColorTexture"] = {{"index", 0}};
  }
  g.Add("materials", material);
  g.Add("meshes", {{"name", "Column"},
                   {"primitives",
                    {{{"attributes", {{"POSITION", positions}, {"NORMAL", normals}, {"TEXCOORD_0", uvs}, {"JOINTS_0", joints}, {"WEIGHTS_0", weights}}},
                      {"indices", indices},
                      {"material", 0}}}}});
  const int ibm = g.Floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1,  //
                            1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1},
                           "MAT4");
  g.Add("nodes", {{"name", "Root"}, {"children", {1, 3}}});
  g.Add("nodes", {{"name", "Upper"}, {"children", {2}}});
  g.Add("nodes", {{"name", "Lower"}, {"translation", {0, 1, 0}}});
  g.Add("nodes", {{"name", "Body"}, {"mesh", 0}, {"skin", 0}});
  g.Add("skins", {{"joints", {1, 2}}, {"inverseBindMatrices", ibm}});
  g.doc["scenes"] = {{{"nodes", {0}}}};
  g.doc["scene"] = 0;
  const float s = 0.70710678f;
  const int times = g.Floats({0, 1}, "SCALAR");
  const int bend = g.Floats({0, 0, 0, 1, 0, 0, s, s}, "VEC4");
  const int lift = g.Floats({0, 0, 0, 0, 1, 0}, "VEC3");
  const int hold = g.Floats({0, 0, 0, 1, 0, 0, 0, 1}, "VEC4");
  g.Add("animations", {{"name", "bend"}, {"samplers", {{{"input", times}, {"output", bend}}}}, {"channels", {{{"sampler", 0}, {"target", {{"node", 2}, {"path", "rotation"}}}}}}});
  g.Add("animations", {{"name", "lift"}, {"samplers", {{{"input", times}, {"output", lift}}}}, {"channels", {{{"sampler", 0}, {"target", {{"node", 0}, {"path", "translation"}}}}}}});
  // A held straight pose is the rest pose: kept as a clip even though it moves nothing.
  g.Add("animations", {{"name", "stand"}, {"samplers", {{{"input", times}, {"output", hold}}}}, {"channels", {{{"sampler", 0}, {"target", {{"node", 2}, {"path", "rotation"}}}}}}});
  return g;
}

}  // namespace hw::test
