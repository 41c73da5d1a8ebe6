#include "platform/System.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hw {
namespace {

TEST(SystemLinks, OnlyPlainAddressesReachTheOpenerAndQuitIsASettableRequest) {
  std::vector<std::string> opened;
  SetUrlOpener([&](std::string_view url) { opened.emplace_back(url); });
  OpenUrl("https://example.org/app?id=1");
  OpenUrl("https://example.org/$(rm -rf ~)");
  OpenUrl("file:///etc/passwd");
  SetUrlOpener({});
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "https://example.org/app?id=1");

  ClearQuitRequest();
  EXPECT_FALSE(QuitRequested());
  Quit();
  EXPECT_TRUE(QuitRequested());
  ClearQuitRequest();
}

}  // namespace
}  // namespace hw
