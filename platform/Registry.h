#pragma once
// Component registration: each component type registers, once, its name, its fields
// with their types and its named operations with their arguments. That one table
// serves the scene loader, button bindings, messages by name, animation events and
// the automation script.
//
//   class Loading : public Component {
//    public:
//     static void Describe(ComponentType<Loading>& type) {
//       type.Field("speed", &Loading::speed).Op("Route", &Loading::Route);
//     }
//     ...
//   };
//   HW_REGISTER_COMPONENT(Loading);       // in Loading.cpp
#include "platform/Object.h"
#include "platform/Value.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace hw {

/// The declared type of a field or of an operation's parameter.
struct FieldType {
  ValueKind kind = ValueKind::None;
  /// For lists: the kind of each element.
  ValueKind element = ValueKind::None;
  /// For component references (or lists of them): the wanted component type.
  const std::type_info* componentType = nullptr;
  /// For component references: the first component of the wanted type on an object.
  Component* (*pick)(const GameObject&) = nullptr;
  /// For component references: whether a component is of the wanted type.
  bool (*accepts)(const Component*) = nullptr;

  /// "float", "list of object references", "reference to FPSPlayer", ...
  std::string Describe() const;
  ValueKind elementOrKind() const { return kind == ValueKind::List ? element : kind; }
};

/// The objects and components the world is about to free (at the end of a frame, at a
/// scene change). Before it frees them it sets to null every registered reference to one
/// of them, so no field is ever left pointing at freed memory. Only addresses are
/// compared: nothing a reference points at is read.
/// Sorted lists rather than hash sets: they keep their room from one removal to the
/// next, so a frame that frees something allocates nothing for it.
struct FreedRefs {
  std::vector<const GameObject*> objects;
  std::vector<const Component*> components;

  bool empty() const { return objects.empty() && components.empty(); }
  /// Sorts the lists; Holds answers only after it.
  void Seal() {
    std::sort(objects.begin(), objects.end());
    std::sort(components.begin(), components.end());
  }
  void Clear() {
    objects.clear();
    components.clear();
  }
  bool Holds(const GameObject* o) const { return o && std::binary_search(objects.begin(), objects.end(), o); }
  bool Holds(const Component* c) const { return c && std::binary_search(components.begin(), components.end(), c); }
};

/// Sets to null each object and component reference in `v` (inside lists and handlers
/// too) that `freed` holds. Whether any was.
bool ClearFreed(Value& v, const FreedRefs& freed);

struct FieldInfo {
  std::string name;
  FieldType type;
  std::function<Value(const Component&)> get;
  /// Sets from a value already converted to `type` (see ConvertValue).
  std::function<void(Component&, const Value&)> set;
  /// Reference fields only (objects, components, handlers and lists of them): sets each
  /// reference the field holds that `freed` holds to null (a list keeps its length, with
  /// null in that place). Empty for every other field.
  std::function<void(Component&, const FreedRefs&)> clearFreed;
};

struct OpInfo {
  std::string name;
  std::vector<FieldType> params;
  /// Runs the operation with arguments already converted to `params`. An operation that
  /// returns a Sequence starts it on the component, named after the operation.
  std::function<void(Component&, std::span<const Value>)> invoke;
};

struct ComponentTypeInfo {
  std::string name;
  std::type_index type = typeid(void);
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldInfo> fields;
  std::vector<OpInfo> ops;
  /// Whether the type has per-step, per-frame and late calls of its own: the frame calls
  /// only those that do (true when it cannot tell).
  bool hasFixedUpdate = true;
  bool hasUpdate = true;
  bool hasLateUpdate = true;
  /// The indexes in `fields` of those with a clearFreed: all the world looks at in a
  /// component when it frees something.
  std::vector<size_t> referenceFields;
  /// Its place in registration order (0, 1, ...): for tables kept per type.
  size_t index = 0;

  const FieldInfo* FindField(std::string_view fieldName) const;
  const OpInfo* FindOp(std::string_view opName) const;
};

namespace registry {
/// Adds a type; a second registration under the same name is a programming error.
ComponentTypeInfo& Add(std::string name, std::type_index type, std::function<std::unique_ptr<Component>()> create);
const ComponentTypeInfo* Find(std::string_view name);
const ComponentTypeInfo* Find(std::type_index type);
/// Every registered type, in name order.
std::vector<const ComponentTypeInfo*> All();
}  // namespace registry

/// Converts `in` to the declared type `type`, for the loader, the script and calls:
/// an int becomes a float, an object reference a component reference (the object's
/// first component of the wanted type), a single value never becomes a list. Returns
/// false (leaving `out` unchanged) when it cannot.
bool ConvertValue(const Value& in, const FieldType& type, Value& out);

/// Runs a registered operation with arguments converted to its parameters (missing
/// trailing arguments are refused). Returns false, after logging which and why, when
/// they do not fit or the operation threw.
bool CallOperation(Component& component, const OpInfo& op, std::span<const Value> args);

/// Runs a bound call (a button's click). Logs and returns false when the target is
/// gone, lacks the component or the operation, or the arguments do not fit.
bool InvokeHandler(const Handler& handler);

// ---- how C++ field types map to value kinds -------------------------------------------

template <class F, class = void>
struct FieldTraits;  // unsupported field type: add a specialisation

template <class F>
struct ScalarTraits {
  static Value ToValue(const F& f) { return Value(f); }
};

template <>
struct FieldTraits<bool> : ScalarTraits<bool> {
  static FieldType Type() { return {ValueKind::Bool}; }
  static void Assign(bool& f, const Value& v) { f = *v.get<bool>(); }
};
template <>
struct FieldTraits<int> : ScalarTraits<int> {
  static FieldType Type() { return {ValueKind::Int}; }
  static void Assign(int& f, const Value& v) { f = *v.get<int>(); }
};
template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
  static FieldType Type() { return {ValueKind::Int}; }
  static Value ToValue(const E& e) { return Value(static_cast<int>(e)); }
  static void Assign(E& f, const Value& v) { f = static_cast<E>(*v.get<int>()); }
};
/// `d` as a float: a double beyond the float range would make the cast undefined, so it
/// saturates instead; NaN stays NaN.
inline float SaturateToFloat(double d) {
  constexpr double kMax = std::numeric_limits<float>::max();
  return std::isnan(d) ? std::numeric_limits<float>::quiet_NaN() : static_cast<float>(std::clamp(d, -kMax, kMax));
}

template <>
struct FieldTraits<float> : ScalarTraits<float> {
  static FieldType Type() { return {ValueKind::Float}; }
  static void Assign(float& f, const Value& v) { f = SaturateToFloat(*v.get<double>()); }
};
template <>
struct FieldTraits<double> : ScalarTraits<double> {
  static FieldType Type() { return {ValueKind::Float}; }
  static void Assign(double& f, const Value& v) { f = *v.get<double>(); }
};
template <>
struct FieldTraits<std::string> : ScalarTraits<std::string> {
  static FieldType Type() { return {ValueKind::String}; }
  static void Assign(std::string& f, const Value& v) { f = *v.get<std::string>(); }
};
template <>
struct FieldTraits<Vec2> : ScalarTraits<Vec2> {
  static FieldType Type() { return {ValueKind::Vec2}; }
  static void Assign(Vec2& f, const Value& v) { f = *v.get<Vec2>(); }
};
template <>
struct FieldTraits<Vec3> : ScalarTraits<Vec3> {
  static FieldType Type() { return {ValueKind::Vec3}; }
  static void Assign(Vec3& f, const Value& v) { f = *v.get<Vec3>(); }
};
template <>
struct FieldTraits<Vec4> : ScalarTraits<Vec4> {
  static FieldType Type() { return {ValueKind::Vec4}; }
  static void Assign(Vec4& f, const Value& v) { f = *v.get<Vec4>(); }
};
template <>
struct FieldTraits<GameObject*> : ScalarTraits<GameObject*> {
  static FieldType Type() { return {ValueKind::Object}; }
  static void Assign(GameObject*& f, const Value& v) { f = *v.get<GameObject*>(); }
  static void ClearFreed(GameObject*& f, const FreedRefs& freed) {
    if (freed.Holds(f)) f = nullptr;
  }
};
template <>
struct FieldTraits<AssetRef> : ScalarTraits<AssetRef> {
  static FieldType Type() { return {ValueKind::Asset}; }
  static void Assign(AssetRef& f, const Value& v) { f = *v.get<AssetRef>(); }
};
template <>
struct FieldTraits<Handler> : ScalarTraits<Handler> {
  static FieldType Type() { return {ValueKind::Handler}; }
  static void Assign(Handler& f, const Value& v) { f = *v.get<Handler>(); }
  /// A handler whose target goes has no target (its call is then refused, and logged).
  static void ClearFreed(Handler& f, const FreedRefs& freed) {
    if (freed.Holds(f.target)) f.target = nullptr;
    for (Value& arg : f.args) hw::ClearFreed(arg, freed);
  }
};

template <class C>
struct FieldTraits<C*, std::enable_if_t<std::is_base_of_v<Component, C>>> {
  static FieldType Type() {
    FieldType t{ValueKind::Component};
    t.componentType = &typeid(C);
    t.pick = [](const GameObject& o) -> Component* { return o.GetComponent<C>(); };
    t.accepts = [](const Component* c) { return c == nullptr || dynamic_cast<const C*>(c) != nullptr; };
    return t;
  }
  static Value ToValue(C* c) { return Value(static_cast<Component*>(c)); }
  static void Assign(C*& f, const Value& v) { f = dynamic_cast<C*>(*v.get<Component*>()); }
  static void ClearFreed(C*& f, const FreedRefs& freed) {
    if (f && freed.Holds(static_cast<const Component*>(f))) f = nullptr;
  }
};

namespace detail {
/// Sets `f` from `v`. A type whose value depends on where the field lives (an asset
/// loads from the content folder of its owner's world) takes the owning component.
template <class F>
void AssignField(F& f, const Value& v, const Component& owner) {
  if constexpr (requires { FieldTraits<F>::Assign(f, v, owner); }) {
    FieldTraits<F>::Assign(f, v, owner);
  } else {
    FieldTraits<F>::Assign(f, v);
  }
}
}  // namespace detail

template <class E>
struct FieldTraits<std::vector<E>> {
  static FieldType Type() {
    FieldType t = FieldTraits<E>::Type();
    t.element = t.kind;
    t.kind = ValueKind::List;
    return t;
  }
  static Value ToValue(const std::vector<E>& list) {
    Value::List out;
    out.reserve(list.size());
    for (const E& e : list) out.push_back(FieldTraits<E>::ToValue(e));
    return Value(std::move(out));
  }
  static void Assign(std::vector<E>& f, const Value& v, const Component& owner) {
    const auto& list = *v.get<Value::List>();
    f.assign(list.size(), E{});
    for (size_t i = 0; i < list.size(); ++i) detail::AssignField(f[i], list[i], owner);
  }
  static void ClearFreed(std::vector<E>& list, const FreedRefs& freed)
    requires requires(E& e) { FieldTraits<E>::ClearFreed(e, freed); }
  {
    for (E& e : list) FieldTraits<E>::ClearFreed(e, freed);
  }
};

// ---- the registration builder ----------------------------------------------------------

namespace detail {
template <class A>
using Bare = std::remove_cvref_t<A>;

template <class R, class T, class... A, size_t... I>
void InvokeMember(R (T::*fn)(A...), T& self, [[maybe_unused]] std::span<const Value> args, std::index_sequence<I...>) {
  (self.*fn)([&] {
    Bare<A> a{};
    AssignField<Bare<A>>(a, args[I], self);
    return a;
  }()...);
}
}  // namespace detail

template <class T>
class ComponentType {
 public:
  explicit ComponentType(ComponentTypeInfo& info) : info_(info) {}

  /// Registers a public field under its name in the game's design.
  template <class F, class C>
  ComponentType& Field(std::string name, F C::*member) {
    static_assert(std::is_base_of_v<C, T>);
    FieldInfo f;
    f.name = std::move(name);
    f.type = FieldTraits<F>::Type();
    f.get = [member](const Component& c) { return FieldTraits<F>::ToValue(static_cast<const T&>(c).*member); };
    f.set = [member](Component& c, const Value& v) { detail::AssignField(static_cast<T&>(c).*member, v, c); };
    if constexpr (requires(F& field, const FreedRefs& freed) { FieldTraits<F>::ClearFreed(field, freed); }) {
      f.clearFreed = [member](Component& c, const FreedRefs& freed) {
        FieldTraits<F>::ClearFreed(static_cast<T&>(c).*member, freed);
      };
      info_.referenceFields.push_back(info_.fields.size());
    }
    info_.fields.push_back(std::move(f));
    return *this;
  }

  /// Registers an operation callable by buttons, messages, animation events and scripts.
  template <class R, class C, class... A>
  ComponentType& Op(std::string name, R (C::*fn)(A...)) {
    static_assert(std::is_base_of_v<C, T>);
    OpInfo op;
    op.name = name;
    (op.params.push_back(FieldTraits<detail::Bare<A>>::Type()), ...);
    op.invoke = [fn, name](Component& c, [[maybe_unused]] std::span<const Value> args) {
      auto& self = static_cast<C&>(static_cast<T&>(c));
      if constexpr (std::is_same_v<R, Sequence>) {
        // An operation that is a sequence starts under its own name, so it can be stopped by it.
        auto run = [&]<size_t... I>(std::index_sequence<I...>) {
          return (self.*fn)([&] {
            detail::Bare<A> a{};
            detail::AssignField<detail::Bare<A>>(a, args[I], c);
            return a;
          }()...);
        };
        c.StartSequence(name, run(std::index_sequence_for<A...>{}));
      } else {
        detail::InvokeMember(fn, self, args, std::index_sequence_for<A...>{});
      }
    };
    info_.ops.push_back(std::move(op));
    return *this;
  }

  /// Registers an operation run by `fn(component, A...)`: for operations whose C++ form
  /// has overloads or default arguments, registered in one plain form.
  ///   type.OpWith<std::string, float>("CrossFade", [](Animation& a, std::string clip, float s) { ... });
  template <class... A, class F>
  ComponentType& OpWith(std::string name, F fn) {
    OpInfo op;
    op.name = std::move(name);
    (op.params.push_back(FieldTraits<detail::Bare<A>>::Type()), ...);
    op.invoke = [fn](Component& c, [[maybe_unused]] std::span<const Value> args) {
      [&]<size_t... I>(std::index_sequence<I...>) {
        fn(static_cast<T&>(c), [&] {
          detail::Bare<A> a{};
          FieldTraits<detail::Bare<A>>::Assign(a, args[I]);
          return a;
        }()...);
      }(std::index_sequence_for<A...>{});
    };
    info_.ops.push_back(std::move(op));
    return *this;
  }

 private:
  ComponentTypeInfo& info_;
};

template <class T>
bool RegisterComponent(const char* name) {
  auto& info = registry::Add(name, typeid(T), [] { return std::unique_ptr<Component>(std::make_unique<T>()); });
  // A call T does not override resolves to Component's own, which does nothing.
  info.hasFixedUpdate = !requires { requires std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>; };
  info.hasUpdate = !requires { requires std::is_same_v<decltype(&T::Update), void (Component::*)()>; };
  info.hasLateUpdate = !requires { requires std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>; };
  ComponentType<T> builder(info);
  if constexpr (requires { T::Describe(builder); }) T::Describe(builder);
  return true;
}

}  // namespace hw

/// Registers a component type under its C++ name; put it in the type's .cpp file.
#define HW_REGISTER_COMPONENT(Type) \
  [[maybe_unused]] static const bool hwRegistered_##Type = ::hw::RegisterComponent<Type>(#Type)
