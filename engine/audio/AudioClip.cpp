/*
 * Builds AudioClip handles, either by reading a .wav file once and sharing its decoded samples
 * through a cache, or from samples handed over in memory. Bad input is logged and gives an empty
 * handle, so callers test for emptiness. The accessors at the end read through the shared data and
 * give neutral values for an empty handle.
 */
#include "engine/audio/AudioClipData.h"
#include "engine/content/ContentPaths.h"
#include "platform/Log.h"

#include <fstream>
#include <iterator>
#include <map>
#include <system_error>

namespace hw {

namespace {

// Loaded clips by file: a file is read once and shared by every handle.
std::map<std::string, std::shared_ptr<const AudioClip::Data>, std::less<>>& Cache() {
  // Built on the first call, so the map is ready even for a clip loaded during static
  // initialisation.
  static std::map<std::string, std::shared_ptr<const AudioClip::Data>, std::less<>> cache;
  return cache;
}

// asset() and name() return references, so an empty handle needs objects that outlive the call.
const AssetRef kNoAsset;
const std::string kNoName;

}  // namespace

// A count of 1 means the cache holds the last reference; a clip that some handle still shares has
// a higher count and stays.
void ForgetUnusedAudioClips() { std::erase_if(Cache(), [](const auto& entry) { return entry.second.use_count() == 1; }); }

AudioClip AudioClip::Load(const ContentRoot& root, const AssetRef& ref) {
  if (ref.empty()) return {};
  const ResolvedPath resolved = root.Resolve(ref.path);
  if (!resolved) {
    log::Error("sound: {}", resolved.error);
    return {};
  }
  const std::filesystem::path& file = resolved.file;
  auto& cache = Cache();
  // Keyed by the resolved file, so two references that resolve to the same file share one decode.
  if (auto it = cache.find(file.string()); it != cache.end()) return AudioClip(it->second);
  const std::string ext = file.extension().string();
  if (ext != ".wav" && ext != ".WAV") {
    log::Error("sound \"{}\": only .wav files can be played (got \"{}\")", ref.path, ext);
    return {};
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    log::Error("sound \"{}\": cannot open {}", ref.path, file.string());
    return {};
  }
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto data = std::make_shared<Data>();
  std::string error;
  if (!DecodeWav(bytes, *data, error)) {
    log::Error("sound \"{}\": {}: {}", ref.path, file.string(), error);
    return {};
  }
  data->asset = ref;
  data->name = file.stem().string();
  std::shared_ptr<const Data> shared = std::move(data);
  cache.emplace(file.string(), shared);
  return AudioClip(std::move(shared));
}

AudioClip AudioClip::FromSamples(std::string name, std::vector<float> interleaved, int channels, int frequency) {
  if (channels != 1 && channels != 2) {
    log::Error("sound \"{}\": {} channels (1 or 2 expected)", name, channels);
    return {};
  }
  if (frequency <= 0) {
    log::Error("sound \"{}\": sample rate {} must be above 0", name, frequency);
    return {};
  }
  // Five samples in stereo, for example, would leave half a frame at the end.
  if (interleaved.size() % static_cast<size_t>(channels) != 0) {
    log::Error("sound \"{}\": {} samples do not fill whole frames of {} channels", name, interleaved.size(), channels);
    return {};
  }
  auto data = std::make_shared<Data>();
  data->name = std::move(name);
  // v == v is false only for NaN, which becomes silence. The rest is clamped to the range Data
  // promises: 1.5 is stored as 1.
  for (float& v : interleaved) v = v == v ? std::max(-1.0f, std::min(1.0f, v)) : 0.0f;
  data->samples = std::move(interleaved);
  data->channels = channels;
  data->frequency = frequency;
  return AudioClip(std::move(data));
}

const AssetRef& AudioClip::asset() const { return data_ ? data_->asset : kNoAsset; }
const std::string& AudioClip::name() const { return data_ ? data_->name : kNoName; }
float AudioClip::length() const {
  return data_ ? static_cast<float>(static_cast<double>(data_->frames()) / data_->frequency) : 0.0f;
}
int AudioClip::samples() const { return data_ ? data_->frames() : 0; }
int AudioClip::frequency() const { return data_ ? data_->frequency : 0; }
int AudioClip::channels() const { return data_ ? data_->channels : 0; }

}  // namespace hw
