// Where the screenshot key saves: the pictures folder when there is one, else the data folder.
#include "engine/window/Window.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace hw {
namespace {

// Sets an environment variable for one test and puts the old value back.
class EnvVar {
 public:
  EnvVar(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~EnvVar() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(ScreenshotKeyFile, GoesToThePicturesFolderElseTheDataFolder) {
  test::TempDir home;
  EnvVar homeVar("HOME", home.Path().string());
  EnvVar data("XDG_DATA_HOME", std::nullopt);
  {
    EnvVar pictures("XDG_PICTURES_DIR", (home.Path() / "shots").string());
    EXPECT_EQ(ScreenshotKeyFile().parent_path(), home.Path() / "shots");
  }
  EnvVar pictures("XDG_PICTURES_DIR", std::nullopt);
  EXPECT_EQ(ScreenshotKeyFile().parent_path(), home.Path() / ".local" / "share" / "hellwave" / "screenshots");
  std::filesystem::create_directories(home.Path() / "Pictures");
  EXPECT_EQ(ScreenshotKeyFile().parent_path(), home.Path() / "Pictures");
  const std::string name = ScreenshotKeyFile().filename().string();
  EXPECT_EQ(name.rfind("hellwave-", 0), 0u);
  EXPECT_EQ(name.substr(name.size() - 4), ".png");
  // A relative folder from the environment is not trusted.
  EnvVar relative("XDG_PICTURES_DIR", "relative/dir");
  EXPECT_EQ(ScreenshotKeyFile().parent_path(), home.Path() / "Pictures");
}

}  // namespace
}  // namespace hw
