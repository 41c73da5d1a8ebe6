#pragma once
// Object layers and sets of them.
//
// Every GameObject sits on one layer, 0 to 31 (GameObject::SetLayer). Physics queries,
// collision filtering, camera culling and navigation baking select objects by a
// LayerMask: one bit per layer, bit n set meaning layer n is in the set.
//
// In scene data and in the automation script a mask is written as its bit value, a
// 32-bit signed integer: layer 13 alone is 8192; layers 0, 10, 11, 13 and 20 together
// are 1059841; -1 is every layer; 0 is none.
#include "platform/Registry.h"

#include <cstdint>
#include <initializer_list>

namespace hw {

/// Number of layers. Layers are 0 to kLayerCount - 1.
inline constexpr int kLayerCount = 32;

/// The layer that queries leave out unless a mask names it ("ignore ray casts"). Its
/// colliders still collide and still fill trigger volumes.
inline constexpr int kIgnoreRaycastLayer = 2;

constexpr bool IsValidLayer(int layer) { return layer >= 0 && layer < kLayerCount; }

/// A set of layers. A plain value: cheap to copy, compare and combine.
struct LayerMask {
  uint32_t bits = 0;

  constexpr LayerMask() = default;
  constexpr explicit LayerMask(uint32_t layerBits) : bits(layerBits) {}

  static constexpr LayerMask None() { return LayerMask(); }
  static constexpr LayerMask Everything() { return LayerMask(~0u); }
  /// Every layer but kIgnoreRaycastLayer: what a query uses when no mask is given.
  static constexpr LayerMask DefaultRaycastLayers() { return Everything().Without(kIgnoreRaycastLayer); }
  /// The set of the listed layers. A layer outside 0 to 31 adds nothing.
  static constexpr LayerMask Of(std::initializer_list<int> layers) {
    LayerMask mask;
    for (int layer : layers) mask = mask.With(layer);
    return mask;
  }
  /// From the bit value as scene data writes it (-1 is every layer).
  static constexpr LayerMask FromValue(int value) { return LayerMask(static_cast<uint32_t>(value)); }

  /// The bit value as a signed integer, as scene data writes it (layer 31 makes it negative).
  constexpr int value() const { return static_cast<int>(bits); }
  /// False for a layer outside 0 to 31.
  constexpr bool Contains(int layer) const { return IsValidLayer(layer) && ((bits >> layer) & 1u) != 0; }
  /// This set plus `layer`; unchanged for a layer outside 0 to 31.
  constexpr LayerMask With(int layer) const {
    return IsValidLayer(layer) ? LayerMask(bits | (1u << layer)) : *this;
  }
  /// This set without `layer`; unchanged for a layer outside 0 to 31.
  constexpr LayerMask Without(int layer) const {
    return IsValidLayer(layer) ? LayerMask(bits & ~(1u << layer)) : *this;
  }
  constexpr bool empty() const { return bits == 0; }

  friend constexpr LayerMask operator|(LayerMask a, LayerMask b) { return LayerMask(a.bits | b.bits); }
  friend constexpr LayerMask operator&(LayerMask a, LayerMask b) { return LayerMask(a.bits & b.bits); }
  friend constexpr LayerMask operator~(LayerMask a) { return LayerMask(~a.bits); }
  friend constexpr bool operator==(LayerMask a, LayerMask b) = default;
};

/// A registered LayerMask field is an integer in scene data: its bit value.
template <>
struct FieldTraits<LayerMask> {
  static FieldType Type() { return {ValueKind::Int}; }
  static Value ToValue(const LayerMask& mask) { return Value(mask.value()); }
  static void Assign(LayerMask& mask, const Value& v) { mask = LayerMask::FromValue(*v.get<int>()); }
};

}  // namespace hw
