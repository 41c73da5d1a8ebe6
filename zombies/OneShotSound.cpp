#include "zombies/OneShotSound.h"

#include "platform/World.h"

namespace hw {

AudioSource* PlayClipAt(World& world, const AudioClip& clip, Vec3 position, float volume, float spatialBlend, float pitch,
                        float minDistance, float maxDistance) {
  if (!clip) return nullptr;
  GameObject& holder = world.CreateObject("One shot audio");
  holder.transform.SetPosition(position);
  auto& source = holder.AddComponent<AudioSource>();
  source.playOnAwake = false;
  source.clip = clip;
  source.volume = volume;
  source.spatialBlend = spatialBlend;
  source.pitch = pitch;
  source.minDistance = minDistance;
  source.maxDistance = maxDistance;
  source.Play();
  // A slowed clip lasts longer; a non-positive pitch would never end, so it gets the plain length.
  world.Destroy(holder, clip.length() / (pitch > 0.01f ? pitch : 1.0f) + 0.1);
  return &source;
}

}  // namespace hw
