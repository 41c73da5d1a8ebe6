#pragma once
// The persistent preference store: named 32-bit signed integers that survive scene
// changes and restarts. The game uses exactly these two calls.
#include <string_view>

namespace hw {

class PrefStore {
 public:
  virtual ~PrefStore() = default;

  /// The stored value of `key`, or 0 when the key has never been written.
  /// Keys are case-sensitive. Served from memory: cheap enough to call every frame.
  virtual int GetInt(std::string_view key) const = 0;

  /// Stores `value` under `key`. Every later GetInt returns it, in this frame, in
  /// another scene and after a restart: the write is durable before this returns.
  /// A write that cannot be made durable is logged as an error naming the store
  /// file and the key; the value is still returned by later reads in this run.
  virtual void SetInt(std::string_view key, int value) = 0;

  /// Engine use only: a good moment to fold the write-ahead log into the file
  /// (the engine calls it at scene changes). Never needed for durability.
  virtual void Checkpoint() {}
};

}  // namespace hw
