#pragma once
// City loaded headless (support/HeadlessCity.h) and run past the level's fade-in with the
// player on the ground; for the benchmarks of one gameplay frame.
#include "player/PlayerWeapons.h"
#include "player/WeaponBehavior.h"
#include "support/HeadlessCity.h"

namespace hw {

struct CityBench : test::HeadlessCity {
  CityBench() { Run(2.0); }  // past the fade-in and the level's first 2 s, on the ground
};

/// The AK47 (the inventory's weapon 5) drawn with its trigger held and its magazine kept
/// topped up, so that every measured frame is a frame of continuous fire.
struct RifleFire {
  WeaponBehavior* rifle = nullptr;
  long shots = 0;

  /// Draws it and holds the trigger, after a second for the draw; false when City's rig
  /// has no AK47.
  bool Start(CityBench& city) {
    auto* inventory = city.world.FindComponent<PlayerWeapons>(true);
    rifle = inventory ? inventory->WeaponAt(5) : nullptr;
    if (!rifle) return false;
    rifle->haveWeapon = true;
    inventory->StartSelectWeapon(5, false, false);
    city.Run(1.0);
    city.input.SetButton("bench", "Fire", true);
    before_ = rifle->bulletsLeft;
    return true;
  }
  /// One frame of fire: counts its shots and tops the magazine up before it runs dry.
  void Frame(World& world) {
    world.Frame(CityBench::kStep);
    shots += before_ - rifle->bulletsLeft;
    if (rifle->bulletsLeft < 5) rifle->bulletsLeft = rifle->bulletsPerClip;
    before_ = rifle->bulletsLeft;
  }

 private:
  int before_ = 0;
};

}  // namespace hw
