// Every input fuzzing kept (tests/fuzz/regressions/NAME/: each one crashed a reader once)
// runs through its target again in the normal build, under its sanitizers, so what was
// fixed stays fixed. The fuzz executables themselves are built by the clang fuzz build.
#include "fuzz/FuzzTargets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace hw::fuzz {
namespace {

namespace fs = std::filesystem;

const fs::path Kept = fs::path(HELLWAVE_TEST_FIXTURES).parent_path() / "fuzz" / "regressions";

class FuzzRegression : public ::testing::TestWithParam<Target> {};

}  // namespace

void PrintTo(const Target& target, std::ostream* out) { *out << target.name; }

namespace {

TEST_P(FuzzRegression, EveryKeptInputAndTheSmallestOnesRunWithoutACrash) {
  std::vector<std::string> inputs = {"", std::string(1, '\0'), "\xff", "{", "["};
  std::vector<std::string> names = {"empty", "NUL", "0xff", "{", "["};
  if (fs::is_directory(Kept / GetParam().name)) {
    for (const auto& entry : fs::directory_iterator(Kept / GetParam().name)) {
      std::ifstream in(entry.path(), std::ios::binary);
      inputs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      names.push_back(entry.path().filename().string());
    }
  }
  for (size_t i = 0; i < inputs.size(); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(GetParam().run(reinterpret_cast<const uint8_t*>(inputs[i].data()), inputs[i].size()), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzRegression, ::testing::ValuesIn(Targets().begin(), Targets().end()),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(FuzzRegressionFolders, EachNamesATarget) {
  if (!fs::is_directory(Kept)) return;
  for (const auto& entry : fs::directory_iterator(Kept)) {
    EXPECT_NE(FindTarget(entry.path().filename().string()), nullptr) << entry.path();
  }
}

}  // namespace
}  // namespace hw::fuzz
