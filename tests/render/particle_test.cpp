/*
 * Runs particle systems without drawing and checks how many particles live, and in what state, at
 * chosen times. Make builds a system in the fixture's scene; a test then adjusts its public
 * settings and moves time on, either with engine steps of 0.02 s or by calling Simulate with a
 * span of seconds. The expected counts follow from rate, lifetime, bursts and the cap. Minimum and
 * maximum settings are set equal wherever an exact value is checked, so chance plays no part.
 */
#include <gtest/gtest.h>

#include <array>

#include "platform/core/engine.h"
#include "platform/render/particle_system.h"

namespace eng {
namespace {

class ParticleTest : public ::testing::Test {
 protected:
  ParticleSystem* Make(bool playOnAwake, float rate, float lifetime) {
    Scene& s = *engine.activeScene();
    // The scope stays open until Make returns, so the settings are made inside it and the value of
    // playOnAwake given here, not the default, decides whether the system starts.
    Scene::BuildScope scope(s);
    GameObject* go = s.CreateObject("fx");
    ps = go->AddComponent<ParticleSystem>();
    ps->playOnAwake = playOnAwake;
    ps->rateOverTime = rate;
    ps->startLifetimeMin = ps->startLifetimeMax = lifetime;
    return ps;
  }
  void SetUp() override { engine.SetScene(std::make_unique<Scene>("t")); }
  Engine engine;
  ParticleSystem* ps = nullptr;
};

TEST_F(ParticleTest, AddsItsRendererAndPlaysOnAwake) {
  Make(true, 10, 1);
  EXPECT_NE(ps->GetComponent<ParticleSystemRenderer>(), nullptr);
  EXPECT_TRUE(ps->isPlaying());
  engine.Step(50);  // 1 s at 0.02 s a frame
  // 10 a second for 1 s gives 10. The first ones are just reaching the end of their 1 s life,
  // hence the margin of one.
  EXPECT_NEAR(ps->particleCount(), 10, 1);
}

TEST_F(ParticleTest, CountsAfterPlayAndStop) {
  Make(false, 20, 0.5f);
  EXPECT_FALSE(ps->isPlaying());
  engine.Step(25);
  EXPECT_EQ(ps->particleCount(), 0);  // never played

  ps->Play();
  // Here 20 a second * 0.5 s of life = 10 alive, although about 20 have been emitted by now.
  engine.Step(50);  // 1 s: steady state is rate × lifetime
  EXPECT_NEAR(ps->particleCount(), 10, 1);

  ps->Stop();  // emission ends; the live ones finish their lives
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_GT(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isStopped());
  // 26 steps are 0.52 s, just over the 0.5 s lifetime, so even a particle emitted right before
  // Stop is gone.
  engine.Step(26);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_TRUE(ps->isStopped());

  ps->Play();
  engine.Step(10);
  EXPECT_GT(ps->particleCount(), 0);
  ps->Stop(true);  // and clear
  EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticleTest, BurstsFireOncePerCycleAndRespectTheCap) {
  // No steady emission and a life of 10 s: only bursts add particles and none die during the test,
  // so the counts are exact.
  Make(false, 0, 10);
  ps->looping = true;
  ps->duration = 1.f;
  ps->bursts = {{0.f, 30}, {0.5f, 5}};
  ps->maxParticles = 60;
  ps->Play();
  EXPECT_EQ(ps->particleCount(), 30);  // the burst at 0 fires on Play
  ps->Simulate(0.6f);
  EXPECT_EQ(ps->particleCount(), 35);
  ps->Simulate(0.5f);                  // past 1.0: the next cycle's burst at 0
  EXPECT_EQ(ps->particleCount(), 60);  // 65 asked, capped
  ps->looping = false;
}

TEST_F(ParticleTest, NonLoopingStopsAfterItsDuration) {
  Make(false, 100, 0.2f);
  ps->looping = false;
  ps->duration = 0.5f;
  ps->Play();
  ps->Simulate(0.3f);
  EXPECT_TRUE(ps->isPlaying());
  ps->Simulate(0.3f);
  EXPECT_FALSE(ps->isPlaying());
  // Emission ended at 0.5 s and the last particle lives 0.2 s more, to 0.7 s; the clock now stands
  // at 0.85 s.
  ps->Simulate(0.25f);
  EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticleTest, ParticlesMoveAgeAndFollowTheirCurves) {
  Make(false, 0, 2);
  ps->shape = ParticleShape::Cone;
  ps->shapeAngle = 0.f;  // straight up
  ps->startSpeedMin = ps->startSpeedMax = 1.f;
  ps->startSizeMin = ps->startSizeMax = 0.4f;
  ps->colorOverLifetime = Gradient{{0.f, Color(1, 1, 1, 1)}, {1.f, Color(1, 0, 0, 0)}};
  ps->sizeOverLifetime = AnimationCurve::Linear(0, 1, 1, 0);
  ps->Play();
  ps->Emit(3);
  ps->Simulate(1.f);  // half way through life
  std::array<Particle, 8> buf;
  ASSERT_EQ(ps->GetParticles(buf), 3);
  for (int i = 0; i < 3; ++i) {
    // One second at speed 1 covers one unit. At half of the 2 s life the size is 0.4 * 0.5 = 0.2,
    // and green and alpha are half way from 1 to 0.
    EXPECT_NEAR(buf[i].position.y, 1.f, 1e-4f);
    EXPECT_NEAR(buf[i].remainingLifetime, 1.f, 1e-4f);
    EXPECT_NEAR(buf[i].size, 0.2f, 1e-4f);
    EXPECT_NEAR(buf[i].color.g, 0.5f, 1e-4f);
    EXPECT_NEAR(buf[i].color.a, 0.5f, 1e-4f);
  }
  // A buffer smaller than the number of live particles is filled and no more; the result is the
  // number written, 2, not the 3 alive.
  std::array<Particle, 2> small;
  EXPECT_EQ(ps->GetParticles(small), 2);
}

}  // namespace
}  // namespace eng
