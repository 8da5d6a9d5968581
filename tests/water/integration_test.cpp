// A box body with real physics moving through a water surface: the trigger contact lists it, it
// wakes the water, raises a ridge ahead of itself and a trough behind, and after it has left the
// water falls asleep again.
#include <gtest/gtest.h>

#include "water_fixture.h"

using eng::Vec3;
using water_test::WaterScene;

TEST_F(WaterScene, BoxThroughTheWaterWakesItMakesWavesAndItSettles) {
  // 40 x 20 samples, spacing 0.5, lying at the origin.
  water::RivuloSurface* s = Surface(40, 20, 19.5f, 9.5f);
  ASSERT_TRUE(s->Initialized());
  eng::GameObject* go = scene->CreateObject("Box");
  go->transform().SetPosition(Vec3(-3, 0, 4.75f));
  go->AddComponent<eng::BoxCollider>()->SetSize(Vec3(1, 1, 1));
  auto* rb = go->AddComponent<eng::Rigidbody>();
  rb->SetIsKinematic(true);
  go->AddComponent<water::RivuloInteractor>();
  engine.Step(2);
  EXPECT_EQ(s->interactorCount(), 0u);
  EXPECT_FALSE(s->IsAwake());

  // Along +x at 2 units per second through the middle row.
  bool woke = false;
  float x = -3.f;
  int steps = 0;
  while (x < 10.f) {
    x += 0.04f;
    go->transform().SetPosition(Vec3(x, 0, 4.75f));
    engine.Step(1);
    woke = woke || s->IsAwake();
    ++steps;
  }
  EXPECT_EQ(s->interactorCount(), 1u);
  EXPECT_TRUE(woke);
  EXPECT_TRUE(s->IsAwake());
  const int row = 9;                                          // z = 4.5, inside the box
  const int front = static_cast<int>((x + 0.5f) / 0.5f) + 1;  // first sample beyond the front
  const int rear = static_cast<int>((x - 0.5f) / 0.5f);       // last sample before the rear
  EXPECT_GT(s->GetHeight(front, row), 0.f) << "ridge ahead at " << front;
  EXPECT_LT(s->GetHeight(rear, row), 0.f) << "trough behind at " << rear;
  EXPECT_LT(s->GetHeight(rear - 6, row), s->GetHeight(front, row));

  // Lift the body out of the water; the contact ends and the waves die away.
  go->transform().SetPosition(Vec3(x, 5, 4.75f));
  engine.Step(2);
  EXPECT_EQ(s->interactorCount(), 0u);
  int settle = 0;
  while (s->IsAwake() && settle < 5000) {
    engine.Step(1);
    ++settle;
  }
  EXPECT_FALSE(s->IsAwake());
  EXPECT_GT(settle, 10);
  const std::vector<float> still = s->Heights();
  engine.Step(20);
  EXPECT_EQ(s->Heights(), still);  // asleep: nothing moves any more
}
