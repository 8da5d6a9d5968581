/*
 * Checks how live particles reach the renderer's property block: a count, 256 positions and 256
 * sizes. The fixture builds a particle system that emits only on request, with the manager on the
 * same object. Each test emits a known number, steps one frame so that the manager uploads, and
 * reads the block back.
 */
#include <gtest/gtest.h>

#include <memory>

#include "game/shaving/metaball_particle_manager.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/material.h"
#include "platform/render/particle_system.h"
#include "platform/render/shader.h"

namespace game {
namespace {

using eng::Vec3;

class MetaballParticlesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.SetScene(std::make_unique<eng::Scene>("particles"));
    // The scope lasts until SetUp returns, so the particle system is fully configured and the
    // manager added within it.
    eng::Scene::BuildScope build(*engine.activeScene());
    eng::GameObject* go = engine.activeScene()->CreateObject("Foam");
    ps = go->AddComponent<eng::ParticleSystem>();
    ps->playOnAwake = false;
    // With no emission over time and a lifetime of 100 s, the live count is exactly what a test
    // emits. The limit of 1000 leaves room for the 300 used below.
    ps->rateOverTime = 0.f;
    ps->startLifetimeMin = ps->startLifetimeMax = 100.f;
    ps->startSpeedMin = ps->startSpeedMax = 1.f;
    ps->startSizeMin = 0.1f;
    ps->startSizeMax = 0.3f;
    ps->maxParticles = 1000;
    manager = go->AddComponent<MetaballParticleManager>();
  }
  const eng::MaterialPropertyBlock* Block() const {
    return manager->_renderer ? manager->_renderer->propertyBlock() : nullptr;
  }
  // Needs a property block, so it must not be called while the upload is withdrawn.
  int Count() const { return Block()->GetInt(eng::Shader::PropertyToID("_NumParticles")); }

  eng::Engine engine;
  eng::ParticleSystem* ps = nullptr;
  MetaballParticleManager* manager = nullptr;
};

TEST_F(MetaballParticlesTest, UploadsLiveParticlesPositionsAndSizes) {
  ASSERT_NE(Block(), nullptr);
  EXPECT_EQ(Count(), 0);  // becoming active uploads an empty set
  ps->Play();
  ps->Emit(40);
  engine.Step();
  ASSERT_EQ(Count(), ps->particleCount());
  EXPECT_EQ(Count(), 40);
  auto pos = Block()->GetVectorArray(eng::Shader::PropertyToID("_ParticlesPos"));
  auto size = Block()->GetFloatArray(eng::Shader::PropertyToID("_ParticlesSize"));
  ASSERT_EQ(pos.size(), 256u);
  ASSERT_EQ(size.size(), 256u);
  for (int i = 0; i < 40; ++i) {
    const eng::Particle& p = ps->particles()[static_cast<size_t>(i)];
    // The particles move at speed 1, so an exact match means the upload holds the positions with
    // which the step ended.
    EXPECT_EQ(pos[static_cast<size_t>(i)], eng::Vec4(p.position, 0.f)) << i;
    EXPECT_EQ(size[static_cast<size_t>(i)], p.size) << i;
  }
  // The arrays keep their full length; slots past the count are zero here.
  EXPECT_EQ(pos[40], eng::Vec4(0.f));
}

TEST_F(MetaballParticlesTest, NoParticlesUploadZeroAndTooManyUploadTheFirst256) {
  ps->Play();
  engine.Step();
  EXPECT_EQ(Count(), 0);
  ps->Emit(300);
  engine.Step();
  // The manager keeps the true number, 300, while the uploaded count stops at 256, so index 255 is
  // the last one filled.
  EXPECT_EQ(manager->_numParticles, 300);
  EXPECT_EQ(Count(), 256);
  auto pos = Block()->GetVectorArray(eng::Shader::PropertyToID("_ParticlesPos"));
  EXPECT_EQ(pos[255], eng::Vec4(ps->particles()[255].position, 0.f));
}

TEST_F(MetaballParticlesTest, BecomingInactiveWithdrawsTheUpload) {
  ps->Play();
  ps->Emit(5);
  engine.Step();
  eng::Renderer* r = manager->_renderer.get();
  manager->gameObject().SetActive(false);
  EXPECT_FALSE(r->HasPropertyBlock());
  EXPECT_EQ(manager->_materialPropertyBlock, nullptr);
  manager->gameObject().SetActive(true);
  EXPECT_TRUE(r->HasPropertyBlock());
  // Five particles were live before, yet the count is zero: switching on uploads an empty set, and
  // no frame has run since to refill it.
  EXPECT_EQ(Count(), 0);
}

}  // namespace
}  // namespace game
