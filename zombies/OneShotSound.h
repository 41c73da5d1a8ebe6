#pragma once
// One-shot positional sounds for the characters: a clip played once at a point with the
// given loudness, blend, pitch and distances. The level's pooled sound player takes over
// once it is in the game; until then a short-lived object carries the source.
#include "platform/Audio.h"
#include "platform/Math.h"

namespace hw {

class World;

/// Plays `clip` once at `position`; returns the source playing it, or null for an empty
/// clip. The source's object goes when the clip has played.
AudioSource* PlayClipAt(World& world, const AudioClip& clip, Vec3 position, float volume, float spatialBlend, float pitch,
                        float minDistance, float maxDistance);

}  // namespace hw
