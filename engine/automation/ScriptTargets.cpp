// Objects and targets: the object-path lookup, members read against the registry, and
// both resolved in the running scene.
#include "engine/automation/ScriptTargets.h"

#include "engine/automation/ScriptWords.h"
#include "engine/ui/UILayout.h"
#include "platform/Object.h"
#include "platform/Registry.h"
#include "platform/UI.h"
#include "platform/World.h"

#include <fmt/format.h>

#include <span>
#include <vector>

namespace hw::script {
namespace {

// ---- object lookup -------------------------------------------------------------------

void VisitTree(GameObject& object, int depth, const std::function<bool(GameObject&, int)>& fn, bool& stop) {
  if (stop) return;
  // A parent is offered to `fn` before its children, so a search that stops at the first match
  // finds an ancestor ahead of its descendants.
  if (fn(object, depth)) {
    stop = true;
    return;
  }
  for (const auto& child : object.children()) {
    // `stop` is one flag shared by reference through the whole recursion: once a deep call sets
    // it, each level above returns without going on to its next child.
    VisitTree(*child, depth + 1, fn, stop);
    if (stop) return;
  }
}

// The segments are views into `path`, so they are good only as long as its text lives. On false,
// `segments` may hold the parts read before the empty one.
bool SplitPath(std::string_view path, std::vector<std::string_view>& segments) {
  segments.clear();
  size_t start = 0;
  // The index runs one past the last character so that the end closes the final part as a '/'
  // would; the size test comes first to keep `path[i]` in range. For "Menu/", "Menu" is pushed at
  // 4 and `start` becomes 5; at 5 the part is empty and the path is refused. An empty path fails
  // at 0 in the same way.
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      if (i == start) return false;
      segments.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return true;
}

}  // namespace

void VisitObjects(const World& world, const std::function<bool(GameObject&, int)>& fn) {
  bool stop = false;
  for (GameObject* root : world.roots()) {
    VisitTree(*root, 0, fn, stop);
    if (stop) return;
  }
}

// The first character picks the search: '@' walks the scene for a component type, '/' descends
// from the roots, and anything else goes to the world's own lookup. Inactive objects count for '@'
// and for the world's lookup. Null means nothing matched.
GameObject* FindObject(const World& world, std::string_view objectName) {
  if (objectName.empty()) return nullptr;
  GameObject* found = nullptr;
  if (objectName.front() == '@') {
    std::string_view typeName = objectName.substr(1);
    VisitObjects(world, [&](GameObject& o, int) {
      if (o.GetComponent(typeName)) found = &o;
      // Returning true at the first match ends the walk; going on would let a later object
      // overwrite `found`.
      return found != nullptr;
    });
    return found;
  }
  // A leading '/' makes even a single name a path from the roots.
  if (objectName.front() == '/') return FindPath(world.roots(), objectName.substr(1));
  return world.Find(objectName, /*includeInactive=*/true);
}

bool CheckObjectName(std::string_view objectName, std::string& error) {
  if (objectName.empty()) {
    error = "empty object name";
    return false;
  }
  if (objectName.front() == '@') {
    std::string_view type = objectName.substr(1);
    if (!registry::Find(type)) {
      error = fmt::format("unknown component {} in {}", QuoteWord(type), QuoteWord(objectName));
      return false;
    }
    return true;
  }
  std::vector<std::string_view> segments;
  // The leading '/' is dropped first, since it would otherwise read as an empty first part. A lone
  // "/" leaves an empty path, which SplitPath refuses.
  if (!SplitPath(objectName.front() == '/' ? objectName.substr(1) : objectName, segments)) {
    error = fmt::format("malformed object path {} (empty part)", QuoteWord(objectName));
    return false;
  }
  return true;
}

// ---- targets -------------------------------------------------------------------------

struct PseudoField {
  std::string_view component;
  std::string_view name;
  // Must agree with the type `get` returns and `set` unwraps: the setters dereference `v.get<T>()`
  // without a test, and callers learn the expected type from here through MemberRef::type().
  ValueKind kind;
  Value (*get)(GameObject&);
  void (*set)(GameObject&, const Value&);  // null: read-only
};

namespace {

// Fields every object answers, whatever its components.
const PseudoField kPseudoFields[] = {
    {"Transform", "position", ValueKind::Vec3, [](GameObject& o) { return Value(o.transform.position()); },
     [](GameObject& o, const Value& v) { o.transform.SetPosition(*v.get<Vec3>()); }},
    {"Transform", "localPosition", ValueKind::Vec3, [](GameObject& o) { return Value(o.transform.localPosition()); },
     [](GameObject& o, const Value& v) { o.transform.SetLocalPosition(*v.get<Vec3>()); }},
    {"Transform", "eulerAngles", ValueKind::Vec3, [](GameObject& o) { return Value(o.transform.eulerAngles()); },
     [](GameObject& o, const Value& v) { o.transform.SetEulerAngles(*v.get<Vec3>()); }},
    {"Transform", "localEulerAngles", ValueKind::Vec3,
     [](GameObject& o) { return Value(o.transform.localEulerAngles()); },
     [](GameObject& o, const Value& v) { o.transform.SetLocalEulerAngles(*v.get<Vec3>()); }},
    {"Transform", "localScale", ValueKind::Vec3, [](GameObject& o) { return Value(o.transform.localScale()); },
     [](GameObject& o, const Value& v) { o.transform.SetLocalScale(*v.get<Vec3>()); }},
    {"GameObject", "active", ValueKind::Bool, [](GameObject& o) { return Value(o.activeSelf()); },
     [](GameObject& o, const Value& v) { o.SetActive(*v.get<bool>()); }},
    {"GameObject", "activeInHierarchy", ValueKind::Bool, [](GameObject& o) { return Value(o.activeInHierarchy()); },
     nullptr},
    {"GameObject", "name", ValueKind::String, [](GameObject& o) { return Value(o.name()); }, nullptr},
    {"GameObject", "tag", ValueKind::String, [](GameObject& o) { return Value(o.tag()); },
     [](GameObject& o, const Value& v) { o.SetTag(*v.get<std::string>()); }},
    {"GameObject", "layer", ValueKind::Int, [](GameObject& o) { return Value(o.layer()); },
     [](GameObject& o, const Value& v) { o.SetLayer(*v.get<int>()); }},
};

// ParseMember asks this before it looks in kPseudoFields, so a row for a further component name is
// reached only if that name is added here too.
bool IsPseudoComponent(std::string_view name) { return name == "Transform" || name == "GameObject"; }

}  // namespace

// Needs a ref that ParseMember filled as a field. An operation leaves both `pseudo` and `field`
// null, so there would be nothing to read the type from.
FieldType MemberRef::type() const { return pseudo ? FieldType{pseudo->kind} : field->type; }
bool MemberRef::writable() const { return pseudo ? pseudo->set != nullptr : static_cast<bool>(field->set); }
Value MemberRef::Read(GameObject& object, Component* component) const {
  return pseudo ? pseudo->get(object) : field->get(*component);
}

void MemberRef::Write(GameObject& object, Component* component, const Value& value) const {
  if (pseudo) {
    pseudo->set(object, value);
  } else {
    field->set(*component, value);
  }
}

std::string MemberRef::Label() const { return fmt::format("{}:{}.{}", object, component, member); }

// Splits the text into three names, then sets just one of `pseudo`, `field` or `op`; which one is
// set decides how the ref is used when the script runs. The names are filled in before the
// lookups, so `ref` is usable only after a true return.
bool ParseMember(std::string_view text, bool wantOperation, MemberRef& ref, std::string& error) {
  std::string_view form = wantOperation ? "OBJECT:Component.Operation" : "OBJECT:Component.field";
  // The last colon and the first dot after it are taken, so an object name may itself hold colons
  // and dots. In "Door 1.5:Transform.position" the colon is at 8 and the dot at 18, which gives
  // "Door 1.5", "Transform" (18 - 8 - 1 = 9 characters) and "position".
  size_t colon = text.rfind(':');
  size_t dot = colon == std::string_view::npos ? colon : text.find('.', colon);
  // These tests refuse a missing separator, an empty component and an empty member; an empty
  // object name is left to CheckObjectName below.
  if (colon == std::string_view::npos || dot == std::string_view::npos || dot == colon + 1 ||
      dot + 1 == text.size()) {
    error = fmt::format("expected {}, got {}", form, QuoteWord(text));
    return false;
  }
  ref.object = std::string(text.substr(0, colon));
  ref.component = std::string(text.substr(colon + 1, dot - colon - 1));
  ref.member = std::string(text.substr(dot + 1));
  if (!CheckObjectName(ref.object, error)) return false;

  // Only fields have built-in rows. An operation on Transform or GameObject goes on to the
  // registry like one on any other component.
  if (!wantOperation && IsPseudoComponent(ref.component)) {
    for (const PseudoField& p : kPseudoFields) {
      if (p.component == ref.component && p.name == ref.member) ref.pseudo = &p;
    }
    if (ref.pseudo) return true;
    std::vector<std::string_view> names;
    for (const PseudoField& p : kPseudoFields) {
      if (p.component == ref.component) names.push_back(p.name);
    }
    error = fmt::format("{} has no field {} (fields: {})", ref.component, QuoteWord(ref.member),
                        JoinNames(names, [](std::string_view n) { return std::string(n); }));
    return false;
  }
  // The ref keeps pointers to what is found through the registry and uses them when the step runs,
  // so those entries must outlive the parsed script.
  const ComponentTypeInfo* type = registry::Find(ref.component);
  if (!type) {
    error = fmt::format("unknown component {}", QuoteWord(ref.component));
    return false;
  }
  if (wantOperation) {
    ref.op = type->FindOp(ref.member);
    if (ref.op) return true;
    error = fmt::format("{} has no operation {} (operations: {})", ref.component, QuoteWord(ref.member),
                        JoinNames(type->ops, [](const OpInfo& o) { return o.name; }));
    return false;
  }
  ref.field = type->FindField(ref.member);
  if (ref.field) return true;
  error = fmt::format("{} has no field {} (fields: {})", ref.component, QuoteWord(ref.member),
                      JoinNames(type->fields, [](const FieldInfo& f) { return f.name; }));
  return false;
}

// ---- in the running scene ------------------------------------------------------------

ScriptResult ResolveObject(RunState& run, std::string_view objectName, GameObject*& object) {
  // The lookup is made afresh at each call, against the scene as it is now; nothing found while
  // the script was read is kept.
  object = FindObject(run.world(), objectName);
  if (object) return ScriptResult::Passed;
  return run.Bad(
      fmt::format("no object {} in scene {}", QuoteWord(objectName), QuoteWord(run.world().ActiveScene())));
}

ScriptResult ResolveComponent(RunState& run, const MemberRef& ref, GameObject*& object, Component*& component) {
  component = nullptr;
  if (ScriptResult r = ResolveObject(run, ref.object, object); r != ScriptResult::Passed) return r;
  // Built-in fields are read from the object itself, so `component` stays null and no component is
  // looked for.
  if (ref.pseudo) return ScriptResult::Passed;
  component = object->GetComponent(ref.component);
  if (component) return ScriptResult::Passed;
  return run.Bad(fmt::format("object {} has no component {}", QuoteWord(ref.object), ref.component));
}

ScriptResult ReadMember(RunState& run, const MemberRef& ref, Value& value) {
  GameObject* object = nullptr;
  Component* component = nullptr;
  if (ScriptResult r = ResolveComponent(run, ref, object, component); r != ScriptResult::Passed) return r;
  value = ref.Read(*object, component);
  return ScriptResult::Passed;
}

bool ParseObjectOperand(std::string_view text, ObjectOperand& operand, std::string& error) {
  operand.text = std::string(text);
  // A colon anywhere makes the word a TARGET, so an object whose own name has a colon cannot be
  // given as a plain name here.
  if (text.find(':') == std::string_view::npos) return CheckObjectName(text, error);
  MemberRef& ref = operand.member.emplace();
  if (!ParseMember(text, false, ref, error)) return false;
  // Only these two kinds can lead to an object, and ResolveObjectOperand relies on that: it
  // unwraps just these two.
  if (FieldType t = ref.type(); t.kind != ValueKind::Object && t.kind != ValueKind::Component) {
    error = fmt::format("{} is not an object reference ({})", ref.Label(), t.Describe());
    return false;
  }
  return true;
}

ScriptResult ResolveObjectOperand(RunState& run, const ObjectOperand& operand, GameObject*& object) {
  if (!operand.member) return ResolveObject(run, operand.text, object);
  Value value;
  if (ScriptResult r = ReadMember(run, *operand.member, value); r != ScriptResult::Passed) return r;
  // The kind checked at parsing means one of these two lines applies. Each overwrites `object`
  // even with null, so an unset reference reaches the failure below. That is Failed, whereas a
  // missing object or component on the way to the field is Malformed.
  if (GameObject* const* o = value.get<GameObject*>()) object = *o;
  if (Component* const* c = value.get<Component*>()) object = *c ? &(*c)->gameObject() : nullptr;
  if (object) return ScriptResult::Passed;
  return run.Fail(fmt::format("{} references no object", QuoteWord(operand.text)));
}

// `objectName` must not be empty, as its first character is read at once. `button` must come in
// null: the search by bare name takes a non-null one as a match already made.
ScriptResult ResolveButton(RunState& run, std::string_view objectName, GameObject*& object, Button*& button) {
  bool bareName = objectName.front() != '@' && objectName.find('/') == std::string_view::npos;
  if (!bareName) {
    if (ScriptResult r = ResolveObject(run, objectName, object); r != ScriptResult::Passed) return r;
    button = object->GetComponent<Button>();
    if (!button) return run.Bad(fmt::format("object {} has no Button", QuoteWord(objectName)));
    return ScriptResult::Passed;
  }
  // Menus repeat names ("Back" on several panels): take the first object of that name
  // with a Button that can be pressed now, else the first with a Button at all.
  bool named = false;
  // The first Button found is kept as a fallback, and only a pressable one may replace it, which
  // also ends the walk. With three "Back" objects, the first on a hidden panel, the second without
  // a Button and the third pressable, the first is stored, the second skipped and the third
  // returned.
  VisitObjects(run.world(), [&](GameObject& o, int) {
    if (o.name() != objectName) return false;
    named = true;
    Button* b = o.GetComponent<Button>();
    if (!b) return false;
    const bool pressable = o.activeInHierarchy() && b->enabled() && b->interactable;
    if (!button || pressable) {
      object = &o;
      button = b;
    }
    return pressable;
  });
  if (button) return ScriptResult::Passed;
  // `named` serves only this message: it tells a name that exists without a Button from one that
  // is nowhere in the scene.
  return run.Bad(named ? fmt::format("object {} has no Button", QuoteWord(objectName))
                       : fmt::format("no object {} in scene {}", QuoteWord(objectName),
                                     QuoteWord(run.world().ActiveScene())));
}

ScriptResult ScreenPointOf(RunState& run, const GameObject& object, std::string_view what, std::string_view objectName,
                           std::string_view verb, Vec2& at) {
  // Both refusals here are Failed, not Malformed: the object exists, but its present state gives
  // no point to aim at. An inactive parent counts as not shown.
  if (!object.activeInHierarchy()) {
    return run.Fail(fmt::format("{} {} cannot be {}: it is not shown", what, QuoteWord(objectName), verb));
  }
  const std::optional<Rect> rect = ui::ScreenRectOf(object);
  if (!rect || rect->width <= 0 || rect->height <= 0) {
    return run.Fail(fmt::format("{} {} has no area on the screen", what, QuoteWord(objectName)));
  }
  // Y grows upward here, while touch positions grow downward, so RunDevice flips it: y 270 in a
  // window 1080 high becomes 1 - 0.25 = 0.75.
  at = rect->center();
  return ScriptResult::Passed;
}

}  // namespace hw::script
