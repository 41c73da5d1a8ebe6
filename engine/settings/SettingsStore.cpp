#include "engine/settings/SettingsStore.h"

#include "engine/settings/SettingsFile.h"
#include "platform/Log.h"
#include "platform/Render.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace hw {

namespace {

struct Store {
  GameSettings settings;
  int revision = 1;
  std::filesystem::path file;
  std::vector<std::pair<int, std::function<void(const GameSettings&)>>> listeners;
  int nextId = 1;
};
Store& TheStore() {
  static Store store;
  return store;
}

// Within [low, high]; a NaN becomes `fallback`.
float Within(float v, float low, float high, float fallback) {
  return std::isnan(v) ? fallback : std::clamp(v, low, high);
}

void Tell(const GameSettings& s) {
  // Copied: a listener may add or remove listeners.
  const auto listeners = TheStore().listeners;
  for (const auto& [id, listener] : listeners) listener(s);
}

}  // namespace

GameSettings ClampSettings(GameSettings s) {
  const GameSettings d;
  s.mouseSensitivity = Within(s.mouseSensitivity, 0.1f, 5, d.mouseSensitivity);
  s.gamepadSensitivity = Within(s.gamepadSensitivity, 0.1f, 5, d.gamepadSensitivity);
  s.touchSensitivity = Within(s.touchSensitivity, 0.1f, 5, d.touchSensitivity);
  s.fieldOfView = Within(s.fieldOfView, 60, 110, d.fieldOfView);
  s.masterVolume = Within(s.masterVolume, 0, 1, d.masterVolume);
  s.musicVolume = Within(s.musicVolume, 0, 1, d.musicVolume);
  s.effectsVolume = Within(s.effectsVolume, 0, 1, d.effectsVolume);
  s.renderScale = Within(s.renderScale, 0.5f, 1, d.renderScale);
  s.touchOpacity = Within(s.touchOpacity, 0.1f, 1, d.touchOpacity);
  if (s.frameRateCap != 0) s.frameRateCap = std::clamp(s.frameRateCap, 30, 360);
  s.qualityLevel = std::clamp(s.qualityLevel, 0, 2);
  if (static_cast<int>(s.displayMode) < 0 || static_cast<int>(s.displayMode) > 2) s.displayMode = d.displayMode;
  if (static_cast<int>(s.colours) < 0 || static_cast<int>(s.colours) > 1) s.colours = d.colours;
  for (auto& [control, place] : s.touchLayout) {
    place.offset = {Within(place.offset.x, -4000, 4000, 0), Within(place.offset.y, -4000, 4000, 0)};
    place.scale = Within(place.scale, 0.5f, 2, 1);
  }
  return s;
}

const GameSettings& Settings() { return TheStore().settings; }
int SettingsRevision() { return TheStore().revision; }

void UseSettings(const GameSettings& settings) {
  Store& store = TheStore();
  store.settings = ClampSettings(settings);
  ++store.revision;
  // The quality preset is the engine's own state, headless too (the pause panel's tick
  // marks read it), so it follows here rather than through a backend's listener.
  if (QualitySettings::GetQualityLevel() != store.settings.qualityLevel) {
    QualitySettings::SetQualityLevel(store.settings.qualityLevel, true);
  }
  Tell(store.settings);
}

void ApplySettings(const GameSettings& settings) {
  UseSettings(settings);
  Store& store = TheStore();
  if (store.file.empty()) return;
  std::string error;
  if (!WritePlayerFileText(store.file, SettingsToJson(store.settings), error)) {
    log::Error("{}; the settings stay in force until the game ends", error);
  }
}

void SetSettingsFile(const std::filesystem::path& file) { TheStore().file = file; }

int AddSettingsListener(std::function<void(const GameSettings&)> listener) {
  Store& store = TheStore();
  const int id = store.nextId++;
  store.listeners.emplace_back(id, std::move(listener));
  return id;
}

void RemoveSettingsListener(int id) {
  std::erase_if(TheStore().listeners, [id](const auto& entry) { return entry.first == id; });
}

void ResetSettings() {
  Store& store = TheStore();
  store.settings = GameSettings{};
  ++store.revision;
  store.file.clear();
  store.listeners.clear();
}

HudColours HudColoursOf(ColourScheme scheme) {
  if (scheme == ColourScheme::ColourBlindSafe) {
    // Orange and blue stay apart for every common kind of colour blindness, and from the
    // white of full health; the hit marker turns a strong cyan that no scene is full of.
    return {Color(0.3f, 0.9f, 1.0f, 0.9f), Color(1.0f, 0.6f, 0.0f, 1), Color(0.3f, 0.6f, 1.0f, 1)};
  }
  return {std::nullopt, Color(1, 1, 0, 1), Color(1, 0, 0, 1)};
}

}  // namespace hw
