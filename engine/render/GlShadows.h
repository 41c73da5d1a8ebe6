#pragma once
// The sun's shadow map: one depth picture seen from the shadowed directional light,
// covering the ground around and ahead of the main camera, redrawn every frame. Its size
// and filter are the quality preset's (none at Low). Needs the renderer's context current.
#include "platform/Render.h"

#include <epoxy/gl.h>

namespace hw::render {

/// What the surfaces need to look the map up.
struct SunShadow {
  bool on = false;
  /// From world space to the map's clip space.
  Mat4 matrix{1};
  /// Samples across one side of the filter.
  int filter = 1;
  /// One texel of the map. [Units: map fractions]
  float texel = 0;
  /// Centre (x, z) of the covered ground and the distance from it where shadows end.
  Vec3 fade{0};
  GLuint texture = 0;
};

class ShadowMap {
 public:
  ShadowMap() = default;
  ~ShadowMap();
  ShadowMap(const ShadowMap&) = delete;
  ShadowMap& operator=(const ShadowMap&) = delete;

  /// Sizes the map to `size` pixels a side, places it for a light shining along
  /// `sunDirection` over `reach` world units round and ahead of `camera`, and binds it
  /// to draw depth into (viewport set, depth cleared). Returns the light's
  /// view-projection, texel-snapped so the shadows hold still while the camera moves.
  SunShadow Begin(int size, int filter, const Camera& camera, Vec3 sunDirection, float reach);

 private:
  void Ensure(int size);
  GLuint framebuffer_ = 0, texture_ = 0;
  int size_ = 0;
};

}  // namespace hw::render
