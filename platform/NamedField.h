#pragma once
// Another component's registered field or operation, reached by its name.
//
// For components whose C++ type the caller cannot name: another subsystem's component
// that may not exist in a level at all (the player reads the weapon in hand this way
// until the weapons are built), or any component that registers a field of a given name
// (a HUD copy's `color`, whether it is an Image or a Text). Where the type is known, read
// its members instead: a misspelt member does not compile, a misspelt name here reads
// the fallback.
//
//   NamedField<bool> canZoom{"canZoom"};
//   if (canZoom.Get(weapon)) ...          // false without a weapon or without the field
//
// The field is looked up in the component's registered table once per component type
// and kept, so a read in every frame costs a pointer comparison, not a name search.
// Registered types live as long as the process, so the kept lookup never goes stale.
// A handle is not shared between threads (game logic runs on one).
#include "platform/Object.h"
#include "platform/Registry.h"
#include "platform/Value.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace hw {

namespace detail {
/// Looks a registered entry up by name once per component type.
template <class Info>
class NamedEntry {
 public:
  explicit NamedEntry(std::string name) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }

  /// The entry on `c`'s registered type; null when `c` is null, its type was never
  /// registered, or it has no entry of this name.
  const Info* Find(const Component* c) const {
    if (!c) return nullptr;
    const ComponentTypeInfo* type = c->typeInfo();
    if (type != type_ || !looked_) {
      type_ = type;
      looked_ = true;
      entry_ = type ? Lookup(*type) : nullptr;
    }
    return entry_;
  }

 private:
  const Info* Lookup(const ComponentTypeInfo& type) const {
    if constexpr (std::is_same_v<Info, FieldInfo>) {
      return type.FindField(name_);
    } else {
      return type.FindOp(name_);
    }
  }

  std::string name_;
  mutable const ComponentTypeInfo* type_ = nullptr;
  mutable const Info* entry_ = nullptr;
  mutable bool looked_ = false;
};

/// `v` as a T: a registered float field holds a double, and an int field reads as a float.
template <class T>
std::optional<T> ValueAs(const Value& v) {
  if constexpr (std::is_same_v<T, float>) {
    if (const double* d = v.get<double>()) return SaturateToFloat(*d);
    if (const int* i = v.get<int>()) return static_cast<float>(*i);
    return std::nullopt;
  } else {
    if (const T* x = v.get<T>()) return *x;
    return std::nullopt;
  }
}
}  // namespace detail

/// A field of type T (bool, int, float, Vec3, Vec4/Color, AssetRef, GameObject*,
/// Component*, std::string) of another component, by its registered name.
template <class T>
class NamedField {
 public:
  explicit NamedField(std::string name) : entry_(std::move(name)) {}
  const std::string& name() const { return entry_.name(); }

  /// Whether `c` registers a field of this name (of any type).
  bool Has(const Component* c) const { return entry_.Find(c) != nullptr; }

  /// The field's value on `c`; `fallback` when `c` is null, has no such field, or the
  /// field holds another kind of value.
  T Get(const Component* c, T fallback = T{}) const {
    const FieldInfo* f = entry_.Find(c);
    if (!f) return fallback;
    return detail::ValueAs<T>(f->get(*c)).value_or(std::move(fallback));
  }

  /// Writes `value`, converted to the field's declared type (an int into a float field, a
  /// Component* into a reference of a narrower type when it is one). Returns false, and
  /// writes nothing, when `c` is null, has no such field, or the value does not convert.
  bool Set(Component* c, const T& value) const {
    const FieldInfo* f = entry_.Find(c);
    if (!f) return false;
    Value converted;
    if (!ConvertValue(Value(value), f->type, converted)) return false;
    f->set(*c, converted);
    return true;
  }

 private:
  detail::NamedEntry<FieldInfo> entry_;
};

/// An operation of another component, by its registered name.
class NamedOperation {
 public:
  explicit NamedOperation(std::string name) : entry_(std::move(name)) {}
  const std::string& name() const { return entry_.name(); }

  bool Has(const Component* c) const { return entry_.Find(c) != nullptr; }

  /// Runs the operation on `c` with `args` (see CallOperation). Returns false when `c` is
  /// null or has no such operation (nothing is logged: the component is optional), or when
  /// the call was refused (logged by CallOperation).
  bool Call(Component* c, std::span<const Value> args = {}) const {
    const OpInfo* op = entry_.Find(c);
    return op && CallOperation(*c, *op, args);
  }

 private:
  detail::NamedEntry<OpInfo> entry_;
};

}  // namespace hw
