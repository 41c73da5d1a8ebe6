// Where the screenshot key saves: the pictures folder when there is one, else the data folder.
#include "engine/window/Window.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>

namespace hw {
namespace {

// Sets an environment variable for one test and puts the old value back.
class EnvVar {
 public:
  // The old value is copied into a string before anything is set, since the pointer from getenv
  // may not survive the next setenv or unsetenv. A value of nullopt removes the variable for the
  // test.
  EnvVar(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  // A variable that was unset before is unset again, not left behind as an empty string.
  ~EnvVar() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive this object; the tests pass literals.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(ScreenshotKeyFile, GoesToHellwaveInThePicturesFolderAsXdgUserDirNamesIt) {
  test::TempDir home;
  EnvVar homeVar("HOME", home.Path().string());
  // With this unset, the lookup falls back to .config under HOME, where the cases write their
  // file.
  EnvVar config("XDG_CONFIG_HOME", std::nullopt);
  const std::filesystem::path dirs = home.Path() / ".config" / "user-dirs.dirs";
  struct Case {
    const char* what;
    const char* userDirsLine;  // null: no user-dirs.dirs
    std::optional<std::string> environment;
    std::filesystem::path expected;
  };
  const Case cases[] = {
      {"user-dirs.dirs with $HOME", "XDG_PICTURES_DIR=\"$HOME/Bilder\"", std::nullopt, home.Path() / "Bilder"},
      {"user-dirs.dirs before the environment", "XDG_PICTURES_DIR=\"/srv/pictures\"", "/elsewhere", "/srv/pictures"},
      {"the environment without the file", nullptr, "/srv/shots", "/srv/shots"},
      {"neither: the home folder", nullptr, std::nullopt, home.Path()},
      {"a relative folder is never taken", "XDG_PICTURES_DIR=\"relative/dir\"", "also/relative", home.Path()},
  };
  for (const Case& c : cases) {
    // Clears the previous round's file, which would otherwise answer for the cases that have none.
    std::filesystem::remove_all(dirs.parent_path());
    if (c.userDirsLine) {
      std::filesystem::create_directories(dirs.parent_path());
      // The temporary stream closes at the end of the statement, so the text is on disk before the
      // lookup reads it.
      std::ofstream(dirs) << "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                          << c.userDirsLine << "\n";
    }
    EnvVar pictures("XDG_PICTURES_DIR", c.environment);
    EXPECT_EQ(PicturesFolder(), c.expected) << c.what;
    EXPECT_EQ(ScreenshotKeyFile().parent_path(), c.expected / "Hellwave") << c.what;
  }
}

TEST(ScreenshotKeyFile, IsNamedAfterTheDateAndNeverTakesAnExistingName) {
  test::TempDir home;
  EnvVar homeVar("HOME", home.Path().string());
  // This folder is never created, so no user-dirs.dirs is found and the environment decides.
  EnvVar config("XDG_CONFIG_HOME", (home.Path() / "none").string());
  EnvVar pictures("XDG_PICTURES_DIR", home.Path().string());
  const std::filesystem::path first = ScreenshotKeyFile();
  const std::string name = first.filename().string();
  ASSERT_EQ(name.size(), std::string("hellwave-2026-12-24_19-40-05.png").size()) << name;
  EXPECT_EQ(name.rfind("hellwave-20", 0), 0u) << name;
  EXPECT_EQ(name[13], '-');
  EXPECT_EQ(name[19], '_');
  EXPECT_EQ(name.substr(name.size() - 4), ".png");
  std::filesystem::create_directories(first.parent_path());
  std::ofstream(first) << "taken";
  const std::filesystem::path second = ScreenshotKeyFile();
  // The first 28 characters run up to the seconds: 9 for "hellwave-", 10 for the date, 1 for '_'
  // and 8 for the time. If the clock ticks between the two calls they differ, and no "-2" is
  // expected.
  if (second.filename().string().substr(0, 28) == name.substr(0, 28)) {
    EXPECT_EQ(second.filename().string(), name.substr(0, name.size() - 4) + "-2.png") << "same second";
  }
  EXPECT_NE(second, first);
}

}  // namespace
}  // namespace hw
