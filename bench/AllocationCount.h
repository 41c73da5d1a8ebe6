#pragma once
// Counts the heap allocations the benchmark binary makes (it replaces the global
// operator new), so a benchmark can show that its steady state allocates nothing.
#include <cstdint>

namespace hw::bench {

/// Allocations made through operator new since the program started.
uint64_t AllocationCount();

}  // namespace hw::bench
