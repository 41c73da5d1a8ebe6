#pragma once
// How the level's components reach the player: through the main camera, whose camera
// control leads to the player component.
namespace hw {

class World;
class FPSPlayer;

/// The player component of the level, found from the active main camera's CameraControl
/// (its `FPSPlayerComponent`, or the rig's player as seen from the camera before the
/// camera control has filled it in); null without a main camera or a player.
/// [Cost: a search of the scene by tag; for scene start and single events, not per frame]
FPSPlayer* PlayerOf(const World& world);

}  // namespace hw
