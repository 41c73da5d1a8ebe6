#pragma once
// The real front-end scenes from content/, in a world whose progress store records every
// write in order, with a log catcher and helpers to press buttons and run frames.
#include "engine/content/ContentLibrary.h"
#include "platform/Log.h"
#include "platform/PrefStore.h"
#include "platform/UI.h"
#include "platform/World.h"
#include "support/ContentRoots.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace hw::test {

/// A progress store in memory that remembers each write as "Key=Value".
class RecordingPrefs final : public PrefStore {
 public:
  int GetInt(std::string_view key) const override {
    auto it = values.find(key);
    return it == values.end() ? 0 : it->second;
  }
  void SetInt(std::string_view key, int value) override {
    values[std::string(key)] = value;
    writes.push_back(std::string(key) + "=" + std::to_string(value));
  }
  /// The writes since the last call, and forgets them.
  std::vector<std::string> TakeWrites() { return std::exchange(writes, {}); }

  std::map<std::string, int, std::less<>> values;
  std::vector<std::string> writes;
};

/// Log lines caught while it lives.
struct LogCatcher {
  std::vector<std::pair<LogLevel, std::string>> lines;
  LogCatcher() {
    log::SetSink([this](LogLevel level, std::string_view line) { lines.emplace_back(level, std::string(line)); });
  }
  ~LogCatcher() { log::SetSink({}); }
  bool Has(LogLevel level, std::string_view line) const {
    for (const auto& [l, text] : lines) {
      if (l == level && text == line) return true;
    }
    return false;
  }
};

struct FrontEnd {
  RecordingPrefs prefs;
  ContentLibrary content{SourceContent()};
  World world{World::Services{&prefs, &content, nullptr, {}}};

  ~FrontEnd() { content.ForgetTemplates(); }

  /// Loads `scene` now and runs its first frame (scene start and the first refresh).
  void Open(std::string_view scene) {
    world.LoadSceneNow(scene);
    Frames(1);
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) world.Frame(1.0 / 60.0);
  }
  GameObject& Object(std::string_view name) const {
    GameObject* found = world.Find(name, true);
    if (!found) throw std::runtime_error("no object " + std::string(name) + " in " + world.ActiveScene());
    return *found;
  }
  bool Active(std::string_view name) const { return Object(name).activeInHierarchy(); }
  std::string TextOf(std::string_view name) const {
    const Text* text = Object(name).GetComponent<Text>();
    return text ? text->text : "<no text>";
  }
  /// Presses the button on the object named `name`, then runs one frame (a requested
  /// scene change happens at its end), as a script's click does.
  void Click(std::string_view name) {
    Button* button = Object(name).GetComponent<Button>();
    ASSERT_NE(button, nullptr) << name;
    ASSERT_TRUE(button->Press()) << "button " << name << " cannot be pressed";
    Frames(1);
  }
  template <class T>
  T& Find() const {
    T* found = world.FindComponent<T>(true);
    if (!found) throw std::runtime_error("no component in " + world.ActiveScene());
    return *found;
  }
};

}  // namespace hw::test
