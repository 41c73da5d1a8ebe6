// Every service header of platform/ compiles on its own include line, and the numbers
// scene data and the game's design rely on stay put. What the headers carry inline is
// tested beside this file, one file per header.
#include "platform/Ads.h"
#include "platform/Animation.h"
#include "platform/Assets.h"
#include "platform/Audio.h"
#include "platform/Geometry.h"
#include "platform/Layers.h"
#include "platform/Log.h"
#include "platform/Navigation.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/Screen.h"
#include "platform/System.h"
#include "platform/TouchControls.h"
#include "platform/Tween.h"
#include "platform/UIElements.h"

namespace hw::test {
namespace {

// The advertisement results are numbered by the game's design; the curve numbers are
// stored in scene data. Neither may shift.
static_assert(static_cast<int>(ShowResult::Failed) == 0 && static_cast<int>(ShowResult::Skipped) == 1 &&
              static_cast<int>(ShowResult::Finished) == 2);
static_assert(static_cast<int>(Ease::InOutBounce) == 30);
static_assert(AssetHandle<AudioClip> && AssetHandle<Texture> && AssetHandle<RenderTexture> && AssetHandle<Material> &&
              AssetHandle<Mesh> && AssetHandle<Font> && AssetHandle<AnimationClip> && AssetHandle<AnimatorController> &&
              AssetHandle<PhysicMaterial>);

}  // namespace
}  // namespace hw::test
