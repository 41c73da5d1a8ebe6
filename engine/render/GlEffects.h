#pragma once
// The 3D picture's effects pass: the marks (decals) lying on surfaces and the live
// particles of every particle system a camera sees, drawn after the meshes. Quads are
// gathered into one vertex list per texture and blend mode and drawn in one call each:
// first the marks (blended over the surface, pulled toward the camera in depth so they
// never fight it), then the particles that cover (far to near), then those that add light.
#include "engine/render/GpuAssets.h"
#include "engine/render/GlShaders.h"
#include "platform/Particles.h"
#include "platform/Render.h"
#include "platform/World.h"

#include <epoxy/gl.h>

#include <vector>

namespace hw::render {

class EffectsPass {
 public:
  EffectsPass();
  ~EffectsPass();
  EffectsPass(const EffectsPass&) = delete;
  EffectsPass& operator=(const EffectsPass&) = delete;

  struct Counts {
    int particles = 0;
    int decals = 0;
    int drawCalls = 0;
  };
  /// Draws the camera's marks and particles with `shader` (the renderer's quad shader)
  /// into the bound target, depth-tested against what the meshes drew.
  Counts Draw(World& world, const Camera& camera, const Mat4& viewProjection, const QuadShader& shader,
              GpuAssets& assets);

 private:
  struct Vertex {
    Vec3 position;
    Vec2 uv;
    Color color;
  };
  struct Batch {
    GLuint texture = 0;
    ParticleBlend blend = ParticleBlend::Alpha;
    float depth = 0;  // for covering particles: the farthest first
    std::vector<Vertex> vertices;
  };
  Batch& BatchFor(std::vector<Batch>& batches, GLuint texture, ParticleBlend blend);
  void AddQuad(Batch& batch, Vec3 centre, Vec3 axisX, Vec3 axisY, Color color);
  int Flush(std::vector<Batch>& batches);

  GLuint vao_ = 0, buffer_ = 0, softDot_ = 0;
  std::vector<Batch> decals_, particles_;
};

}  // namespace hw::render
