/*
 * Registers the wave's arrays by name; their lengths are not compared here, so WaveManager checks
 * each index before it reads.
 */
#include "level/MultiDimensionalInt.h"

namespace hw {

void MultiDimensionalInt::Describe(ComponentType<MultiDimensionalInt>& type) {
  type.Field("NpcCounts", &MultiDimensionalInt::NpcCounts)
      .Field("NpcLoads", &MultiDimensionalInt::NpcLoads)
      .Field("NpcDelay", &MultiDimensionalInt::NpcDelay)
      .Field("NpcTypes", &MultiDimensionalInt::NpcTypes);
}

HW_REGISTER_COMPONENT(MultiDimensionalInt);

}  // namespace hw
