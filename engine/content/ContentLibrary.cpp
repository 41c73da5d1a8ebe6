/*
 * Turns the JSON scene and template files of a content folder into objects in a World, and reports
 * the first mistake by throwing a ContentError that says where it is. BuildScene and GetTemplate
 * check the name, take the parsed file from the Cache, open a World::Build and run a Loader, and
 * commit only when nothing was thrown. The Loader creates objects and sets plain fields as it
 * walks the file, and holds back fields that name objects until the whole tree stands. A template
 * used inside a file is expanded with its own Scope, so its references resolve within itself.
 * Parsed files and finished templates stay in the Cache, and the templates belong to one world at
 * a time. CheckContent runs all of this over each scene and template to find problems early.
 */
#include "engine/content/ContentLibrary.h"

#include "engine/content/JsonText.h"

#include "engine/animation/AnimationClipData.h"
#include "engine/render/ModelData.h"
#include "platform/Registry.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <deque>
#include <fstream>
#include <array>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <sstream>
#include <system_error>
#include <unordered_map>

namespace hw {

namespace fs = std::filesystem;

// Ordered, so that the first error reported is the first one in the file and
// overrides apply in the order they are written.
using Json = nlohmann::ordered_json;

namespace {

constexpr size_t kMaxNameLength = 128;
// Far beyond any real scene; keeps a runaway file from exhausting the stack.
constexpr int kMaxDepth = 200;

// Errors leave through an exception, so the guards on the way out restore the depth and the
// building stack. The noreturn mark lets functions with a result end in a call to this.
template <class... Args>
[[noreturn]] void Fail(fmt::format_string<Args...> format, Args&&... args) {
  throw ContentError(fmt::format(format, std::forward<Args>(args)...));
}

// With no dot or slash allowed, a name cannot lead out of the scenes or templates folder: "../x"
// is refused. Letters are compared as ASCII ranges, so the answer does not depend on the locale.
// Spaces are fine inside a name but not at its ends.
bool IsPlainName(std::string_view name) {
  if (name.empty() || name.size() > kMaxNameLength || name.front() == ' ' || name.back() == ' ') return false;
  return std::all_of(name.begin(), name.end(), [](char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == ' ' ||
           ch == '_' || ch == '-';
  });
}

/// A value as the author wrote it, short, for "got ..." in messages.
std::string Show(const Json& j) {
  if (j.is_null()) return "null";
  if (j.is_object()) return "an object";
  // Only flat lists are printed: printing nests by recursion.
  if (j.is_array() && !std::all_of(j.begin(), j.end(), [](const Json& e) { return e.is_primitive(); })) {
    return fmt::format("a list of {} item(s)", j.size());
  }
  // Output is forced to ASCII, so the cut at 37 bytes below cannot fall inside a multi-byte
  // character. The replace handler keeps invalid UTF-8 from throwing while an error message is
  // being made.
  std::string text = j.dump(-1, ' ', true, Json::error_handler_t::replace);
  if (text.size() > 40) text = text.substr(0, 37) + "...";
  // The order matters: an integer also answers is_number(), so it has to be asked about first.
  const char* kind = j.is_boolean()          ? "boolean"
                     : j.is_number_integer() ? "integer"
                     : j.is_number()         ? "number"
                     : j.is_string()         ? "text"
                                             : "list";
  return fmt::format("{} {}", kind, text);
}

// Levenshtein distance with a single row. Before the inner loop writes row[j], that slot still
// holds the value for one letter less of `a`; `diagonal` saves the slot to its left from the same
// earlier round. Example: "ab" against "b" goes from {0,1} to {1,1} to {2,1}, so the distance is
// 1.
size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

/// " (did you mean "price"?)" for a near miss, else nothing.
template <class Names>
std::string Suggest(std::string_view word, const Names& names) {
  std::string_view best;
  size_t bestDistance = 3;  // further than two edits is not a typo
  for (std::string_view name : names) {
    const size_t d = EditDistance(word, name);
    // The strict comparison keeps the first of several equally near names, so the order of `names`
    // settles ties.
    if (d < bestDistance) bestDistance = d, best = name;
  }
  return best.empty() ? std::string() : fmt::format(" (did you mean \"{}\"?)", best);
}

std::vector<std::string_view> FieldNames(const ComponentTypeInfo& info) {
  std::vector<std::string_view> names;
  for (const FieldInfo& f : info.fields) names.push_back(f.name);
  return names;
}

// Reads whole numbers only: 3.0 is a float in JSON and gives nothing. Unsigned values are handled
// first because 9223372036854775808 would turn negative when read as a signed number.
std::optional<long long> ReadInteger(const Json& j) {
  if (j.is_number_unsigned()) {
    const auto u = j.get<unsigned long long>();
    if (u > static_cast<unsigned long long>(std::numeric_limits<long long>::max())) return std::nullopt;
    return static_cast<long long>(u);
  }
  if (j.is_number_integer()) return j.get<long long>();
  return std::nullopt;
}

// Checked before a JSON number is narrowed to float, since 1e39 is a fine double but has no float
// value.
bool IsFloatInRange(double d) { return std::isfinite(d) && std::abs(d) <= static_cast<double>(FLT_MAX); }

/// Why `path` is no asset of `root`; empty when it is one. "models/zombie.glb#walk"
/// names a part of a file (a model's clip): the file must be there.
std::string AssetProblem(const ContentRoot& root, std::string_view path) {
  // Without a '#' find() gives npos and substr keeps the whole path. Only the file is looked for;
  // whether the part after '#' exists in it is not checked here.
  const std::string_view filePart = path.substr(0, path.find('#'));
  const ResolvedPath resolved = root.Resolve(filePart);
  if (!resolved) return resolved.error;
  // Normalised first, so that "models/../scenes/a.json" is recognised as a scene file as well.
  const fs::path normal = fs::path(std::string(filePart)).lexically_normal();
  if (*normal.begin() == "scenes" || *normal.begin() == "templates") {
    return fmt::format("\"{}\" is a scene or template file, not an asset", path);
  }
  std::error_code ec;
  if (!fs::is_regular_file(resolved.file, ec)) {
    return fmt::format("missing asset \"{}\" (no file {})", path, resolved.file.generic_string());
  }
  return {};
}

// A folder that is missing or cannot be opened gives an empty list, not an error. Files whose
// names cannot be loaded are left out here, and MisnamedFiles is what reports them. The result is
// sorted because the directory order is unspecified.
std::vector<std::string> ListNames(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    // A separate error code, so that one unreadable entry is skipped without ending the loop,
    // which stops on `ec`.
    std::error_code fileEc;
    if (!it->is_regular_file(fileEc) || it->path().extension() != ".json") continue;
    std::string stem = it->path().stem().string();
    if (IsPlainName(stem)) names.push_back(std::move(stem));
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The result is shared and const: the cache, the loaders and the pending fields that point into it
// all use the same parsed tree.
std::shared_ptr<const Json> ReadJsonFile(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) Fail("{}: cannot be read", file);
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) Fail("{}: cannot be read", file);
  std::string error;
  std::optional<Json> doc = ParseJsonText<Json>(text.str(), error);
  if (!doc) Fail("{}: malformed JSON: {}", file, error);
  return std::make_shared<const Json>(std::move(*doc));
}

/// Keeps a template's name on the stack of templates being built while it is built.
class BuildingGuard {
 public:
  BuildingGuard(std::vector<std::string>& stack, std::string_view name) : stack_(stack) {
    stack_.emplace_back(name);
  }
  // Runs on an exception as well. Without that, a failed template would stay on the stack and each
  // later use would be reported as a cycle.
  ~BuildingGuard() { stack_.pop_back(); }
  BuildingGuard(const BuildingGuard&) = delete;
  BuildingGuard& operator=(const BuildingGuard&) = delete;

 private:
  std::vector<std::string>& stack_;
};

// The sizes of these tables are written out and have to grow with the list. A size left larger
// than its list would add an empty name, and CheckKeys would then accept an empty key.
constexpr std::array<std::string_view, 11> kObjectKeys = {
    "name", "tag", "layer", "active", "position", "rotation", "scale", "survives", "id", "components", "children"};
constexpr std::array<std::string_view, 13> kInstanceKeys = {
    "template", "name",     "tag", "layer",      "active",   "position", "rotation",
    "scale",    "survives", "id",  "components", "children", "override"};
constexpr std::array<std::string_view, 2> kSceneKeys = {"objects", "settings"};
constexpr std::array<std::string_view, 3> kHandlerKeys = {"target", "call", "args"};

// A key that is not known stops the load and is not skipped, so a typo such as "postion" cannot
// leave an object silently at its default.
void CheckKeys(const Json& j, std::span<const std::string_view> allowed, const std::string& where) {
  for (const auto& [key, value] : j.items()) {
    if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) {
      Fail("{}: unknown key \"{}\"{}", where, key, Suggest(key, allowed));
    }
  }
}

// Values of these kinds go through ToObject, which can only find objects that already exist, so
// SetField queues them.
bool NeedsReferences(const FieldType& type) {
  const ValueKind k = type.elementOrKind();
  return k == ValueKind::Object || k == ValueKind::Component || k == ValueKind::Handler;
}

// Used for the "has no ... component" message only. A type the registry does not know still gives
// a readable sentence, with "wanted" in place of the name.
std::string ComponentLabel(const FieldType& type) {
  if (type.componentType) {
    if (const ComponentTypeInfo* info = registry::Find(std::type_index(*type.componentType))) return info->name;
  }
  return "wanted";
}

}  // namespace

// ---- caches ---------------------------------------------------------------------------

struct ContentLibrary::Cache {
  /// Parsed files by path, each read once.
  std::map<std::string, std::shared_ptr<const Json>, std::less<>> docs;
  /// Scene settings by file path; null inside when the scene has none.
  std::map<std::string, std::unique_ptr<nlohmann::json>, std::less<>> settings;
  // The world that owns the objects in `templates`. It is compared by address and not used
  // otherwise; GetTemplate empties the map when another world asks.
  World* templatesWorld = nullptr;
  std::map<std::string, GameObject*, std::less<>> templates;
  /// Templates being built right now, outermost first: a name already here is a cycle.
  std::vector<std::string> building;

  // A file is read once and then served from memory, so a later change on disk is not seen by this
  // library. ForgetTemplates does not clear these.
  std::shared_ptr<const Json> Doc(const std::string& file) {
    if (auto it = docs.find(file); it != docs.end()) return it->second;
    auto doc = ReadJsonFile(file);  // a bad file is not kept, so it is reported every time
    docs.emplace(file, doc);
    return doc;
  }
};

// ---- the loader of one file (and the templates it expands) -----------------------------

class ContentLibrary::Loader {
 public:
  // A loader serves one build: its scopes, pending fields and survive flags start empty and are
  // dropped with it. A template fetched for a field gets a loader of its own through GetTemplate.
  Loader(ContentLibrary& lib, World& world) : lib_(lib), world_(world) {
    // The objects built here load their assets from their world's content folder: in a
    // world that reads another folder they would quietly get another folder's files.
    if (world.contentRoot().folder() != lib.root_.folder()) {
      throw ContentError(fmt::format("{}: its scenes and templates cannot be built into a world whose assets come "
                                     "from {} (give the world this library as its scene source)",
                                     lib.root_.folder().generic_string(),
                                     world.contentRoot().empty() ? std::string("no folder")
                                                                 : world.contentRoot().folder().generic_string()));
    }
  }

  void BuildSceneFile(const std::string& file, const Json& doc);
  GameObject& BuildTemplate(std::string_view name);

 private:
  /// What references in one file resolve against. A template expanded in another file
  /// has a scope of its own: its paths start with the template root's own name, which
  /// names the instance whatever the instance is called.
  struct Scope {
    std::string file;
    bool isTemplate = false;
    // The root's name as the template file gives it. It is stored before Expand returns, and so
    // before the instance is renamed.
    std::string rootName;
    std::vector<GameObject*> roots;
    // Ids belong to one file, so two templates can use the same id without a clash. The path is
    // kept for the message about a duplicate.
    std::unordered_map<std::string, std::pair<GameObject*, std::string>> ids;  // id -> object, its path
  };
  /// A field whose value names objects, set once the whole file is built.
  struct Pending {
    // The pointers in here have to stay valid until ResolvePending: scopes sit in a deque that
    // only grows, and values sit in documents that docs_ or BuildScene keeps alive.
    const Scope* scope;
    std::string where;
    Component* component;
    const FieldInfo* field;
    const Json* value;
  };

  GameObject& BuildObject(Scope& scope, const Json& j, GameObject* parent, const std::string& parentPath,
                          const std::string& slot);
  /// A template's tree under `parent`, as an instance in the file being loaded.
  GameObject& Expand(std::string_view name, GameObject* parent, const std::string& where);
  GameObject& BuildTemplateFile(std::string_view name, GameObject* parent);
  void ApplyProperties(Scope& scope, const Json& j, GameObject& obj, const std::string& path,
                       const std::string& where, bool fileRoot);
  void AddComponents(Scope& scope, const Json& list, GameObject& obj, const std::string& where);
  void AddChildren(Scope& scope, const Json& list, GameObject& obj, const std::string& path, const std::string& where);
  void ApplyOverrides(Scope& scope, const Json& overrides, GameObject& instance, const std::string& where);
  void SetField(const Scope& scope, Component& component, const FieldInfo& field, const Json& value,
                std::string where);
  void Assign(const Scope& scope, Component& component, const FieldInfo& field, const Json& value,
              const std::string& where);
  void ResolvePending();

  Value ToValue(const Scope& scope, const FieldType& type, const Json& j, const std::string& where);
  GameObject* ToObject(const Scope& scope, const FieldType& type, const Json& j, const std::string& where);
  Value ToHandler(const Scope& scope, const FieldType& type, const Json& j, const std::string& where);
  GameObject* FindPath(const Scope& scope, std::string_view ref) const;
  Vec3 ReadVec3(const Json& j, const std::string& where) const;

  ContentLibrary& lib_;
  World& world_;
  std::deque<Scope> scopes_;  // a deque: pending fields keep pointers to scopes
  std::vector<Pending> pending_;
  std::vector<std::shared_ptr<const Json>> docs_;  // keeps the values pending_ points into
  // Keyed by object so that an instance can overrule its template: the template's flag is stored
  // first and the instance's entry replaces it. BuildSceneFile reads the flags of the scene's own
  // roots only.
  std::unordered_map<const GameObject*, bool> survives_;
  int depth_ = 0;  // objects being built inside each other, templates included
};

// The top level is checked completely before the first object is made. After that come the objects
// in file order, then the references between them, and last the roots that outlive the scene.
void ContentLibrary::Loader::BuildSceneFile(const std::string& file, const Json& doc) {
  if (!doc.is_object()) Fail("{}: expected {{\"objects\": [...]}} at the top, got {}", file, Show(doc));
  for (const auto& [key, value] : doc.items()) {
    if (std::find(kSceneKeys.begin(), kSceneKeys.end(), key) == kSceneKeys.end()) {
      Fail("{}: unknown top-level key \"{}\"{}", file, key, Suggest(key, kSceneKeys));
    }
  }
  const auto objects = doc.find("objects");
  if (objects == doc.end()) Fail("{}: missing \"objects\"", file);
  if (!objects->is_array()) Fail("{}: \"objects\": expected a list of objects, got {}", file, Show(*objects));
  // Only the shape is checked here, so that a bad block fails the build. Its content is handed out
  // by SceneSettings and does not affect the objects.
  if (const auto settings = doc.find("settings"); settings != doc.end() && !settings->is_object()) {
    Fail("{}: \"settings\": expected an object, got {}", file, Show(*settings));
  }
  Scope& scope = scopes_.emplace_back();
  scope.file = file;
  for (size_t i = 0; i < objects->size(); ++i) {
    BuildObject(scope, (*objects)[i], nullptr, "", fmt::format("{}: objects[{}]", file, i));
  }
  ResolvePending();
  for (GameObject* root : scope.roots) {
    // A template may mark its root as surviving and still be used as a child somewhere. Such a
    // flag has no effect, because only the roots of the scene file are looked at.
    if (auto it = survives_.find(root); it != survives_.end() && it->second) world_.DontDestroyOnLoad(*root);
  }
}

// Builds a template as an object of its own, with no parent, and resolves its references before
// returning. Expand, in contrast, leaves them to the file that contains the instance.
GameObject& ContentLibrary::Loader::BuildTemplate(std::string_view name) {
  if (std::string problem = lib_.TemplateProblem(name); !problem.empty()) throw ContentError(problem);
  // Still "being built" while its references resolve: a field naming this template is a cycle.
  BuildingGuard guard(lib_.cache_->building, name);
  GameObject& root = BuildTemplateFile(name, nullptr);
  ResolvePending();
  return root;
}

// The name is on the stack only while the tree is built. Fields of the template that name objects
// join pending_ with the template's own scope and are set when the outermost file is finished.
GameObject& ContentLibrary::Loader::Expand(std::string_view name, GameObject* parent, const std::string& where) {
  if (std::string problem = lib_.TemplateProblem(name); !problem.empty()) Fail("{}: {}", where, problem);
  BuildingGuard guard(lib_.cache_->building, name);
  return BuildTemplateFile(name, parent);
}

GameObject& ContentLibrary::Loader::BuildTemplateFile(std::string_view name, GameObject* parent) {
  const std::string file = lib_.TemplatePath(name);
  // Held before anything is built from it, because pending fields will point into this document.
  docs_.push_back(lib_.cache_->Doc(file));
  Scope& scope = scopes_.emplace_back();
  scope.file = file;
  scope.isTemplate = true;
  // The object is built with an empty parent path even if it has a parent in the world. That is
  // what makes it the root of its file, with paths that start at its own name.
  return BuildObject(scope, *docs_.back(), parent, "", file + ": top level");
}

// Makes one object and everything below it, calling itself for children and, through Expand, for
// templates. Later steps win over earlier ones: the template's own content comes first, then this
// entry's properties, components and children, then its overrides.
GameObject& ContentLibrary::Loader::BuildObject(Scope& scope, const Json& j, GameObject* parent,
                                                const std::string& parentPath, const std::string& slot) {
  if (!j.is_object()) Fail("{}: expected an object, got {}", slot, Show(j));
  // The count lives in the loader and not in the file, so nesting that runs through several
  // templates adds up. The guard below takes it back on each way out, including a thrown error.
  if (depth_ >= kMaxDepth) Fail("{}: objects nested deeper than {} levels", slot, kMaxDepth);
  struct DepthGuard {
    int& depth;
    explicit DepthGuard(int& d) : depth(++d) {}
    ~DepthGuard() { --depth; }
  } depthGuard(depth_);
  const auto templateKey = j.find("template");
  const bool instance = templateKey != j.end();

  std::string name;
  if (const auto it = j.find("name"); it != j.end()) {
    if (!it->is_string()) Fail("{}: \"name\": expected text, got {}", slot, Show(*it));
    name = it->get<std::string>();
    // A slash separates the parts of a path, so an object with one in its name could not be found
    // by path.
    if (name.empty() || name.find('/') != std::string::npos) {
      Fail("{}: name \"{}\" must not be empty or contain '/'", slot, name);
    }
  } else if (!instance) {
    Fail("{}: missing \"name\"", slot);
  }

  GameObject* obj = nullptr;
  if (instance) {
    // Expand needs a place for its messages before the object exists. With a name given the path
    // can already be written; otherwise the slot, such as children[2], has to do.
    const std::string here = name.empty() ? slot
                                          : fmt::format("{}: object \"{}\"", scope.file,
                                                        parentPath.empty() ? name : parentPath + "/" + name);
    if (!templateKey->is_string()) Fail("{}: \"template\": expected a template name, got {}", here, Show(*templateKey));
    obj = &Expand(templateKey->get<std::string>(), parent, here);
    // Renamed after the expansion, so the template's scope has already recorded the original name.
    // Without a name here the instance keeps that one.
    if (!name.empty()) obj->SetName(name);
  } else {
    obj = &world_.CreateObject(name, parent);
  }

  // Root of its file, not of the world: a template's top object has an empty parent path wherever
  // it hangs. Names are never empty here, so the path of a real parent cannot be empty.
  const bool fileRoot = parentPath.empty();
  const std::string path = fileRoot ? obj->name() : parentPath + "/" + obj->name();
  const std::string where = fmt::format("{}: object \"{}\"", scope.file, path);
  // Done after the object exists because the message uses its final path. The half-built object is
  // no problem, since an error leaves the build uncommitted.
  CheckKeys(j, instance ? std::span<const std::string_view>(kInstanceKeys) : kObjectKeys, where);
  if (fileRoot) {
    scope.roots.push_back(obj);
    if (scope.isTemplate) scope.rootName = obj->name();
  }
  ApplyProperties(scope, j, *obj, path, where, fileRoot);
  if (const auto it = j.find("components"); it != j.end()) AddComponents(scope, *it, *obj, where);
  if (const auto it = j.find("children"); it != j.end()) AddChildren(scope, *it, *obj, path, where);
  // Comes last so that an override can also reach components and children this entry has just
  // added. On a plain object the key was already refused by CheckKeys.
  if (const auto it = j.find("override"); it != j.end()) ApplyOverrides(scope, *it, *obj, where);
  return *obj;
}

// Checks shape and range before anything is read: [1, 2] and [1, 2, 1e39] both fail. Integers are
// accepted as components.
Vec3 ContentLibrary::Loader::ReadVec3(const Json& j, const std::string& where) const {
  const bool ok = j.is_array() && j.size() == 3 && std::all_of(j.begin(), j.end(), [](const Json& e) {
    return e.is_number() && IsFloatInRange(e.get<double>());
  });
  if (!ok) Fail("{}: expected [x, y, z], got {}", where, Show(j));
  return Vec3(j[0].get<float>(), j[1].get<float>(), j[2].get<float>());
}

// Only keys that are present change anything. For an instance this means that whatever the entry
// leaves out keeps the template's value.
void ContentLibrary::Loader::ApplyProperties(Scope& scope, const Json& j, GameObject& obj, const std::string& path,
                                             const std::string& where, bool fileRoot) {
  if (const auto it = j.find("tag"); it != j.end()) {
    if (!it->is_string()) Fail("{}: \"tag\": expected text, got {}", where, Show(*it));
    obj.SetTag(it->get<std::string>());
  }
  if (const auto it = j.find("layer"); it != j.end()) {
    // Goes through ReadInteger so that 3.0 and text get the type message, while a whole number
    // such as 40 gets the range message.
    const std::optional<long long> layer = ReadInteger(*it);
    if (!layer) Fail("{}: \"layer\": expected an integer from 0 to 31, got {}", where, Show(*it));
    if (*layer < 0 || *layer > 31) Fail("{}: \"layer\": {} is outside 0 to 31", where, *layer);
    obj.SetLayer(static_cast<int>(*layer));
  }
  if (const auto it = j.find("position"); it != j.end()) {
    obj.transform.SetLocalPosition(ReadVec3(*it, where + ": \"position\""));
  }
  if (const auto it = j.find("rotation"); it != j.end()) {
    obj.transform.SetLocalEulerAngles(ReadVec3(*it, where + ": \"rotation\""));
  }
  if (const auto it = j.find("scale"); it != j.end()) {
    obj.transform.SetLocalScale(ReadVec3(*it, where + ": \"scale\""));
  }
  if (const auto it = j.find("survives"); it != j.end()) {
    if (!it->is_boolean()) Fail("{}: \"survives\": expected true or false, got {}", where, Show(*it));
    const bool survives = it->get<bool>();
    if (survives && !fileRoot) Fail("{}: \"survives\": only a root object can survive scene changes", where);
    // False is stored as well as true, because an instance may need to switch off what its
    // template switched on.
    survives_[&obj] = survives;
  }
  if (const auto it = j.find("id"); it != j.end()) {
    if (!it->is_string() || it->get_ref<const std::string&>().empty()) {
      Fail("{}: \"id\": expected non-empty text, got {}", where, Show(*it));
    }
    const std::string& id = it->get_ref<const std::string&>();
    // try_emplace leaves an existing entry alone and returns it, which gives the message the path
    // of the object that already has the id. An instance's id goes into the scope of the
    // containing file, not into the template's.
    const auto [at, added] = scope.ids.try_emplace(id, &obj, path);
    if (!added) Fail("{}: id \"{}\" is already used by object \"{}\"", where, id, at->second.second);
  }
  // Inactive objects of a build get no calls either way; the flag only matters once it ends.
  if (const auto it = j.find("active"); it != j.end()) {
    if (!it->is_boolean()) Fail("{}: \"active\": expected true or false, got {}", where, Show(*it));
    obj.SetActive(it->get<bool>());
  }
}

// Adds the listed components in order. On an instance they come on top of those the template
// brought; changing one of those is the job of "override".
void ContentLibrary::Loader::AddComponents(Scope& scope, const Json& list, GameObject& obj, const std::string& where) {
  if (!list.is_array()) Fail("{}: \"components\": expected a list, got {}", where, Show(list));
  for (size_t i = 0; i < list.size(); ++i) {
    const Json& entry = list[i];
    const std::string slot = fmt::format("{}: components[{}]", where, i);
    if (!entry.is_object()) Fail("{}: expected an object, got {}", slot, Show(entry));
    const auto typeKey = entry.find("type");
    if (typeKey == entry.end()) Fail("{}: missing \"type\"", slot);
    if (!typeKey->is_string()) Fail("{}: \"type\": expected a component type name, got {}", slot, Show(*typeKey));
    const std::string& type = typeKey->get_ref<const std::string&>();
    const ComponentTypeInfo* info = registry::Find(type);
    if (!info) {
      std::vector<std::string_view> known;
      for (const ComponentTypeInfo* t : registry::All()) known.push_back(t->name);
      Fail("{}: unknown component type \"{}\"{}", where, type, Suggest(type, known));
    }
    const std::string cwhere = fmt::format("{}: component \"{}\"", where, type);
    std::unique_ptr<Component> made;
    // Making a component runs code of its type, which may throw anything. Wrapping it adds the
    // object and component to the message.
    try {
      made = info->create();
    } catch (const std::exception& e) {
      Fail("{}: could not be made: {}", cwhere, e.what());
    }
    if (!made) Fail("{}: could not be made", cwhere);
    // Attached before its fields are set, so the setters work on a component that already has its
    // object.
    Component& component = obj.AddComponent(std::move(made));
    for (const auto& [key, value] : entry.items()) {
      if (key == "type") continue;
      const FieldInfo* field = info->FindField(key);
      // A type that registers its own field called "enabled" gets the value there. Only when it
      // has none does the key switch the component on or off.
      if (!field && key == "enabled") {
        if (!value.is_boolean()) Fail("{}: \"enabled\": expected true or false, got {}", cwhere, Show(value));
        component.SetEnabled(value.get<bool>());
        continue;
      }
      if (!field) Fail("{}: unknown field \"{}\"{}", cwhere, key, Suggest(key, FieldNames(*info)));
      SetField(scope, component, *field, value, fmt::format("{}: field \"{}\"", cwhere, key));
    }
  }
}

void ContentLibrary::Loader::AddChildren(Scope& scope, const Json& list, GameObject& obj, const std::string& path,
                                         const std::string& where) {
  if (!list.is_array()) Fail("{}: \"children\": expected a list of objects, got {}", where, Show(list));
  for (size_t i = 0; i < list.size(); ++i) {
    BuildObject(scope, list[i], &obj, path, fmt::format("{}: children[{}]", where, i));
  }
}

// Changes fields inside an instance without touching the template file. The key
// "Arm/Hand:Light.range" splits into the child path Arm/Hand, the type Light and the field range;
// with no colon the instance itself is meant. References in the value resolve in the scope of the
// file that holds the override, not in the template's.
void ContentLibrary::Loader::ApplyOverrides(Scope& scope, const Json& overrides, GameObject& instance,
                                            const std::string& where) {
  if (!overrides.is_object()) {
    Fail("{}: \"override\": expected {{\"Child/Path:Component.field\": value, ...}}, got {}", where, Show(overrides));
  }
  for (const auto& [key, value] : overrides.items()) {
    const std::string owhere = fmt::format("{}: override \"{}\"", where, key);
    const std::string_view k = key;
    // The last colon is used because an object name may contain one: BuildObject forbids only the
    // slash.
    const size_t colon = k.rfind(':');
    const std::string_view childPath = colon == k.npos ? std::string_view() : k.substr(0, colon);
    const std::string_view member = colon == k.npos ? k : k.substr(colon + 1);
    const size_t dot = member.find('.');
    if (dot == member.npos || dot == 0 || dot + 1 == member.size()) {
      Fail("{}: expected \"Child/Path:Component.field\" (or \"Component.field\" for the instance itself)", owhere);
    }
    const std::string_view typeName = member.substr(0, dot);
    const std::string_view fieldName = member.substr(dot + 1);
    GameObject* target = childPath.empty() ? &instance : instance.FindChild(childPath);
    if (!target) Fail("{}: the instance has no child \"{}\"", owhere, childPath);
    Component* component = target->GetComponent(typeName);
    if (!component) {
      // Two different mistakes get two messages: a type that does not exist at all, and a real
      // type that this object does not carry.
      if (!registry::Find(typeName)) Fail("{}: unknown component type \"{}\"", owhere, typeName);
      Fail("{}: object \"{}\" has no component \"{}\"", owhere, childPath.empty() ? instance.name() : childPath,
           typeName);
    }
    const ComponentTypeInfo& info = *component->typeInfo();
    const FieldInfo* field = info.FindField(fieldName);
    if (!field) Fail("{}: component \"{}\" has no field \"{}\"{}", owhere, typeName, fieldName, Suggest(fieldName, FieldNames(info)));
    // A reference set here is queued behind the template's own value for the same field, so the
    // override is applied later and wins.
    SetField(scope, *component, *field, value, owhere);
  }
}

void ContentLibrary::Loader::SetField(const Scope& scope, Component& component, const FieldInfo& field,
                                      const Json& value, std::string where) {
  // Anything naming objects waits until the whole file is built, so forward references work.
  // Plain values are set at once; either way a field's values land in the order written.
  if (NeedsReferences(field.type)) {
    pending_.push_back({&scope, std::move(where), &component, &field, &value});
  } else {
    Assign(scope, component, field, value, where);
  }
}

// Two steps: ToValue reads the JSON by the field's kind, then ConvertValue fits the result to the
// exact type. The setter runs only when both succeed, so a component does not receive a half-read
// value.
void ContentLibrary::Loader::Assign(const Scope& scope, Component& component, const FieldInfo& field,
                                    const Json& value, const std::string& where) {
  const Value v = ToValue(scope, field.type, value, where);
  Value converted;
  if (!ConvertValue(v, field.type, converted)) Fail("{}: expected {}, got {}", where, field.type.Describe(), Show(value));
  field.set(component, converted);
}

void ContentLibrary::Loader::ResolvePending() {
  // Setting a field may build another template, but that happens in a loader with its own list, so
  // pending_ does not grow while this loop walks it.
  for (const Pending& p : pending_) Assign(*p.scope, *p.component, *p.field, *p.value, p.where);
  pending_.clear();
}

// Reads one JSON value as the kind the field asks for, with no loose conversions: text "3" is not
// a number. Lists call this again for each element and add the index to `where`, so a message can
// point at field "items"[2].
Value ContentLibrary::Loader::ToValue(const Scope& scope, const FieldType& type, const Json& j,
                                      const std::string& where) {
  // Declared to return a Value so that the cases can write `return wrong()`, although it throws
  // and never comes back.
  auto wrong = [&]() -> Value { Fail("{}: expected {}, got {}", where, type.Describe(), Show(j)); };
  auto floats = [&](size_t n) -> std::vector<float> {
    const bool ok = j.is_array() && j.size() == n && std::all_of(j.begin(), j.end(), [](const Json& e) {
      return e.is_number() && IsFloatInRange(e.get<double>());
    });
    if (!ok) wrong();
    std::vector<float> out;
    for (const Json& e : j) out.push_back(e.get<float>());
    return out;
  };
  switch (type.kind) {
    case ValueKind::Bool:
      if (!j.is_boolean()) return wrong();
      return Value(j.get<bool>());
    case ValueKind::Int: {
      // The type is tested first, so 2.5 reads as "expected ..." while 3000000000 gets the range
      // message.
      if (!j.is_number_integer()) return wrong();
      const std::optional<long long> n = ReadInteger(j);
      if (!n || *n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max()) {
        Fail("{}: {} is out of the range of a 32-bit integer", where, j.dump());
      }
      return Value(static_cast<int>(*n));
    }
    // A whole number is fine for a float field. The value stays a double here, but one that a
    // float can take.
    case ValueKind::Float: {
      if (!j.is_number()) return wrong();
      const double d = j.get<double>();
      if (!IsFloatInRange(d)) Fail("{}: {} is out of the range of a 32-bit float", where, j.dump());
      return Value(d);
    }
    case ValueKind::String:
      if (!j.is_string()) return wrong();
      return Value(j.get<std::string>());
    case ValueKind::Vec2: {
      const auto f = floats(2);
      return Value(Vec2(f[0], f[1]));
    }
    case ValueKind::Vec3: {
      const auto f = floats(3);
      return Value(Vec3(f[0], f[1], f[2]));
    }
    case ValueKind::Vec4: {
      const auto f = floats(4);
      return Value(Vec4(f[0], f[1], f[2], f[3]));
    }
    case ValueKind::Object:
      return Value(ToObject(scope, type, j, where));
    case ValueKind::Component: {
      GameObject* obj = ToObject(scope, type, j, where);
      // A null reference is stored as a component pointer so that it has the kind the field wants.
      if (!obj) return Value(static_cast<Component*>(nullptr));
      Component* c = type.pick ? type.pick(*obj) : nullptr;
      if (!c) {
        // ToObject returns an object for two shapes only, a text or {"template": name}, so
        // anything that is not text can be read as the second.
        const std::string named = j.is_string() ? fmt::format("object \"{}\"", j.get<std::string>())
                                                : fmt::format("template \"{}\"", j["template"].get<std::string>());
        Fail("{}: {} has no {} component", where, named, ComponentLabel(type));
      }
      return Value(c);
    }
    case ValueKind::Asset: {
      // Both null and an empty text mean "no asset". Any other path has to exist now, so a missing
      // file shows up when the scene loads and not when the asset is first used.
      if (j.is_null()) return Value(AssetRef{});
      if (!j.is_string()) return wrong();
      const std::string& path = j.get_ref<const std::string&>();
      if (path.empty()) return Value(AssetRef{});
      if (std::string problem = AssetProblem(lib_.root_, path); !problem.empty()) Fail("{}: {}", where, problem);
      return Value(AssetRef{path});
    }
    case ValueKind::Handler:
      return ToHandler(scope, type, j, where);
    case ValueKind::List: {
      if (!j.is_array()) return wrong();
      // The element type is the list's type moved down one level. As a copy it keeps details such
      // as `pick`, which a list of components needs.
      FieldType elementType = type;
      elementType.kind = type.element;
      elementType.element = ValueKind::None;
      Value::List out;
      out.reserve(j.size());
      for (size_t i = 0; i < j.size(); ++i) {
        out.push_back(ToValue(scope, elementType, j[i], fmt::format("{}[{}]", where, i)));
      }
      return Value(std::move(out));
    }
    case ValueKind::None:
      break;
  }
  Fail("{}: a field of this kind cannot be set from content", where);
}

// Accepts null, a path, "#id" or {"template": name}. For text the result is an object or an
// exception, never null, and ToHandler relies on that. `type` is used for the wording of the last
// message only.
GameObject* ContentLibrary::Loader::ToObject(const Scope& scope, const FieldType& type, const Json& j,
                                             const std::string& where) {
  if (j.is_null()) return nullptr;
  if (j.is_string()) {
    const std::string& ref = j.get_ref<const std::string&>();
    if (GameObject* found = FindPath(scope, ref)) return found;
    if (ref.starts_with('#')) Fail("{}: no object with id \"{}\" in {}", where, ref.substr(1), scope.file);
    if (scope.isTemplate) {
      Fail("{}: no object \"{}\" in {} (paths in a template start with its root, \"{}\")", where, ref, scope.file,
           scope.rootName);
    }
    Fail("{}: no object \"{}\" in {}", where, ref, scope.file);
  }
  // The object must hold this one key: with a name or other settings beside it, it would look like
  // an instance, which a field cannot hold.
  if (j.is_object() && j.size() == 1 && j.contains("template")) {
    const Json& name = j["template"];
    if (!name.is_string()) Fail("{}: \"template\": expected a template name, got {}", where, Show(name));
    const std::string& templateName = name.get_ref<const std::string&>();
    // GetTemplate would find most of these problems too, but its message would not say which field
    // asked. A template that names itself in a field is caught here, as it is still on the
    // building stack.
    if (std::string problem = lib_.TemplateProblem(templateName); !problem.empty()) Fail("{}: {}", where, problem);
    // Gives the world's one kept copy of the template, the same object for each field that names
    // it, and builds it on first use.
    return &lib_.GetTemplate(templateName, world_);
  }
  Fail("{}: expected {} (a path, \"#id\", {{\"template\": name}} or null), got {}", where, type.Describe(), Show(j));
}

// Reads {"target", "call", "args"}, or null for an empty handler. The operation is found before
// the arguments because its parameter list supplies their number and types. This runs from
// ResolvePending, so the target may stand later in the file than the handler.
Value ContentLibrary::Loader::ToHandler(const Scope& scope, const FieldType& type, const Json& j,
                                        const std::string& where) {
  if (j.is_null()) return Value(Handler{});
  if (!j.is_object()) {
    Fail("{}: expected {} ({{\"target\": path, \"call\": \"Component.Operation\", \"args\": [...]}} or null), got {}",
         where, type.Describe(), Show(j));
  }
  CheckKeys(j, kHandlerKeys, where);
  const auto target = j.find("target");
  const auto call = j.find("call");
  if (target == j.end() || target->is_null()) Fail("{}: missing \"target\"", where);
  if (call == j.end()) Fail("{}: missing \"call\"", where);
  if (!target->is_string()) Fail("{}: \"target\": expected an object path or \"#id\", got {}", where, Show(*target));
  // A "call" that is not text becomes an empty string here. It then has no dot and ends in the
  // same message as malformed text.
  const std::string& callText = call->is_string() ? call->get_ref<const std::string&>() : std::string();
  const size_t dot = callText.find('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == callText.size()) {
    Fail("{}: \"call\": expected \"Component.Operation\", got {}", where, Show(*call));
  }
  const std::string typeName = callText.substr(0, dot);
  const std::string opName = callText.substr(dot + 1);
  const ComponentTypeInfo* info = registry::Find(typeName);
  if (!info) Fail("{}: \"call\": unknown component type \"{}\"", where, typeName);
  const OpInfo* op = info->FindOp(opName);
  if (!op) Fail("{}: \"call\": component \"{}\" has no operation \"{}\"", where, typeName, opName);

  GameObject* obj = ToObject(scope, FieldType{ValueKind::Object}, *target, where + ": \"target\"");
  // `obj` cannot be null: the target was checked to be text, and for text ToObject either finds
  // something or throws.
  if (!obj->GetComponent(typeName)) {
    Fail("{}: \"target\": object \"{}\" has no component \"{}\"", where, target->get<std::string>(), typeName);
  }

  Handler handler{obj, typeName, opName, {}};
  const auto args = j.find("args");
  if (args != j.end() && !args->is_array()) Fail("{}: \"args\": expected a list, got {}", where, Show(*args));
  // Leaving "args" out is the same as an empty list. The number has to match exactly, as there are
  // no default arguments.
  const size_t given = args == j.end() ? 0 : args->size();
  if (given != op->params.size()) {
    Fail("{}: \"args\": {}.{} takes {} argument(s), got {}", where, typeName, opName, op->params.size(), given);
  }
  for (size_t i = 0; i < given; ++i) {
    const std::string awhere = fmt::format("{}: \"args\"[{}]", where, i);
    const Value v = ToValue(scope, op->params[i], (*args)[i], awhere);
    Value converted;
    if (!ConvertValue(v, op->params[i], converted)) {
      Fail("{}: expected {}, got {}", awhere, op->params[i].Describe(), Show((*args)[i]));
    }
    handler.args.push_back(std::move(converted));
  }
  return Value(std::move(handler));
}

// In a template the first part of the path is compared with the root's name from the file. If the
// file calls its root Crate and the instance is called Box1, "Crate/Lid" still finds the child
// Lid, while "Box1/Lid" finds nothing.
GameObject* ContentLibrary::Loader::FindPath(const Scope& scope, std::string_view ref) const {
  if (ref.starts_with('#')) {
    const auto it = scope.ids.find(std::string(ref.substr(1)));
    return it == scope.ids.end() ? nullptr : it->second.first;
  }
  if (scope.isTemplate) {
    // The template root answers to its own name in the file, whatever the instance is called.
    if (scope.roots.empty()) return nullptr;
    const size_t slash = ref.find('/');
    if (ref.substr(0, slash) != scope.rootName) return nullptr;
    return slash == std::string_view::npos ? scope.roots.front() : scope.roots.front()->FindChild(ref.substr(slash + 1));
  }
  // The qualified name is needed: inside the class, FindPath alone would mean this member function
  // and not the free one.
  return hw::FindPath(scope.roots, ref);
}

// ---- ContentLibrary ---------------------------------------------------------------------

ContentLibrary::ContentLibrary(ContentRoot root) : root_(std::move(root)), cache_(std::make_unique<Cache>()) {}

// Defined here because the unique_ptr can only delete a Cache where the struct is complete.
ContentLibrary::~ContentLibrary() = default;

// Puts the name into the path without checking it, so callers that open the file test the name
// first, through IsPlainName or HasScene. The resulting text is also the key under which the
// caches store the file.
std::string ContentLibrary::ScenePath(std::string_view name) const {
  return (root_.folder() / "scenes" / (std::string(name) + ".json")).generic_string();
}

std::string ContentLibrary::TemplatePath(std::string_view name) const {
  return (root_.folder() / "templates" / (std::string(name) + ".json")).generic_string();
}

bool ContentLibrary::HasScene(std::string_view name) const {
  std::error_code ec;
  return IsPlainName(name) && fs::is_regular_file(ScenePath(name), ec);
}

bool ContentLibrary::HasTemplate(std::string_view name) const {
  std::error_code ec;
  return IsPlainName(name) && fs::is_regular_file(TemplatePath(name), ec);
}

// Returns the reason a template cannot be used, or an empty text. With A and B being built, asking
// for A again gives the chain A -> B -> A, starting at the first A and leaving out templates
// further out that are not part of the loop.
std::string ContentLibrary::TemplateProblem(std::string_view name) const {
  if (!IsPlainName(name)) {
    return fmt::format("\"{}\" is not a template name (letters, digits, space, '_' and '-' only)", name);
  }
  if (!HasTemplate(name)) return fmt::format("missing template \"{}\" (no file {})", name, TemplatePath(name));
  const auto& building = cache_->building;
  if (const auto at = std::find(building.begin(), building.end(), name); at != building.end()) {
    std::string chain;
    for (auto it = at; it != building.end(); ++it) chain += *it + " -> ";
    return fmt::format("template \"{}\" includes itself ({}{})", name, chain, name);
  }
  return {};
}

void ContentLibrary::BuildScene(std::string_view name, World& world) {
  if (!IsPlainName(name)) {
    throw ContentError(fmt::format("\"{}\" is not a scene name (letters, digits, space, '_' and '-' only)", name));
  }
  const std::string file = ScenePath(name);
  if (!HasScene(name)) throw ContentError(fmt::format("no scene \"{}\" (no file {})", name, file));
  // This local keeps the document alive through the whole build, while the loader's pending fields
  // point into it.
  const std::shared_ptr<const Json> doc = cache_->Doc(file);
  // A build of our own: should the caller catch the error and go on, nothing of this
  // scene is left behind.
  World::Build build(world);
  Loader loader(*this, world);
  loader.BuildSceneFile(file, *doc);
  // Reached only when everything was built and each reference resolved. An exception skips it and
  // the build ends uncommitted.
  build.Commit();
}

// Returns the template object itself, not a copy, and builds it once for each world. The reference
// stays good only as long as that world keeps the object.
GameObject& ContentLibrary::GetTemplate(std::string_view name, World& world) {
  Cache& cache = *cache_;
  if (cache.templatesWorld != &world) {
    cache.templates.clear();
    cache.templatesWorld = &world;
  }
  if (const auto it = cache.templates.find(name); it != cache.templates.end()) return *it->second;
  if (std::string problem = TemplateProblem(name); !problem.empty()) throw ContentError(problem);
  GameObject* root = nullptr;
  {
    World::Build build(world);
    // Marks what this build makes as templates, to be kept as patterns, and has to come before the
    // loader creates anything.
    build.KeepAsTemplates();
    Loader loader(*this, world);
    root = &loader.BuildTemplate(name);
    build.Commit();
  }
  // Stored only after the commit, so a template that failed is tried again next time. While it is
  // being built it is on the building stack instead, and that is how a request for itself is
  // noticed.
  cache.templates.emplace(std::string(name), root);
  return *root;
}

// Needed when the world goes away: the map holds plain pointers to its objects, and a new world at
// the same address would look like the old one to GetTemplate. Parsed files stay cached.
void ContentLibrary::ForgetTemplates() {
  cache_->templates.clear();
  cache_->templatesWorld = nullptr;
}

std::vector<std::string> ContentLibrary::SceneNames() const { return ListNames(root_.folder() / "scenes"); }

std::vector<std::string> ContentLibrary::TemplateNames() const { return ListNames(root_.folder() / "templates"); }

// Also false for a path that exists but is a scene or template file, since those do not count as
// assets.
bool ContentLibrary::AssetExists(std::string_view path) const { return AssetProblem(root_, path).empty(); }

// Finds the files that ListNames passes over without a word, such as door.txt or my.level.json.
// Hidden files and subfolders are ignored on purpose. The full paths are returned sorted, so the
// first one reported does not change between runs.
std::vector<std::string> ContentLibrary::MisnamedFiles() const {
  std::vector<std::string> bad;
  for (const char* folder : {"scenes", "templates"}) {
    std::error_code ec;
    for (fs::directory_iterator it(root_.folder() / folder, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string fileName = it->path().filename().string();
      std::error_code fileEc;
      if (fileName.starts_with('.') || !it->is_regular_file(fileEc)) continue;
      if (it->path().extension() != ".json" || !IsPlainName(it->path().stem().string())) {
        bad.push_back(it->path().generic_string());
      }
    }
  }
  std::sort(bad.begin(), bad.end());
  return bad;
}

// Null stands for both "no such scene" and "a scene without settings". The pointer belongs to the
// cache and stays valid with it, because map entries do not move. A malformed file throws, as it
// does in BuildScene.
const nlohmann::json* ContentLibrary::SceneSettings(std::string_view name) {
  if (!HasScene(name)) return nullptr;
  const std::string file = ScenePath(name);
  if (const auto it = cache_->settings.find(file); it != cache_->settings.end()) return it->second.get();
  const std::shared_ptr<const Json> doc = cache_->Doc(file);
  std::unique_ptr<nlohmann::json> settings;
  if (doc->is_object()) {
    if (const auto it = doc->find("settings"); it != doc->end()) {
      if (!it->is_object()) throw ContentError(fmt::format("{}: \"settings\": expected an object, got {}", file, Show(*it)));
      // Copied into the plain json type the callers get, which sorts its keys; the order in the
      // file is lost here.
      settings = std::make_unique<nlohmann::json>(*it);
    }
  }
  // The absence of settings is stored as well, as a null entry, so the document is not searched
  // again.
  return cache_->settings.emplace(file, std::move(settings)).first->second.get();
}

// Goes from cheap to costly: the folder, file names, clips, models, then real builds of each scene
// and template. It stops at the first problem and returns its text; an empty text means nothing
// was found.
std::string CheckContent(const ContentRoot& root) {
  const fs::path& dir = root.folder();
  try {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return fmt::format("{}: no such content folder", dir.generic_string());
    ContentLibrary library(root);
    if (const auto bad = library.MisnamedFiles(); !bad.empty()) {
      return fmt::format("{}: cannot be loaded by any name (NAME.json, NAME of letters, digits, space, '_' and '-')",
                         bad.front());
    }
    if (std::string problem = CheckClipFiles(root); !problem.empty()) return problem;
    if (std::string problem = CheckModelFiles(root); !problem.empty()) return problem;
    World::Services services;
    services.content = &library;
    // The world uses the library as its content source, which the Loader's folder check asks for.
    // It is declared after the library and is therefore destroyed before it.
    World world(std::move(services));
    TakeClipLoadErrors();  // only those of the files below count
    TakeModelLoadErrors();
    // A model a scene or template names that did not load cleanly (one outside models/).
    auto modelProblem = [](const std::string& file) {
      // Taking the errors also empties the list, so calling this after each file ties an error to
      // the file that caused it.
      const std::vector<std::string> errors = TakeModelLoadErrors();
      return errors.empty() ? std::string() : fmt::format("{}: {}", file, errors.front());
    };
    for (const std::string& name : library.SceneNames()) {
      // Never committed: the objects go without a single call when the build ends.
      World::Build build(world);
      library.BuildScene(name, world);
      const std::string file = (dir / "scenes" / (name + ".json")).generic_string();
      if (std::string problem = modelProblem(file); !problem.empty()) return problem;
      if (std::string problem = CheckAnimatedObjects(build.builtRoots(), file); !problem.empty()) return problem;
    }
    for (const std::string& name : library.TemplateNames()) {
      // Copied into a pointer variable because CheckAnimatedObjects takes a range of roots; the
      // call below passes it as a range of one.
      GameObject* templateRoot = &library.GetTemplate(name, world);
      const std::string file = (dir / "templates" / (name + ".json")).generic_string();
      if (std::string problem = modelProblem(file); !problem.empty()) return problem;
      if (std::string problem = CheckAnimatedObjects({&templateRoot, 1}, file); !problem.empty()) return problem;
    }
    // The world ends before the library at the close of this block, so the pointers to its objects
    // are dropped while they are still good.
    library.ForgetTemplates();
    return {};
  } catch (const ContentError& e) {
    return e.what();
  } catch (const std::exception& e) {
    // Unlike a ContentError, which carries its own location, an exception from elsewhere may not
    // say where it came from, so the folder is put in front.
    return fmt::format("{}: {}", dir.generic_string(), e.what());
  }
}

}  // namespace hw
