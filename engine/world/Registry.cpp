/*
 * Keeps one record per component type and uses it to convert values and call operations by name.
 * Registration fills two tables, one that owns the records by name and one that finds them by C++
 * type. A handler call runs from InvokeHandler, which looks up component and operation, through
 * CallOperation, which converts the arguments with ConvertValue, to the operation itself.
 * Separately, ClearFreed nulls references held inside a value when their targets are being freed.
 */
#include "platform/Registry.h"

#include "platform/Log.h"
#include "platform/World.h"

#include <cassert>
#include <cmath>
#include <map>

namespace hw {

namespace {
// byName owns the records and byType only borrows them. Each record sits on the heap, so its
// address holds as the maps grow. std::less<> lets a string_view be looked up without building a
// string.
struct Tables {
  std::map<std::string, std::unique_ptr<ComponentTypeInfo>, std::less<>> byName;
  std::map<std::type_index, ComponentTypeInfo*> byType;
};
// Function-local so registration from other files' static initialisers is safe.
Tables& TheTables() {
  static Tables tables;
  return tables;
}

// Used for messages only: an unregistered type falls back to the implementation's own type name,
// which may be hard to read.
std::string ComponentTypeName(const std::type_info* type) {
  if (!type) return "component";
  if (const ComponentTypeInfo* info = registry::Find(std::type_index(*type))) return info->name;
  return type->name();
}
}  // namespace

// Returns true only if at least one reference was set to null, at whatever depth of handler
// arguments or nested lists.
bool ClearFreed(Value& v, const FreedRefs& freed) {
  if (auto* o = std::get_if<GameObject*>(&v.v)) {
    if (!freed.Holds(*o)) return false;
    *o = nullptr;
    return true;
  }
  if (auto* c = std::get_if<Component*>(&v.v)) {
    if (!freed.Holds(*c)) return false;
    *c = nullptr;
    return true;
  }
  bool cleared = false;
  if (auto* h = std::get_if<Handler>(&v.v)) {
    if (freed.Holds(h->target)) h->target = nullptr, cleared = true;
    // The recursive call stands left of ||, so it still runs once cleared is true; swapped, the
    // elements after the first hit would keep their freed pointers.
    for (Value& a : h->args) cleared = ClearFreed(a, freed) || cleared;
  } else if (auto* list = std::get_if<Value::List>(&v.v)) {
    for (Value& e : *list) cleared = ClearFreed(e, freed) || cleared;
  }
  return cleared;
}

namespace registry {

// Fields and operations are not set here; the returned reference lets the caller fill them in.
ComponentTypeInfo& Add(std::string name, std::type_index type, std::function<std::unique_ptr<Component>()> create) {
  Tables& t = TheTables();
  assert(!t.byName.contains(name) && "component type registered twice");
  auto info = std::make_unique<ComponentTypeInfo>();
  info->name = name;
  info->type = type;
  info->create = std::move(create);
  // Read before the insertion, so indexes count from 0: the third type added gets 2. World uses
  // them as positions in its per-type vectors.
  info->index = t.byName.size();
  // Taken while info still owns the record; moving it into the map leaves info null.
  ComponentTypeInfo& ref = *info;
  t.byType[type] = &ref;
  t.byName[std::move(name)] = std::move(info);
  return ref;
}

const ComponentTypeInfo* Find(std::string_view name) {
  const Tables& t = TheTables();
  auto it = t.byName.find(name);
  return it == t.byName.end() ? nullptr : it->second.get();
}

const ComponentTypeInfo* Find(std::type_index type) {
  const Tables& t = TheTables();
  auto it = t.byType.find(type);
  return it == t.byType.end() ? nullptr : it->second;
}

// Comes out in name order, because the map is sorted by name, not in order of registration.
std::vector<const ComponentTypeInfo*> All() {
  std::vector<const ComponentTypeInfo*> out;
  for (const auto& [name, info] : TheTables().byName) out.push_back(info.get());
  return out;
}

}  // namespace registry

const FieldInfo* ComponentTypeInfo::FindField(std::string_view fieldName) const {
  for (const FieldInfo& f : fields) {
    if (f.name == fieldName) return &f;
  }
  return nullptr;
}

const OpInfo* ComponentTypeInfo::FindOp(std::string_view opName) const {
  for (const OpInfo& op : ops) {
    if (op.name == opName) return &op;
  }
  return nullptr;
}

// A list of Int gives "list of integer"; a component reference names the component type it wants.
std::string FieldType::Describe() const {
  auto one = [this](ValueKind k) -> std::string {
    if (k == ValueKind::Component) return "reference to " + ComponentTypeName(componentType);
    return KindName(k);
  };
  if (kind == ValueKind::List) return "list of " + one(element);
  return one(kind);
}

namespace {
// Writes out only on success. Component is handled before the equal-kind shortcut, so that even a
// component given for a component must pass accepts.
bool ConvertScalar(const Value& in, ValueKind want, const FieldType& type, Value& out) {
  const ValueKind have = in.kind();
  if (want == ValueKind::Component) {
    Component* c = nullptr;
    if (have == ValueKind::Component) {
      c = *in.get<Component*>();
    } else if (have == ValueKind::Object) {
      GameObject* o = *in.get<GameObject*>();
      if (o) {
        // An object can stand for one of its components, chosen by pick. A null object becomes a
        // null component, but a real object without a match is refused.
        c = type.pick ? type.pick(*o) : nullptr;
        if (!c) return false;
      }
    } else if (have != ValueKind::None) {
      return false;
    }
    // c may be null here, from nothing or a null reference, so accepts must cope with null.
    if (type.accepts && !type.accepts(c)) return false;
    out = Value(c);
    return true;
  }
  if (have == want) {
    out = in;
    return true;
  }
  switch (want) {
    case ValueKind::Float:
      if (have == ValueKind::Int) {
        out = Value(static_cast<double>(*in.get<int>()));
        return true;
      }
      return false;
    case ValueKind::Int:
      if (have == ValueKind::Float) {
        const double d = *in.get<double>();
        // 3.0 becomes 3, while 2.5 is refused rather than rounded. The range test must precede the
        // cast, which is undefined for doubles an int cannot hold; NaN fails the first comparison.
        if (std::nearbyint(d) == d && d >= -2147483648.0 && d <= 2147483647.0) {
          out = Value(static_cast<int>(d));
          return true;
        }
      }
      return false;
    case ValueKind::Object:
      if (have == ValueKind::None) {
        out = Value(static_cast<GameObject*>(nullptr));
        return true;
      }
      if (have == ValueKind::Component) {
        Component* c = *in.get<Component*>();
        out = Value(c ? &c->gameObject() : static_cast<GameObject*>(nullptr));
        return true;
      }
      return false;
    case ValueKind::Asset:
      if (have == ValueKind::None) {
        out = Value(AssetRef{});
        return true;
      }
      if (have == ValueKind::String) {
        out = Value(AssetRef{*in.get<std::string>()});
        return true;
      }
      return false;
    case ValueKind::Handler:
      if (have == ValueKind::None) {
        out = Value(Handler{});
        return true;
      }
      return false;
    default:
      return false;
  }
}
}  // namespace

// Lists convert as a whole or not at all: [1, 2.5] becomes [1.0, 2.5] for Float elements, but
// fails for Int and leaves out untouched. A single value is not wrapped into a list.
bool ConvertValue(const Value& in, const FieldType& type, Value& out) {
  if (type.kind != ValueKind::List) return ConvertScalar(in, type.kind, type, out);
  const auto* list = in.get<Value::List>();
  if (!list) return false;
  Value::List converted;
  converted.reserve(list->size());
  for (const Value& element : *list) {
    Value v;
    if (!ConvertScalar(element, type.element, type, v)) return false;
    converted.push_back(std::move(v));
  }
  out = Value(std::move(converted));
  return true;
}

bool CallOperation(Component& component, const OpInfo& op, std::span<const Value> args) {
  if (args.size() != op.params.size()) {
    log::Error("{}: {}.{} takes {} argument(s), got {}", component.gameObject().Path(), component.typeName(), op.name,
               op.params.size(), args.size());
    return false;
  }
  // All arguments are converted before the operation runs, so one bad argument means it is not
  // called at all.
  std::vector<Value> converted(args.size());
  for (size_t i = 0; i < args.size(); ++i) {
    if (!ConvertValue(args[i], op.params[i], converted[i])) {
      log::Error("{}: {}.{}: argument {} should be a {}, got a {}", component.gameObject().Path(),
                 component.typeName(), op.name, i + 1, op.params[i].Describe(), KindName(args[i].kind()));
      return false;
    }
  }
  return component.world().Guard(component, op.name.c_str(), [&] { op.invoke(component, converted); });
}

bool InvokeHandler(const Handler& handler) {
  if (!handler.target) {
    log::Error("handler {}.{}: no target object", handler.component, handler.operation);
    return false;
  }
  Component* c = handler.target->GetComponent(handler.component);
  if (!c) {
    log::Error("{}: no component {} for handler {}.{}", handler.target->Path(), handler.component, handler.component,
               handler.operation);
    return false;
  }
  // A component whose type was never registered has no type info, and is reported like one that
  // lacks the operation.
  const OpInfo* op = c->typeInfo() ? c->typeInfo()->FindOp(handler.operation) : nullptr;
  if (!op) {
    log::Error("{}: component {} has no operation {}", handler.target->Path(), handler.component, handler.operation);
    return false;
  }
  return CallOperation(*c, *op, handler.args);
}

}  // namespace hw
