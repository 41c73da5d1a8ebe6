// glTF 2.0 files into Model data, through tinygltf. tinygltf parses the JSON and the
// binary container; everything read out of its buffers is checked here (accessor ranges,
// strides, index ranges, joint slots), so a damaged file gives an error naming it rather
// than a crash. tinygltf reads files only through the callbacks below: no path expansion,
// and nothing outside the content folder.
#include "engine/render/AssetData.h"
#include "engine/render/ModelData.h"
#include "engine/animation/AnimationClipData.h"

#include <fmt/format.h>
#include <glm/gtc/matrix_transform.hpp>
#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtx/matrix_decompose.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <new>
#include <map>
#include <set>

namespace hw {

namespace fs = std::filesystem;

namespace {

// Carries a finished message from wherever reading fails up to ParseGltf, which catches it and
// hands the text to its caller. It does not derive from std::exception, so a handler for that type
// would not stop it.
struct GltfError {
  std::string message;
};

// The format string is checked against its arguments at compile time. Because this does not
// return, code after a failed check may rely on the check having held; the readers below index
// straight after such tests.
template <class... Args>
[[noreturn]] void Fail(fmt::format_string<Args...> format, Args&&... args) {
  throw GltfError{fmt::format(format, std::forward<Args>(args)...)};
}

// ---- file access for tinygltf ------------------------------------------------------------

struct FileAccess {
  // An empty root means no file may be read at all; InsideRoot then refuses each path and a model
  // can use only the data embedded in it.
  fs::path root;
};

// Only files below the content folder, named without "..", are read.
bool InsideRoot(const fs::path& root, const std::string& path, fs::path& out) {
  if (root.empty()) return false;
  // Normalising works on the text alone, so it needs no file on disk. With root "content",
  // "content/a/../b.png" becomes "content/b.png" and passes, while "content/../b.png" becomes
  // "b.png", whose relative form "../b.png" is refused below.
  const fs::path normal = fs::path(path).lexically_normal();
  const fs::path relative = normal.lexically_relative(root.lexically_normal());
  // The relative path is empty when none can be formed, for example when one path is absolute and
  // the other is not.
  if (relative.empty() || relative.is_absolute()) return false;
  for (const fs::path& part : relative) {
    if (part == "..") return false;
  }
  out = normal;
  return true;
}

// The error_code overload makes a failing file query come back as false instead of throwing
// through tinygltf.
bool FileExists(const std::string& path, void* user) {
  fs::path file;
  std::error_code ec;
  return InsideRoot(static_cast<FileAccess*>(user)->root, path, file) && fs::is_regular_file(file, ec);
}

// tinygltf's own expands "~" and variables through the shell's word expansion; names in a
// model file are taken as they are.
std::string ExpandFilePath(const std::string& path, void*) { return path; }

// Checks the path again for itself rather than relying on an earlier FileExists call. Reasons are
// appended with a closing newline, since tinygltf gathers several into one string; ParseGltf later
// joins them into one line.
bool ReadWholeFile(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* user) {
  fs::path file;
  if (!InsideRoot(static_cast<FileAccess*>(user)->root, path, file)) {
    if (err) *err += fmt::format("\"{}\" is outside the content folder\n", path);
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    if (err) *err += fmt::format("cannot open {}\n", file.generic_string());
    return false;
  }
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// tinygltf's set of callbacks includes a writer, so one is given that refuses with a reason.
bool WriteWholeFile(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
  if (err) *err += "models are never written\n";
  return false;
}

// Pictures are decoded here (stb_image through DecodeImage); a picture that does not
// decode leaves its image empty and its reason noted, so the rest of the model loads.
struct ImageNotes {
  /// The model being read: its buffers are read before its pictures.
  const tinygltf::Model* model = nullptr;
  // Keyed by the glTF image index, the same index ReadTextures uses to look a reason up.
  std::map<int, std::string> failures;
};

// tinygltf hands a picture in a buffer view over as the view's offset and length into its
// buffer without checking that they lie inside it: a view running past the buffer's end
// would have the decoder read beyond it.
bool InsideItsBuffer(const tinygltf::Model& m, int bufferView) {
  if (bufferView < 0 || static_cast<size_t>(bufferView) >= m.bufferViews.size()) return false;
  const tinygltf::BufferView& view = m.bufferViews[static_cast<size_t>(bufferView)];
  if (view.buffer < 0 || static_cast<size_t>(view.buffer) >= m.buffers.size()) return false;
  const size_t size = m.buffers[static_cast<size_t>(view.buffer)].data.size();
  // Subtracting instead of adding offset and length keeps huge values from wrapping round. For a
  // buffer of 100 bytes, offset 90 and length 20 compare 20 with 10 and fail; the first test
  // guarantees that the subtraction does not go below zero.
  return view.byteOffset <= size && view.byteLength <= size - view.byteOffset;
}

// Returns true even when the picture is unusable, because false would make tinygltf give up the
// whole model. Failure is instead shown by empty pixels plus a note under the image's index, which
// ReadTextures turns into an entry in the model's problems.
bool LoadImage(tinygltf::Image* image, const int index, std::string*, std::string*, int, int,
               const unsigned char* bytes, int size, void* user) {
  ImageNotes& notes = *static_cast<ImageNotes*>(user);
  int w = 0, h = 0;
  std::vector<unsigned char> rgba;
  std::string error;
  // This has to come before decoding, since `bytes` may already point outside the buffer. Pictures
  // from a file or a data URI have no buffer view and skip the test.
  if (image->bufferView >= 0 && !InsideItsBuffer(*notes.model, image->bufferView)) {
    notes.failures[index] = fmt::format("buffer view {} runs past the end of its buffer", image->bufferView);
    image->image.clear();
    return true;
  }
  if (size <= 0 || !render::DecodeImage(bytes, static_cast<size_t>(size), w, h, rgba, error)) {
    notes.failures[index] = size <= 0 ? "no picture data" : error;
    image->image.clear();
    return true;
  }
  image->width = w;
  image->height = h;
  // The decoder delivers four 8-bit channels whatever the picture held, so the image's description
  // is set to match the new pixels.
  image->component = 4;
  image->bits = 8;
  image->pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
  image->image = std::move(rgba);
  return true;
}

// ---- axes ------------------------------------------------------------------------------

// glTF is right-handed; the game is left-handed with the same up and forward: x mirrors.
const Mat4 kMirror = glm::scale(Mat4(1), Vec3(-1, 1, 1));
// Used for positions, normals and translations alike. A scale must not go through it: mirroring
// before and after a scale cancels out.
Vec3 Mirror(Vec3 v) { return {-v.x, v.y, v.z}; }
// A mirrored rotation turns the other way about y and z but the same way about x. A quarter turn
// about y that took +z to +x takes +z to -x afterwards, which is where mirroring puts +x. The
// constructor takes w first.
Quat Mirror(Quat q) { return Quat(q.w, q.x, -q.y, -q.z); }
// kMirror is its own inverse, so this is a change of basis: mirror into glTF's axes, apply the
// matrix, mirror back. It agrees with mirroring the translation and rotation separately, so nodes
// given as a matrix and nodes given in parts end up alike.
Mat4 Mirror(const Mat4& m) { return kMirror * m * kMirror; }

// ---- accessors ---------------------------------------------------------------------------

int ComponentCount(int type) {
  // Zero stands for an unknown type. ReadAccessor checks the type against the expected ones first,
  // so its element size is not built from a zero.
  switch (type) {
    case TINYGLTF_TYPE_SCALAR: return 1;
    case TINYGLTF_TYPE_VEC2: return 2;
    case TINYGLTF_TYPE_VEC3: return 3;
    case TINYGLTF_TYPE_VEC4: return 4;
    case TINYGLTF_TYPE_MAT2: return 4;
    case TINYGLTF_TYPE_MAT3: return 9;
    case TINYGLTF_TYPE_MAT4: return 16;
    default: return 0;
  }
}

// Bytes per component, or zero for a type not handled here. ReadIndices calls this before checking
// the type but uses the result only afterwards.
int ComponentSize(int componentType) {
  switch (componentType) {
    case TINYGLTF_COMPONENT_TYPE_BYTE:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return 1;
    case TINYGLTF_COMPONENT_TYPE_SHORT:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return 2;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
    case TINYGLTF_COMPONENT_TYPE_FLOAT: return 4;
    default: return 0;
  }
}

// Values an accessor without a buffer view (all zeros) may hold: a million floats.
constexpr size_t kMaxZeroValues = size_t{1} << 20;

// What a caller of ReadAccessor will accept. `what` names the data in error messages and is not
// owned; the callers here pass string literals. Anything outside the two sets is an error, so a
// caller can rely on the number of components it asked for.
struct AccessorShape {
  const char* what;
  std::set<int> types;
  std::set<int> componentTypes;
};

// The values of an accessor as floats, `components` per element; normalised integers
// become 0..1 (or -1..1), other integers their value.
std::vector<float> ReadAccessor(const tinygltf::Model& m, int index, const AccessorShape& expected, int& components) {
  if (index < 0 || static_cast<size_t>(index) >= m.accessors.size()) {
    Fail("{}: accessor {} does not exist ({} in the file)", expected.what, index, m.accessors.size());
  }
  const tinygltf::Accessor& a = m.accessors[static_cast<size_t>(index)];
  const std::string where = fmt::format("{} (accessor {})", expected.what, index);
  // The type tests come before any size arithmetic, because ComponentCount and ComponentSize
  // answer zero for types they do not know.
  if (!expected.types.contains(a.type)) Fail("{}: unexpected element type {}", where, a.type);
  if (!expected.componentTypes.contains(a.componentType)) Fail("{}: unexpected component type {}", where, a.componentType);
  if (a.sparse.isSparse) Fail("{}: sparse accessors are not supported", where);
  components = ComponentCount(a.type);
  const size_t elementSize = static_cast<size_t>(components) * static_cast<size_t>(ComponentSize(a.componentType));
  // At most 67,108,864 elements; with up to 16 components each, the value count stays within 2^30
  // and the products below cannot overflow through the count.
  if (a.count > (size_t{1} << 26)) Fail("{}: {} elements is too many", where, a.count);
  const size_t values = a.count * static_cast<size_t>(components);
  if (a.bufferView < 0) {
    // All zeros, as glTF says. Nothing in the file bounds their number, so a few bytes
    // could ask for gigabytes: only as many as a real model's zeros are taken.
    if (values > kMaxZeroValues) Fail("{}: {} elements without a buffer view is too many", where, a.count);
    return std::vector<float>(values, 0.0f);
  }
  if (static_cast<size_t>(a.bufferView) >= m.bufferViews.size()) Fail("{}: buffer view {} does not exist", where, a.bufferView);
  const tinygltf::BufferView& view = m.bufferViews[static_cast<size_t>(a.bufferView)];
  if (view.buffer < 0 || static_cast<size_t>(view.buffer) >= m.buffers.size()) Fail("{}: buffer {} does not exist", where, view.buffer);
  const std::vector<unsigned char>& buffer = m.buffers[static_cast<size_t>(view.buffer)].data;
  if (view.byteOffset > buffer.size() || view.byteLength > buffer.size() - view.byteOffset) {
    Fail("{}: buffer view {} runs past the end of its buffer", where, a.bufferView);
  }
  // A stride of zero means the elements lie back to back. Interleaved data has a larger one:
  // positions sharing a view with normals might use 24 bytes from one position to the next for
  // elements of 12.
  const size_t stride = view.byteStride ? view.byteStride : elementSize;
  if (stride < elementSize) Fail("{}: stride {} is smaller than an element ({} bytes)", where, stride, elementSize);
  if (a.count > 0) {
    // The last element needs only its own bytes, not a full stride. Three elements of 12 bytes at
    // stride 24 need 2 * 24 + 12 = 60 bytes, so a view ending right after the last one is
    // accepted. With no elements, count - 1 would wrap, hence the test around this.
    const size_t last = a.byteOffset + stride * (a.count - 1) + elementSize;
    // The offset is also tested alone, since a huge one could wrap `last` round to a small number
    // that seems to fit.
    if (a.byteOffset > view.byteLength || last > view.byteLength) {
      Fail("{}: {} elements run past the end of buffer view {}", where, a.count, a.bufferView);
    }
  }
  // Only now, with every element known to lie in the file, is their room taken.
  std::vector<float> out(values, 0.0f);
  const unsigned char* base = buffer.data() + view.byteOffset + a.byteOffset;
  const bool normalized = a.normalized;
  for (size_t i = 0; i < a.count; ++i) {
    const unsigned char* element = base + i * stride;
    for (int c = 0; c < components; ++c) {
      float v = 0;
      switch (a.componentType) {
        // Copied rather than read through a float pointer, because nothing here guarantees the
        // file's bytes are aligned for one.
        case TINYGLTF_COMPONENT_TYPE_FLOAT: std::memcpy(&v, element + c * 4, 4); break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: {
          const auto x = element[c];
          v = normalized ? static_cast<float>(x) / 255.0f : static_cast<float>(x);
          break;
        }
        case TINYGLTF_COMPONENT_TYPE_BYTE: {
          const auto x = static_cast<signed char>(element[c]);
          // Signed bytes reach -128, and -128 / 127 is about -1.008; the clamp keeps the result
          // within -1..1. Signed shorts below are treated the same way.
          v = normalized ? std::max(static_cast<float>(x) / 127.0f, -1.0f) : static_cast<float>(x);
          break;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
          std::uint16_t x = 0;
          std::memcpy(&x, element + c * 2, 2);
          v = normalized ? static_cast<float>(x) / 65535.0f : static_cast<float>(x);
          break;
        }
        case TINYGLTF_COMPONENT_TYPE_SHORT: {
          std::int16_t x = 0;
          std::memcpy(&x, element + c * 2, 2);
          v = normalized ? std::max(static_cast<float>(x) / 32767.0f, -1.0f) : static_cast<float>(x);
          break;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
          std::uint32_t x = 0;
          std::memcpy(&x, element + c * 4, 4);
          v = static_cast<float>(x);
          break;
        }
        default: break;
      }
      // Refusing infinities and NaN here lets later code compare, sort and normalise the values
      // without testing for them again.
      if (!std::isfinite(v)) Fail("{}: element {} is not a finite number", where, i);
      out[i * static_cast<size_t>(components) + static_cast<size_t>(c)] = v;
    }
  }
  return out;
}

// Indices are read as integers: floats would lose large vertex numbers.
std::vector<std::uint32_t> ReadIndices(const tinygltf::Model& m, int index, size_t vertexCount, const std::string& what) {
  // Does the same range checks as ReadAccessor but keeps whole numbers, and also checks each value
  // against the number of vertices. The result can therefore index the primitive's vertex arrays
  // directly.
  if (index < 0 || static_cast<size_t>(index) >= m.accessors.size()) Fail("{}: accessor {} does not exist", what, index);
  const tinygltf::Accessor& a = m.accessors[static_cast<size_t>(index)];
  const int size = ComponentSize(a.componentType);
  if (a.type != TINYGLTF_TYPE_SCALAR || (a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
                                         a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
                                         a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT)) {
    Fail("{} (accessor {}): indices must be unsigned integers", what, index);
  }
  if (a.sparse.isSparse) Fail("{} (accessor {}): sparse accessors are not supported", what, index);
  // Unlike ReadAccessor, which takes a missing buffer view as zeros, indices without one are an
  // error.
  if (a.bufferView < 0 || static_cast<size_t>(a.bufferView) >= m.bufferViews.size()) {
    Fail("{} (accessor {}): no buffer view", what, index);
  }
  const tinygltf::BufferView& view = m.bufferViews[static_cast<size_t>(a.bufferView)];
  if (view.buffer < 0 || static_cast<size_t>(view.buffer) >= m.buffers.size()) Fail("{}: buffer {} does not exist", what, view.buffer);
  const std::vector<unsigned char>& buffer = m.buffers[static_cast<size_t>(view.buffer)].data;
  if (view.byteOffset > buffer.size() || view.byteLength > buffer.size() - view.byteOffset) {
    Fail("{}: buffer view {} runs past the end of its buffer", what, a.bufferView);
  }
  const size_t stride = view.byteStride ? view.byteStride : static_cast<size_t>(size);
  if (a.count > (size_t{1} << 26)) Fail("{}: {} indices is too many", what, a.count);
  // The order of the tests matters: an empty list is accepted without computing count - 1, and the
  // offset is known to lie within the view before it is used in the sum.
  if (a.count > 0 && (a.byteOffset > view.byteLength || a.byteOffset + stride * (a.count - 1) + static_cast<size_t>(size) > view.byteLength)) {
    Fail("{} (accessor {}): {} indices run past the end of buffer view {}", what, index, a.count, a.bufferView);
  }
  const unsigned char* base = buffer.data() + view.byteOffset + a.byteOffset;
  std::vector<std::uint32_t> out(a.count);
  for (size_t i = 0; i < a.count; ++i) {
    std::uint32_t v = 0;
    if (size == 1) v = base[i * stride];
    if (size == 2) {
      std::uint16_t x = 0;
      std::memcpy(&x, base + i * stride, 2);
      v = x;
    }
    if (size == 4) std::memcpy(&v, base + i * stride, 4);
    // With 24 vertices the highest index allowed is 23. This also turns away a primitive restart
    // value such as 65535 unless that many vertices really exist.
    if (v >= vertexCount) Fail("{}: index {} is beyond its {} vertices", what, v, vertexCount);
    out[i] = v;
  }
  return out;
}

// The common case of three plain floats per element, used for positions and normals.
const AccessorShape kFloat3(const char* what) { return {what, {TINYGLTF_TYPE_VEC3}, {TINYGLTF_COMPONENT_TYPE_FLOAT}}; }

// ---- the pieces of a model ---------------------------------------------------------------

struct Loader {
  // These references point at the caller's parameters and at objects local to ParseGltf, so a
  // Loader must not outlive that call. `out` is filled in step by step, and later steps look
  // things up in what earlier ones put there.
  const tinygltf::Model& m;
  const std::string& label;
  const ImageNotes& notes;
  Model::Data& out;
  std::vector<Texture> textures;  // per glTF texture
  std::vector<int> nodeSlot;      // glTF node index -> index in out.nodes, -1 when not in the scene

  // A negative index means the material names no texture and gives an empty one. A valid index can
  // give an empty one too, when its picture could not be read; the callers test the result and
  // leave the property unset in both cases. Only an index past the end is an error.
  Texture TextureAt(int index, const std::string& materialName, const char* role) {
    if (index < 0) return {};
    if (static_cast<size_t>(index) >= textures.size()) Fail("material \"{}\": {} texture {} does not exist", materialName, role, index);
    return textures[static_cast<size_t>(index)];
  }

  void ReadTextures() {
    // Keeps one entry per glTF image, empty for a failed picture, so the indices in the file's
    // textures still match.
    std::vector<Texture> images(m.images.size());
    for (size_t i = 0; i < m.images.size(); ++i) {
      const tinygltf::Image& image = m.images[i];
      const std::string name = !image.uri.empty() ? image.uri : !image.name.empty() ? image.name : fmt::format("image {}", i);
      // An unreadable picture is recorded as a problem and passed over instead of failing the
      // model.
      if (image.image.empty() || image.width <= 0 || image.height <= 0) {
        std::string why;
        if (auto it = notes.failures.find(static_cast<int>(i)); it != notes.failures.end()) {
          // A reason noted by LoadImage comes first. Without one, an image that names a file was
          // not handed to the decoder at all, which points to the file itself.
          why = it->second;
        } else if (!image.uri.empty()) {
          why = "the file is missing or cannot be read";
        } else {
          why = "no picture data";
        }
        out.problems.push_back(fmt::format("model \"{}\": texture \"{}\": {}", label, name, why));
        continue;
      }
      images[i] = render::MakeTexture(AssetRef{label + "#" + name}, image.width, image.height, image.image);
    }
    for (const tinygltf::Texture& t : m.textures) {
      if (t.source < 0) {
        // The empty entry holds the place, so later textures keep their glTF index.
        textures.emplace_back();
      } else if (static_cast<size_t>(t.source) >= images.size()) {
        Fail("texture \"{}\": image {} does not exist", t.name, t.source);
      } else {
        textures.push_back(images[static_cast<size_t>(t.source)]);
      }
    }
  }

  // Appends exactly one material per glTF material in file order, because ReadPrimitive uses the
  // file's material index unchanged. ReadTextures must have run first.
  void ReadMaterials() {
    for (size_t i = 0; i < m.materials.size(); ++i) {
      const tinygltf::Material& g = m.materials[i];
      const std::string name = g.name.empty() ? fmt::format("material {}", i) : g.name;
      Material material = Material::Create("Standard");
      const auto& f = g.pbrMetallicRoughness.baseColorFactor;
      Color color(1);
      if (f.size() == 4) color = Color(static_cast<float>(f[0]), static_cast<float>(f[1]), static_cast<float>(f[2]), static_cast<float>(f[3]));
      // Only blended materials keep the alpha of their base colour factor; for the other modes it
      // is set to 1.
      if (g.alphaMode != "BLEND") color.w = 1;
      material.SetColor("_Color", color);
      if (Texture t = TextureAt(g.pbrMetallicRoughness.baseColorTexture.index, name, "base colour")) material.SetMainTexture(t);
      if (Texture t = TextureAt(g.normalTexture.index, name, "normal")) {
        material.SetTexture("_BumpMap", t);
        // The scale is written only along with a normal map, as it has no meaning without one.
        material.SetFloat("_BumpScale", static_cast<float>(g.normalTexture.scale));
      }
      const auto& e = g.emissiveFactor;
      const Color emission = e.size() == 3 ? Color(static_cast<float>(e[0]), static_cast<float>(e[1]), static_cast<float>(e[2]), 1) : Color(0, 0, 0, 1);
      Texture emissionMap = TextureAt(g.emissiveTexture.index, name, "emissive");
      if (emissionMap) material.SetTexture("_EmissionMap", emissionMap);
      // glTF multiplies the emissive map by the factor, and a factor left out is black. With a map
      // present the colour is therefore written even when black, instead of leaving the shader's
      // own default to light the map.
      if (emission != Color(0, 0, 0, 1) || emissionMap) material.SetColor("_EmissionColor", emission);
      // Glossiness runs opposite to roughness: 0.3 rough becomes 0.7 glossy, and a roughness left
      // out counts as 1 and becomes 0. The clamp covers factors outside 0..1.
      material.SetFloat("_Glossiness", std::clamp(1.0f - static_cast<float>(g.pbrMetallicRoughness.roughnessFactor), 0.0f, 1.0f));
      if (g.doubleSided) material.SetFloat("_DoubleSided", 1);
      // Set for masked materials only; the others do not get a cutoff from the file.
      if (g.alphaMode == "MASK") material.SetFloat("_Cutoff", static_cast<float>(g.alphaCutoff));
      out.materials.push_back(material);
    }
  }

  // Reads one drawable part. The number of positions decides the vertex count, and each other
  // attribute present must match it. Positions and normals are mirrored into the game's axes, so
  // the triangles are turned round as well. Meshes are read after materials, because the material
  // index is checked against those already made.
  ModelPrimitive ReadPrimitive(const tinygltf::Primitive& p, const std::string& what) {
    auto attribute = [&](const char* name) {
      // Accessor indices start at 0, so -1 can mean that the attribute is absent.
      const auto it = p.attributes.find(name);
      return it == p.attributes.end() ? -1 : it->second;
    };
    const int positionAt = attribute("POSITION");
    if (positionAt < 0) Fail("{}: no POSITION attribute", what);
    int n = 0;
    const std::vector<float> pos = ReadAccessor(m, positionAt, kFloat3("POSITION"), n);
    const size_t count = pos.size() / 3;
    std::vector<Vec3> positions(count), normals;
    std::vector<Vec2> uvs;
    for (size_t i = 0; i < count; ++i) positions[i] = Mirror(Vec3(pos[i * 3], pos[i * 3 + 1], pos[i * 3 + 2]));
    // ReadAccessor returns a flat list, so 24 vertices need 48 floats of texture coordinates and
    // 96 of weights. The loops after each call index by vertex and would run past a shorter list.
    auto sameCount = [&](const std::vector<float>& values, int components, const char* name) {
      if (values.size() != count * static_cast<size_t>(components)) {
        Fail("{}: {} has {} elements for {} vertices", what, name, values.size() / static_cast<size_t>(components), count);
      }
    };
    if (const int at = attribute("NORMAL"); at >= 0) {
      const std::vector<float> v = ReadAccessor(m, at, kFloat3("NORMAL"), n);
      sameCount(v, 3, "NORMAL");
      normals.resize(count);
      for (size_t i = 0; i < count; ++i) {
        const Vec3 normal = Ray::Normalised(Mirror(Vec3(v[i * 3], v[i * 3 + 1], v[i * 3 + 2])));
        // A normal of no length has no direction; straight up is used so each stored normal is
        // still a unit vector.
        normals[i] = normal == Vec3(0) ? kUp : normal;
      }
    }
    if (const int at = attribute("TEXCOORD_0"); at >= 0) {
      const std::vector<float> v = ReadAccessor(m, at, {"TEXCOORD_0", {TINYGLTF_TYPE_VEC2}, {TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT}}, n);
      sameCount(v, 2, "TEXCOORD_0");
      uvs.resize(count);
      // glTF's texture origin is the picture's top-left; the engine's the lower-left.
      for (size_t i = 0; i < count; ++i) uvs[i] = Vec2(v[i * 2], 1.0f - v[i * 2 + 1]);
    }
    std::vector<std::uint32_t> indices;
    if (p.indices >= 0) {
      indices = ReadIndices(m, p.indices, count, what + " indices");
    } else {
      // Without an index list the vertices are used in order, so 0, 1, 2 and so on takes its place
      // and the code below handles one form only.
      indices.resize(count);
      for (size_t i = 0; i < count; ++i) indices[i] = static_cast<std::uint32_t>(i);
    }
    std::vector<std::uint32_t> triangles;
    // A negative mode means none was given, and glTF's default is triangles.
    const int mode = p.mode < 0 ? TINYGLTF_MODE_TRIANGLES : p.mode;
    if (mode == TINYGLTF_MODE_TRIANGLES) {
      if (indices.size() % 3 != 0) Fail("{}: {} indices is not a whole number of triangles", what, indices.size());
      triangles = std::move(indices);
    } else if (mode == TINYGLTF_MODE_TRIANGLE_STRIP) {
      // Each index after the second makes a triangle with the two before it. Each second triangle
      // swaps its first two corners, or it would face the other way: 0 1 2 3 gives (0, 1, 2) and
      // (2, 1, 3). Fewer than three indices give no triangles.
      for (size_t i = 2; i < indices.size(); ++i) {
        if (i % 2 == 0) {
          triangles.insert(triangles.end(), {indices[i - 2], indices[i - 1], indices[i]});
        } else {
          triangles.insert(triangles.end(), {indices[i - 1], indices[i - 2], indices[i]});
        }
      }
    } else if (mode == TINYGLTF_MODE_TRIANGLE_FAN) {
      // Triangles share the first index: 0 1 2 3 gives (0, 1, 2) and (0, 2, 3). The first index is
      // read only once there are at least three.
      for (size_t i = 2; i < indices.size(); ++i) triangles.insert(triangles.end(), {indices[0], indices[i - 1], indices[i]});
    } else {
      Fail("{}: drawing mode {} is not triangles (only triangles, strips and fans are drawn)", what, mode);
    }
    // Mirroring turns the winding round; the engine's fronts wind counter-clockwise.
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) std::swap(triangles[i + 1], triangles[i + 2]);

    ModelPrimitive prim;
    prim.material = p.material;
    // A negative index passes and is kept, meaning the primitive names no material.
    if (prim.material >= static_cast<int>(out.materials.size())) Fail("{}: material {} does not exist", what, prim.material);
    const int jointsAt = attribute("JOINTS_0"), weightsAt = attribute("WEIGHTS_0");
    // Joint slots say which bones move a vertex and weights say how much; one without the other
    // cannot be used.
    if ((jointsAt >= 0) != (weightsAt >= 0)) Fail("{}: JOINTS_0 and WEIGHTS_0 come together", what);
    if (jointsAt >= 0) {
      const std::vector<float> j = ReadAccessor(m, jointsAt, {"JOINTS_0", {TINYGLTF_TYPE_VEC4}, {TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT}}, n);
      sameCount(j, 4, "JOINTS_0");
      const std::vector<float> w = ReadAccessor(m, weightsAt, {"WEIGHTS_0", {TINYGLTF_TYPE_VEC4}, {TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT}}, n);
      sameCount(w, 4, "WEIGHTS_0");
      prim.joints.resize(count);
      prim.weights.resize(count);
      for (size_t i = 0; i < count; ++i) {
        Vec4 weight(w[i * 4], w[i * 4 + 1], w[i * 4 + 2], w[i * 4 + 3]);
        // Negative weights are dropped before summing, so the stored weights are at least zero and
        // add up to 1. For example (2, 1, 1, 0) sums to 4 and becomes (0.5, 0.25, 0.25, 0).
        weight = glm::max(weight, Vec4(0));
        const float sum = weight.x + weight.y + weight.z + weight.w;
        // A vertex no joint holds stays with the first one.
        prim.weights[i] = sum > 1e-6f ? weight / sum : Vec4(1, 0, 0, 0);
        // The slots arrive as floats, which hold whole numbers up to 65535 exactly, so nothing is
        // lost in going back to 16 bits. Whether a slot exists can be checked only once a node
        // ties the mesh to a skin; ReadSkins does that.
        for (int k = 0; k < 4; ++k) prim.joints[i][static_cast<size_t>(k)] = static_cast<std::uint16_t>(j[i * 4 + static_cast<size_t>(k)]);
      }
    }
    // The lists are moved in, so they must not be used after this. Normals and texture coordinates
    // are passed empty when the file has none.
    prim.geometry = Mesh::Create(what, std::move(positions), std::move(triangles), std::move(normals), std::move(uvs));
    if (!prim.geometry) Fail("{}: its triangles do not make a mesh", what);
    return prim;
  }

  // Reads each mesh in file order, used by a node or not, so a node's mesh index can be kept as it
  // stands.
  void ReadMeshes() {
    for (size_t i = 0; i < m.meshes.size(); ++i) {
      const tinygltf::Mesh& g = m.meshes[i];
      ModelMesh mesh;
      mesh.name = g.name.empty() ? fmt::format("mesh {}", i) : g.name;
      for (size_t k = 0; k < g.primitives.size(); ++k) {
        mesh.primitives.push_back(ReadPrimitive(g.primitives[k], fmt::format("mesh \"{}\" primitive {}", mesh.name, k)));
      }
      out.meshes.push_back(std::move(mesh));
    }
  }

  // The nodes of the default scene (or every root when there is no scene), parents first.
  void ReadNodes() {
    std::vector<int> roots;
    // The scene the file names, else the first one, else -1 for a file without scenes.
    const int scene = m.defaultScene >= 0 ? m.defaultScene : (m.scenes.empty() ? -1 : 0);
    if (scene >= static_cast<int>(m.scenes.size())) Fail("default scene {} does not exist", scene);
    // Filled from the child lists, since glTF nodes do not name their parents. It serves both to
    // find the roots and to catch a node claimed twice.
    std::vector<int> parentOf(m.nodes.size(), -1);
    for (size_t i = 0; i < m.nodes.size(); ++i) {
      for (int c : m.nodes[i].children) {
        if (c < 0 || static_cast<size_t>(c) >= m.nodes.size()) Fail("node {}: child {} does not exist", i, c);
        // A node may have one parent and may not be its own. A longer ring, such as two nodes that
        // are each other's child, passes here, but neither is a root, so the walk below does not
        // enter it and must end.
        if (parentOf[static_cast<size_t>(c)] >= 0 || static_cast<size_t>(c) == i) Fail("node {} has more than one parent (the nodes must form trees)", c);
        parentOf[static_cast<size_t>(c)] = static_cast<int>(i);
      }
    }
    if (scene >= 0) {
      for (int n : m.scenes[static_cast<size_t>(scene)].nodes) {
        if (n < 0 || static_cast<size_t>(n) >= m.nodes.size()) Fail("scene {}: node {} does not exist", scene, n);
        // Starting at a child would give it no parent and lose the transforms above it.
        if (parentOf[static_cast<size_t>(n)] >= 0) Fail("scene {}: node {} is a child of node {}, not a root", scene, n, parentOf[static_cast<size_t>(n)]);
        roots.push_back(n);
      }
    } else {
      for (size_t i = 0; i < m.nodes.size(); ++i) {
        if (parentOf[i] < 0) roots.push_back(static_cast<int>(i));
      }
    }
    // Nodes the walk does not reach keep -1, which ReadSkins refuses as a joint and ReadAnimations
    // skips.
    nodeSlot.assign(m.nodes.size(), -1);
    // Breadth first: every parent comes before its children.
    std::vector<std::pair<int, int>> queue;  // (glTF node, parent slot)
    for (int r : roots) queue.emplace_back(r, -1);
    // Counts by index because the loop body adds children to the list it is walking, which would
    // invalidate iterators.
    for (size_t at = 0; at < queue.size(); ++at) {
      // A copy on purpose: adding children below can move the queue's storage, and a reference
      // into it would dangle.
      const auto [index, parent] = queue[at];
      // Happens when a scene lists the same root twice.
      if (nodeSlot[static_cast<size_t>(index)] >= 0) Fail("node {} appears twice in the scene", index);
      const tinygltf::Node& g = m.nodes[static_cast<size_t>(index)];
      ModelNodeInfo node;
      node.parent = parent;
      node.mesh = g.mesh;
      node.skin = g.skin;
      // Indices below zero mean no mesh or no skin and are kept. Skins are counted in the file
      // itself, as they have not been read yet at this point.
      if (node.mesh >= static_cast<int>(out.meshes.size())) Fail("node {}: mesh {} does not exist", index, node.mesh);
      if (node.skin >= static_cast<int>(m.skins.size())) Fail("node {}: skin {} does not exist", index, node.skin);
      std::string name = g.name.empty() ? fmt::format("node {}", index) : g.name;
      // A slash separates the parts of a path, so "arm/left" becomes "arm_left" to stay one part.
      std::replace(name.begin(), name.end(), '/', '_');
      // Siblings need distinct names for paths to find them.
      // A copy of the structured binding: clang 14 cannot capture one in a lambda.
      const int parentIndex = parent;
      auto taken = [&](const std::string& candidate) {
        return std::any_of(out.nodes.begin(), out.nodes.end(), [&](const ModelNodeInfo& other) {
          return other.parent == parentIndex && other.name == candidate;
        });
      };
      std::string unique = name;
      // The first of several siblings keeps its name and the next ones get numbers: "arm", "arm
      // 2", "arm 3". Roots count as siblings of each other, since they share the parent -1.
      for (int k = 2; taken(unique); ++k) unique = fmt::format("{} {}", name, k);
      node.name = unique;
      // The parent's path is already final, because parents are placed first. Animation curves
      // find their node by this path.
      node.path = parent < 0 ? node.name : out.nodes[static_cast<size_t>(parent)].path + "/" + node.name;
      if (g.matrix.size() == 16) {
        Mat4 matrix(1);
        // Both glTF and glm store matrices column by column, so the values are copied in order.
        for (int k = 0; k < 16; ++k) glm::value_ptr(matrix)[k] = static_cast<float>(g.matrix[static_cast<size_t>(k)]);
        matrix = Mirror(matrix);
        Vec3 skew;
        Vec4 perspective;
        // Splits the mirrored matrix into the parts a node stores; a matrix that flattens an axis
        // to nothing cannot be split and fails. Skew and perspective are not kept, as LocalMatrix
        // builds from position, rotation and scale alone.
        if (!glm::decompose(matrix, node.scale, node.rotation, node.position, skew, perspective)) Fail("node \"{}\": its matrix is not a transform", name);
      } else {
        // A part the file leaves out keeps the default of ModelNodeInfo.
        if (g.translation.size() == 3) node.position = Mirror(Vec3(static_cast<float>(g.translation[0]), static_cast<float>(g.translation[1]), static_cast<float>(g.translation[2])));
        if (g.rotation.size() == 4) {
          // glTF stores x, y, z, w, while the constructor takes w first.
          const Quat r(static_cast<float>(g.rotation[3]), static_cast<float>(g.rotation[0]), static_cast<float>(g.rotation[1]), static_cast<float>(g.rotation[2]));
          // Written as a negated comparison so that a NaN length fails too.
          if (!(glm::length(r) > 1e-6f)) Fail("node \"{}\": rotation is not a rotation", name);
          node.rotation = Mirror(glm::normalize(r));
        }
        // Not mirrored, since a scale along the axes is the same in both systems.
        if (g.scale.size() == 3) node.scale = Vec3(static_cast<float>(g.scale[0]), static_cast<float>(g.scale[1]), static_cast<float>(g.scale[2]));
      }
      // The file's numbers are doubles and can become infinite when narrowed to float. One
      // infinite or NaN part makes the dot product non-finite, so a single test covers all three.
      if (!std::isfinite(glm::dot(node.position, node.position)) || !std::isfinite(glm::dot(node.scale, node.scale))) {
        Fail("node \"{}\": its transform is not finite", name);
      }
      // The slot must be set before the children are queued, because they take it as their parent.
      nodeSlot[static_cast<size_t>(index)] = static_cast<int>(out.nodes.size());
      out.nodes.push_back(std::move(node));
      for (int c : g.children) queue.emplace_back(c, nodeSlot[static_cast<size_t>(index)]);
    }
  }

  // Turns joints from glTF node indices into slots of out.nodes, so it has to follow ReadNodes.
  // The order of the joints is kept, because vertices name them by position in this list.
  void ReadSkins() {
    for (size_t i = 0; i < m.skins.size(); ++i) {
      const tinygltf::Skin& g = m.skins[i];
      ModelSkin skin;
      skin.name = g.name.empty() ? fmt::format("skin {}", i) : g.name;
      if (g.joints.empty()) Fail("skin \"{}\": no joints", skin.name);
      for (int j : g.joints) {
        // A joint outside the scene has no slot to take a pose from, so it is an error even when
        // no node uses the skin.
        if (j < 0 || static_cast<size_t>(j) >= m.nodes.size() || nodeSlot[static_cast<size_t>(j)] < 0) {
          Fail("skin \"{}\": joint node {} is not in the scene", skin.name, j);
        }
        skin.joints.push_back(nodeSlot[static_cast<size_t>(j)]);
        out.nodes[static_cast<size_t>(nodeSlot[static_cast<size_t>(j)])].isBone = true;
      }
      if (g.inverseBindMatrices >= 0) {
        int n = 0;
        const std::vector<float> v = ReadAccessor(m, g.inverseBindMatrices, {"inverseBindMatrices", {TINYGLTF_TYPE_MAT4}, {TINYGLTF_COMPONENT_TYPE_FLOAT}}, n);
        // The matrices are matched to joints by position, so the numbers must agree exactly.
        if (v.size() != skin.joints.size() * 16) Fail("skin \"{}\": {} inverse bind matrices for {} joints", skin.name, v.size() / 16, skin.joints.size());
        for (size_t k = 0; k < skin.joints.size(); ++k) {
          Mat4 matrix;
          std::memcpy(glm::value_ptr(matrix), v.data() + k * 16, sizeof(float) * 16);
          // Mirrored like the nodes and vertices; otherwise the bind pose would not cancel out
          // against them.
          skin.inverseBind.push_back(Mirror(matrix));
        }
      } else {
        // glTF defines missing inverse bind matrices as identity.
        skin.inverseBind.assign(skin.joints.size(), Mat4(1));
      }
      out.skins.push_back(std::move(skin));
    }
    // Every joint slot a vertex names must exist in its node's skin.
    for (const ModelNodeInfo& node : out.nodes) {
      // Checked per node rather than per mesh, because two nodes may draw one mesh with different
      // skins, and the slots must exist in each.
      if (node.mesh < 0) continue;
      for (const ModelPrimitive& prim : out.meshes[static_cast<size_t>(node.mesh)].primitives) {
        if (prim.joints.empty()) continue;
        if (node.skin < 0) continue;  // drawn unskinned, as glTF says
        const size_t slots = out.skins[static_cast<size_t>(node.skin)].joints.size();
        for (const auto& j : prim.joints) {
          for (std::uint16_t slot : j) {
            // With 20 joints the slots run from 0 to 19. All four slots of a vertex are checked,
            // those of zero weight included, since a bone lookup may still read them.
            if (slot >= slots) Fail("mesh \"{}\": joint slot {} is beyond the {} joints of skin \"{}\"", out.meshes[static_cast<size_t>(node.mesh)].name, slot, slots, out.skins[static_cast<size_t>(node.skin)].name);
          }
        }
      }
    }
  }

  // Makes one clip per glTF animation, its curves addressed by node path, so ReadNodes must have
  // run. Channels that move nothing drawn are passed over, while those naming nodes or samplers
  // that do not exist are errors.
  void ReadAnimations() {
    std::set<std::string> names;
    for (size_t i = 0; i < m.animations.size(); ++i) {
      const tinygltf::Animation& g = m.animations[i];
      auto clip = std::make_shared<AnimationClip::Data>();
      clip->name = g.name.empty() ? fmt::format("animation {}", i) : g.name;
      // The name forms part of the clip's asset reference, so two alike could not be told apart.
      // Names made up here for unnamed animations take part in the test as well.
      if (!names.insert(clip->name).second) Fail("two animations are named \"{}\"", clip->name);
      clip->asset = AssetRef{label + "#" + clip->name};
      const std::string where = fmt::format("animation \"{}\"", clip->name);
      for (size_t c = 0; c < g.channels.size(); ++c) {
        const tinygltf::AnimationChannel& ch = g.channels[c];
        AnimatedProperty kind;
        if (ch.target_path == "translation") {
          kind = AnimatedProperty::LocalPosition;
        } else if (ch.target_path == "rotation") {
          kind = AnimatedProperty::LocalRotation;
        } else if (ch.target_path == "scale") {
          kind = AnimatedProperty::LocalScale;
        } else {
          continue;  // morph weights: not drawn
        }
        if (ch.target_node < 0 || static_cast<size_t>(ch.target_node) >= m.nodes.size()) Fail("{}: channel {} names node {}, which does not exist", where, c, ch.target_node);
        const int slot = nodeSlot[static_cast<size_t>(ch.target_node)];
        if (slot < 0) continue;  // a node outside the scene moves nothing drawn
        if (ch.sampler < 0 || static_cast<size_t>(ch.sampler) >= g.samplers.size()) Fail("{}: channel {} names sampler {}, which does not exist", where, c, ch.sampler);
        const ModelNodeInfo& node = out.nodes[static_cast<size_t>(slot)];
        AnimationCurve curve = ReadCurve(g.samplers[static_cast<size_t>(ch.sampler)], kind, fmt::format("{}: channel {} ({} of \"{}\")", where, c, ch.target_path, node.name));
        curve.path = node.path;
        // A property of a node can follow one curve only; with two, the pose would depend on their
        // order.
        if (std::any_of(clip->curves.begin(), clip->curves.end(), [&](const AnimationCurve& other) { return other.path == curve.path && other.kind == kind; })) {
          Fail("{}: two channels move the {} of \"{}\"", where, ch.target_path, node.name);
        }
        // Measured before a curve at rest is dropped, so a clip keeps its full length even if its
        // longest curve moves nothing. ReadCurve returns at least one key, which makes back()
        // valid.
        clip->length = std::max(clip->length, curve.times.back());
        if (IsRestOnly(curve, node)) continue;
        clip->curves.push_back(std::move(curve));
      }
      out.clips.emplace_back(std::shared_ptr<const AnimationClip::Data>(std::move(clip)));
    }
  }

  // A curve that only ever holds the node's rest value poses nothing a missing curve
  // would not: the unclaimed share of a pose goes to the rest value anyway.
  static bool IsRestOnly(const AnimationCurve& curve, const ModelNodeInfo& node) {
    Vec4 rest;
    switch (curve.kind) {
      case AnimatedProperty::LocalPosition: rest = Vec4(node.position, 0); break;
      case AnimatedProperty::LocalScale: rest = Vec4(node.scale, 0); break;
      case AnimatedProperty::LocalRotation: rest = Vec4(node.rotation.x, node.rotation.y, node.rotation.z, node.rotation.w); break;
      default: return false;
    }
    for (const Vec4& v : curve.values) {
      // A quaternion and its negative are the same rotation, so the size of the dot product is
      // compared: 1 means equal either way. Positions and scales compare by plain distance.
      const float d = curve.kind == AnimatedProperty::LocalRotation ? 1.0f - std::abs(glm::dot(v, rest)) : glm::length(v - rest);
      if (d > 1e-6f) return false;
    }
    return true;
  }

  // Turns a sampler into keys joined by straight lines, in the game's axes. Linear keys are taken
  // over, steps become a pair of keys close together and cubic curves are sampled. Times come out
  // strictly rising, and rotations as unit quaternions.
  AnimationCurve ReadCurve(const tinygltf::AnimationSampler& s, AnimatedProperty kind, const std::string& where) {
    int n = 0;
    const std::vector<float> times = ReadAccessor(m, s.input, {"sampler input", {TINYGLTF_TYPE_SCALAR}, {TINYGLTF_COMPONENT_TYPE_FLOAT}}, n);
    if (times.empty()) Fail("{}: no keys", where);
    for (size_t i = 0; i < times.size(); ++i) {
      if (times[i] < 0) Fail("{}: key {} at negative time {}", where, i, times[i]);
      // Strictly rising times make each gap greater than zero, which the step and cubic cases
      // below depend on.
      if (i > 0 && !(times[i] > times[i - 1])) Fail("{}: key {} at {} s is not after the one before ({} s)", where, i, times[i], times[i - 1]);
    }
    const bool rotation = kind == AnimatedProperty::LocalRotation;
    const int width = rotation ? 4 : 3;
    AccessorShape expected{"sampler output", {rotation ? TINYGLTF_TYPE_VEC4 : TINYGLTF_TYPE_VEC3}, {TINYGLTF_COMPONENT_TYPE_FLOAT}};
    // Rotations may also be packed as small integers; ReadAccessor turns normalised ones back into
    // -1..1 or 0..1.
    if (rotation) expected.componentTypes.insert({TINYGLTF_COMPONENT_TYPE_BYTE, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_COMPONENT_TYPE_SHORT, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT});
    const std::vector<float> raw = ReadAccessor(m, s.output, expected, n);
    const bool cubic = s.interpolation == "CUBICSPLINE";
    const bool step = s.interpolation == "STEP";
    if (!cubic && !step && s.interpolation != "LINEAR") Fail("{}: unknown interpolation \"{}\"", where, s.interpolation);
    // A cubic key holds three values in this order: the tangent coming in, the value, and the
    // tangent going out.
    const size_t perKey = cubic ? 3 : 1;
    // Five cubic rotation keys need 5 * 3 * 4 = 60 floats. The lookups below are not checked again
    // and rely on this.
    if (raw.size() != times.size() * perKey * static_cast<size_t>(width)) {
      Fail("{}: {} values for {} keys", where, raw.size() / static_cast<size_t>(width), times.size());
    }
    // Here `part` picks one of a cubic key's three values and is 0 for the other kinds. Three-part
    // values get a zero fourth, so all properties share one type.
    auto value = [&](size_t key, size_t part) {
      const float* v = raw.data() + (key * perKey + part) * static_cast<size_t>(width);
      return rotation ? Vec4(v[0], v[1], v[2], v[3]) : Vec4(v[0], v[1], v[2], 0);
    };
    auto toGame = [&](Vec4 v) {
      if (rotation) {
        const float len = glm::length(v);
        if (!(len > 1e-6f)) Fail("{}: a key's rotation is not a rotation", where);
        // Cubic samples and packed integers are not exactly of unit length, so each rotation is
        // normalised before it is stored.
        v /= len;
        // The same mirroring as for node rotations, written in x, y, z, w order.
        return Vec4(v.x, -v.y, -v.z, v.w);
      }
      return kind == AnimatedProperty::LocalPosition ? Vec4(-v.x, v.y, v.z, 0) : v;
    };
    AnimationCurve curve;
    curve.kind = kind;
    curve.property = rotation ? "localRotation" : kind == AnimatedProperty::LocalScale ? "localScale" : "localPosition";
    // A key not later than the last is dropped. Rounding can make samples of a very short cubic
    // segment fall on the same time, and the curve must keep rising.
    auto add = [&](float t, Vec4 v) {
      if (!curve.times.empty() && !(t > curve.times.back())) return;
      curve.times.push_back(t);
      curve.values.push_back(v);
    };
    for (size_t k = 0; k < times.size(); ++k) {
      // The last key has no segment after it and goes on to be added as a plain value.
      if (cubic && k + 1 < times.size()) {
        // Hermite segments become short linear steps: the engine's curves are linear.
        constexpr int kSteps = 4;
        const float dt = times[k + 1] - times[k];
        // Samples at 0, 1/4, 1/2 and 3/4 of the segment; its end is added by the next key. Keys at
        // 0 s and 1 s give 0, 0.25, 0.5, 0.75 and 1 s.
        for (int i = 0; i < kSteps; ++i) {
          const float u = static_cast<float>(i) / kSteps;
          const float u2 = u * u, u3 = u2 * u;
          // The cubic Hermite formula: this key's value and outgoing tangent, then the next key's
          // value and incoming tangent. Tangents are per second, so they are multiplied by the
          // segment's length. Halfway, the weights are 0.5, 0.125 dt, 0.5 and -0.125 dt.
          const Vec4 v = (2 * u3 - 3 * u2 + 1) * value(k, 1) + (u3 - 2 * u2 + u) * dt * value(k, 2) +
                         (-2 * u3 + 3 * u2) * value(k + 1, 1) + (u3 - u2) * dt * value(k + 1, 0);
          add(times[k] + u * dt, toGame(v));
        }
        continue;
      }
      const Vec4 v = toGame(value(k, cubic ? 1 : 0));
      if (step && k > 0) {
        // A step holds the previous key until just before this one.
        const float before = times[k] - std::min(1e-4f, (times[k] - times[k - 1]) * 0.5f);
        add(before, curve.values.empty() ? v : curve.values.back());
      }
      add(times[k], v);
    }
    // Neighbouring rotations on the same side, so they blend the short way.
    for (size_t i = 1; rotation && i < curve.values.size(); ++i) {
      // Negating a quaternion leaves its rotation unchanged. Each one is compared with its
      // neighbour after that was settled, so a flip carries on along the curve.
      if (glm::dot(curve.values[i], curve.values[i - 1]) < 0) curve.values[i] = -curve.values[i];
    }
    return curve;
  }

  // Boxes the model in its rest pose, in model space. Animation may move vertices outside it. One
  // pass is enough, because a parent's matrix is computed before its children need it.
  void ComputeBounds() {
    std::vector<Mat4> world(out.nodes.size());
    bool any = false;
    for (size_t i = 0; i < out.nodes.size(); ++i) {
      const ModelNodeInfo& node = out.nodes[i];
      world[i] = node.parent < 0 ? node.LocalMatrix() : world[static_cast<size_t>(node.parent)] * node.LocalMatrix();
      if (node.mesh < 0) continue;
      for (const ModelPrimitive& prim : out.meshes[static_cast<size_t>(node.mesh)].primitives) {
        // A skinned mesh's bind pose is in the model's space already.
        const Mat4 toModel = node.skin >= 0 && !prim.joints.empty() ? Mat4(1) : world[i];
        for (const Vec3& v : prim.geometry.vertices()) {
          const Vec3 p(toModel * Vec4(v, 1));
          // The first point starts the box; growing the default one could wrongly take in the
          // origin. A model without vertices keeps its default bounds.
          if (!any) out.bounds = Bounds::FromMinMax(p, p);
          any = true;
          out.bounds.Encapsulate(p);
        }
      }
    }
  }
};

}  // namespace

// Applied to a point from right to left: scale, then rotation, then translation. ComputeBounds
// puts the parent's matrix in front.
Mat4 ModelNodeInfo::LocalMatrix() const {
  return glm::translate(Mat4(1), position) * glm::mat4_cast(rotation) * glm::scale(Mat4(1), scale);
}

// Returns null with a reason in `error` when the model cannot be used. Lesser trouble, such as a
// missing picture, is listed in the data's problems and the model is still returned. `folder` is
// where the model's relative file names start, below contentRoot.
std::shared_ptr<Model::Data> ParseGltf(std::string_view bytes, const std::string& label, const fs::path& contentRoot,
                                       const std::string& folder, std::string& error) {
  tinygltf::TinyGLTF reader;
  // tinygltf gets plain pointers to this and to `notes`, so both must live until loading is done.
  FileAccess access{contentRoot};
  reader.SetFsCallbacks({&FileExists, &ExpandFilePath, &ReadWholeFile, &WriteWholeFile, &access});
  tinygltf::Model gltf;
  // Points at the model while it is still empty; by the time LoadImage looks, its buffers are
  // filled.
  ImageNotes notes{&gltf, {}};
  reader.SetImageLoader(&LoadImage, &notes);
  std::string err, warn;
  const std::string baseDir = contentRoot.empty() ? std::string() : (contentRoot / folder).string();
  // Binary files start with these four characters; anything else is read as JSON text.
  const bool binary = bytes.size() >= 4 && bytes.substr(0, 4) == "glTF";
  // tinygltf takes the length as an unsigned int, and the casts below would silently cut a larger
  // one short.
  if (bytes.size() > std::numeric_limits<unsigned int>::max()) {
    error = "the file is too large";
    return nullptr;
  }
  const bool ok =
      binary ? reader.LoadBinaryFromMemory(&gltf, &err, &warn, reinterpret_cast<const unsigned char*>(bytes.data()),
                                           static_cast<unsigned int>(bytes.size()), baseDir)
             : reader.LoadASCIIFromString(&gltf, &err, &warn, bytes.data(), static_cast<unsigned int>(bytes.size()), baseDir);
  if (!ok) {
    while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) err.pop_back();
    // Brings tinygltf's reasons, one to a line, into a single line of text.
    std::replace(err.begin(), err.end(), '\n', ';');
    error = "not a readable glTF 2.0 file: " + (err.empty() ? std::string("unknown reason") : err);
    return nullptr;
  }
  // A file lists here what it cannot be read correctly without, so the first entry is enough to
  // refuse it. Extensions merely used are let through, and the model loads without them.
  for (const std::string& required : gltf.extensionsRequired) {
    error = fmt::format("needs the glTF extension \"{}\", which is not supported", required);
    return nullptr;
  }
  auto data = std::make_shared<Model::Data>();
  data->asset = AssetRef{label};
  try {
    // The order of these calls matters. Materials look up textures, meshes check their materials,
    // nodes check their meshes, and skins and animations need the node slots. Bounds come last,
    // using the finished nodes and meshes.
    Loader loader{gltf, label, notes, *data, {}, {}};
    loader.ReadTextures();
    loader.ReadMaterials();
    loader.ReadMeshes();
    loader.ReadNodes();
    loader.ReadSkins();
    loader.ReadAnimations();
    loader.ComputeBounds();
  } catch (const GltfError& e) {
    // The half-filled data is released on return, so a caller does not see a partly read model.
    error = e.message;
    return nullptr;
  } catch (const std::bad_alloc&) {
    // A file can pass the checks and still ask for more than can be allocated; that becomes an
    // ordinary load error.
    error = "the model needs more memory than there is";
    return nullptr;
  }
  return data;
}

}  // namespace hw
