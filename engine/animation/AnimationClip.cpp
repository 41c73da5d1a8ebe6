/*
 * Turns JSON clip files into shared, read-only animation data, samples their curves, and checks
 * clips against the objects they animate. AnimationClip::Load resolves a reference, looks in a
 * cache keyed by file, and otherwise reads and parses the file; a reference with '#' goes to a
 * model's clips instead. Parsing helpers throw ClipError at the first problem, and
 * ParseAnimationClip turns that into a null result with a message. Load failures are logged and
 * queued until TakeClipLoadErrors empties the queue, which CheckAnimatedObjects does before it
 * looks at any object. Evaluate relies on the key order and non-empty curves that parsing
 * enforces.
 */
#include "engine/animation/AnimationClipData.h"
#include "engine/content/ContentPaths.h"
#include "engine/content/JsonText.h"
#include "engine/render/ModelData.h"
#include "platform/Log.h"
#include "platform/Model.h"
#include "platform/Registry.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <sstream>
#include <system_error>

namespace hw {

namespace fs = std::filesystem;

namespace {

using Json = nlohmann::ordered_json;

// Loaded clips by file: a file is read once and shared by every handle.
std::map<std::string, std::shared_ptr<const AnimationClip::Data>, std::less<>>& Cache() {
  // Created on the first call, so code that runs during static initialisation can use it. Keys are
  // resolved file paths as text, and only clips that parsed without error are entered.
  static std::map<std::string, std::shared_ptr<const AnimationClip::Data>, std::less<>> cache;
  return cache;
}

// Messages queued by failed loads. They pile up until TakeClipLoadErrors takes them, so they can
// outlive the load call that caused them.
std::vector<std::string>& LoadErrors() {
  static std::vector<std::string> errors;
  return errors;
}

// The accessors return references, so an empty handle needs objects with static lifetime to refer
// to.
const AssetRef kNoAsset;
const std::string kNoName;

constexpr const char* kClipFolder = "clips";

// ---- parsing -------------------------------------------------------------------------

struct ClipError {
  std::string message;
};

// Ends parsing by throwing. Only ParseAnimationClip catches ClipError here, so a helper that calls
// this must run beneath it. Literal braces in a format have to be doubled, as in "{{".
template <class... Args>
[[noreturn]] void Fail(fmt::format_string<Args...> format, Args&&... args) {
  throw ClipError{fmt::format(format, std::forward<Args>(args)...)};
}

// Quotes a JSON value in a message. Non-ASCII is escaped and invalid UTF-8 replaced, so dumping
// does not throw on bad text and the cut cannot split a character. A 41-character value becomes 37
// characters plus "...", 40 in all.
std::string Show(const Json& j) {
  std::string text = j.dump(-1, ' ', true, Json::error_handler_t::replace);
  if (text.size() > 40) text = text.substr(0, 37) + "...";
  return text;
}

// Tests the range as a double, before any narrowing. 1e39 is a finite double but exceeds FLT_MAX,
// so it is refused here rather than converted to a float that cannot hold it.
bool IsFloat(const Json& j) {
  return j.is_number() && std::isfinite(j.get<double>()) && std::abs(j.get<double>()) <= static_cast<double>(FLT_MAX);
}

// `where` is put in front of the message as it stands, so callers pass it with its separator
// ("curves[2]: ") or empty for the top level. The other helpers add the colon themselves.
void CheckKeys(const Json& j, std::initializer_list<std::string_view> allowed, std::string_view where) {
  for (const auto& [key, value] : j.items()) {
    if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) {
      std::string known;
      for (std::string_view k : allowed) known += fmt::format("{}\"{}\"", known.empty() ? "" : ", ", k);
      Fail("{}unknown key \"{}\" (known: {})", where, key, known);
    }
  }
}

float ReadSeconds(const Json& j, std::string_view where) {
  if (!IsFloat(j)) Fail("{}: expected a number of seconds, got {}", where, Show(j));
  const float t = j.get<float>();
  if (t < 0) Fail("{}: negative time {}", where, Show(j));
  return t;
}

WrapMode ReadWrapMode(const Json& j) {
  static const std::pair<std::string_view, WrapMode> kModes[] = {{"Default", WrapMode::Default},
                                                                 {"Once", WrapMode::Once},
                                                                 {"Loop", WrapMode::Loop},
                                                                 {"PingPong", WrapMode::PingPong},
                                                                 {"ClampForever", WrapMode::ClampForever}};
  // Names must match exactly, including case. A value that is not text falls through to the same
  // message as an unknown name.
  if (j.is_string()) {
    for (const auto& [name, mode] : kModes) {
      if (j.get_ref<const std::string&>() == name) return mode;
    }
  }
  Fail("\"wrapMode\": expected \"Default\", \"Once\", \"Loop\", \"PingPong\" or \"ClampForever\", got {}", Show(j));
}

// Sets kind (and the field) from the property name, or fails naming it.
void ReadProperty(AnimationCurve& curve, std::string_view where) {
  static const std::pair<std::string_view, AnimatedProperty> kNames[] = {
      {"localPosition", AnimatedProperty::LocalPosition},
      {"localRotation", AnimatedProperty::LocalRotation},
      {"localScale", AnimatedProperty::LocalScale},
      {"active", AnimatedProperty::Active}};
  // The built-in names contain no dot and are matched whole, before the text is treated as
  // Component.field.
  for (const auto& [name, kind] : kNames) {
    if (curve.property == name) {
      curve.kind = kind;
      return;
    }
  }
  // Splits at the first dot, with text needed on both sides: ".x" and "Light." both fail. In
  // "A.b.c" the component is "A" and the field is "b.c".
  const size_t dot = curve.property.find('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == curve.property.size()) {
    Fail("{}: unknown property \"{}\" (localPosition, localRotation, localScale, active, or Component.field)", where,
         curve.property);
  }
  // Both views point into curve.property, so that string must not change while they are in use.
  const std::string_view typeName = std::string_view(curve.property).substr(0, dot);
  const std::string_view fieldName = std::string_view(curve.property).substr(dot + 1);
  const ComponentTypeInfo* type = registry::Find(typeName);
  if (!type) Fail("{}: unknown property \"{}\": no component type \"{}\"", where, curve.property, typeName);
  const FieldInfo* field = type->FindField(fieldName);
  if (!field) Fail("{}: unknown property \"{}\": component \"{}\" has no field \"{}\"", where, curve.property, typeName, fieldName);
  // A key of such a curve carries one number, which can stand for a float or a bool but for no
  // other kind of field.
  if (field->type.kind != ValueKind::Float && field->type.kind != ValueKind::Bool) {
    Fail("{}: property \"{}\" is a {} field; only float and bool fields can be animated", where, curve.property,
         field->type.Describe());
  }
  curve.kind = AnimatedProperty::Field;
  curve.componentType = type;
  curve.field = field;
}

// Counts the numbers written after the time in a file's key, not the ones stored. A rotation is
// written as three angles and stored as a four-part quaternion.
int ValueCount(AnimatedProperty kind) {
  switch (kind) {
    case AnimatedProperty::LocalPosition:
    case AnimatedProperty::LocalRotation:
    case AnimatedProperty::LocalScale: return 3;
    case AnimatedProperty::Active:
    case AnimatedProperty::Field: return 1;
  }
  return 1;
}

// Needs ReadProperty to have run, since the curve's kind decides the key's shape. Leaves times and
// values equally long, non-empty and with strictly rising times; Evaluate indexes and divides on
// the strength of that.
void ReadKeys(AnimationCurve& curve, const Json& keys, std::string_view where) {
  if (!keys.is_array() || keys.empty()) {
    Fail("{}: \"keys\": expected a non-empty list of [time, value...] keys, got {}", where, Show(keys));
  }
  const size_t count = static_cast<size_t>(ValueCount(curve.kind));
  const char* shape = count == 3 ? "[time, x, y, z]" : "[time, value]";
  for (size_t i = 0; i < keys.size(); ++i) {
    const Json& key = keys[i];
    const std::string kwhere = fmt::format("{}: keys[{}]", where, i);
    if (!key.is_array() || key.size() != count + 1) {
      Fail("{}: expected {} ({} numbers), got {}", kwhere, shape, count + 1, Show(key));
    }
    const float t = ReadSeconds(key[0], kwhere);
    // Compares the times as floats, so two that differ in the file but round to the same float are
    // refused too. Equal neighbours would make Evaluate divide by zero.
    if (!curve.times.empty() && t <= curve.times.back()) {
      Fail("{}: time {} is not after the previous key's {} (keys go in time order)", kwhere, t, curve.times.back());
    }
    float v[3] = {0, 0, 0};
    for (size_t n = 0; n < count; ++n) {
      const Json& e = key[n + 1];
      // true and false are accepted only on step curves, where they become 1 and 0. Plain numbers
      // are accepted on every curve.
      if (e.is_boolean() && curve.isStep()) {
        v[n] = e.get<bool>() ? 1.0f : 0.0f;
      } else if (IsFloat(e)) {
        v[n] = e.get<float>();
      } else {
        Fail("{}: expected {} of numbers, got {}", kwhere, shape, Show(key));
      }
    }
    Vec4 value(v[0], v[1], v[2], 0);
    // Stored in x, y, z, w order. q and -q are the same rotation, so flipping the sign changes no
    // pose; it keeps the dot product with the previous stored key from being negative, so the
    // blend between them follows the shorter arc.
    if (curve.kind == AnimatedProperty::LocalRotation) {
      const Quat q = EulerToQuat(Vec3(v[0], v[1], v[2]));
      value = Vec4(q.x, q.y, q.z, q.w);
      if (!curve.values.empty() && glm::dot(value, curve.values.back()) < 0) value = -value;
    }
    curve.times.push_back(t);
    curve.values.push_back(value);
  }
}

Value ReadParameter(const Json& j, std::string_view where) {
  if (j.is_null()) return {};
  if (j.is_boolean()) return Value(j.get<bool>());
  // Integers and fractions stay distinct: 3 gives an int, while 3.0 falls through to the double
  // below. 3000000000 does not fit an int and is refused rather than wrapped.
  if (j.is_number_integer()) {
    const auto n = j.get<long long>();
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) {
      Fail("{}: \"parameter\": {} is out of the range of a 32-bit integer", where, Show(j));
    }
    return Value(static_cast<int>(n));
  }
  if (IsFloat(j)) return Value(j.get<double>());
  if (j.is_string()) return Value(j.get<std::string>());
  Fail("{}: \"parameter\": expected a number, text, true/false or null, got {}", where, Show(j));
}

// Builds the clip or throws ClipError at the first problem, so a partly read clip is never
// returned. defaultName is used when the document has no "name".
std::shared_ptr<AnimationClip::Data> Parse(const Json& doc, std::string_view defaultName) {
  if (!doc.is_object()) Fail("expected an object {{\"curves\": [...], ...}} at the top, got {}", Show(doc));
  // Checked before anything is read, so a misspelt optional key such as "wrapmode" is reported
  // instead of silently leaving the default in force.
  CheckKeys(doc, {"name", "length", "wrapMode", "curves", "events"}, "");
  auto data = std::make_shared<AnimationClip::Data>();
  data->name = std::string(defaultName);
  if (const auto it = doc.find("name"); it != doc.end()) {
    if (!it->is_string() || it->get_ref<const std::string&>().empty()) {
      Fail("\"name\": expected non-empty text, got {}", Show(*it));
    }
    data->name = it->get<std::string>();
  }
  // Read ahead of the curves and events because both are checked against it. Stays unset when the
  // document gives no length, which is different from a length of 0.
  std::optional<float> length;
  if (const auto it = doc.find("length"); it != doc.end()) length = ReadSeconds(*it, "\"length\"");
  if (const auto it = doc.find("wrapMode"); it != doc.end()) data->wrapMode = ReadWrapMode(*it);

  float last = 0;  // the latest key or event
  if (const auto it = doc.find("curves"); it != doc.end()) {
    if (!it->is_array()) Fail("\"curves\": expected a list, got {}", Show(*it));
    for (size_t i = 0; i < it->size(); ++i) {
      const Json& c = (*it)[i];
      std::string where = fmt::format("curves[{}]", i);
      if (!c.is_object()) Fail("{}: expected {{\"path\", \"property\", \"keys\"}}, got {}", where, Show(c));
      CheckKeys(c, {"path", "property", "keys"}, where + ": ");
      // Must come before the c["path"] style lookups: c is const, and operator[] on a const JSON
      // object requires the key to exist.
      for (const char* required : {"path", "property", "keys"}) {
        if (!c.contains(required)) Fail("{}: missing \"{}\"", where, required);
      }
      if (!c["path"].is_string()) Fail("{}: \"path\": expected text (\"\" for the animated object), got {}", where, Show(c["path"]));
      if (!c["property"].is_string()) Fail("{}: \"property\": expected text, got {}", where, Show(c["property"]));
      AnimationCurve curve;
      curve.path = c["path"].get<std::string>();
      curve.property = c["property"].get<std::string>();
      where += fmt::format(" (\"{}\" {})", curve.path, curve.property);
      ReadProperty(curve, where);
      // Two curves with the same path and property would compete for one target, so the second is
      // refused and the message names the first by index.
      for (size_t before = 0; before < data->curves.size(); ++before) {
        const AnimationCurve& other = data->curves[before];
        if (other.path == curve.path && other.property == curve.property) {
          Fail("{}: already animated by curves[{}]", where, before);
        }
      }
      ReadKeys(curve, c["keys"], where);
      // Keys rise in time, so the last one is the curve's latest. This has to be read before the
      // curve is moved into the list below.
      last = std::max(last, curve.times.back());
      // A key exactly at the length is allowed; only a later one fails.
      if (length && curve.times.back() > *length) {
        Fail("{}: key at {} s is beyond the clip's length {} s", where, curve.times.back(), *length);
      }
      data->curves.push_back(std::move(curve));
    }
  }
  if (const auto it = doc.find("events"); it != doc.end()) {
    if (!it->is_array()) Fail("\"events\": expected a list, got {}", Show(*it));
    for (size_t i = 0; i < it->size(); ++i) {
      const Json& e = (*it)[i];
      const std::string where = fmt::format("events[{}]", i);
      if (!e.is_object()) Fail("{}: expected {{\"time\", \"functionName\", \"parameter\"}}, got {}", where, Show(e));
      CheckKeys(e, {"time", "functionName", "parameter"}, where + ": ");
      AnimationEvent event;
      if (!e.contains("time")) Fail("{}: missing \"time\"", where);
      event.time = ReadSeconds(e["time"], where + ": \"time\"");
      const auto fn = e.find("functionName");
      if (fn == e.end()) Fail("{}: missing \"functionName\"", where);
      if (!fn->is_string() || fn->get_ref<const std::string&>().empty()) {
        Fail("{}: \"functionName\": expected the name of an operation, got {}", where, Show(*fn));
      }
      event.functionName = fn->get<std::string>();
      if (const auto p = e.find("parameter"); p != e.end()) event.parameter = ReadParameter(*p, where);
      if (length && event.time > *length) {
        Fail("{}: at {} s, beyond the clip's length {} s", where, event.time, *length);
      }
      // Events may be listed in any order, so each one is compared rather than just the last.
      last = std::max(last, event.time);
      data->events.push_back(std::move(event));
    }
    // Events with equal times keep their order in the file: A at 1.0, B at 0.5 and C at 0.5 become
    // B, C, A. Sorting after the loop keeps the indices in error messages equal to the positions
    // in the file.
    std::stable_sort(data->events.begin(), data->events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
  }
  // Without a given length the clip ends at its latest key or event: a last key at 1.5 and an
  // event at 2 give 2. A given length may be longer than that, and a clip with no keys, events or
  // length gets 0.
  data->length = length.value_or(last);
  return data;
}

// Clip paths name a .json file under clips/, inside the content folder.
// Why a path that keeps the content-path rule names no clip file; empty when it does.
std::string ClipPathProblem(const std::string& path) {
  // Normalised first so that ".." cannot hide the real folder: "clips/../models/a.json" becomes
  // "models/a.json" and is refused.
  const fs::path p = fs::path(path).lexically_normal();
  // The begin/end test guards the dereference when the path is empty. Folder and extension must
  // match exactly.
  if (p.begin() == p.end() || *p.begin() != kClipFolder || p.extension() != ".json") {
    return "clip files are .json files under clips/";
  }
  return {};
}

// Neither caches nor logs. On failure it returns null and sets an error without the file's path,
// which the callers put in front. The file name without its extension is the default clip name, so
// walk.json gives "walk".
std::shared_ptr<AnimationClip::Data> ReadClipFile(const fs::path& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot be read";
    return nullptr;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return ParseAnimationClip(text.str(), file.stem().string(), error);
}

}  // namespace

// ---- curves ----------------------------------------------------------------------------

Vec4 AnimationCurve::Evaluate(float t) const {
  // Times outside the keys hold the first or last value, so a curve with a single key is constant.
  // Needs at least one key. Past these two returns, there is a key on each side of t.
  if (t <= times.front()) return values.front();
  if (t >= times.back()) return values.back();
  // times[i] <= t < times[i + 1]
  const size_t i = static_cast<size_t>(std::upper_bound(times.begin(), times.end(), t) - times.begin()) - 1;
  if (isStep()) return values[i];
  // Fraction of the way through the segment, from 0 up to but not including 1: keys at 1 and 3
  // with t = 1.5 give 0.25.
  const float u = (t - times[i]) / (times[i + 1] - times[i]);
  if (kind == AnimatedProperty::LocalRotation) {
    const Vec4& a = values[i];
    const Vec4& b = values[i + 1];
    // The Quat constructor takes w first, while the stored Vec4 keeps it last, hence the
    // reordering both ways.
    const Quat q = glm::slerp(Quat(a.w, a.x, a.y, a.z), Quat(b.w, b.x, b.y, b.z), u);
    return Vec4(q.x, q.y, q.z, q.w);
  }
  return glm::mix(values[i], values[i + 1], u);
}

// The boundary between exceptions and error text: both malformed JSON and a ClipError come back as
// null with `error` set. The message names a place in the document, not a file.
std::shared_ptr<AnimationClip::Data> ParseAnimationClip(std::string_view text, std::string_view defaultName,
                                                        std::string& error) {
  std::optional<Json> parsed = ParseJsonText<Json>(text, error);
  if (!parsed) {
    error = "malformed JSON: " + error;
    return nullptr;
  }
  const Json& doc = *parsed;
  try {
    return Parse(doc, defaultName);
  } catch (const ClipError& e) {
    error = e.message;
    return nullptr;
  }
}

// ---- loading ---------------------------------------------------------------------------

void ForgetUnusedClips() { std::erase_if(Cache(), [](const auto& entry) { return entry.second.use_count() == 1; }); }

// Swapping leaves the queue empty, so each message is handed out once.
std::vector<std::string> TakeClipLoadErrors() {
  std::vector<std::string> out;
  out.swap(LoadErrors());
  return out;
}

namespace {
// "models/zombie.glb#walk": the clip "walk" of a model file.
AnimationClip LoadModelClip(const ContentRoot& root, const std::string& path, size_t hash) {
  // For "models/zombie.glb#walk" hash is 17, giving the file "models/zombie.glb" and the name
  // "walk". The caller passes the first '#', so any later one stays in the name.
  const std::string file = path.substr(0, hash);
  const std::string name = path.substr(hash + 1);
  // Logs the failure, queues it for TakeClipLoadErrors and yields an empty handle. The line is
  // moved into the queue, so logging has to come first.
  auto fail = [&](const std::string& why) {
    std::string line = fmt::format("animation clip \"{}\": {}", path, why);
    log::Error("{}", line);
    LoadErrors().push_back(std::move(line));
    return AnimationClip();
  };
  if (name.empty()) return fail("no clip name after '#'");
  const Model model = Model::Load(root, AssetRef{file});
  if (!model) return fail(fmt::format("model \"{}\" did not load", file));
  if (AnimationClip clip = model.FindClip(name)) return clip;
  // Lists the names the model does have, so that a misspelt one can be corrected from the message
  // alone.
  std::string known;
  for (const AnimationClip& clip : model.clips()) known += fmt::format("{}\"{}\"", known.empty() ? "" : ", ", clip.name());
  return fail(fmt::format("model \"{}\" has no clip \"{}\" ({})", file, name,
                          known.empty() ? std::string("it has no clips") : "it has " + known));
}
}  // namespace

// An empty reference is not an error and gives an empty handle silently. Other failures also give
// an empty handle, but are logged and queued.
AnimationClip AnimationClip::Load(const ContentRoot& root, const AssetRef& ref) {
  if (ref.empty()) return {};
  if (const size_t hash = ref.path.find('#'); hash != std::string::npos) return LoadModelClip(root, ref.path, hash);
  const ResolvedPath resolved = root.Resolve(ref.path);
  const std::string file = resolved.file.string();
  auto& cache = Cache();
  // Only clips that loaded are cached, so a hit needs no further path check. A failed file is
  // tried and reported again on the next load.
  if (auto it = cache.find(file); resolved && it != cache.end()) return AnimationClip(it->second);
  std::string error = resolved ? ClipPathProblem(ref.path) : std::string();
  std::shared_ptr<Data> loaded;
  if (resolved && error.empty()) loaded = ReadClipFile(resolved.file, error);
  if (!loaded) {
    // The content-path rule's message names the path itself.
    std::string line = resolved ? fmt::format("animation clip \"{}\": {}", ref.path, error)
                                : fmt::format("animation clip: {}", resolved.error);
    log::Error("{}", line);
    LoadErrors().push_back(std::move(line));
    return {};
  }
  // Set while the data is still writable; afterwards it is shared as const. If another reference
  // resolves to the same file, its handle shares this data and reports the asset stored here.
  loaded->asset = ref;
  std::shared_ptr<const Data> shared = std::move(loaded);
  // The cache holds one reference of its own. ForgetUnusedClips uses that: a use count of 1 means
  // no handle is left, and the entry can go.
  cache.emplace(file, shared);
  return AnimationClip(std::move(shared));
}

const AssetRef& AnimationClip::asset() const { return data_ ? data_->asset : kNoAsset; }
const std::string& AnimationClip::name() const { return data_ ? data_->name : kNoName; }
float AnimationClip::length() const { return data_ ? data_->length : 0.0f; }
WrapMode AnimationClip::wrapMode() const { return data_ ? data_->wrapMode : WrapMode::Default; }
// The span points into the shared data, so it is valid only while a handle or the cache keeps that
// data alive. An empty handle gives an empty span.
std::span<const AnimationEvent> AnimationClip::events() const {
  return data_ ? std::span<const AnimationEvent>(data_->events) : std::span<const AnimationEvent>();
}

// ---- the content check -----------------------------------------------------------------

std::string CheckClipFiles(const ContentRoot& root) {
  // Returns the first problem found, or empty text when there is none. Files are read directly, so
  // this neither fills the cache nor adds to the queued load errors.
  std::vector<fs::path> files;
  std::error_code ec;
  // The error_code forms do not throw. A missing clips folder sets ec at once, the loop never
  // runs, and the check passes with no files.
  for (fs::recursive_directory_iterator it(root.folder() / kClipFolder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code fileEc;
    if (it->path().filename().string().starts_with('.') || !it->is_regular_file(fileEc)) continue;
    files.push_back(it->path());
  }
  // Directory order is unspecified; sorting makes the same problem come first on each run.
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    if (file.extension() != ".json") return fmt::format("{}: clip files are .json files", file.generic_string());
    std::string error;
    if (!ReadClipFile(file, error)) return fmt::format("{}: {}", file.generic_string(), error);
  }
  return {};
}

namespace {
// Whether `path` below `object` leads into the nodes of a model on the way: the objects
// for a model's nodes exist only once its ModelRenderer has been created.
bool IsModelNodePath(const GameObject& object, std::string_view path) {
  const GameObject* at = &object;
  // Each round tests the rest of the path against the model on the current object, then steps down
  // one child. "Body/Arm/Hand" is tried on the object itself, then "Arm/Hand" on its child Body,
  // then "Hand" on Arm.
  while (true) {
    if (const ModelRenderer* renderer = at->GetComponent<ModelRenderer>(); renderer && renderer->model) {
      for (const ModelNodeInfo& node : renderer->model.data()->nodes) {
        if (node.path == path) return true;
      }
    }
    const size_t slash = path.find('/');
    // The last segment has been tested against this object's model, and there is no further parent
    // to step into.
    if (slash == std::string_view::npos) return false;
    at = at->FindChild(path.substr(0, slash));
    if (!at) return false;
    path.remove_prefix(slash + 1);
  }
}
}  // namespace

// Takes the queued load errors first and blames them on `file`, so that file's clips should be the
// only ones loaded since the queue was last emptied. The whole queue is cleared although only its
// first message is returned.
std::string CheckAnimatedObjects(std::span<GameObject* const> roots, const std::string& file) {
  if (const std::vector<std::string> errors = TakeClipLoadErrors(); !errors.empty()) {
    return fmt::format("{}: {}", file, errors.front());
  }
  std::string problem;
  auto checkClip = [&](GameObject& object, const AnimationClip& clip) {
    // The tree walk below goes on after a failure, so this test keeps the first problem from being
    // overwritten. Empty handles have no curves to check.
    if (clip.empty() || !problem.empty()) return;
    for (const AnimationCurve& curve : clip.data()->curves) {
      // Curve paths are relative to the object carrying the Animation, and an empty path means
      // that object itself.
      GameObject* target = curve.path.empty() ? &object : object.FindChild(curve.path);
      std::string why;
      if (!target && IsModelNodePath(object, curve.path)) continue;  // made when the model's object is created
      if (!target) {
        why = fmt::format("no object \"{}\" below it", curve.path);
      } else if (curve.componentType && !target->GetComponent(curve.componentType->name)) {
        // Only curves on a Component.field property have a component type to look for; the
        // built-in properties need just the object.
        why = fmt::format("object \"{}\" has no component \"{}\"", target->Path(), curve.componentType->name);
      }
      if (!why.empty()) {
        problem = fmt::format("{}: object \"{}\": component \"Animation\": clip \"{}\": curve \"{}\" {}: {}", file,
                              object.Path(), clip.asset().path, curve.path, curve.property, why);
        return;
      }
    }
  };
  for (GameObject* root : roots) {
    root->ForEachInTree([&](GameObject& object) {
      for (const Animation* animation : object.GetComponents<Animation>()) {
        for (const AnimationClip& clip : animation->clips) checkClip(object, clip);
        checkClip(object, animation->clip);
      }
    });
    // Stops between roots, since the walk within one root is not cut short.
    if (!problem.empty()) break;
  }
  return problem;
}

}  // namespace hw
