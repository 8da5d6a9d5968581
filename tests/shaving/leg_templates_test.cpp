#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/level/level_generator.h"
#include "game/presentation/reactions_manager.h"
#include "game/scenes/cream_layers.h"
#include "game/scenes/leg_mesh.h"
#include "game/scenes/leg_templates.h"
#include "game/scenes/level_wiring.h"
#include "game/scenes/razor_template.h"
#include "game/scenes/shaving_materials.h"
#include "game/shaving/cream_generator.h"
#include "game/shaving/cream_manager.h"
#include "game/shaving/hair.h"
#include "game/shaving/leg.h"
#include "game/shaving/leg_end.h"
#include "game/shaving/obstacle.h"
#include "game/shaving/razor.h"
#include "game/shaving/sliding_hazard.h"
#include "game/tuning/piece_catalogue.h"
#include "game/tuning/tuning.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/io/analytics.h"
#include "platform/io/input_system.h"
#include "platform/io/scripted_input.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/skinned_mesh_renderer.h"

namespace game {
namespace {

using eng::GameObject;
using eng::Vec3;

// The parameter indexes both LegTemplates() and LegFields(), so entry i of one has to describe
// entry i of the other. The razor, root and leg are plain pointers into the scene that the engine
// holds, and are valid only while those objects stay in it.
class LegTemplatesTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    // The layer matrix is set through static functions, not through the engine that each test
    // builds. It is reset before the two configure calls so that settings from an earlier test
    // cannot carry over.
    eng::Physics::ResetLayerCollisionMatrix();
    ConfigureShavingPhysicsLayers();
    ConfigureCreamPhysicsLayers();
    // Seeding comes before the piece is instantiated, so a given template draws the same random
    // sequence on each run: 77, 78 or 79 for the three parameters.
    eng::Random::Global().Seed(77 + static_cast<uint64_t>(GetParam()));
    engine.SetScene(std::make_unique<eng::Scene>("legs"));
    razor = CreateRazor(scene(), Vec3(0.f, 0.f, -8.f));
    root = scene().Instantiate(LegTemplates()[static_cast<size_t>(GetParam())], Vec3(0.f, 0.f, 4.f),
                               eng::Identity());
    leg = root->GetComponent<Leg>();
    // Only the razor is handed over here; the test that counts reactions wires them in with a
    // second call.
    WirePiece(*root, {nullptr, razor, nullptr});
  }
  eng::Scene& scene() { return *engine.activeScene(); }

  eng::Engine engine;
  Razor* razor = nullptr;
  GameObject* root = nullptr;
  Leg* leg = nullptr;
};

TEST_P(LegTemplatesTest, FieldFitsTheCapacityAndLiesOnTheLeg) {
  ASSERT_NE(leg, nullptr);
  CreamManager* m = leg->GetCreamManager();
  ASSERT_NE(m, nullptr);
  const LegFieldTuning& f = Tuning().pieces.entries[GetParam()].field;
  engine.Step(10);
  EXPECT_EQ(m->balls.size(), static_cast<size_t>(f.xSize * f.zSize));
  EXPECT_LE(m->balls.size(), 256u);
  EXPECT_GT(m->hairCount, 5);
  // No ball starts off the leg: none has begun to shrink or been switched off.
  for (auto& b : m->balls) {
    EXPECT_TRUE(b->activeSelf());
    EXPECT_EQ(b->GetComponent<eng::Rigidbody>()->angularDrag(), 0.05f);
    // Inside the razor's reach across the leg, hairs included, and on the skin.
    EXPECT_LT(std::abs(b->transform().position().x),
              LegHalfWidth(b->transform().position().z - 4.f));
  }
  for (auto& h : m->hairs) EXPECT_LT(std::abs(h->transform().position().x), 0.55f);
  // The field ends before the end trigger.
  for (auto& b : m->balls) EXPECT_LT(b->transform().position().z, 4.f + kLegEndZ - 0.3f);
}

TEST_P(LegTemplatesTest, FreedCreamStaysOnTheLegUntilPushed) {
  engine.Step();
  CreamManager* m = leg->GetCreamManager();
  std::vector<Vec3> laid;
  for (auto& b : m->balls) laid.push_back(b->transform().position());
  // The event is raised by hand while the razor stays switched off at z = -8. The balls lose their
  // kinematic state with no blade near them, so any drift over the next 100 frames (two seconds)
  // comes from the field itself.
  razor->RazorDown.Raise();
  engine.Step(100);
  ASSERT_EQ(m->balls.size(), laid.size());
  // Balls are matched to their first positions by index, which relies on the list keeping its
  // order; the size check above keeps the indexing in range.
  for (size_t i = 0; i < laid.size(); ++i) {
    EXPECT_FALSE(m->balls[i]->GetComponent<eng::Rigidbody>()->isKinematic());
    EXPECT_LT(glm::length(m->balls[i]->transform().position() - laid[i]), 0.02f) << i;
    EXPECT_EQ(m->balls[i]->GetComponent<eng::Rigidbody>()->angularDrag(), 0.05f) << i;
  }
}

TEST_P(LegTemplatesTest, LiftedRazorClearsTheHazardsAndEndsTheLegOnce) {
  std::vector<Obstacle*> hazards;
  root->GetComponentsInChildren(hazards);
  std::vector<LegEnd*> ends;
  root->GetComponentsInChildren(ends);
  ASSERT_EQ(ends.size(), 1u);
  razor->SetActive(true);  // never pressed: it travels lifted
  const float past = ends[0]->transform().position().z + 1.f;
  // The frame limit, 2000 frames of 0.02 s or 40 s, ends the loop if the razor never arrives. The
  // assertion after it tells arrival from running out of frames.
  for (int i = 0; i < 2000 && razor->transform().position().z < past; ++i) engine.Step();
  ASSERT_GT(razor->transform().position().z, past);
  for (Obstacle* o : hazards) EXPECT_FALSE(o->triggered);
  EXPECT_TRUE(ends[0]->razorReachedEndOfLeg);
}

TEST_P(LegTemplatesTest, PressedRazorHurtsOnEveryHazard) {
  std::vector<Obstacle*> hazards;
  root->GetComponentsInChildren(hazards);
  auto* reactions = scene().CreateObject("Reactions")->AddComponent<ReactionsManager>();
  WirePiece(*root, {nullptr, nullptr, reactions});  // the razor is already wired
  // Sliders held on the razor's line: where a swing is at the moment is a matter of timing.
  const float reach = Tuning().legs.sliderReach;
  MutableTuning().legs.sliderReach = 0.f;
  engine.System<eng::InputSystem>().Scripted().SetPointer(true, eng::Vec2(270.f, 480.f));
  razor->SetActive(true);
  const float past = 4.f + kLegEndZ + 1.f;
  for (int i = 0; i < 2000 && razor->transform().position().z < past; ++i) engine.Step();
  MutableTuning().legs.sliderReach = reach;
  ASSERT_GT(razor->transform().position().z, past);
  for (Obstacle* o : hazards) EXPECT_TRUE(o->triggered);
  // One negative reaction per hazard and none from the judgement: a razor held down over the
  // whole leg reaches enough of its hairs.
  EXPECT_EQ(reactions->negativeCount, static_cast<int>(hazards.size()));
  CreamManager* m = leg->GetCreamManager();
  EXPECT_LT(m->RemainingHairs() * 2, m->hairCount);
}

TEST_P(LegTemplatesTest, PieceCarriesItsTriggersAndReferences) {
  std::vector<eng::BoxCollider*> rootBoxes;
  // This looks at the root alone, so the boxes of the hazards and the leg end are not counted. The
  // single box found is the trigger that tells when a leg has been passed.
  root->GetComponents(rootBoxes);
  ASSERT_EQ(rootBoxes.size(), 1u);
  EXPECT_TRUE(rootBoxes[0]->isTrigger());
  ASSERT_NE(leg->legMesh.get(), nullptr);
  // The leg mesh has three submeshes, for skin, shorts and nails, and each needs a material slot
  // of its own.
  EXPECT_GE(leg->legMesh->sharedMaterials().size(), 3u);
  ASSERT_NE(leg->legAnimator.get(), nullptr);
  GameObject* surface = &root->transform().Find("Surface")->gameObject();
  // The ray test below looks only at layer 11 (mask 1u << 11), so a surface on another layer would
  // not be found.
  EXPECT_EQ(surface->layer(), 11);
  std::vector<LegEnd*> ends;
  root->GetComponentsInChildren(ends);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0]->creamManager.get(), leg->GetCreamManager());
  EXPECT_TRUE(ends[0]->GetComponent<eng::BoxCollider>()->isTrigger());
  std::vector<Obstacle*> hazards;
  root->GetComponentsInChildren(hazards);
  for (Obstacle* o : hazards) {
    EXPECT_EQ(o->leg.get(), leg);
    EXPECT_TRUE(o->GetComponent<eng::BoxCollider>()->isTrigger());
  }
  // The generator sits directly under the root.
  std::vector<CreamGenerator*> gens;
  root->GetComponentsInChildren(gens);
  ASSERT_EQ(gens.size(), 1u);
  EXPECT_EQ(gens[0]->transform().parent(), &root->transform());
}

TEST_P(LegTemplatesTest, SurfaceRayFindsTheSkinUnderTheField) {
  engine.Step();
  eng::RaycastHit hit;
  // Distances along the leg, shifted by 4 for the world. Each ray starts at y = 2 and may go 10
  // units down, to y = -8.
  for (float z : {0.6f, 3.f, 6.f}) {
    ASSERT_TRUE(
        eng::Physics::Raycast(Vec3(0.f, 2.f, 4.f + z), Vec3(0.f, -1.f, 0.f), hit, 10.f, 1u << 11))
        << z;
    EXPECT_NEAR(hit.point.y, LegTopY(z), 0.03f) << z;
    // A unit normal with y above 0.9 leans less than about 26 degrees from straight up.
    EXPECT_GT(hit.normal.y, 0.9f);
  }
}

TEST_P(LegTemplatesTest, AppearEventPopsTheHairsInAndOuchPlays) {
  engine.Step();
  CreamManager* m = leg->GetCreamManager();
  ASSERT_GT(m->hairs.size(), 0u);
  // The first frame has already set the hairs to scale zero, the state from which they pop in.
  EXPECT_EQ(m->hairs[0]->mesh->transform().localScale(), Vec3(0.f));
  engine.Step(60);  // the appear animation (0.45 s) and the hairs' pop (0.5 s)
  for (auto& h : m->hairs) EXPECT_NEAR(h->mesh->transform().localScale().y, 0.15f, 1e-4f);
  EXPECT_TRUE(leg->legAnimator->IsInState("Idle"));
  // Ouch has to leave Idle within two frames and come back to it by itself within the next thirty
  // (0.6 s), since nothing else is called in between.
  leg->Ouch();
  engine.Step(2);
  EXPECT_TRUE(leg->legAnimator->IsInState("Ouch"));
  engine.Step(30);
  EXPECT_TRUE(leg->legAnimator->IsInState("Idle"));
}

TEST_P(LegTemplatesTest, ShadowLiesUnderTheLegAndReachesPastItsOutline) {
  engine.Step(60);  // the appear animation has set the leg down
  eng::Transform* model = root->transform().Find("Model");
  ASSERT_NE(model, nullptr);
  eng::Transform* shade = model->Find("Shadow");
  ASSERT_NE(shade, nullptr);
  auto* renderer = shade->gameObject().GetComponent<eng::MeshRenderer>();
  ASSERT_NE(renderer, nullptr);
  EXPECT_EQ(renderer->sharedMaterial(), LegShadowMaterial());
  // Below every point of the leg, so it never darkens the skin from in front, and wider and
  // longer than the leg, so it shows round it.
  const eng::Bounds s = renderer->bounds(), l = leg->legMesh->bounds();
  // The top of the shadow has to fall in a band 0.1 deep just under the leg: with the lowest point
  // of the leg at -0.4, it must lie between -0.5 and -0.4.
  EXPECT_LT(s.max().y, l.min().y);
  EXPECT_GT(s.max().y, l.min().y - 0.1f) << "the leg floats over its shadow";
  EXPECT_LT(s.min().x, l.min().x - 0.3f);
  EXPECT_GT(s.max().x, l.max().x + 0.3f);
  EXPECT_LT(s.min().z, l.min().z);
  EXPECT_GT(s.max().z, l.max().z);
}

INSTANTIATE_TEST_SUITE_P(EveryLeg, LegTemplatesTest, ::testing::Range(0, kPieceEntries));

// The rim of the shadow fades out entirely (no hard edge anywhere round it) and the shadow is
// fully dark under the middle of the leg, for the spreads the pieces use and one too small.
TEST(LegShadowMesh, FadesOutAtItsRimAndIsDarkUnderTheLeg) {
  for (float spread : {1.6f, 1.35f, 0.5f}) {
    SCOPED_TRACE(spread);
    const auto mesh = MakeLegShadowMesh(spread);
    const auto& v = mesh->vertices();
    const auto& uv = mesh->uv();
    // The shadow is a single submesh, so index 0 holds all the triangles that the edge count
    // needs.
    const auto& tris = mesh->triangles(0);
    ASSERT_EQ(uv.size(), v.size());
    ASSERT_FALSE(tris.empty());
    // The rim: the edges only one triangle uses.
    std::map<std::pair<uint32_t, uint32_t>, int> edges;
    for (size_t i = 0; i + 2 < tris.size(); i += 3)
      for (size_t k = 0; k < 3; ++k) {
        const uint32_t a = tris[i + k], b = tris[i + (k + 1) % 3];
        // The smaller index goes first, so both directions of an edge share one key. Triangles (0,
        // 1, 2) and (2, 1, 3) both count towards (1, 2), which reaches 2 and is therefore not on
        // the rim.
        ++edges[{std::min(a, b), std::max(a, b)}];
      }
    int rim = 0;
    for (const auto& [e, uses] : edges)
      if (uses == 1) {
        ++rim;
        // The second texture coordinate runs from 0, fully dark, to 1, fully faded.
        EXPECT_GT(uv[e.first].y, 0.9999f) << v[e.first].x << ", " << v[e.first].z;
        EXPECT_GT(uv[e.second].y, 0.9999f) << v[e.second].x << ", " << v[e.second].z;
      }
    EXPECT_GT(rim, 40);
    int under = 0;
    float reach = 0.f, z0 = 1e9f, z1 = -1e9f;
    for (size_t i = 0; i < v.size(); ++i) {
      EXPECT_EQ(v[i].y, 0.f);
      EXPECT_GE(uv[i].y, 0.f);
      EXPECT_LE(uv[i].y, 1.f);
      // The extent along z is taken before the skip below, so it covers the vertices beyond the
      // shorts and the ankle too.
      z0 = std::min(z0, v[i].z);
      z1 = std::max(z1, v[i].z);
      if (v[i].z < kLegStartZ + 0.5f || v[i].z > kLegAnkleZ) continue;
      // Distance from the centre line in half widths of the leg: 0 in the middle, 1 on the
      // outline, 1.6 at the rim for a spread of 1.6.
      const float across = std::abs(v[i].x) / LegHalfWidth(v[i].z);
      reach = std::max(reach, across);
      if (across < 0.5f) {
        ++under;
        EXPECT_EQ(uv[i].y, 0.f) << v[i].x << ", " << v[i].z;
      }
    }
    // Makes sure the darkness check above really ran on a good number of vertices.
    EXPECT_GT(under, 40);
    // Past the shorts and the heel (about z = 8.4), and as far to the sides as asked.
    EXPECT_LT(z0, kLegStartZ - 0.3f);
    EXPECT_GT(z1, 8.6f);
    // The spread of 0.5 is narrower than the leg itself, so the reach is compared only for spreads
    // above 1.
    if (spread > 1.f) {
      EXPECT_NEAR(reach, spread, 1e-3f);
    }
  }
}

TEST(LegPassed, LegDestroyerEnteringTheRootTriggerHandsThePieceToTheGenerator) {
  eng::Physics::ResetLayerCollisionMatrix();
  ConfigureShavingPhysicsLayers();
  ConfigureCreamPhysicsLayers();
  eng::AnalyticsCapture analytics;
  eng::Engine engine;
  eng::Scene& scene = engine.SetScene(std::make_unique<eng::Scene>("course"));
  Razor* razor = CreateRazor(scene, Vec3(0.f, 0.f, -8.f));
  auto* gen = scene.CreateObject("LevelGenerator")->AddComponent<LevelGenerator>();
  WireGenerator(*gen, razor, nullptr);
  gen->legPrefabs = {LevelGenerator::LegChoice{LegLongTemplate}};
  gen->rayMarchMaterials = CreamMaterials();
  gen->nailsMaterials = NailMaterials();
  gen->legMaterials = SkinMaterials();
  engine.Step();  // the level start lays two legs
  std::vector<Leg*> legs = scene.FindObjectsOfType<Leg>();
  ASSERT_EQ(legs.size(), 2u);
  ASSERT_EQ(gen->count, 2);
  eng::Ref<GameObject> first = &legs[0]->gameObject();
  const float passZ = first->transform().position().z + kLegPassedZ;

  // Something else crossing the root trigger is ignored; the destroyer is not.
  auto sweep = [&](const char* tag) {
    GameObject* mover = scene.CreateObject("Mover");
    mover->SetTag(tag);
    mover->transform().SetPosition(Vec3(0.f, 0.5f, passZ - 2.f));
    auto* body = mover->AddComponent<eng::Rigidbody>();
    body->SetIsKinematic(true);
    mover->AddComponent<eng::BoxCollider>()->SetSize(Vec3(0.5f));
    for (int i = 1; i <= 20; ++i) {
      body->MovePosition(Vec3(0.f, 0.5f, passZ - 2.f + 0.2f * static_cast<float>(i)));
      engine.Step();
    }
    scene.Destroy(mover);
    engine.Step();
  };
  sweep("Untagged");
  EXPECT_TRUE(first);
  EXPECT_EQ(gen->count, 2);
  sweep("LegDestroyer");
  EXPECT_FALSE(first);
  EXPECT_EQ(gen->count, 3);
}

TEST(PieceCatalogue, EntriesAreNamedFitAndCoverOneTwoAndThreeStrips) {
  const std::vector<std::string>& names = PieceNames();
  ASSERT_EQ(names.size(), static_cast<size_t>(kPieceEntries));
  ASSERT_EQ(LegTemplates().size(), names.size());
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
  EXPECT_EQ(names[0], "long");
  EXPECT_EQ(names[1], "strips");
  EXPECT_EQ(names[2], "wide");
  std::set<int> strips;
  for (const PieceTuning& p : Tuning().pieces.entries) {
    EXPECT_LE(p.field.xSize * p.field.zSize, 256);
    strips.insert(p.field.strips);
  }
  EXPECT_EQ(strips, (std::set<int>{1, 2, 3}));
  eng::Engine engine;
  eng::Scene& scene = engine.SetScene(std::make_unique<eng::Scene>("names"));
  EXPECT_EQ(LegLongTemplate(scene)->name(), "LegLong");
  EXPECT_EQ(LegStripsTemplate(scene)->name(), "LegStrips");
  EXPECT_EQ(LegWideTemplate(scene)->name(), "LegWide");
  EXPECT_EQ(LegPieceTemplate(scene, PieceSlot("twinSliders"))->name(), "LegTwinSliders");
}

// What each day can draw: the catalogue's entries open on it and what they bring. Days 0 to 2
// draw only today's three legs; each later entry opens on its day and then mixes in.
TEST(PieceCatalogue, WhichKindsEachDayCanDraw) {
  // Of the entries open on the day: the hazard kinds, the strip counts, and whether a densely
  // haired field is among them.
  struct Kinds {
    std::set<HazardKind> hazards;
    std::set<int> strips;
    bool dense;
    bool operator==(const Kinds&) const = default;
  };
  const auto kindsOn = [](int day) {
    Kinds k{{}, {}, false};
    for (int slot : PieceSlotsOpenOn(day)) {
      const PieceTuning& p = Tuning().pieces.entries[slot];
      for (const PieceHazardTuning& h : p.hazards)
        if (h.kind != 0) k.hazards.insert(static_cast<HazardKind>(h.kind));
      k.strips.insert(p.field.strips);
      k.dense |= p.field.hairProbability >= 0.9f;
    }
    return k;
  };
  using H = HazardKind;
  const struct {
    int day;
    std::vector<std::string> open;
    Kinds kinds;
  } table[] = {
      {0, {"long", "strips", "wide"}, {{H::Bump}, {1, 2}, false}},
      {2, {"long", "strips", "wide"}, {{H::Bump}, {1, 2}, false}},
      {3, {"long", "strips", "wide", "slider"}, {{H::Bump, H::Slider}, {1, 2}, false}},
      {6,
       {"long", "strips", "wide", "slider", "plaster"},
       {{H::Bump, H::Slider, H::Plaster}, {1, 2}, false}},
      {9,
       {"long", "strips", "wide", "slider", "plaster", "triple"},
       {{H::Bump, H::Slider, H::Plaster}, {1, 2, 3}, false}},
      {12,
       {"long", "strips", "wide", "slider", "plaster", "triple"},
       {{H::Bump, H::Slider, H::Plaster}, {1, 2, 3}, false}},
      {15,
       {"long", "strips", "wide", "slider", "plaster", "triple", "hairy"},
       {{H::Bump, H::Slider, H::Plaster}, {1, 2, 3}, true}},
      {20,
       {"long", "strips", "wide", "slider", "plaster", "triple", "hairy"},
       {{H::Bump, H::Slider, H::Plaster}, {1, 2, 3}, true}},
      {24,
       {"long", "strips", "wide", "slider", "plaster", "triple", "hairy", "gauntlet"},
       {{H::Bump, H::Slider, H::Plaster}, {1, 2, 3}, true}},
      {40,
       {"long", "strips", "wide", "slider", "plaster", "triple", "hairy", "gauntlet",
        "twinSliders"},
       {{H::Bump, H::Slider, H::Plaster}, {1, 2, 3}, true}},
  };
  for (const auto& row : table) {
    std::vector<std::string> open;
    for (int slot : PieceSlotsOpenOn(row.day))
      open.push_back(PieceNames()[static_cast<size_t>(slot)]);
    EXPECT_EQ(open, row.open) << "day " << row.day;
    EXPECT_TRUE(kindsOn(row.day) == row.kinds) << "day " << row.day;
  }
  // Nothing new before day 3.
  for (int day = 0; day < 3; ++day) EXPECT_EQ(PieceSlotsOpenOn(day), (std::vector<int>{0, 1, 2}));
}

// A slider swings across the razor's line and back over one period, clearing the line at the
// ends of its swing, and stays on the leg's rounded top.
TEST(SlidingHazard, SwingsAcrossTheLegAndFollowsItsTop) {
  eng::Engine engine;
  eng::Scene& scene = engine.SetScene(std::make_unique<eng::Scene>("slider"));
  GameObject* root = LegPieceTemplate(scene, PieceSlot("slider"));
  ASSERT_NE(root, nullptr);
  SlidingHazard* slide = root->GetComponentInChildren<SlidingHazard>();
  ASSERT_NE(slide, nullptr);
  EXPECT_EQ(slide->GetComponent<Obstacle>()->kind, HazardKind::Slider);
  const TuningValues::Legs& legs = Tuning().legs;
  const float period = legs.sliderSeconds, reach = legs.sliderReach;
  const struct {
    float share;  // of the period
    float x;
  } cases[] = {{0.f, 0.f}, {0.25f, reach}, {0.5f, 0.f}, {0.75f, -reach}, {1.f, 0.f}};
  for (const auto& c : cases)
    EXPECT_NEAR(slide->XAt(c.share * period), c.x, 1e-4f) << c.share << " of a swing";
  // At the ends of its swing its trigger (half as wide as the razor's head) clears the razor's
  // own trigger on the line.
  const float half = slide->GetComponent<eng::BoxCollider>()->size().x * 0.5f;
  EXPECT_GT(reach - half, Tuning().razor.triggerSize.x * 0.5f);
  EXPECT_FLOAT_EQ(slide->YAt(0.f), slide->topY);
  EXPECT_LT(slide->YAt(reach), slide->topY);
  EXPECT_GT(slide->YAt(reach), slide->topY - slide->halfWidth);
  // It moves as time passes.
  const float x0 = slide->transform().localPosition().x;
  engine.Step(20);
  EXPECT_NE(slide->transform().localPosition().x, x0);
}

TEST(LegMesh, HasSkinShortsAndNailSlotsAndFacesOutward) {
  auto mesh = MakeLegMesh();
  ASSERT_EQ(mesh->subMeshCount(), 3);
  for (int s = 0; s < 3; ++s) EXPECT_FALSE(mesh->triangles(s).empty()) << s;
  // Thigh to foot along +Z, the foot standing up at the far end.
  const eng::Bounds b = mesh->bounds();
  EXPECT_LT(b.min().z, kLegStartZ + 0.01f);
  EXPECT_GT(b.max().z, kLegAnkleZ + 0.4f);
  EXPECT_GT(b.max().y, 0.8f);
  // The top of the shin faces up.
  const auto& v = mesh->vertices();
  const auto& n = mesh->normals();
  int up = 0, checked = 0;
  for (size_t i = 0; i < v.size(); ++i)
    if (v[i].z > 1.f && v[i].z < 6.f && std::abs(v[i].x) < 0.1f && v[i].y > -0.1f) {
      ++checked;
      up += n[i].y > 0.9f;
    }
  // Without this check an empty selection would pass the next line as 0 == 0.
  EXPECT_GT(checked, 0);
  EXPECT_EQ(up, checked);
}

}  // namespace
}  // namespace game
