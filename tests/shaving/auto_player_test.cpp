/*
 * Checks when the automatic player presses and when it lifts. The table test builds a small scene
 * from each row (razor, one ball or hair, one hazard) and asks WantsPress directly, without
 * running a frame. The second test runs the player as an engine system instead and follows its
 * decision through the scripted input to the mouse button and on to the razor. Both reset the
 * physics layer matrix first, since it is static state that outlives an engine.
 */
#include <gtest/gtest.h>

#include <memory>

#include "game/scenes/razor_template.h"
#include "game/shaving/auto_player.h"
#include "game/shaving/hair.h"
#include "game/shaving/obstacle.h"
#include "game/shaving/razor.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/io/input.h"
#include "platform/io/input_system.h"
#include "platform/io/scripted_input.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics.h"

namespace game {
namespace {

using eng::GameObject;
using eng::Vec3;

// What lies around the razor (at z = 0) and whether the scripted player presses.
struct Around {
  // Also becomes the name of the test instance, where GoogleTest accepts only letters, digits and
  // underscores.
  const char* name;
  // `active` is read only when there is a razor.
  bool razor, active;
  int ball;  // 0: none; else a ball at ballAt
  Vec3 ballAt;
  int hair;     // 0: none, 1: standing, 2: fallen, at ballAt
  bool hazard;  // a hazard box at hazardZ
  float hazardZ;
  bool hazardTriggered;
  bool press;
};

class AutoPlayerTest : public ::testing::TestWithParam<Around> {
 protected:
  void SetUp() override {
    eng::Physics::ResetLayerCollisionMatrix();
    engine.SetScene(std::make_unique<eng::Scene>("auto"));
  }
  eng::Scene& scene() { return *engine.activeScene(); }
  eng::Engine engine;
};

TEST_P(AutoPlayerTest, PressesOverCreamAndLiftsOverHazards) {
  const Around& c = GetParam();
  eng::Scene& s = scene();
  Razor* razor = c.razor ? CreateRazor(s, Vec3(0.f)) : nullptr;
  if (razor) razor->SetActive(c.active);
  // Lifted to 0.66 by the template: measure from the body's own z.
  if (c.ball || c.hair) {
    // One object serves as ball or hair; if a row set both, the ball would win.
    GameObject* go = s.CreateObject("Thing");
    go->transform().SetPosition(c.ballAt);
    if (c.ball) {
      go->SetTag("Balls");
    } else {
      go->SetTag("Hair");
      // The state is set directly, so a fallen hair needs no collision: 1 gives a standing hair, 2
      // a fallen one.
      go->AddComponent<Hair>()->fell = c.hair == 2;
    }
  }
  if (c.hazard) {
    GameObject* h = s.CreateObject("Obstacle");
    h->transform().SetPosition(Vec3(0.f, 0.1f, c.hazardZ));
    auto* box = h->AddComponent<eng::BoxCollider>();
    box->SetIsTrigger(true);
    // The box is 0.35 deep around hazardZ. At -0.2 it spans -0.375 to -0.025, just behind the
    // razor, and still forbids the press; at -1 it ends at -0.825 and no longer counts.
    box->SetSize(Vec3(1.f, 0.4f, 0.35f));
    h->AddComponent<Obstacle>()->triggered = c.hazardTriggered;
  }
  AutoPlayer player;
  EXPECT_EQ(player.WantsPress(s), c.press) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AutoPlayerTest,
    ::testing::Values(
        Around{"no_razor", false, false, 1, Vec3(0, 0, 1), 0, false, 0, false, false},
        Around{"razor_off", true, false, 1, Vec3(0, 0, 1), 0, false, 0, false, false},
        Around{"ball_ahead", true, true, 1, Vec3(0.3f, 0, 2), 0, false, 0, false, true},
        Around{"ball_out_of_lane", true, true, 1, Vec3(2, 0, 1), 0, false, 0, false, false},
        Around{"ball_far_ahead", true, true, 1, Vec3(0, 0, 5), 0, false, 0, false, false},
        Around{"ball_behind", true, true, 1, Vec3(0, 0, -1), 0, false, 0, false, false},
        Around{"standing_hair", true, true, 0, Vec3(0, 0, 1), 1, false, 0, false, true},
        Around{"fallen_hair", true, true, 0, Vec3(0, 0, 1), 2, false, 0, false, false},
        Around{"hazard_ahead", true, true, 1, Vec3(0, 0, 1), 0, true, 1.2f, false, false},
        Around{"hazard_just_passed", true, true, 1, Vec3(0, 0, 1), 0, true, -0.2f, false, false},
        Around{"hazard_well_behind", true, true, 1, Vec3(0, 0, 1), 0, true, -1.f, false, true},
        Around{"hazard_already_hit", true, true, 1, Vec3(0, 0, 1), 0, true, 1.2f, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AutoPlayerInput, HoldsAndReleasesThePointerThroughTheInputSystem) {
  eng::Physics::ResetLayerCollisionMatrix();
  eng::Engine engine;
  engine.SetScene(std::make_unique<eng::Scene>("auto-input"));
  auto& input = engine.System<eng::InputSystem>();
  auto& player = engine.System<AutoPlayer>();
  // Makes the player write to the input system's scripted source, which is how its press shows up
  // in Input::GetMouseButton.
  player.Use(&input.Scripted());
  Razor* razor = CreateRazor(*engine.activeScene(), Vec3(0.f));
  razor->SetActive(true);
  GameObject* ball = engine.activeScene()->CreateObject("Ball");
  ball->SetTag("Balls");
  // The same distance ahead as in the "ball_ahead" row, so a press is due.
  ball->transform().SetPosition(Vec3(0.f, 0.f, 2.f));
  engine.Step();
  EXPECT_TRUE(player.held());
  EXPECT_TRUE(eng::Input::GetMouseButton(0));
  engine.Step(20);
  EXPECT_TRUE(razor->down);
  // Switching the ball off is enough, it need not be destroyed: the player has to pass over
  // inactive objects.
  ball->SetActive(false);  // nothing ahead any more: lift
  engine.Step(2);
  EXPECT_FALSE(player.held());
  EXPECT_FALSE(eng::Input::GetMouseButton(0));
  EXPECT_FALSE(razor->down);
}

}  // namespace
}  // namespace game
