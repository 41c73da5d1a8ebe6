/*
 * Checks the way from a link request to the desktop: which addresses OpenUrl passes to the
 * installed opener, and what a program started by OpenWithDesktop receives. One test installs a
 * recording lambda, the other puts a fake xdg-open on PATH. The opener, the quit request and PATH
 * outlive a test, so each is cleared or restored.
 */
#include "platform/System.h"

#include "engine/system/DesktopOpener.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace hw {
namespace {

TEST(SystemLinks, OnlyPlainAddressesReachTheOpenerAndQuitIsASettableRequest) {
  std::vector<std::string> opened;
  SetUrlOpener([&](std::string_view url) { opened.emplace_back(url); });
  OpenUrl("https://example.org/app?id=1");
  OpenUrl("https://example.org/$(rm -rf ~)");
  OpenUrl("file:///etc/passwd");
  // The opener captures a local by reference, so it is removed before the assertion below can
  // return early.
  SetUrlOpener({});
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "https://example.org/app?id=1");

  ClearQuitRequest();
  EXPECT_FALSE(QuitRequested());
  Quit();
  EXPECT_TRUE(QuitRequested());
  ClearQuitRequest();
}


TEST(SystemLinks, TheDesktopOpenerGetsTheAddressAsOneArgumentWithNoShellInBetween) {
  test::TempDir dir("hellwave-opener");
  const std::string record = dir.File("opened.txt");
  {
    std::ofstream fake(dir.File("xdg-open"));
    // Records the argument count and the first argument; an address split in two would not give
    // "1|" and the whole address.
    fake << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" << record << "'\n";
  }
  std::filesystem::permissions(dir.File("xdg-open"), std::filesystem::perms::owner_all);
  const char* oldPath = std::getenv("PATH");
  const std::string savedPath = oldPath ? oldPath : "";
  setenv("PATH", (dir.Path().string() + ":" + savedPath).c_str(), 1);

  const std::string url = "https://example.org/a?b=1&c=2;touch%20x";
  OpenWithDesktop(url);
  setenv("PATH", savedPath.c_str(), 1);

  std::string got;
  // The program may still be running when the call returns, so this polls for up to about two
  // seconds.
  for (int i = 0; i < 200 && got.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(record);
    std::getline(in, got);
  }
  EXPECT_EQ(got, "1|" + url);
}

}  // namespace
}  // namespace hw
