#pragma once
// The content folders tests and benchmarks read: the game's own content/ and the
// fixture folders under tests/fixtures/. The one place their paths are set (the build
// passes the source tree's folders to the test and benchmark targets only); a test with
// a temporary folder makes its own ContentRoot and hands it on like these.
#include "engine/content/ContentPaths.h"

#include <filesystem>
#include <string_view>

namespace hw::test {

/// The game's content/ in the source tree.
inline const ContentRoot& SourceContent() {
  static const ContentRoot root{std::filesystem::path(HELLWAVE_SOURCE_CONTENT)};
  return root;
}

/// A fixture folder of tests/fixtures/ ("front_end", "render", "two_scenes").
inline ContentRoot FixtureContent(std::string_view name) {
  return ContentRoot(std::filesystem::path(HELLWAVE_TEST_FIXTURES) / name);
}

}  // namespace hw::test
