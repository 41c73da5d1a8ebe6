/*
 * Turns decals and particles into world-space textured quads and draws them blended. Draw walks
 * the world, asks BatchFor for the list that shares a quad's texture and blend mode, and has
 * AddQuad append six vertices to it. Flush then sends each list through one shared vertex buffer
 * and empties the set. Construction, destruction and drawing all need the OpenGL context current.
 */
#include "engine/render/GlEffects.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace hw::render {

namespace {

// The picture of effects that name none: a soft round dot, white with its shape in alpha.
GLuint MakeSoftDot() {
  constexpr int kSize = 32;
  std::vector<unsigned char> rgba(kSize * kSize * 4);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const float dx = (static_cast<float>(x) + 0.5f) / kSize * 2 - 1, dy = (static_cast<float>(y) + 0.5f) / kSize * 2 - 1;
      const float r = std::sqrt(dx * dx + dy * dy);
      // Corner texels lie beyond radius 1 (r is about 1.37), and unclamped their negative value
      // would square back into visible alpha. Next to the middle r is 0.044, so a is 0.956 and the
      // stored alpha 233.
      const float a = std::clamp(1 - r, 0.0f, 1.0f);
      unsigned char* p = &rgba[static_cast<size_t>((y * kSize + x) * 4)];
      p[0] = p[1] = p[2] = 255;
      p[3] = static_cast<unsigned char>(std::lround(255 * a * a));
    }
  }
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  // Only level 0 is uploaded; the default minifying filter expects mipmaps and would leave the
  // texture incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return texture;
}

}  // namespace

EffectsPass::EffectsPass() {
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &buffer_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, buffer_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, color)));
  glBindVertexArray(0);
  softDot_ = MakeSoftDot();
}

EffectsPass::~EffectsPass() {
  glDeleteVertexArrays(1, &vao_);
  glDeleteBuffers(1, &buffer_);
  glDeleteTextures(1, &softDot_);
}

// The reference lasts only until a later call adds a batch to the same list, since push_back may
// move the elements.
EffectsPass::Batch& EffectsPass::BatchFor(std::vector<Batch>& batches, GLuint texture, ParticleBlend blend) {
  for (Batch& b : batches) {
    if (b.texture == texture && b.blend == blend) return b;
  }
  batches.push_back({texture, blend, 0, {}});
  return batches.back();
}

// The axes are half extents: lengths 1 and 2 give a quad 2 by 4.
void EffectsPass::AddQuad(Batch& batch, Vec3 centre, Vec3 axisX, Vec3 axisY, Color color) {
  const Vertex a{centre - axisX - axisY, {0, 0}, color}, b{centre + axisX - axisY, {1, 0}, color},
      c{centre + axisX + axisY, {1, 1}, color}, d{centre - axisX + axisY, {0, 1}, color};
  batch.vertices.insert(batch.vertices.end(), {a, b, c, a, c, d});
}

int EffectsPass::Flush(std::vector<Batch>& batches) {
  int calls = 0;
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, buffer_);
  for (Batch& b : batches) {
    if (b.vertices.empty()) continue;
    // With source 0.5 at alpha 0.5 over 0.4, adding gives 0.25 + 0.4 = 0.65, while covering gives
    // 0.25 + 0.2 = 0.45.
    if (b.blend == ParticleBlend::Additive) {
      glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    } else {
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, b.texture);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.vertices.size() * sizeof(Vertex)), b.vertices.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(b.vertices.size()));
    ++calls;
    b.vertices.clear();
  }
  batches.clear();
  return calls;
}

EffectsPass::Counts EffectsPass::Draw(World& world, const Camera& camera, const Mat4& viewProjection,
                                      const QuadShader& shader, GpuAssets& assets) {
  Counts counts;
  auto textureOf = [&](const Texture& t) { return t ? assets.TextureOf(t) : softDot_; };

  for (Decal* decal : world.FindComponents<Decal>()) {
    if (!decal->isActiveAndEnabled() || !camera.cullingMask.Contains(decal->gameObject().layer())) continue;
    const float strength = decal->Strength();
    if (strength <= 0) continue;
    const Mat4 m = decal->transform().localToWorldMatrix();
    const Vec3 centre(m[3]);
    // A w of 0 keeps the object's rotation and scale but drops its position. The mark lies in the
    // local xz plane, so size.y runs along z; a size.x of 2 under scale 3 gives a half axis of 3.
    const Vec3 x = Vec3(m * Vec4(decal->size.x * 0.5f, 0, 0, 0));
    const Vec3 z = Vec3(m * Vec4(0, 0, decal->size.y * 0.5f, 0));
    Color color = decal->color;
    color.w *= strength;
    AddQuad(BatchFor(decals_, textureOf(decal->texture), decal->blend), centre, x, z, color);
    ++counts.decals;
  }

  const Transform& eye = camera.transform();
  const Vec3 eyePos = eye.position(), right = eye.right(), up = eye.up(), forward = eye.forward();
  for (ParticleSystem* system : world.FindComponents<ParticleSystem>()) {
    if (system->particles().empty() || !system->isActiveAndEnabled() ||
        !camera.cullingMask.Contains(system->gameObject().layer())) {
      continue;
    }
    Batch& batch = BatchFor(particles_, textureOf(system->texture), system->blend);
    for (const ParticleSystem::Particle& p : system->particles()) {
      const float half = system->SizeOf(p) * 0.5f;
      if (half <= 0) continue;
      Vec3 axisX = right * half, axisY = up * half;
      // The part of the velocity across the view. It vanishes for a particle flying straight along
      // the view direction, and normalizing it would then give NaN, hence the length test below.
      const Vec3 v = p.velocity - forward * glm::dot(p.velocity, forward);
      if (system->velocityStretch > 0 && glm::length(v) > 1e-4f) {
        const Vec3 along = glm::normalize(v);
        // Size 0.2, speed 10 and stretch 0.05 give 0.1 + 0.25 = 0.35, a streak 0.7 long and 0.2
        // wide. Stretching takes precedence over rotation.
        axisY = along * (half + glm::length(p.velocity) * system->velocityStretch * 0.5f);
        axisX = glm::normalize(glm::cross(along, forward)) * half;
      } else if (p.rotation != 0) {
        const float c = std::cos(glm::radians(p.rotation)), s = std::sin(glm::radians(p.rotation));
        axisX = (right * c + up * s) * half;
        axisY = (up * c - right * s) * half;
      }
      AddQuad(batch, p.position, axisX, axisY, system->ColorOf(p));
      batch.depth = std::max(batch.depth, glm::dot(p.position - eyePos, forward));
      ++counts.particles;
    }
  }
  // Returning here leaves the depth, blend and culling state untouched.
  if (counts.decals == 0 && counts.particles == 0) return counts;

  shader.program.Use();
  SetUniform(shader.transform, viewProjection);
  SetUniform(shader.mode, 1);
  SetUniform(shader.texture, 0);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // Depth is tested but not written, so blended quads cannot hide one another.
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);

  // Marks lie on their surface: pulled toward the camera in depth, so neither wins by turns.
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-2, -4);
  counts.drawCalls += Flush(decals_);
  glDisable(GL_POLYGON_OFFSET_FILL);

  // Covering particles far to near by batch, then the ones that add light, whose order
  // does not matter.
  std::stable_sort(particles_.begin(), particles_.end(), [](const Batch& a, const Batch& b) {
    // Covering batches at depths 5 and 20 and an adding one at 30 come out as 20, 5, 30. Within a
    // batch, particles keep the order they were gathered in.
    if (a.blend != b.blend) return a.blend == ParticleBlend::Alpha;
    return a.depth > b.depth;
  });
  counts.drawCalls += Flush(particles_);

  // Depth writes must come back on, because clearing the depth buffer obeys this mask too. Face
  // culling stays off on return.
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LESS);
  glDisable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glBindVertexArray(0);
  return counts;
}

}  // namespace hw::render
