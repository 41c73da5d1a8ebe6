#pragma once
// The settings in force (platform/Settings.h) and who hears of a change: the engine's
// backends add a listener each; the file is written when one is set.
#include "platform/Settings.h"

#include <filesystem>
#include <functional>

namespace hw {

/// Where ApplySettings keeps the settings; empty (the default, and headless): nowhere.
void SetSettingsFile(const std::filesystem::path& file);

/// Puts `settings` (clamped) in force and tells the listeners, without writing the file:
/// the settings read at start. The engine's quality preset follows `qualityLevel` here.
void UseSettings(const GameSettings& settings);

/// Called with the new settings at every ApplySettings and UseSettings, in the order added.
/// Returns an id for RemoveSettingsListener.
int AddSettingsListener(std::function<void(const GameSettings&)> listener);
void RemoveSettingsListener(int id);

/// A listener for as long as this object lives.
class SettingsListener {
 public:
  explicit SettingsListener(std::function<void(const GameSettings&)> listener)
      : id_(AddSettingsListener(std::move(listener))) {}
  ~SettingsListener() { RemoveSettingsListener(id_); }
  SettingsListener(const SettingsListener&) = delete;
  SettingsListener& operator=(const SettingsListener&) = delete;

 private:
  int id_;
};

/// Tests: the defaults in force, no file, no listeners.
void ResetSettings();

}  // namespace hw
