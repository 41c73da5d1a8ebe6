// Which addresses platform/System.h lets the game open.
#include "platform/System.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace hw::test {
namespace {

TEST(IsOpenableUrl, OnlyPlainWebAndStoreAddressesPass) {
  // The scheme is matched without regard to case, and something must follow it. Spaces, quotes,
  // backticks and line breaks are refused wherever they stand, the leading space included, and so
  // is text that a command line would read as an option.
  const std::pair<const char*, bool> cases[] = {
      {"https://play.google.com/store/apps/details?id=com.hellwave.game", true},
      {"http://example.org/a?b=c&d=e", true},
      {"HTTPS://EXAMPLE.ORG/", true},
      {"market://details?id=com.hellwave.game", true},
      {"", false},
      {"https://", false},
      {"file:///etc/passwd", false},
      {"--help", false},
      {"javascript:alert(1)", false},
      {"https://example.org/ --new-window", false},
      {"https://example.org/\";rm -rf ~", false},
      {"https://example.org/\n", false},
      {"https://example.org/`id`", false},
      {" https://example.org/", false},
  };
  for (const auto& [url, ok] : cases) EXPECT_EQ(IsOpenableUrl(url), ok) << url;
  // Each character is allowed here; the length of 20 + 2100 = 2120 alone gets it refused.
  EXPECT_FALSE(IsOpenableUrl("https://example.org/" + std::string(2100, 'a')));
}

TEST(IsOpenableUrl, TheDefaultStoreLinksPass) {
  const StoreLinks defaults;
  EXPECT_TRUE(IsOpenableUrl(defaults.rate));
  EXPECT_TRUE(IsOpenableUrl(defaults.vantro));
  EXPECT_TRUE(IsOpenableUrl(defaults.more));
  // The two defaults are one address, so changing either alone fails this test.
  EXPECT_EQ(defaults.vantro, defaults.rate);
}

}  // namespace
}  // namespace hw::test
