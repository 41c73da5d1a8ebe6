#pragma once
// Scene change by name. The current scene is replaced by the named one at the end of
// the frame in which the load was asked for; the keys written before the call are
// what the next scene reads.
#include <string>
#include <string_view>

namespace hw {

class SceneLoader {
 public:
  virtual ~SceneLoader() = default;

  /// Asks for the named scene ("Main", "Menu", "Loading", "City", ...). Only names of
  /// scenes that exist in content/scenes/ load; any other name (also one with path
  /// characters) logs an error and leaves the current scene running. The last call
  /// in a frame wins.
  virtual void LoadScene(std::string_view name) = 0;

  /// The name of the scene now running; empty before the first load.
  virtual const std::string& ActiveScene() const = 0;
};

}  // namespace hw
