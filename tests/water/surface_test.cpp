// RivuloSurface on a scene object: start-up, initialisation and its failures, mesh and collider,
// the frame step's mesh refresh, obstacles, and the log texts.
#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/physics/sphere_collider.h"
#include "platform/render/mesh.h"
#include "water_fixture.h"

using eng::LogCapture;
using eng::LogLevel;
using water_test::WaterScene;

TEST_F(WaterScene, StartUpBuildsGridsMeshAndThinCollider) {
  water::RivuloSurface* s = Surface(3, 2, 4, 2);
  ASSERT_TRUE(s->Initialized());
  EXPECT_FALSE(s->IsAwake());
  EXPECT_EQ(s->ResolutionXGhost(), 5);
  EXPECT_EQ(s->ResolutionZGhost(), 4);
  ASSERT_NE(s->Mesh_(), nullptr);
  EXPECT_EQ(s->MeshFilter()->sharedMesh().get(), s->Mesh_());
  EXPECT_EQ(s->Mesh_()->vertexCount(), 6);
  EXPECT_EQ(s->Mesh_()->triangles(), (std::vector<uint32_t>{0, 4, 1, 0, 3, 4, 1, 5, 2, 1, 4, 5}));
  EXPECT_EQ(s->Mesh_()->uv()[5], eng::Vec2(1, 1));
  auto* box = s->gameObject().GetComponent<eng::BoxCollider>();
  EXPECT_EQ(box->center(), eng::Vec3(2, 0, 1));
  EXPECT_EQ(box->size(), eng::Vec3(4, 0.01f, 2));
  EXPECT_EQ(s->Renderer(), s->gameObject().GetComponent<eng::MeshRenderer>());
}

TEST_F(WaterScene, StartUpWithoutAnEnabledDescriptorNeverSimulates) {
  for (bool attach : {false, true}) {
    eng::GameObject* go = scene->CreateObject(attach ? "Pond" : "Lake");
    go->AddComponent<eng::MeshFilter>();
    auto* s = go->AddComponent<water::RivuloSurface>();
    if (attach) s->Descriptor = std::make_shared<water::RivuloDescriptor>();  // never enabled
    LogCapture log;
    engine.Step(3);
    EXPECT_FALSE(s->Initialized());
    EXPECT_TRUE(log.Contains("Rivulo - (" + go->name() +
                                 ") cannot be initialized. No Descriptor is attached in that "
                                 "gameobject or could not be initialized.",
                             LogLevel::Error));
  }
}

TEST_F(WaterScene, InitializeWithoutDescriptorFails) {
  water::RivuloSurface* s = Surface(4, 4, 3, 3);
  s->Descriptor.reset();
  LogCapture log;
  EXPECT_FALSE(s->Initialize());
  EXPECT_FALSE(s->Initialized());
  EXPECT_TRUE(
      log.Contains("Rivulo - (Water) no descriptor attached: Cannot initialize", LogLevel::Error));
  EXPECT_FALSE(s->InitializeIfDescriptorChanged());
}

TEST_F(WaterScene, WithoutMeshFilterTheSurfaceDoesNotSimulate) {
  LogCapture log;
  water::RivuloSurface* s = Surface(4, 4, 3, 3, eng::Vec3(0.f), /*meshFilter=*/false);
  EXPECT_FALSE(s->Initialized());
  EXPECT_TRUE(log.Contains("Rivulo - (Water) no MeshFilter attached", LogLevel::Error));
  engine.Step(2);  // fixed and frame steps do nothing, and nothing crashes
  EXPECT_EQ(s->Mesh_(), nullptr);
}

// A re-initialise that fails keeps the surface's grid and flags together: nothing is read past
// the flag array of the new, smaller descriptor.
TEST_F(WaterScene, AFailedReinitialiseKeepsTheOldGridAndItsFlags) {
  water::RivuloSurface* s = Surface(20, 20, 19, 19);
  const water::FixedGridHandle before = s->FixedGrid();
  scene->Destroy(s->gameObject().GetComponent<eng::MeshFilter>());
  engine.Step(1);
  ASSERT_EQ(s->gameObject().GetComponent<eng::MeshFilter>(), nullptr);
  s->Descriptor = Descriptor(4, 4);
  LogCapture log;
  EXPECT_FALSE(s->Initialize());
  EXPECT_TRUE(log.Contains("no MeshFilter attached", LogLevel::Error));
  EXPECT_EQ(s->FixedGrid(), before);
  EXPECT_EQ(s->ResolutionX(), 20);
  EXPECT_EQ(s->FixedGrid()->size(), 400u);
  s->SetHeight_FullCheck(15, 15, 0.5f, false);
  EXPECT_EQ(s->GetHeight(15, 15), 0.5f);
  engine.Step(2);  // a surface that failed to initialise does not simulate
}

// A surface whose wave settings fail the stability condition says so once when it starts.
TEST_F(WaterScene, UnstableSettingsWarnOnceAtStart) {
  struct Case {
    int substeps;
    bool warns;
  };
  // Spacing 0.1 at speed 6: the limit is 0.0167 s; one 0.02 s sub-step is over it, two are not.
  for (const Case c : {Case{1, true}, Case{2, false}}) {
    SetUp();
    LogCapture log;
    eng::GameObject* go = scene->CreateObject("Water");
    go->AddComponent<eng::MeshFilter>();
    go->AddComponent<eng::BoxCollider>()->SetIsTrigger(true);
    auto* s = go->AddComponent<water::RivuloSurface>();
    s->Descriptor = Descriptor(11, 11);
    s->SetWidth(1);
    s->SetDepth(1);
    s->substeps = c.substeps;
    engine.Step(3);
    EXPECT_EQ(log.Count("wave settings fail the stability condition"), c.warns ? 1 : 0)
        << c.substeps;
    if (c.warns) EXPECT_TRUE(log.Contains("(Water) wave settings fail", LogLevel::Warning));
  }
}

TEST_F(WaterScene, SecondColliderIsDisabledWithWarning) {
  eng::GameObject* go = scene->CreateObject("Water");
  go->AddComponent<eng::MeshFilter>();
  auto* box = go->AddComponent<eng::BoxCollider>();
  auto* sphere = go->AddComponent<eng::SphereCollider>();
  auto* s = go->AddComponent<water::RivuloSurface>();
  s->Descriptor = Descriptor(3, 3);
  LogCapture log;
  engine.Step(1);
  EXPECT_TRUE(s->Initialized());
  EXPECT_TRUE(
      log.Contains("Rivulo - (Water) There must be only one BoxCollider. Disabling the rest",
                   LogLevel::Warning));
  EXPECT_TRUE(box->enabled());
  EXPECT_FALSE(sphere->enabled());
}

TEST_F(WaterScene, WritingWidthClampsAndResetsTheWaves) {
  water::RivuloSurface* s = Surface(5, 5, 4, 4);
  s->SetHeight(2, 2, 1.f, false);
  s->SetWidth(0.f);
  EXPECT_EQ(s->Width(), 0.001f);
  EXPECT_TRUE(s->Initialized());
  for (float h : s->Heights()) EXPECT_EQ(h, 0.f);
  EXPECT_FLOAT_EQ(s->SampleSizeX(), 0.001f / 4.f);
}

TEST_F(WaterScene, ResolutionChangeAndDirectlyWrittenResolution) {
  water::RivuloSurface* s = Surface(5, 5, 4, 4);
  EXPECT_TRUE(s->InitializeIfDescriptorChanged());
  EXPECT_EQ(s->ResolutionX(), 5);
  s->Descriptor->SetResolution(7, 6);
  EXPECT_TRUE(s->InitializeIfDescriptorChanged());
  EXPECT_EQ(s->ResolutionX(), 7);
  EXPECT_EQ(s->Heights().size(), 9u * 8u);
  s->Descriptor->ResolutionX = 400;  // written without SetResolution
  LogCapture log;
  EXPECT_TRUE(s->Initialize());
  EXPECT_EQ(s->ResolutionX(), 256);
  EXPECT_EQ(s->FixedGrid()->size(), 256u * 6u);
  EXPECT_TRUE(log.Contains("was not set through SetResolution", LogLevel::Warning));
}

TEST_F(WaterScene, WorldPositionsFollowTheTransform) {
  water::RivuloSurface* s = Surface(10, 10, 9, 9, eng::Vec3(1, 2, 3));
  EXPECT_EQ(s->GetPositionFromSample(2, 3, true, false, false), eng::Vec3(3, 2, 6));
  EXPECT_EQ(s->GetPositionFromSample(0, 0, true, false, true), eng::Vec3(0, 2, 2));
  EXPECT_THROW(s->GetPositionFromSample(10, 0, true, false, false), std::invalid_argument);
}

TEST_F(WaterScene, FixCollisionsMarksSamplesUnderObstacles) {
  water::RivuloSurface* s = Surface(10, 10, 9, 9);
  s->FixCollisions(s->gameObject().layer());  // only its own collider: nothing
  for (uint8_t f : *s->FixedGrid()) EXPECT_EQ(f, 0);
  eng::GameObject* rock = scene->CreateObject("Rock");
  rock->SetLayer(5);
  rock->transform().SetPosition(eng::Vec3(4, 0, 4));
  rock->AddComponent<eng::BoxCollider>()->SetSize(eng::Vec3(1.2f, 1, 1.2f));
  engine.Step(1);
  s->FixCollisions(6);  // another layer: nothing
  for (uint8_t f : *s->FixedGrid()) EXPECT_EQ(f, 0);
  s->FixCollisions(5);
  EXPECT_TRUE(s->IsFixedSample(4, 4));
  EXPECT_FALSE(s->IsFixedSample(2, 2));
  EXPECT_FALSE(s->IsFixedSample(7, 4));
  EXPECT_TRUE(s->Descriptor->IsFixed(4, 4));  // the flags are the descriptor's
}

TEST_F(WaterScene, InformationLinesOnlyWithShowLogMessages) {
  water::RivuloSurface* s = Surface(4, 4, 3, 3);
  {
    LogCapture log;
    s->Initialize();
    EXPECT_TRUE(log.lines().empty());
  }
  s->showLogMessages = true;
  LogCapture log;
  s->Initialize();
  EXPECT_TRUE(log.Contains("Rivulo - (Water) initializing.", LogLevel::Info));
  s->Uninitialize();
  EXPECT_TRUE(log.Contains("Rivulo - (Water) uninitialized", LogLevel::Info));
  EXPECT_FALSE(s->Initialized());
  EXPECT_EQ(s->Mesh_(), nullptr);
  EXPECT_EQ(s->MeshFilter()->sharedMesh(), nullptr);
}
