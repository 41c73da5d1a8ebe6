#pragma once
// The JSON content library: scenes, templates and assets under one content folder.
//
//   content/scenes/NAME.json      a scene, loaded by its NAME ("Main", "City")
//   content/templates/NAME.json   a template (a zombie, the player rig, a HUD text)
//   content/...                   any other file is an asset ("audio/shot.wav")
//
// The file format is described in docs/content.md. Every problem with a file is
// reported as one ContentError naming the file, the object path and the field; a
// build that fails leaves the world as it was.
#include "engine/content/ContentPaths.h"
#include "platform/World.h"

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hw {

class ContentLibrary final : public SceneSource {
 public:
  /// `root` is the folder holding scenes/ and templates/, and the assets the objects
  /// built from them load. Nothing is read until asked for; a missing folder just has
  /// no scenes.
  explicit ContentLibrary(ContentRoot root);
  ~ContentLibrary() override;
  ContentLibrary(const ContentLibrary&) = delete;
  ContentLibrary& operator=(const ContentLibrary&) = delete;

  /// True only for a plain name (letters, digits, space, '_' and '-', no leading or
  /// trailing space, at most 128 characters) whose scenes/NAME.json exists, so no
  /// name can reach a file outside scenes/.
  bool HasScene(std::string_view name) const override;
  /// Builds the scene's root objects into `world` inside a build of its own (nested in
  /// the caller's), so a failure removes every object it made. Throws ContentError.
  void BuildScene(std::string_view name, World& world) override;
  /// The template, built once into `world` as a template (never in the scene, never
  /// called) and kept. Templates belong to the world they were built in: the cache
  /// serves one world at a time and starts over when a different world asks.
  /// Throws ContentError for a bad name, a missing file, bad content or a cycle.
  GameObject& GetTemplate(std::string_view name, World& world) override;

  /// Names of the loadable scenes and templates, sorted. Files whose names could never
  /// load are left out (CheckContent reports them).
  std::vector<std::string> SceneNames() const;
  std::vector<std::string> TemplateNames() const;
  bool HasTemplate(std::string_view name) const;

  /// Whether `path` (relative to the content folder) names an existing asset file.
  /// Refused: paths that break the content-path rule (ContentPaths.h) and files under
  /// scenes/ or templates/.
  bool AssetExists(std::string_view path) const;

  /// The scene's "settings" object as written; null when the scene has none or does not
  /// exist. Throws ContentError when the file is malformed. [Ownership: the library's,
  /// valid as long as the library]
  const nlohmann::json* SceneSettings(std::string_view name);

  /// Drops the kept templates. Call it before the world they were built in goes, when
  /// the library will serve another world afterwards.
  void ForgetTemplates();

  /// The worlds this library builds into read their assets from here.
  const ContentRoot& contentRoot() const override { return root_; }

  /// Files in scenes/ or templates/ that no name could load ("Old Menu.json.bak",
  /// "a.b.json"), as paths; hidden files are ignored.
  std::vector<std::string> MisnamedFiles() const;

 private:
  class Loader;
  friend class Loader;
  struct Cache;

  std::string ScenePath(std::string_view name) const;
  std::string TemplatePath(std::string_view name) const;
  /// Why the template cannot be used now (bad name, missing file, already being built);
  /// empty when it can.
  std::string TemplateProblem(std::string_view name) const;

  ContentRoot root_;
  std::unique_ptr<Cache> cache_;
};

/// Loads every scene and every template of `root` into a throwaway world (no component
/// gets a single call) and returns the first error's message; empty when all is good.
std::string CheckContent(const ContentRoot& root);

}  // namespace hw
