// Object paths: the one rule by which scene files, scripts and game code name an object.
#include "platform/World.h"

namespace hw {

namespace {
// `candidates` holds owned objects or plain pointers: the scene's roots, a file's
// roots, an object's children.
template <class List>
GameObject* Walk(const List& candidates, std::string_view path, bool includeInactive) {
  const size_t slash = path.find('/');
  const std::string_view name = path.substr(0, slash);
  if (name.empty()) return nullptr;
  for (const auto& candidate : candidates) {
    GameObject& object = *candidate;
    if (object.name() != name || !(includeInactive || object.activeInHierarchy())) continue;
    if (slash == std::string_view::npos) return &object;
    // Backtracking: a same-named sibling further on may hold the rest of the path.
    if (GameObject* found = Walk(object.children(), path.substr(slash + 1), includeInactive)) return found;
  }
  return nullptr;
}
}  // namespace

GameObject* FindPath(std::span<GameObject* const> firsts, std::string_view path, bool includeInactive) {
  return Walk(firsts, path, includeInactive);
}

GameObject* GameObject::FindChild(std::string_view path, bool includeInactive) const {
  return Walk(children_, path, includeInactive);
}

GameObject* World::Find(std::string_view nameOrPath, bool includeInactive) const {
  if (nameOrPath.find('/') != std::string_view::npos) return FindPath(roots(), nameOrPath, includeInactive);
  GameObject* found = nullptr;
  for (GameObject* root : roots()) {
    root->ForEachInTree([&](GameObject& o) {
      if (!found && o.name() == nameOrPath && (includeInactive || o.activeInHierarchy())) found = &o;
    });
    if (found) break;
  }
  return found;
}

}  // namespace hw
