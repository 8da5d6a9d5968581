// GLParticles: the vertex buffer of the particle sprites: every live particle of a system as one
// camera-facing quad, rebuilt each time the system is drawn, the buffer grown with room to spare
// and then rewritten in place. Depends on particle_system and gl_uploads (the vertex layout).
// Needs a current context for its whole life.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/gl_api.h"

namespace eng {

class ParticleSystemRenderer;

class GLParticles {
 public:
  GLParticles();
  ~GLParticles();
  GLParticles(const GLParticles&) = delete;
  GLParticles& operator=(const GLParticles&) = delete;

  // Fills the sprite buffer with the renderer's live particles as quads facing the camera of
  // `view` and leaves its vertex array bound; returns the number of quads (6 indices each from
  // offset 0), 0 with nothing bound when there are none.
  size_t Stream(ParticleSystemRenderer& renderer, const Mat4& view);

 private:
  GLuint vao_ = 0, vbo_ = 0, ebo_ = 0;
  size_t capacity_ = 0;  // particles
  std::vector<float> vertices_;
  std::vector<uint32_t> indices_;
};

}  // namespace eng
