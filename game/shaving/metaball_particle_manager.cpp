/*
 * Copies a particle system's live particles into fixed arrays and sends them to the renderer as
 * shader properties. OnEnable creates the property block and finds both components, OnDisable
 * drops the block, and Update stops early if any of the three is missing.
 */
#include "game/shaving/metaball_particle_manager.h"

#include <algorithm>
#include <span>

#include "platform/core/game_object.h"
#include "platform/render/shader.h"

namespace game {

void MetaballParticleManager::OnEnable() {
  // The identifiers are static and shared by all instances. They are set together, so testing one
  // is enough.
  if (NumParticles < 0) {
    NumParticles = eng::Shader::PropertyToID("_NumParticles");
    ParticlesSize = eng::Shader::PropertyToID("_ParticlesSize");
    ParticlesPos = eng::Shader::PropertyToID("_ParticlesPos");
  }
  _particleSystem = GetComponent<eng::ParticleSystem>();
  if (!_materialPropertyBlock)
    _materialPropertyBlock = std::make_unique<eng::MaterialPropertyBlock>();
  _materialPropertyBlock->SetInt(NumParticles, 0);
  _renderer = GetComponent<eng::Renderer>();
  if (eng::Renderer* r = _renderer.get()) r->SetPropertyBlock(*_materialPropertyBlock);
}

void MetaballParticleManager::OnDisable() {
  if (_materialPropertyBlock) _materialPropertyBlock->Clear();
  _materialPropertyBlock.reset();
  if (eng::Renderer* r = _renderer.get()) r->RemovePropertyBlock();
}

void MetaballParticleManager::Update() {
  eng::ParticleSystem* ps = _particleSystem.get();
  eng::Renderer* r = _renderer.get();
  if (!ps || !r || !_materialPropertyBlock) return;
  // This count may exceed the buffer, while the span limits how many particles are copied.
  _numParticles = ps->particleCount();
  // An effect with more live particles than the protocol holds shows its first 256.
  const int n = ps->GetParticles(std::span<eng::Particle>(_particles));
  for (int i = 0; i < n; ++i) {
    const eng::Particle& p = _particles[static_cast<size_t>(i)];
    _particlesPos[static_cast<size_t>(i)] = eng::Vec4(p.position, 0.f);
    _particlesSize[static_cast<size_t>(i)] = p.size;
  }
  _materialPropertyBlock->SetVectorArray(ParticlesPos, _particlesPos);
  _materialPropertyBlock->SetFloatArray(ParticlesSize, _particlesSize);
  // Entries past the count keep values from earlier frames, so the count marks where valid data
  // ends: 40 live particles send 40, and 300 send 256.
  _materialPropertyBlock->SetInt(NumParticles, std::min(_numParticles, MaxParticles));
  r->SetPropertyBlock(*_materialPropertyBlock);
}

}  // namespace game
