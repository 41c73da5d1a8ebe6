#pragma once
// A dynamically typed value of a component field or of an operation's argument.
// The scene loader, button bindings, messages and the automation script all move
// field values through this one type, checked against each field's FieldType.
#include "platform/Math.h"

#include <string>
#include <variant>
#include <vector>

namespace hw {

class GameObject;
class Component;
struct Value;

/// A file under content/, by its path relative to content/ ("audio/shot.wav").
/// The kind of asset is the field's business; an empty path is "no asset".
struct AssetRef {
  std::string path;
  bool empty() const { return path.empty(); }
  bool operator==(const AssetRef&) const = default;
};

/// A call bound in scene data: a button's click, an animation event. Runs the
/// named operation of the named component on the target object.
struct Handler {
  GameObject* target = nullptr;
  std::string component;
  std::string operation;
  std::vector<Value> args;
  bool empty() const { return target == nullptr; }
};

/// The kinds a Value can hold, in the order of Value::Storage.
enum class ValueKind { None, Bool, Int, Float, String, Vec2, Vec3, Vec4, Object, Component, Asset, Handler, List };

struct Value {
  using List = std::vector<Value>;
  using Storage = std::variant<std::monostate, bool, int, double, std::string, Vec2, Vec3, Vec4, GameObject*,
                               Component*, AssetRef, Handler, List>;
  Storage v;

  Value() = default;
  Value(bool b) : v(b) {}
  Value(int i) : v(i) {}
  Value(float f) : v(static_cast<double>(f)) {}
  Value(double d) : v(d) {}
  Value(std::string s) : v(std::move(s)) {}
  Value(const char* s) : v(std::string(s)) {}
  Value(Vec2 x) : v(x) {}
  Value(Vec3 x) : v(x) {}
  Value(Vec4 x) : v(x) {}
  Value(GameObject* o) : v(o) {}
  Value(Component* c) : v(c) {}
  Value(AssetRef a) : v(std::move(a)) {}
  Value(Handler h) : v(std::move(h)) {}
  Value(List l) : v(std::move(l)) {}

  ValueKind kind() const { return static_cast<ValueKind>(v.index()); }
  bool isNone() const { return kind() == ValueKind::None; }
  template <class T>
  const T* get() const { return std::get_if<T>(&v); }
};

/// Human-readable name of a kind, for error messages ("float", "object reference").
const char* KindName(ValueKind kind);

}  // namespace hw
