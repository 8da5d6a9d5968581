/*
 * Expands each particle on the CPU into four vertices, turned by its own rotation and laid along
 * the camera's axes, then uploads them for an indexed draw. GL objects are created on the first
 * call that has particles to show. Vertices are rewritten on every such call, while the indices
 * depend only on the capacity and are rebuilt when it grows.
 */
#include "platform/render/gl_particles.h"

#include <algorithm>
#include <cmath>

#include "platform/core/transform.h"
#include "platform/render/gl_uploads.h"
#include "platform/render/particle_system.h"

namespace eng {

GLParticles::GLParticles() {
  vertices_.reserve(64 * 1024);
  indices_.reserve(6 * 1024);
}

GLParticles::~GLParticles() {
  if (vao_) {
    glDeleteVertexArrays(1, &vao_);
    glDeleteBuffers(1, &vbo_);
    glDeleteBuffers(1, &ebo_);
  }
}

size_t GLParticles::Stream(ParticleSystemRenderer& pr, const Mat4& view) {
  ParticleSystem* ps = pr.particleSystem();
  if (!ps || ps->particles().empty()) return 0;
  const auto& parts = ps->particles();
  if (!vao_) {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ebo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
    GLUploads::SetupAttribs();
  }
  // The vertex array remembers the index buffer but not the GL_ARRAY_BUFFER binding, so the
  // uploads below need that bound again.
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  if (parts.size() > capacity_) {
    // Counted in quads and never shrinks: 10 particles give 1024, 1500 give 1500.
    capacity_ = std::max(parts.size(), size_t{1024});
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(capacity_ * 4 * kFloatsPerVertex * sizeof(float)), nullptr,
                 GL_STREAM_DRAW);
    indices_.clear();
    // Two triangles share a quad's four vertices: quad 1 gets 4, 5, 6 and 4, 6, 7.
    for (uint32_t q = 0; q < capacity_; ++q)
      indices_.insert(indices_.end(), {q * 4, q * 4 + 1, q * 4 + 2, q * 4, q * 4 + 2, q * 4 + 3});
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indices_.size() * sizeof(uint32_t)), indices_.data(),
                 GL_STATIC_DRAW);
  }
  // Camera-facing quads built here: the camera's right and up axes from the view matrix.
  Vec3 right(view[0][0], view[1][0], view[2][0]), up(view[0][1], view[1][1], view[2][1]);
  const bool local = ps->simulationSpace == SimulationSpace::Local;
  const Mat4 model = pr.transform().localToWorldMatrix();
  vertices_.resize(parts.size() * 4 * kFloatsPerVertex);
  const Vec2 corner[4] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
  for (size_t i = 0; i < parts.size(); ++i) {
    const Particle& pt = parts[i];
    // Only the centre goes through the model matrix, so the object's scale moves local particles
    // apart without enlarging their quads.
    Vec3 c = local ? Vec3(model * Vec4(pt.position, 1.f)) : pt.position;
    float cs = std::cos(pt.rotation * kDeg2Rad), sn = std::sin(pt.rotation * kDeg2Rad);
    for (int k = 0; k < 4; ++k) {
      Vec2 q = corner[k] * pt.size;
      Vec2 rq(q.x * cs - q.y * sn, q.x * sn + q.y * cs);
      Vec3 p = c + right * rq.x + up * rq.y;
      float* f = &vertices_[(i * 4 + static_cast<size_t>(k)) * kFloatsPerVertex];
      f[0] = p.x, f[1] = p.y, f[2] = p.z, f[3] = 0, f[4] = 0, f[5] = 1;
      // Taken from the unrotated corner, 0 to 1 across the quad, so the image turns with it.
      f[6] = corner[k].x + 0.5f, f[7] = corner[k].y + 0.5f;
      f[8] = pt.color.r, f[9] = pt.color.g, f[10] = pt.color.b, f[11] = pt.color.a;
    }
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices_.size() * sizeof(float)),
                  vertices_.data());
  return parts.size();
}

}  // namespace eng
