// Asset handles of the renderer: textures, render textures, materials and meshes, read
// from the content folder once and shared.
#include "engine/content/ContentPaths.h"
#include "engine/render/AssetData.h"
#include "engine/render/Renderers.h"
#include "platform/Log.h"

#include <nlohmann/json.hpp>

#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <fstream>
#include <limits>
#include <iterator>
#include <mutex>
#include <sstream>

namespace hw {
namespace render {

namespace {
// Loaded assets by file: a file is read once and shared.
struct AssetState {
  // GPU objects waiting to be destroyed. Declared first so that it is destroyed last: at exit the
  // materials below may drop the last hold on a texture, whose destructor still appends here.
  std::vector<std::pair<GpuKind, unsigned>> released;
  // Weak, so a texture goes when its last user does. Its entry stays behind, expired, until a
  // later load of that file replaces it. Render textures share this map.
  std::map<std::string, std::weak_ptr<Texture::Data>, std::less<>> textures;
  // Strong, unlike the textures: a loaded material, and the textures in its parameters, stay until
  // the program ends.
  std::map<std::string, std::shared_ptr<Material::Data>, std::less<>> materials;
};
AssetState& State() {
  static AssetState state;
  return state;
}

// The file `path` names under `root`, as a cache key; empty, after one Error line
// naming the `kind` of asset and the path, when it names none.
std::string FileOf(const ContentRoot& root, const std::string& path, std::string_view kind) {
  const ResolvedPath resolved = root.Resolve(path);
  if (!resolved) {
    log::Error("{}: {}", kind, resolved.error);
    return {};
  }
  return resolved.file.string();
}

// Logs its own error, so callers just return an empty handle. Binary mode keeps picture bytes from
// being altered by newline translation.
bool ReadFile(const std::string& path, const std::string& file, std::string_view kind, std::string& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    log::Error("{} \"{}\": cannot open {}", kind, path, file);
    return false;
  }
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}
}  // namespace

void ReleaseGpuObject(GpuKind kind, unsigned name) {
  // 0 is OpenGL's "no object", so parts that were never created are skipped.
  if (name != 0) State().released.emplace_back(kind, name);
}
void DrainReleasedGpuObjects(const std::function<void(GpuKind, unsigned)>& destroy) {
  // The list is taken out before the loop, so anything released while `destroy` runs goes to the
  // new list and waits for the next call instead of upsetting this iteration.
  auto released = std::move(State().released);
  State().released.clear();
  for (auto [kind, name] : released) destroy(kind, name);
}

}  // namespace render

// Makes no graphics calls itself: the last handle may be dropped anywhere, so the names are queued
// until DrainReleasedGpuObjects passes them to its caller's function.
Texture::Data::~Data() {
  render::ReleaseGpuObject(render::GpuKind::Texture, glTexture);
  render::ReleaseGpuObject(render::GpuKind::Framebuffer, glFramebuffer);
  render::ReleaseGpuObject(render::GpuKind::Renderbuffer, glDepth);
}

namespace {
// The accessors return references, so empty handles need lasting objects to refer to.
const AssetRef kNoAsset;
const std::string kNoName;
}  // namespace

// ---- textures ----------------------------------------------------------------------

Texture Texture::Load(const ContentRoot& root, const AssetRef& ref) {
  if (ref.empty()) return {};
  // A material showing what a camera draws names the same render texture file.
  if (ref.path.ends_with(".rendertexture")) return RenderTexture::Load(root, ref);
  // The resolved file is the cache key, so different paths that resolve to the same file share one
  // texture.
  const std::string file = render::FileOf(root, ref.path, "texture");
  if (file.empty()) return {};
  auto& cache = render::State().textures;
  if (auto it = cache.find(file); it != cache.end()) {
    // The lock fails once every holder has gone; the file is then read again and its entry
    // overwritten below.
    if (auto alive = it->second.lock()) return Texture(alive);
  }
  std::string bytes;
  if (!render::ReadFile(ref.path, file, "texture", bytes)) return {};
  int w = 0, h = 0;
  std::vector<unsigned char> pixels;
  std::string error;
  // Failures are not cached: the next load of the same path reads the file and logs again.
  if (!render::DecodeImage(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), w, h, pixels, error)) {
    log::Error("texture \"{}\": {}", ref.path, error);
    return {};
  }
  Texture texture = render::MakeTexture(ref, w, h, std::move(pixels));
  cache[file] = texture.data();
  return texture;
}

Texture Texture::Solid(Color color) {
  auto data = std::make_shared<Data>();
  data->width = data->height = 1;
  for (int i = 0; i < 4; ++i) {
    // Adding 0.5 rounds to the nearest byte instead of down: 0.5 becomes 128. Values outside 0 to
    // 1 are clamped first, so the cast always fits.
    data->pixels.push_back(static_cast<unsigned char>(std::clamp(color[i], 0.0f, 1.0f) * 255.0f + 0.5f));
  }
  return Texture(data);
}

const AssetRef& Texture::asset() const { return data_ ? data_->asset : kNoAsset; }
int Texture::width() const { return data_ ? data_->width : 0; }
int Texture::height() const { return data_ ? data_->height : 0; }
bool Texture::isRenderTarget() const { return data_ && data_->renderTarget; }

RenderTexture RenderTexture::Create(int width, int height) {
  // Sizes read from files pass through here as well, so Load needs no range check of its own.
  if (width < 1 || height < 1 || width > 8192 || height > 8192) {
    log::Error("render texture of {} x {} pixels refused: each side must be 1 to 8192", width, height);
    return {};
  }
  auto data = std::make_shared<Data>();
  data->width = width;
  data->height = height;
  data->renderTarget = true;
  return RenderTexture(data);
}

// A render texture file (NAME.rendertexture) is JSON: {"width": 512, "height": 256}. Every
// load of one path gives the same texture, so the camera drawing into it and the
// materials showing it meet.
RenderTexture RenderTexture::Load(const ContentRoot& root, const AssetRef& ref) {
  if (ref.empty()) return {};
  const std::string file = render::FileOf(root, ref.path, "render texture");
  if (file.empty()) return {};
  auto& cache = render::State().textures;
  if (auto it = cache.find(file); it != cache.end()) {
    // The map also holds ordinary pictures, so an entry counts only if it is a render target.
    if (auto alive = it->second.lock(); alive && alive->renderTarget) return RenderTexture(alive);
  }
  std::string text;
  if (!render::ReadFile(ref.path, file, "render texture", text)) return {};
  // The last argument turns exceptions off; bad JSON gives a discarded value, tested below.
  const auto json = nlohmann::json::parse(text, nullptr, false);
  // Only whole-number literals are accepted: 512 passes, 512.0 does not.
  if (json.is_discarded() || !json.is_object() || !json.contains("width") || !json.contains("height") ||
      !json["width"].is_number_integer() || !json["height"].is_number_integer()) {
    log::Error("render texture \"{}\": expected {{\"width\": W, \"height\": H}} with whole numbers", ref.path);
    return {};
  }
  RenderTexture texture = Create(json["width"].get<int>(), json["height"].get<int>());
  // Create has already logged a refused size. Only a good texture gets its asset reference and a
  // cache entry.
  if (texture) {
    texture.data_->asset = ref;
    cache[file] = texture.data_;
  }
  return texture;
}

// ---- materials ----------------------------------------------------------------------

Material Material::Create(std::string_view shaderName) {
  // Not put in the cache: two calls with the same shader name give two independent materials.
  auto data = std::make_shared<Data>();
  data->shader = std::string(shaderName);
  return Material(data);
}

// A material file is JSON: {"shader": "Standard", "parameters": {"_Color": [1, 0, 0, 1],
// "_MainTex": "textures/wall.png", "_Intensity": 0.5}}. Four numbers are a colour,
// a string a texture, one number a float.
Material Material::Load(const ContentRoot& root, const AssetRef& ref) {
  if (ref.empty()) return {};
  const std::string file = render::FileOf(root, ref.path, "material");
  if (file.empty()) return {};
  auto& cache = render::State().materials;
  // Gives out the same data each time, so a parameter set on a loaded material shows for everyone
  // who loaded that file. Use Clone for a private copy.
  if (auto it = cache.find(file); it != cache.end()) return Material(it->second);
  std::string text;
  if (!render::ReadFile(ref.path, file, "material", text)) return {};
  const auto json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded() || !json.is_object() || !json.contains("shader") || !json["shader"].is_string()) {
    log::Error("material \"{}\": expected a JSON object with a \"shader\" name", ref.path);
    return {};
  }
  // Filled apart from the cache and stored only at the end, so a bad parameter leaves no half-read
  // material for later loads to find.
  auto data = std::make_shared<Data>();
  data->asset = ref;
  data->shader = json["shader"].get<std::string>();
  if (json.contains("parameters")) {
    const auto& params = json["parameters"];
    if (!params.is_object()) {
      log::Error("material \"{}\": \"parameters\" must be an object", ref.path);
      return {};
    }
    for (const auto& [name, value] : params.items()) {
      if (value.is_number()) {
        data->params[name] = SaturateToFloat(value.get<double>());
      } else if (value.is_string()) {
        // A texture that cannot be loaded logs its own error and leaves an empty handle in the
        // parameter; the material itself still loads.
        data->params[name] = Texture::Load(root, AssetRef{value.get<std::string>()});
      } else if (value.is_array() && value.size() == 4 &&
                 std::all_of(value.begin(), value.end(), [](const auto& v) { return v.is_number(); })) {
        data->params[name] =
            Color(SaturateToFloat(value[0].get<double>()), SaturateToFloat(value[1].get<double>()),
                  SaturateToFloat(value[2].get<double>()), SaturateToFloat(value[3].get<double>()));
      } else {
        log::Error("material \"{}\": parameter \"{}\" must be a number, a texture path or [r, g, b, a]", ref.path,
                   name);
        return {};
      }
    }
  }
  cache[file] = data;
  return Material(data);
}

Material Material::Clone() const {
  if (!data_) return {};
  // Copies the parameter table, so later changes to either material stay apart, while the textures
  // in it remain shared. The asset is cleared because the copy no longer stands for the file.
  auto copy = std::make_shared<Data>(*data_);
  copy->asset = {};
  return Material(copy);
}

const AssetRef& Material::asset() const { return data_ ? data_->asset : kNoAsset; }
const std::string& Material::shaderName() const { return data_ ? data_->shader : kNoName; }

namespace {
// An empty material, a missing name and a value of another type all give T{}, such as 0 for a
// float, with no error. Callers who must tell a missing parameter from a zero one use
// HasParameter.
template <class T>
T GetParam(const std::shared_ptr<Material::Data>& data, std::string_view name) {
  if (!data) return T{};
  auto it = data->params.find(name);
  if (it == data->params.end()) return T{};
  if (const T* value = std::get_if<T>(&it->second)) return *value;
  return T{};
}
}  // namespace

// Like the other setters, it does nothing on an empty handle, and it replaces an earlier value
// even if that had another type.
void Material::SetFloat(std::string_view name, float value) {
  if (data_) data_->params[std::string(name)] = value;
}
float Material::GetFloat(std::string_view name) const { return GetParam<float>(data_, name); }
void Material::SetColor(std::string_view name, Color value) {
  if (data_) data_->params[std::string(name)] = value;
}
Color Material::GetColor(std::string_view name) const { return GetParam<Color>(data_, name); }
void Material::SetVector(std::string_view name, Vec4 value) {
  // Colours and vectors are both four floats; store vectors as colours so either getter reads them.
  if (data_) data_->params[std::string(name)] = Color(value);
}
Vec4 Material::GetVector(std::string_view name) const { return GetParam<Color>(data_, name); }
void Material::SetTexture(std::string_view name, const Texture& value) {
  if (data_) data_->params[std::string(name)] = value;
}
Texture Material::GetTexture(std::string_view name) const { return GetParam<Texture>(data_, name); }
// Tells only that the name is present; a texture parameter may still hold an empty handle.
bool Material::HasParameter(std::string_view name) const { return data_ && data_->params.contains(name); }

}  // namespace hw

namespace hw::render {

bool DecodeImage(const unsigned char* bytes, size_t size, int& width, int& height, std::vector<unsigned char>& rgba,
                 std::string& error) {
  // stb takes the length as an int, so larger sizes are refused before the cast could cut them
  // short.
  if (size == 0 || size > static_cast<size_t>(std::numeric_limits<int>::max())) {
    error = size == 0 ? "no picture data" : "picture data too large";
    return false;
  }
  int channels = 0;
  // The 4 asks for RGBA whatever the file holds; `channels` receives the file's own count and is
  // not used.
  unsigned char* pixels = stbi_load_from_memory(bytes, static_cast<int>(size), &width, &height, &channels, 4);
  if (!pixels) {
    error = stbi_failure_reason() ? stbi_failure_reason() : "not a picture";
    return false;
  }
  // Widened before multiplying, so large pictures do not overflow int. The pixels are copied out
  // because stb's buffer has to be freed by stb.
  rgba.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  stbi_image_free(pixels);
  return true;
}

// Wraps pixels already in memory as a texture, without caching it or checking that `rgba` holds
// width x height x 4 bytes; callers see to both.
Texture MakeTexture(AssetRef asset, int width, int height, std::vector<unsigned char> rgba) {
  auto data = std::make_shared<Texture::Data>();
  data->asset = std::move(asset);
  data->width = width;
  data->height = height;
  data->pixels = std::move(rgba);
  return Texture(data);
}

// Reads a file straight from disk, past the content folder and the cache. It also takes JPEG, as
// the decoder is built with both formats. On failure it returns false without logging and leaves
// `rgba` as it was.
bool ReadPng(const std::filesystem::path& file, int& width, int& height, std::vector<unsigned char>& rgba) {
  int channels = 0;
  unsigned char* pixels = stbi_load(file.string().c_str(), &width, &height, &channels, 4);
  if (!pixels) return false;
  rgba.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  stbi_image_free(pixels);
  return true;
}

}  // namespace hw::render
