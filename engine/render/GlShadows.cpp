#include "engine/render/GlShadows.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace hw::render {

ShadowMap::~ShadowMap() {
  if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
  if (texture_) glDeleteTextures(1, &texture_);
}

void ShadowMap::Ensure(int size) {
  if (framebuffer_ && size == size_) return;
  if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
  if (texture_) glDeleteTextures(1, &texture_);
  size_ = size;
  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  // Compared in the lookup, filtered over the four nearest texels by the hardware.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &framebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture_, 0);
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
}

SunShadow ShadowMap::Begin(int size, int filter, const Camera& camera, Vec3 sunDirection, float reach) {
  Ensure(size);
  SunShadow out;
  const Vec3 light = Ray::Normalised(sunDirection);
  if (light == Vec3(0)) return out;
  // The ground round the camera and ahead of it: the half of the view nearest the eye.
  const Vec3 eye = camera.transform().position();
  Vec3 ahead = camera.transform().forward();
  ahead.y = 0;
  ahead = Ray::Normalised(ahead);
  const float radius = reach * 0.6f;
  Vec3 centre = eye + ahead * (reach * 0.4f);
  const Vec3 up = std::abs(light.y) > 0.99f ? kForward : kUp;
  const float depth = radius * 2 + 200;  // tall buildings behind the covered ground still cast
  Mat4 view = glm::lookAtLH(centre - light * (depth * 0.5f), centre, up);
  // Whole texels only: the map's grid does not slide across the ground as the camera moves.
  const float texelWorld = 2 * radius / static_cast<float>(size);
  Vec4 snapped = view * Vec4(centre, 1);
  snapped.x = std::floor(snapped.x / texelWorld) * texelWorld;
  snapped.y = std::floor(snapped.y / texelWorld) * texelWorld;
  centre = Vec3(glm::inverse(view) * snapped);
  view = glm::lookAtLH(centre - light * (depth * 0.5f), centre, up);
  const Mat4 projection = glm::orthoLH_NO(-radius, radius, -radius, radius, 0.1f, depth);
  out.on = true;
  out.matrix = projection * view;
  out.filter = std::max(1, filter);
  out.texel = 1.0f / static_cast<float>(size);
  out.fade = Vec3(centre.x, centre.z, radius);
  out.texture = texture_;
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glViewport(0, 0, size, size);
  glClear(GL_DEPTH_BUFFER_BIT);
  return out;
}

}  // namespace hw::render
