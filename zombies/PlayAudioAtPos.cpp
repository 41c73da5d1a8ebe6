/*
 * Borrows a sound object from the shared pool, puts the caller's settings on its source, plays it,
 * and leaves the object's own timer to switch it off. PlayClipAtPath loads a clip from its path
 * and then takes the same route. Playing and timing both work on the source held in
 * TempAudioTimer::aSource, so the clip and pitch must be set before StartTimer reads them.
 */
#include "zombies/PlayAudioAtPos.h"

#include "platform/Log.h"
#include "platform/World.h"
#include "zombies/KeloObjectPool.h"

#include <algorithm>

namespace hw {

void TempAudioTimer::Awake() {
  obj = &gameObject();
  if (!aSource) aSource = gameObject().GetComponent<AudioSource>();
}

void TempAudioTimer::StartTimer() {
  // A reused object may still have a wait pending from its previous sound, which would switch it
  // off in the middle of the new one.
  StopSequence("DeactivateAfter");
  double seconds = 0;
  // A 2 second clip waits 4 seconds at pitch 0.5. At pitch 2 the divisor is capped at 1, so the
  // wait stays 2 seconds. Without a source or clip the wait is 0.
  if (aSource && !aSource->clip.empty()) {
    // A lower pitch plays the clip slower; a pitch at or below 0 plays nothing.
    seconds = aSource->pitch > 0 ? aSource->clip.length() / std::min(aSource->pitch, 1.0f) : 0;
  }
  StartSequence("DeactivateAfter", DeactivateAfter(seconds));
}

Sequence TempAudioTimer::DeactivateAfter(double seconds) {
  co_await WaitRealtime{seconds};
  (obj ? *obj : gameObject()).SetActive(false);
}

void TempAudioTimer::Describe(ComponentType<TempAudioTimer>& type) {
  type.Field("aSource", &TempAudioTimer::aSource).Field("obj", &TempAudioTimer::obj).Op("StartTimer", &TempAudioTimer::StartTimer);
}

AudioSource* PlayAudioAtPos::PlayClipAt(const AudioClip& clip, Vec3 pos, float vol, float blend, float pitch,
                                        float minDist, float maxDist) {
  KeloObjectPool* pool = KeloObjectPool::instance;
  if (!pool) {
    log::Error("PlayAudioAtPos.PlayClipAt: the level has no KeloObjectPool; \"{}\" is not played", clip.name());
    return nullptr;
  }
  GameObject* made = pool->SpawnPooledObj(0, pos, Quat(1, 0, 0, 0));
  TempAudioTimer* timer = made ? made->GetComponent<TempAudioTimer>() : nullptr;
  if (!timer || !timer->aSource) {
    log::Error("{}: PlayAudioAtPos.PlayClipAt: pool slot 0 holds no sound object (TempAudioTimer with an AudioSource)",
               pool->gameObject().Path());
    // The object has already been taken from the pool, so it is switched off here because no timer
    // will do it.
    if (made) made->SetActive(false);
    return nullptr;
  }
  AudioSource& source = *timer->aSource;
  source.clip = clip;
  source.spatialBlend = blend;
  source.minDistance = minDist;
  source.maxDistance = maxDist;
  source.volume = vol;
  source.pitch = pitch;
  source.loop = false;
  source.Play();
  timer->StartTimer();
  return &source;
}

void PlayAudioAtPos::PlayClipAtPath(AssetRef clip, Vec3 pos, float vol, float blend, float pitch, float minDist,
                                    float maxDist) {
  PlayClipAt(AudioClip::Load(world().contentRoot(), clip), pos, vol, blend, pitch, minDist, maxDist);
}

void PlayAudioAtPos::Describe(ComponentType<PlayAudioAtPos>& type) {
  type.Op("PlayClipAt", &PlayAudioAtPos::PlayClipAtPath);
}

HW_REGISTER_COMPONENT(TempAudioTimer);
HW_REGISTER_COMPONENT(PlayAudioAtPos);

}  // namespace hw
