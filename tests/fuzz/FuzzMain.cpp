// The entry points libFuzzer calls, for the one target this executable was built for
// (HELLWAVE_FUZZ_TARGET, its name in FuzzTargets.cpp).
#include "fuzz/FuzzTargets.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
const hw::fuzz::Target* target = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  hw::fuzz::SilenceLog();
  target = hw::fuzz::FindTarget(HELLWAVE_FUZZ_TARGET);
  if (!target) {
    std::fprintf(stderr, "no fuzz target named %s\n", HELLWAVE_FUZZ_TARGET);
    std::abort();
  }
  std::fprintf(stderr, "fuzz_%s reads %s\n", HELLWAVE_FUZZ_TARGET, std::string(target->reads).c_str());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return target->run(data, size); }
