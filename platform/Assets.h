#pragma once
// Asset handles: the sounds, textures, meshes, materials, fonts and clips of content/.
//
// Every asset type (AudioClip, Texture, Mesh, Material, ...) is a small handle with the
// same rules:
// - `T::Load(root, ref)` gives the asset at `ref`, a path relative to the content
//   folder `root` (game code passes `world().contentRoot()`). A file is read once and
//   shared by every handle that loads it; loading the same path again is cheap (a
//   lookup). An empty path gives an empty handle without a message.
// - Paths keep the one content-path rule: relative, '/' between folders, no "..", no
//   backslash, no NUL byte, no leading '/', naming a file. Any other path gives an
//   empty handle and an Error line naming it.
// - A missing or unreadable file gives an empty handle and one Error line naming the
//   path and what was wrong; `--check-content` fails on it. The game never crashes on
//   a bad asset: an empty handle plays, draws and collides as nothing.
// - Copies of a handle refer to the same asset. `empty()` (or `!handle`) tells "no
//   asset", which is how game code tests "the scene set a sound".
// - `asset()` is the path the handle was loaded from (empty for assets made in code).
// - Handles hold shared ownership: an asset lives while a handle or the content
//   library refers to it.
// - Assets are read and used on the game thread only.
//
// A component field of a handle type is registered like any other field; in scene data
// it holds the asset's path, loaded from the content folder of the world the component
// is in.
#include "platform/Registry.h"
#include "platform/Value.h"

#include <concepts>
#include <type_traits>

namespace hw {

/// The content folder asset paths are relative to. Opaque to game code, which only
/// passes on the one its world gives (World::contentRoot).
class ContentRoot;

/// The content folder of the world `owner` is in; a root without a folder (every load
/// refused with a message) while `owner` is on no object.
const ContentRoot& ContentRootOf(const Component& owner);

/// What makes a type an asset handle for registration.
template <class A>
concept AssetHandle = requires(const A& handle, const ContentRoot& root, const AssetRef& ref) {
  { A::Load(root, ref) } -> std::same_as<A>;
  { handle.asset() } -> std::convertible_to<const AssetRef&>;
};

/// A registered asset-handle field is an asset path in scene data, loaded from the
/// content folder of the owning component's world.
template <class A>
struct FieldTraits<A, std::enable_if_t<AssetHandle<A>>> {
  static FieldType Type() { return {ValueKind::Asset}; }
  static Value ToValue(const A& handle) { return Value(AssetRef(handle.asset())); }
  static void Assign(A& handle, const Value& v, const Component& owner) {
    handle = A::Load(ContentRootOf(owner), *v.get<AssetRef>());
  }
};

}  // namespace hw
