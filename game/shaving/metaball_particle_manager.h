// MetaballParticleManager: hands the live particles of the particle effect on its own object to
// that effect's renderer every frame, in the cream material's protocol ("_NumParticles",
// "_ParticlesPos", "_ParticlesSize", 256 entries), so a Cream material draws them as one blob
// surface. Buffers are fixed at creation and the property block is reused: nothing is allocated
// per frame. Depends on platform/render (ParticleSystem, Renderer, MaterialPropertyBlock).
#pragma once

#include <array>
#include <memory>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/render/material_property_block.h"
#include "platform/render/particle_system.h"
#include "platform/render/renderer.h"

namespace game {

class MetaballParticleManager : public eng::Component {
 public:
  static constexpr int MaxParticles = 256;

  eng::Ref<eng::ParticleSystem> _particleSystem;  // taken when the component becomes active
  eng::Ref<eng::Renderer> _renderer;              // the effect's renderer (metaball material)
  std::unique_ptr<eng::MaterialPropertyBlock> _materialPropertyBlock;
  int _numParticles = 0;  // live particles this frame (may exceed MaxParticles)
  std::array<eng::Particle, MaxParticles> _particles{};
  std::array<eng::Vec4, MaxParticles> _particlesPos{};
  std::array<float, MaxParticles> _particlesSize{};

  // Property identifiers, looked up once for the kind (before the first activation).
  static inline int NumParticles = -1, ParticlesSize = -1, ParticlesPos = -1;

  void Update();

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace game
