/*
 * Fits a few blob shadows to the cream from the positions and sizes CreamManager last uploaded.
 * Update makes two passes over the balls, first for the field's length along z, then to sort them
 * into stretches, and finally sets each shadow from its stretch's bounds and mean.
 */
#include "game/shaving/cream_shadow.h"

#include <algorithm>

#include "game/shaving/cream_manager.h"
#include "platform/core/transform.h"
#include "platform/render/blob_shadow.h"

namespace game {

void CreamShadow::Update() {
  const CreamManager* m = cream.get();
  if (!m) return;
  const size_t n = std::min(m->balls.size(), static_cast<size_t>(CreamManager::MaxParticles));
  // The inverted limits let the first visible ball set both. With none visible, no stretch gets a
  // ball and each shadow's radius becomes 0.
  float z0 = 1e9f, z1 = -1e9f;
  for (size_t i = 0; i < n; ++i)
    if (m->_particlesSize[i] > 0.f) {
      z0 = std::min(z0, m->_particlesPos[i].z);
      z1 = std::max(z1, m->_particlesPos[i].z);
    }
  struct Stretch {
    eng::Vec3 sum{0.f}, lo{1e9f}, hi{-1e9f};
    int count = 0;
  };
  std::array<Stretch, kStretches> st{};
  const float span = std::max(z1 - z0, 1e-3f);
  for (size_t i = 0; i < n; ++i) {
    const float size = m->_particlesSize[i];
    if (size <= 0.f) continue;
    const eng::Vec3 p(m->_particlesPos[i]);
    // With z from -6 to 0, a ball at -3 gives 1.5 and lands in stretch 1; the one at 0 gives 3,
    // which the clamp brings back to 2.
    const int k = std::clamp(static_cast<int>((p.z - z0) / span * kStretches), 0, kStretches - 1);
    Stretch& s = st[static_cast<size_t>(k)];
    s.sum += p;
    s.lo = glm::min(s.lo, p - eng::Vec3(size * 0.5f));
    s.hi = glm::max(s.hi, p + eng::Vec3(size * 0.5f));
    ++s.count;
  }
  for (int k = 0; k < kStretches; ++k) {
    eng::BlobShadow* shadow = shadows[static_cast<size_t>(k)];
    if (!shadow) continue;
    const Stretch& s = st[static_cast<size_t>(k)];
    if (s.count < 3) {
      shadow->radius = 0.f;  // a few stray balls cast nothing worth seeing
      continue;
    }
    const eng::Vec3 extent = s.hi - s.lo;
    // Height is ignored. A spread of 1 gives 0.42, while 0.2 is raised to 0.15 and 3 is capped at
    // 0.9.
    shadow->radius = std::clamp(0.42f * std::max(extent.x, extent.z), 0.15f, 0.9f);
    // Sunk a little toward the skin, whose edge round the cream is what darkens.
    const eng::Vec3 centre = m->initialPosition + s.sum / static_cast<float>(s.count) -
                             eng::Vec3(0.f, 0.25f * shadow->radius, 0.f);
    // The centre is in world space, so the shadow object's own position is taken off to get an
    // offset.
    shadow->offset = centre - shadow->transform().position();
    shadow->strength = strength;
  }
}

}  // namespace game
