#pragma once
// Delivery of rewarded-video results. A service never calls a result callback from
// inside Show: it posts the result here, and the pump hands every result posted before
// it ran to its callback at the start of a later frame (frame step 1), on the game
// thread. Results posted while the pump runs wait for the next frame.
#include "platform/Ads.h"
#include "platform/World.h"

#include <functional>

namespace hw {

/// Queues `callback(result)` for the next delivery. Process-wide, game thread only.
void PostAdResult(std::function<void(ShowResult)> callback, ShowResult result);
/// Runs every queued callback once, in posting order. An exception a callback throws is
/// logged and the others still run.
void DeliverAdResults();
/// Number of results waiting (tests).
size_t PendingAdResults();

/// Delivers the queued results at the start of each frame of the world it is added to.
class AdResultPump final : public WorldSystem {
 public:
  void SampleInput(World&) override { DeliverAdResults(); }
};

}  // namespace hw
