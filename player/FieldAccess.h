#pragma once
// Reading and writing another component's registered fields by their names.
//
// The player reads components built by other subsystems (the weapons, the inventory,
// the aiming component, the zombies' behaviour) that may not be in a level at all. It
// goes through their registered field tables, so a missing component or a missing field
// reads as the given fallback and a write to it does nothing: the player keeps working
// alone, and the subsystems that add those components need no change here.
#include "platform/Object.h"
#include "platform/Registry.h"
#include "platform/Value.h"

#include <string_view>

namespace hw::fields {

inline const FieldInfo* Find(const Component* c, std::string_view name) {
  if (!c || !c->typeInfo()) return nullptr;
  return c->typeInfo()->FindField(name);
}

inline float GetFloat(const Component* c, std::string_view name, float fallback = 0) {
  const FieldInfo* f = Find(c, name);
  if (!f) return fallback;
  const Value v = f->get(*c);
  if (const double* d = v.get<double>()) return SaturateToFloat(*d);
  if (const int* i = v.get<int>()) return static_cast<float>(*i);
  return fallback;
}

inline int GetInt(const Component* c, std::string_view name, int fallback = 0) {
  const FieldInfo* f = Find(c, name);
  if (!f) return fallback;
  const Value v = f->get(*c);
  if (const int* i = v.get<int>()) return *i;
  return fallback;
}

inline bool GetBool(const Component* c, std::string_view name, bool fallback = false) {
  const FieldInfo* f = Find(c, name);
  if (!f) return fallback;
  const Value v = f->get(*c);
  if (const bool* b = v.get<bool>()) return *b;
  return fallback;
}

inline Component* GetComponentRef(const Component* c, std::string_view name) {
  const FieldInfo* f = Find(c, name);
  if (!f) return nullptr;
  const Value v = f->get(*c);
  if (Component* const* p = v.get<Component*>()) return *p;
  return nullptr;
}

inline AssetRef GetAsset(const Component* c, std::string_view name) {
  const FieldInfo* f = Find(c, name);
  if (!f) return {};
  const Value v = f->get(*c);
  if (const AssetRef* a = v.get<AssetRef>()) return *a;
  return {};
}

inline Vec4 GetVec4(const Component* c, std::string_view name, Vec4 fallback) {
  const FieldInfo* f = Find(c, name);
  if (!f) return fallback;
  const Value v = f->get(*c);
  if (const Vec4* x = v.get<Vec4>()) return *x;
  return fallback;
}

/// Writes through the field's declared type; a field of another type is left alone.
inline void Set(Component* c, std::string_view name, const Value& value) {
  const FieldInfo* f = Find(c, name);
  if (!f) return;
  Value converted;
  if (ConvertValue(value, f->type, converted)) f->set(*c, converted);
}

}  // namespace hw::fields
