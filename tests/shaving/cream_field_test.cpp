/*
 * Checks one shaved leg piece from creation to judgement, on a real engine with physics but with a
 * plain box as the leg surface. The fixture builds razor, floor and piece; the cream manager
 * collects balls and hairs on the first step, then prunes the ball list and fills the renderer's
 * property block on later ones. Tests read that block back and compare it with the live balls.
 * Frames last 0.02 s, so step counts stand for game time. The razor must exist before a piece is
 * built, because wiring hands it over then.
 */
#include <gtest/gtest.h>

#include "tests/support/alloc_counter.h"

#include <memory>
#include <vector>

#include "game/presentation/cream_shaders.h"
#include "game/presentation/reactions_manager.h"
#include "game/scenes/cream_ball_template.h"
#include "game/scenes/cream_layers.h"
#include "game/scenes/level_wiring.h"
#include "game/scenes/razor_template.h"
#include "game/scenes/shaving_materials.h"
#include "game/shaving/cream_generator.h"
#include "game/shaving/cream_manager.h"
#include "game/shaving/hair.h"
#include "game/shaving/leg.h"
#include "game/shaving/razor.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/contact_receiver.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/shader.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/tween/tween.h"

// Every allocation of this test binary is counted, so a test can show that a stretch of frame
// work allocates nothing.

namespace game {
namespace {

using eng::GameObject;
using eng::Vec3;

constexpr float kDiameter = 0.2f;

// Plain pointers into one built piece; the scene owns the objects. Tests that destroy or switch
// off a ball or hair hold it through a Ref instead.
struct Piece {
  GameObject* root;
  Leg* leg;
  CreamManager* manager;
  eng::MeshRenderer* renderer;
  GameObject* generator;
};

class CreamFieldTest : public ::testing::Test {
 protected:
  // The collision matrix is shared by the whole process, so it is reset before the two layer
  // set-ups write to it and again in TearDown. The fixed seed makes random choices repeat from run
  // to run.
  void SetUp() override {
    eng::Physics::ResetLayerCollisionMatrix();
    ConfigureShavingPhysicsLayers();
    ConfigureCreamPhysicsLayers();
    eng::Random::Global().Seed(20261223);
    engine.SetScene(std::make_unique<eng::Scene>("cream"));
  }
  void TearDown() override { eng::Physics::ResetLayerCollisionMatrix(); }
  eng::Scene& scene() { return *engine.activeScene(); }

  // A flat stand-in for the leg: a box on layer 11 whose top is at height `top`.
  GameObject* Floor(float top = 0.f, Vec3 size = Vec3(6.f, 1.f, 40.f), float z = 10.f) {
    GameObject* f = scene().CreateObject("Floor");
    f->SetLayer(kLegSurfaceLayer);
    // The box is placed by its centre, half its height below the wanted top: with the defaults the
    // centre is at y -0.5 and the box spans -1 to 0, x -3 to 3 and z -10 to 30. Tests push things
    // past x 3 to leave the surface.
    f->transform().SetPosition(Vec3(0.f, top - size.y / 2.f, z));
    f->AddComponent<eng::BoxCollider>()->SetSize(size);
    return f;
  }

  // A piece laid out like the game's leg templates, with the given field, at `at`.
  Piece MakePiece(Vec3 at, int xSize = 5, int zSize = 4, float hairProbability = 1.f) {
    // Components are added before their fields are filled in, so the scope stays open until the
    // piece is completely assembled and wired.
    eng::Scene::BuildScope build(scene());
    Piece p{};
    p.root = scene().CreateObject("Piece");
    p.root->transform().SetPosition(at);
    p.leg = p.root->AddComponent<Leg>();
    GameObject* creamObj = scene().CreateObject("CreamManager", &p.root->transform());
    p.renderer = creamObj->AddComponent<eng::MeshRenderer>(CreamMaterials()[0]);
    p.manager = creamObj->AddComponent<CreamManager>();
    p.manager->_renderer = p.renderer;
    p.leg->creamManager = p.manager;
    p.generator = scene().CreateObject("CreamGenerator", &p.root->transform());
    // Lifts the generator to 0.2 * 0.5 + 0.01 = 0.11 above the piece's root, just over the radius
    // of a ball of the nominal diameter.
    p.generator->transform().SetLocalPosition(Vec3(0.f, kDiameter * 0.5f + 0.01f, 1.f));
    auto* gen = p.generator->AddComponent<CreamGenerator>();
    gen->xSize = xSize;
    gen->zSize = zSize;
    gen->diameter = kDiameter;
    gen->hairProbability = hairProbability;
    gen->ballPrefab = CreamBallTemplate;
    gen->hairPrefab = HairTemplate;
    p.manager->cream = p.generator;
    WirePiece(*p.root, {nullptr, razor_, nullptr});  // as a level lays it, with the razor so far
    return p;
  }

  // Remembers the razor for MakePiece, so call this first; a piece built earlier is wired with a
  // null razor.
  Razor* MakeRazor(Vec3 at = Vec3(0.f, 0.f, -5.f)) { return razor_ = CreateRazor(scene(), at); }

  static eng::Rigidbody* Body(const eng::Ref<GameObject>& ball) {
    return ball->GetComponent<eng::Rigidbody>();
  }
  // Returns -1 when the renderer has no property block at all, which keeps a withdrawn upload
  // apart from an upload of zero balls.
  static int UploadedCount(const Piece& p) {
    const eng::MaterialPropertyBlock* b = p.renderer->propertyBlock();
    return b ? b->GetInt(eng::Shader::PropertyToID("_NumParticles")) : -1;
  }

  eng::Engine engine;
  Razor* razor_ = nullptr;
};

TEST_F(CreamFieldTest, CollectsBallsAndHairsOfTheGeneratorInChildOrder) {
  Floor();
  MakeRazor();
  Piece p = MakePiece(Vec3(0.f));
  // Collecting happens in the first step, so the lists are read only after it.
  engine.Step();
  // 5 balls across times 4 rows.
  ASSERT_EQ(p.manager->balls.size(), 20u);
  // Hairs on every inner ball (probability 1): three per row.
  EXPECT_EQ(p.manager->hairCount, 12);
  EXPECT_EQ(p.manager->hairs.size(), 12u);
  for (auto& b : p.manager->balls) {
    EXPECT_TRUE(b->CompareTag("Balls"));
    EXPECT_TRUE(b->layer() == 9 || b->layer() == 10);
    EXPECT_TRUE(Body(b)->isKinematic());
    // Angular drag doubles as the shrink marker: 0.05 is an untouched ball, 0.1 one shrunk to
    // nothing.
    EXPECT_EQ(Body(b)->angularDrag(), 0.05f);
  }
  // The hair meshes live under the cream manager, the hairs under the generator.
  int meshes = 0;
  // Counted by name among the manager's children, since the manager may hold other objects there.
  for (eng::Transform* c : p.manager->transform().children())
    meshes += c->gameObject().name() == "HairMesh";
  EXPECT_EQ(meshes, 12);
  // The fence: "Collider", tagged "Cream", three solid boxes.
  eng::Transform* fence = p.generator->transform().Find("Collider");
  ASSERT_NE(fence, nullptr);
  EXPECT_TRUE(fence->gameObject().CompareTag("Cream"));
  std::vector<eng::BoxCollider*> boxes;
  fence->gameObject().GetComponents(boxes);
  ASSERT_EQ(boxes.size(), 3u);
  for (auto* b : boxes) EXPECT_FALSE(b->isTrigger());
  // The fence sits at the world origin even though its parent, the generator, is lifted and
  // shifted.
  EXPECT_EQ(fence->position(), Vec3(0.f));
}

TEST_F(CreamFieldTest, GeneratorShiftsLeftAndLaysRowsFromThere) {
  Floor();
  MakeRazor();
  Piece p = MakePiece(Vec3(2.f, 0.f, 3.f), 5, 4);
  // Read before any step, because the shift is already done when MakePiece returns. Here x is 2 -
  // 1.2 * 0.2 * 3.5 = 1.16.
  const Vec3 s = p.generator->transform().position();
  EXPECT_NEAR(s.x, 2.f - 1.2f * kDiameter * 3.5f, 1e-5f);
  engine.Step();
  const auto& balls = p.manager->balls;
  // The first ball's offset depends on its own scale, so the scale is read from the ball rather
  // than taken from kDiameter.
  const float s0 = balls[0]->transform().localScale().x;
  EXPECT_NEAR(balls[0]->transform().position().x, s.x + 0.7f * s0, 1e-5f);
  EXPECT_NEAR(balls[0]->transform().position().z, s.z, 1e-5f);
}

TEST_F(CreamFieldTest, RazorEventsFreeAndFreezeTheBallsOfEveryField) {
  Floor();
  Razor* razor = MakeRazor();
  Piece a = MakePiece(Vec3(0.f, 0.f, 0.f));
  Piece b = MakePiece(Vec3(0.f, 0.f, 8.f));
  engine.Step();
  // Checked with no step in between: the event handlers themselves free the balls. The razor waits
  // at z -5, behind both fields.
  razor->RazorDown.Raise();
  for (const Piece* p : {&a, &b})
    for (auto& ball : p->manager->balls) {
      EXPECT_FALSE(Body(ball)->isKinematic());
      EXPECT_EQ(Body(ball)->collisionDetectionMode(),
                eng::CollisionDetectionMode::ContinuousDynamic);
    }
  engine.Step(3);
  razor->RazorUp.Raise();
  for (const Piece* p : {&a, &b})
    for (auto& ball : p->manager->balls) EXPECT_TRUE(Body(ball)->isKinematic());
}

TEST_F(CreamFieldTest, FieldCreatedWhileRazorIsPressedStartsFree) {
  Floor();
  Razor* razor = MakeRazor();
  // Sets the flag without raising the event, so a field created in mid-press can only learn of it
  // by reading the razor's state when it starts.
  razor->down = true;
  Piece p = MakePiece(Vec3(0.f));
  engine.Step();
  for (auto& ball : p.manager->balls) EXPECT_FALSE(Body(ball)->isKinematic());
  razor->down = false;
  Piece q = MakePiece(Vec3(0.f, 0.f, 8.f));
  engine.Step();
  for (auto& ball : q.manager->balls) EXPECT_TRUE(Body(ball)->isKinematic());
}

TEST_F(CreamFieldTest, BallsBehindTheRazorFreezeEveryFrame) {
  Floor();
  Razor* razor = MakeRazor();
  Piece p = MakePiece(Vec3(0.f), 5, 6);
  engine.Step();
  // Halfway between the first and last ball, so that the razor has rows on both sides of it.
  const float midZ = 0.5f * (p.manager->balls.front()->transform().position().z +
                             p.manager->balls.back()->transform().position().z);
  razor->transform().SetPosition(Vec3(0.f, 0.66f, midZ));
  // The event frees every ball; the step after it has to freeze again those with a smaller z than
  // the razor.
  razor->RazorDown.Raise();
  engine.Step();
  int frozen = 0, free = 0;
  for (auto& ball : p.manager->balls) {
    const bool behind = ball->transform().position().z < midZ;
    EXPECT_EQ(Body(ball)->isKinematic(), behind);
    (behind ? frozen : free) += 1;
  }
  // Without balls on both sides the loop above would prove only half of the rule.
  EXPECT_GT(frozen, 0);
  EXPECT_GT(free, 0);
}

TEST_F(CreamFieldTest, SwitchedOffAndDestroyedBallsLeaveTheListAndTheUpload) {
  Floor();
  MakeRazor();
  Piece p = MakePiece(Vec3(0.f));
  engine.Step();
  EXPECT_EQ(UploadedCount(p), 20);
  // Held by reference because indices shift once the list is pruned.
  eng::Ref<GameObject> off = p.manager->balls[3];
  eng::Ref<GameObject> gone = p.manager->balls[7];
  off->SetActive(false);
  scene().Destroy(gone.get());
  engine.Step();
  EXPECT_EQ(p.manager->balls.size(), 18u);
  EXPECT_EQ(UploadedCount(p), 18);
  for (auto& b : p.manager->balls) {
    EXPECT_FALSE(b == off);
    EXPECT_FALSE(b == gone);
  }
  for (auto& b : p.manager->balls) b->SetActive(false);
  engine.Step();
  EXPECT_TRUE(p.manager->balls.empty());
  // An emptied field must overwrite the old count with 0; otherwise the shader would go on drawing
  // the last balls. The block itself stays, so this is not -1.
  EXPECT_EQ(UploadedCount(p), 0);
}

TEST_F(CreamFieldTest, BallPushedOffTheLegShrinksFastAndSwitchesOff) {
  Floor();
  MakeRazor();
  Piece p = MakePiece(Vec3(0.f));
  engine.Step();
  eng::Ref<GameObject> pushed = p.manager->balls[0];
  eng::Ref<GameObject> shrinking = p.manager->balls[1];
  // Any drag above 0.05 says a shrink is under way, and the manager must not start a second one on
  // that ball.
  Body(shrinking)->SetAngularDrag(0.07f);  // the razor already started its shrink
  // Both balls land far outside the floor's half width of 3, on opposite sides, so no leg surface
  // lies below them.
  pushed->transform().SetPosition(Vec3(50.f, 0.1f, 1.f));
  shrinking->transform().SetPosition(Vec3(-50.f, 0.1f, 1.f));
  engine.Step(13);  // 0.26 s
  const float mid = Body(pushed)->angularDrag();
  EXPECT_GT(mid, 0.05f);
  EXPECT_LT(mid, 0.1f);
  EXPECT_TRUE(pushed->activeSelf());
  // 26 frames in all are 0.52 s, just past the 0.5 s shrink.
  engine.Step(13);  // past 0.5 s
  EXPECT_FALSE(pushed->activeSelf());
  EXPECT_GT(Body(pushed)->angularDrag(), 0.09f);
  // The ball whose shrink had begun is left to the razor's own shrink and switch-off.
  EXPECT_TRUE(shrinking->activeSelf());
  EXPECT_EQ(Body(shrinking)->angularDrag(), 0.07f);
  engine.Step();
  // Only the pushed ball leaves the list, 20 - 1; the other is still active and so still counted.
  EXPECT_EQ(p.manager->balls.size(), 19u);
}

TEST_F(CreamFieldTest, UploadsOffsetsFromTheCreationPositionOnTheLegSurface) {
  const float top = 0.05f;
  Floor(top);
  MakeRazor();
  Piece p = MakePiece(Vec3(0.5f, 0.f, 2.f));
  engine.Step();
  // Offsets are taken from this stored position, not from the manager's current one. The generator
  // is the manager's sibling, so moving the manager below leaves the balls where they are.
  const Vec3 created = p.manager->initialPosition;
  EXPECT_EQ(created, Vec3(0.5f, 0.f, 2.f));
  // The manager moves after creation: offsets still count from where it was created.
  p.manager->transform().Translate(Vec3(0.3f, 0.2f, -0.4f));
  eng::Rigidbody* half = Body(p.manager->balls[2]);
  // Halfway from 0.05 to 0.1, giving a size factor of (0.1 - 0.075) / 0.05 = 0.5. The 0.1 set on
  // ball 4 gives 0.
  half->SetAngularDrag(0.075f);
  Body(p.manager->balls[4])->SetAngularDrag(0.1f);
  eng::Ref<GameObject> off = p.manager->balls[5];
  off->transform().SetPosition(Vec3(30.f, 0.7f, 3.f));  // pushed off: its own height
  engine.Step();
  const auto& balls = p.manager->balls;
  ASSERT_EQ(balls.size(), 20u);
  const eng::MaterialPropertyBlock* block = p.renderer->propertyBlock();
  ASSERT_NE(block, nullptr);
  auto pos = block->GetVectorArray(eng::Shader::PropertyToID("_ParticlesPos"));
  auto size = block->GetFloatArray(eng::Shader::PropertyToID("_ParticlesSize"));
  // The arrays keep a fixed length of 256 whatever the field holds; _NumParticles says how many
  // entries count.
  ASSERT_EQ(pos.size(), 256u);
  ASSERT_EQ(size.size(), 256u);
  EXPECT_EQ(UploadedCount(p), 20);
  for (size_t i = 0; i < balls.size(); ++i) {
    const Vec3 b = balls[i]->transform().position();
    // A ball over the leg is uploaded at the surface height, 0.05 here, whatever its own y; ball 5
    // has no surface below it and keeps its own height.
    const float y = balls[i] == off ? b.y : top;
    EXPECT_NEAR(pos[i].x, b.x - created.x, 1e-4f) << i;
    EXPECT_NEAR(pos[i].y, y - created.y, 1e-4f) << i;
    EXPECT_NEAR(pos[i].z, b.z - created.z, 1e-4f) << i;
    EXPECT_EQ(pos[i].w, 0.f);
    const float s = balls[i]->transform().localScale().x;
    // Drag is read after the step, so a ball whose shrink began in that step is still compared
    // with its current value.
    const float d = Body(balls[i])->angularDrag();
    EXPECT_NEAR(size[i], (0.1f - d) / 0.05f * s, 1e-5f) << i;
  }
  EXPECT_NEAR(size[2], 0.5f * balls[2]->transform().localScale().x, 1e-5f);
  EXPECT_NEAR(size[4], 0.f, 1e-6f);
  EXPECT_GT(size[0], 0.15f);
  // Entries past the count were never written.
  for (size_t i = balls.size(); i < 256; ++i) {
    EXPECT_EQ(pos[i], eng::Vec4(0.f));
    EXPECT_EQ(size[i], 0.f);
  }
}

// Surface rays are remembered while nothing moves: a moved leg surface or ball is seen at once.
TEST_F(CreamFieldTest, UploadAndHairsFollowAMovedLegSurfaceAndAMovedBall) {
  GameObject* floor = Floor(0.05f);
  MakeRazor();
  Piece p = MakePiece(Vec3(0.5f, 0.f, 2.f));
  const int kPos = eng::Shader::PropertyToID("_ParticlesPos");
  auto uploadedY = [&](size_t i) {
    // The upload holds offsets, so the creation height is added back to compare world heights.
    return p.renderer->propertyBlock()->GetVectorArray(kPos)[i].y + p.manager->initialPosition.y;
  };
  // Several still frames come first, so the later checks start from remembered rays.
  engine.Step(3);
  ASSERT_EQ(p.manager->balls.size(), 20u);
  for (size_t i = 0; i < 20; ++i) EXPECT_NEAR(uploadedY(i), 0.05f, 1e-4f) << i;

  floor->transform().Translate(Vec3(0.f, 0.12f, 0.f));  // the leg rises
  engine.Step();
  // The surface rose from 0.05 to 0.05 + 0.12 = 0.17, and one step is enough for every ball to
  // show it.
  for (size_t i = 0; i < 20; ++i) EXPECT_NEAR(uploadedY(i), 0.17f, 1e-4f) << i;
  // The hair meshes close in on the new height too.
  Hair* hair = p.manager->hairs[0].get();
  ASSERT_NE(hair, nullptr);
  const float before = hair->mesh->transform().position().y;
  engine.Step(30);
  EXPECT_GT(hair->mesh->transform().position().y, before);

  eng::Ref<GameObject> moved = p.manager->balls[7];
  moved->transform().SetPosition(Vec3(40.f, 0.9f, 3.f));  // off the leg: its own height
  engine.Step();
  // One frame is too short for the off-leg shrink to switch the ball off, so index 7 must still be
  // the same ball.
  ASSERT_EQ(p.manager->balls[7], moved);
  EXPECT_NEAR(uploadedY(7), 0.9f, 1e-4f);
  // The neighbour did not move and must keep the surface height.
  EXPECT_NEAR(uploadedY(6), 0.17f, 1e-4f);
}

// A field of more balls than the upload holds (the layout stops at 256; here more were added by
// hand) sends its first 256, in child order, and says 256.
TEST_F(CreamFieldTest, AFieldOfMoreThan256BallsUploadsItsFirst256) {
  Floor();
  MakeRazor();
  Piece p = MakePiece(Vec3(0.f), 16, 15);  // 240 balls
  for (int i = 0; i < 60; ++i)
    scene().Instantiate(CreamBallTemplate, Vec3(-1.f + 0.03f * i, 0.1f, 6.f), eng::Identity(),
                        &p.generator->transform());
  engine.Step();
  const auto& balls = p.manager->balls;
  // 240 laid out plus 60 added before the first step, when the manager collects the generator's
  // children.
  ASSERT_EQ(balls.size(), 300u);
  EXPECT_EQ(UploadedCount(p), 256);
  const eng::MaterialPropertyBlock* block = p.renderer->propertyBlock();
  ASSERT_NE(block, nullptr);
  auto pos = block->GetVectorArray(eng::Shader::PropertyToID("_ParticlesPos"));
  auto size = block->GetFloatArray(eng::Shader::PropertyToID("_ParticlesSize"));
  ASSERT_EQ(pos.size(), 256u);
  ASSERT_EQ(size.size(), 256u);
  const Vec3 m = p.manager->transform().position();
  // The first, a middle and the last entry that fits; a wrong order or an early cut would show at
  // one of them.
  for (size_t i : {size_t{0}, size_t{128}, size_t{255}}) {
    const Vec3 b = balls[i]->transform().position();
    EXPECT_NEAR(pos[i].x, b.x - m.x, 1e-4f) << i;
    EXPECT_NEAR(pos[i].z, b.z - m.z, 1e-4f) << i;
    EXPECT_GT(size[i], 0.f) << i;
  }
}

TEST_F(CreamFieldTest, FreshFieldUploadsZeroUntilItsFirstFrameAndWithdrawsWhenInactive) {
  Floor();
  MakeRazor();
  Piece p = MakePiece(Vec3(0.f));
  // The block exists as soon as the piece is built, holding a count of 0 rather than being absent.
  EXPECT_EQ(UploadedCount(p), 0);
  engine.Step();
  EXPECT_EQ(UploadedCount(p), 20);
  p.manager->gameObject().SetActive(false);
  // Deactivation removes the block altogether, unlike a field that merely ran out of balls.
  EXPECT_FALSE(p.renderer->HasPropertyBlock());
  EXPECT_EQ(p.manager->_materialPropertyBlock, nullptr);
}

TEST_F(CreamFieldTest, FieldWithoutHairsDoesNoFrameWork) {
  Floor();
  MakeRazor();
  Piece p = MakePiece(Vec3(0.f), 5, 4, 0.f);
  engine.Step(3);
  EXPECT_EQ(p.manager->hairCount, 0);
  // With no hairs the count stays at its initial 0 through three frames, although the field was
  // laid out for 20 balls.
  EXPECT_EQ(UploadedCount(p), 0);
}

TEST_F(CreamFieldTest, RazorDestroyedStopsTheBallPassButKeepsUploading) {
  Floor();
  Razor* razor = MakeRazor();
  Piece p = MakePiece(Vec3(0.f));
  engine.Step();
  razor->Destroy();
  // Lets the razor's destruction take effect before the balls are disturbed.
  engine.Step();
  p.manager->balls[0]->SetActive(false);
  p.manager->balls[1]->transform().SetPosition(Vec3(40.f, 0.f, 0.f));  // no shrink without razor
  engine.Step(30);
  EXPECT_EQ(UploadedCount(p), 19);
  // Pruning the switched-off ball moves the next one to index 0, so this looks at the ball sent to
  // x 40. After 30 frames, 0.6 s, a shrink would have finished.
  EXPECT_TRUE(p.manager->balls[0]->activeSelf());
  EXPECT_EQ(Body(p.manager->balls[0])->angularDrag(), 0.05f);
}

TEST_F(CreamFieldTest, FrameUpkeepAndUploadAllocateNothing) {
  Floor();
  Razor* razor = MakeRazor(Vec3(0.f, 0.f, 2.f));
  Piece p = MakePiece(Vec3(0.f), 8, 30);  // 240 balls
  engine.Step();
  razor->RazorDown.Raise();  // free balls, some frozen behind the razor each frame
  // Warm-up frames: whatever is allocated on first use happens before counting starts.
  engine.Step(5);
  ASSERT_EQ(p.manager->balls.size(), 240u);
  const auto before = eng::test_support::AllocationCount();
  // Update is called directly, so the count covers the manager's own work and not the engine's
  // physics or scene loop.
  for (int i = 0; i < 50; ++i) p.manager->Update();
  EXPECT_EQ(eng::test_support::AllocationCount() - before, 0u);
  EXPECT_EQ(UploadedCount(p), 240);
}

// Hairs.

TEST_F(CreamFieldTest, HairMeshesCloseAFifthOfTheGapPerSecondTowardTheSurface) {
  const float top = -0.1f;
  Floor(top);
  MakeRazor();
  Piece p = MakePiece(Vec3(0.f));
  engine.Step();
  Hair* h = p.manager->hairs[0].get();
  ASSERT_NE(h, nullptr);
  eng::Transform& mesh = h->mesh->transform();
  for (int frame = 0; frame < 3; ++frame) {
    const Vec3 before = mesh.position();
    // The mesh heads for the point on the surface at the hair's x and z, not for the hair itself.
    // Both are sampled before the step that uses them.
    const Vec3 target(h->transform().position().x, top, h->transform().position().z);
    engine.Step();
    // Each frame closes 0.02 * 5 = 0.1 of the remaining gap, so a gap of 1 becomes 0.9, then 0.81:
    // the mesh slows down as it nears the surface.
    const Vec3 expected = before + (target - before) * (0.02f * 5.f);
    EXPECT_NEAR(mesh.position().x, expected.x, 1e-5f);
    EXPECT_NEAR(mesh.position().y, expected.y, 1e-5f);
    EXPECT_NEAR(mesh.position().z, expected.z, 1e-5f);
    EXPECT_LT(eng::Angle(mesh.rotation(), h->transform().rotation()), 0.01f);
  }
  // Over no surface the mesh stays where it is.
  h->transform().SetPosition(Vec3(60.f, 0.f, 0.f));
  const Vec3 still = mesh.position();
  engine.Step(5);
  EXPECT_EQ(mesh.position(), still);
}

TEST_F(CreamFieldTest, HairsPopInOnAppear) {
  Floor();
  MakeRazor();
  Piece p = MakePiece(Vec3(0.f));
  engine.Step();
  Hair* h = p.manager->hairs[0].get();
  // Meshes stay at zero scale until the leg announces that it has appeared.
  EXPECT_EQ(h->mesh->transform().localScale(), Vec3(0.f));
  p.leg->LegAppeared();
  engine.Step(10);
  const Vec3 mid = h->mesh->transform().localScale();
  EXPECT_GT(mid.y, 0.f);
  // 30 frames, 0.6 s, since the appearance; by now each mesh must have its full scale.
  engine.Step(20);
  for (auto& ref : p.manager->hairs) {
    const Vec3 s = ref->mesh->transform().localScale();
    EXPECT_NEAR(s.x, 0.07f, 1e-5f);
    EXPECT_NEAR(s.y, 0.15f, 1e-5f);
    EXPECT_NEAR(s.z, 0.07f, 1e-5f);
  }
}

TEST_F(CreamFieldTest, HairFallsOnceOnTheRazorsTouchAndIsGoneASecondLater) {
  Floor();
  MakeRazor();
  Piece p = MakePiece(Vec3(0.f));
  engine.Step();
  p.leg->LegAppeared();
  // Lets the pop-in finish, so that any later change of scale comes from the fall.
  engine.Step(30);
  eng::Ref<Hair> hair = p.manager->hairs[0];
  eng::Ref<GameObject> mesh = hair->mesh;
  GameObject* other = scene().CreateObject("Other");
  GameObject* blade = scene().CreateObject("Blade");
  blade->SetTag("Razor");
  // The collision is made by hand and passed straight to the hair; only the tag of the touching
  // object differs between the two calls.
  eng::Collision c;
  c.gameObject = other;
  hair->OnCollisionEnter(c);
  EXPECT_FALSE(hair->fell);
  c.gameObject = blade;
  hair->OnCollisionEnter(c);
  EXPECT_TRUE(hair->fell);
  // The hair stops counting at the touch, long before its object is destroyed.
  EXPECT_EQ(p.manager->RemainingHairs(), p.manager->hairCount - 1);
  hair->OnCollisionEnter(c);  // a second touch changes nothing
  engine.Step(25);
  ASSERT_TRUE(mesh);
  EXPECT_LT(mesh->transform().localScale().y, 0.15f);
  engine.Step(30);
  EXPECT_FALSE(mesh);
  EXPECT_FALSE(hair);
  // Destroyed hairs keep their slot as an empty reference; RemainingHairs skips them, so the list
  // still matches hairCount.
  EXPECT_EQ(p.manager->hairs.size(), static_cast<size_t>(p.manager->hairCount));
  EXPECT_EQ(p.manager->RemainingHairs(), p.manager->hairCount - 1);
}

// A knocked hair shrinks and goes over the fall time, whatever the appear time is.
TEST_F(CreamFieldTest, AKnockedHairGoesAfterTheFallTimeNotTheAppearTime) {
  // Tuning is shared by the whole process, so the values are copied before they are changed.
  const TuningValues saved = Tuning();
  // Ten times shorter than the fall: a hair that used this time by mistake would be gone well
  // before the check at 1.5 s.
  MutableTuning().legs.hairAppearSeconds = 0.2f;
  MutableTuning().legs.hairFallSeconds = 2.f;
  Floor();
  MakeRazor();
  Piece p = MakePiece(Vec3(0.f));
  engine.Step();
  p.leg->LegAppeared();
  engine.Step(30);
  eng::Ref<Hair> hair = p.manager->hairs[0];
  eng::Ref<GameObject> mesh = hair->mesh;
  GameObject* blade = scene().CreateObject("Blade");
  blade->SetTag("Razor");
  eng::Collision c;
  c.gameObject = blade;
  hair->OnCollisionEnter(c);
  engine.Step(75);  // 1.5 s
  EXPECT_TRUE(hair);
  ASSERT_TRUE(mesh);
  const float shrinking = mesh->transform().localScale().y;
  EXPECT_GT(shrinking, 0.f);
  EXPECT_LT(shrinking, 0.15f);
  engine.Step(30);  // 2.1 s
  EXPECT_FALSE(mesh);
  EXPECT_FALSE(hair);
  MutableTuning() = saved;
}

TEST_F(CreamFieldTest, RazorHeadTouchingAHairThroughPhysicsKnocksItOff) {
  Floor();
  // Parks the real razor far away, so that only the driven box can knock the hair.
  MakeRazor(Vec3(0.f, 0.f, -30.f));
  Piece p = MakePiece(Vec3(0.f));
  engine.Step(200);  // long enough for resting bodies to fall asleep
  Hair* h = p.manager->hairs[0].get();
  // The first hair stands on ball 1, not ball 0, because the outer balls of a row carry none.
  EXPECT_EQ(h->transform().position().y, p.manager->balls[1]->transform().position().y);
  // A driven box tagged "Razor" on the razor's layer sweeps through the hair.
  GameObject* head = scene().CreateObject("Head");
  head->SetTag("Razor");
  head->SetLayer(kRazorLayer);
  const Vec3 at = h->transform().position();
  head->transform().SetPosition(at + Vec3(0.f, 0.f, -1.f));
  auto* body = head->AddComponent<eng::Rigidbody>();
  // A kinematic body moved with MovePosition is swept by the physics step, so the contact reaches
  // the hair through the engine's own callbacks.
  body->SetIsKinematic(true);
  head->AddComponent<eng::BoxCollider>()->SetSize(Vec3(0.3f, 0.3f, 0.3f));
  for (int i = 1; i <= 20 && !h->fell; ++i) {
    // Moves 0.1 per frame from 1 unit before the hair to 1 unit past it. The centre meets the hair
    // at i = 10, and the box, 0.15 deep each way, a little earlier.
    body->MovePosition(at + Vec3(0.f, 0.f, -1.f + 0.1f * static_cast<float>(i)));
    engine.Step();
  }
  EXPECT_TRUE(h->fell);
}

// The judgement.

struct JudgeCase {
  // Destroyed hairs are part of those not standing, so standing + destroyed must not exceed hairs.
  int hairs, standing, destroyed;
  bool positive;
};

TEST_F(CreamFieldTest, JudgementIsPositiveWhenFewerThanHalfTheHairsStand) {
  // Exactly half is not enough: 4 of 10 standing is positive, 5 of 10 is not, and 1 of 3 passes
  // because 1 is below 1.5. With no hairs, 0 is not below 0, so the result is negative.
  const JudgeCase cases[] = {
      {10, 4, 0, true}, {10, 5, 0, false}, {10, 4, 3, true}, {10, 5, 5, false}, {1, 0, 0, true},
      {1, 1, 0, false}, {1, 0, 1, true},   {0, 0, 0, false}, {3, 1, 0, true},   {3, 2, 0, false},
  };
  GameObject* rmObj = scene().CreateObject("Reactions");
  auto* reactions = rmObj->AddComponent<ReactionsManager>();
  GameObject* pop = scene().CreateObject("Positive");
  // Starts at zero scale, so any scale above zero shows that the positive reaction played.
  pop->transform().SetLocalScale(Vec3(0.f));
  reactions->positives = {&pop->transform()};
  for (const JudgeCase& c : cases) {
    GameObject* o = scene().CreateObject("Field");
    auto* m = o->AddComponent<CreamManager>();
    WirePiece(*o, {nullptr, nullptr, reactions});
    engine.Step();  // its start collects an empty field; the hairs are handed over below
    for (int i = 0; i < c.hairs; ++i) {
      GameObject* ho = scene().CreateObject("Hair");
      Hair* h = ho->AddComponent<Hair>();
      // The first `standing` hairs stand; of the others, `destroyed` are gone, the rest fell.
      h->fell = i >= c.standing;
      m->hairs.emplace_back(h);
      // For 10 hairs, 4 standing and 3 destroyed, indices 0 to 3 stand, 4 to 6 are destroyed and 7
      // to 9 have fallen but still exist.
      if (i >= c.standing && i < c.standing + c.destroyed) scene().Destroy(ho);
    }
    // Set by hand because the manager's own start found no hairs to count.
    m->hairCount = c.hairs;
    engine.Step();  // frees the destroyed hairs
    pop->transform().SetLocalScale(Vec3(0.f));
    reactions->negativeOn = false;
    // The counter runs on across the cases, so only its increase is compared.
    const int negativesBefore = reactions->negativeCount;
    m->RazorReachedEndOfLeg();
    engine.Step(5);
    EXPECT_EQ(reactions->negativeCount - negativesBefore, c.positive ? 0 : 1)
        << c.hairs << " hairs, " << c.standing << " standing";
    EXPECT_EQ(pop->transform().localScale().x > 0.f, c.positive)
        << c.hairs << " hairs, " << c.standing << " standing";
    // Ends the pop-up's tween; left running, it could raise the scale again during the next case.
    eng::KillTarget(pop->transform());
  }
}

// The leg's dressing and hurt.

TEST_F(CreamFieldTest, LegMaterialsReplaceOnlyTheirSlots) {
  MakeRazor();
  Piece p = MakePiece(Vec3(0.f));
  GameObject* model = scene().CreateObject("Model", &p.root->transform());
  auto* skin = model->AddComponent<eng::SkinnedMeshRenderer>();
  auto a = eng::Material::Create(eng::ShaderKind::Lit, "a");
  auto b = eng::Material::Create(eng::ShaderKind::Lit, "b");
  auto c = eng::Material::Create(eng::ShaderKind::Lit, "c");
  // Three different materials, so that a write to the wrong slot cannot go unnoticed.
  skin->SetMaterials({a, b, c});
  p.leg->legMesh = skin;
  auto nails = eng::Material::Create(eng::ShaderKind::Lit, "nails");
  auto legMat = eng::Material::Create(eng::ShaderKind::Lit, "skin");
  p.leg->SetNailsMaterial(nails);
  p.leg->SetLegMaterial(legMat);
  ASSERT_EQ(skin->sharedMaterials().size(), 3u);
  // The skin goes into the first slot and the nails into the third; the middle one must survive
  // both calls.
  EXPECT_EQ(skin->sharedMaterials()[0], legMat);
  EXPECT_EQ(skin->sharedMaterials()[1], b);
  EXPECT_EQ(skin->sharedMaterials()[2], nails);
  auto cream = eng::Material::Create(CreamKind(), "cream");
  // This material goes to the cream manager's renderer, not to the leg's skinned mesh.
  p.leg->SetRaymarchMaterial(cream);
  EXPECT_EQ(p.renderer->sharedMaterial(), cream);
  EXPECT_EQ(p.manager->leg.get(), p.leg);
  EXPECT_EQ(p.leg->GetCreamManager(), p.manager);
}

}  // namespace
}  // namespace game
