#pragma once
// The running game's bindings editor (platform/Settings.h BindingEditor): the bindings in
// force, the file they are kept in, and the device input that uses them.
#include "engine/input/Bindings.h"
#include "platform/Settings.h"

#include <filesystem>
#include <functional>
#include <string>

namespace hw {

class PlayerBindings final : public BindingEditor {
 public:
  /// The one editor that Bindings() returns.
  static PlayerBindings& Instance();

  /// At start: the bindings read from `file` (empty: kept nowhere, as headless).
  void Use(InputBindings bindings, std::filesystem::path file);
  const InputBindings& bindings() const { return bindings_; }
  /// Told of every change (the device input takes the new bindings). [opt]
  std::function<void(const InputBindings&)> onChange;

  /// A key, mouse button or gamepad button just went down ("key:F", "pad:x",
  /// "pad:righttrigger"). True when it was taken for the action being listened for (or
  /// gave the listening up): the caller then lets it do nothing else.
  bool Offer(const std::string& control);

  std::vector<std::string> Actions() const override;
  std::vector<std::string> ControlsOf(std::string_view action, InputDevice device) const override;
  std::vector<std::string> ConflictsOf(std::string_view action, InputDevice device) const override;
  void Listen(std::string_view action, InputDevice device) override;
  void StopListening() override { listening_.clear(); }
  std::string listening() const override { return listening_; }
  void ResetToDefaults() override;

 private:
  void Changed();

  InputBindings bindings_ = DefaultBindings();
  std::filesystem::path file_;
  std::string listening_;
  InputDevice listeningDevice_ = InputDevice::Keyboard;
};

}  // namespace hw
