#pragma once
// City loaded headless (support/HeadlessCity.h) and run past the level's fade-in with the
// player on the ground; for the benchmarks of one gameplay frame.
#include "support/HeadlessCity.h"

namespace hw {

struct CityBench : test::HeadlessCity {
  CityBench() { Run(2.0); }  // past the fade-in and the level's first 2 s, on the ground
};

}  // namespace hw
