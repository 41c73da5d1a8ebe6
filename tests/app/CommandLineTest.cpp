// The command line's store options: --restore-progress and the kill test's writer.
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace hw {
namespace {

// Each argument list is parsed into fresh Options, so no row sees what an earlier one set.
TEST(CommandLineStoreOptions, AreReadAndBadCountsAreRefusedByName) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
    bool restore;
    long writes;
    const char* says;  // part of the refusal
  };
  // The first two rows also pin writePrefs at 0 when its option is not given, and 0 typed by hand
  // is refused, so the two cannot be confused.
  const Case cases[] = {
      {{"--restore-progress"}, true, true, 0, ""},
      {{"--restore-progress", "--store", "/tmp/p.db"}, true, true, 0, ""},
      {{"--write-prefs", "250"}, true, false, 250, ""},
      {{"--write-prefs", "0"}, false, false, 0, "--write-prefs wants a whole number of at least 1, not \"0\""},
      {{"--write-prefs", "ten"}, false, false, 0, "not \"ten\""},
      {{"--write-prefs"}, false, false, 0, "--write-prefs needs a value"},
  };
  for (const Case& c : cases) {
    // Names the failing row by its first argument and, where there is one, the second.
    SCOPED_TRACE(c.args.front() + (c.args.size() > 1 ? " " + c.args[1] : ""));
    Options o;
    std::ostringstream err;
    EXPECT_EQ(ParseCommandLine(c.args, o, err), c.ok);
    // After a refusal just the message is checked; what the options then hold is left open.
    if (c.ok) {
      EXPECT_EQ(o.restoreProgress, c.restore);
      EXPECT_EQ(o.writePrefs, c.writes);
    } else {
      EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
    }
  }
}

TEST(CommandLineStoreOptions, UsageTellsTheWayBack) {
  EXPECT_NE(UsageText().find("--restore-progress"), std::string::npos);
  // The placeholder N is part of the search, so the usage text must show that a value is wanted.
  EXPECT_NE(UsageText().find("--write-prefs N"), std::string::npos);
}

}  // namespace
}  // namespace hw
