// RivuloSurface on a scene object: start-up, initialisation and its failures, mesh and collider,
// the frame step's mesh refresh, obstacles, and the log texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/core/log.h"
#include "platform/physics/sphere_collider.h"
#include "platform/render/mesh.h"
#include "water/wave_solver.h"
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
  ASSERT_NE(s->mesh(), nullptr);
  EXPECT_EQ(s->MeshFilter()->sharedMesh().get(), s->mesh());
  EXPECT_EQ(s->mesh()->vertexCount(), 6);
  EXPECT_EQ(s->mesh()->triangles(), (std::vector<uint32_t>{0, 4, 1, 0, 3, 4, 1, 5, 2, 1, 4, 5}));
  EXPECT_EQ(s->mesh()->uv()[5], eng::Vec2(1, 1));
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
  EXPECT_EQ(s->mesh(), nullptr);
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
    if (c.warns) {
      EXPECT_TRUE(log.Contains("(Water) wave settings fail", LogLevel::Warning));
    }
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
  EXPECT_DEBUG_DEATH(s->GetPositionFromSample(10, 0, true, false, false), "outside the 10 x 10");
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
  EXPECT_EQ(s->mesh(), nullptr);
  EXPECT_EQ(s->MeshFilter()->sharedMesh(), nullptr);
}

// The frame step's normals come from the height field by central differences: exact on a
// tilted plane (the ghost ring continuing it), close to the generic per-triangle normals on a
// smooth swell, the same bits on every build, and the mesh bounds span the lowest and highest
// height.
TEST_F(WaterScene, MeshNormalsAndBoundsFollowTheHeights) {
  water::RivuloSurface* s = Surface(24, 17, 11.5f, 8.f);
  const int rx = s->ResolutionX(), rz = s->ResolutionZ();
  // A plane h = 0.3 x - 0.2 z over the samples (ghost column gx is at x = gx - 1).
  auto plane = [&](int gx, int gz) {
    return 0.3f * s->SampleSizeX() * static_cast<float>(gx - 1) -
           0.2f * s->SampleSizeZ() * static_cast<float>(gz - 1);
  };
  for (int x = 0; x < rx; ++x)
    for (int z = 0; z < rz; ++z) s->SetHeight_FullCheck(x, z, plane(x + 1, z + 1), false);
  const eng::Bounds b = s->RefreshNormals();
  const std::vector<eng::Vec3>& n = s->MeshData().normals;
  const eng::Vec3 want = glm::normalize(eng::Vec3(-0.3f, 1.f, 0.2f));
  // Inside, where no ghost cell takes part.
  for (int x = 1; x + 1 < rx; ++x)
    for (int z = 1; z + 1 < rz; ++z)
      EXPECT_LT(glm::length(n[static_cast<size_t>(x + z * rx)] - want), 1e-5f) << x << "," << z;
  EXPECT_NEAR(b.min().y, plane(1, rz), 1e-6f);
  EXPECT_NEAR(b.max().y, plane(rx, 1), 1e-6f);
  EXPECT_EQ(b.min().x, 0.f);
  EXPECT_NEAR(b.max().x, 11.5f, 1e-5f);
  EXPECT_NEAR(b.max().z, 8.f, 1e-5f);

  // A smooth swell: against the generic normals of the same mesh.
  for (int x = 0; x < rx; ++x)
    for (int z = 0; z < rz; ++z)
      s->SetHeight_FullCheck(x, z, 0.3f * std::sin(0.4f * x) * std::cos(0.3f * z), false);
  s->Update();  // awake: the refresh of a drawn frame
  eng::Mesh generic;
  generic.SetVertices(s->Vertices());
  generic.SetTriangles(s->MeshData().triangles);
  generic.RecalculateNormals();
  const eng::Mesh& m = *s->mesh();
  for (int x = 1; x + 1 < rx; ++x)
    for (int z = 1; z + 1 < rz; ++z) {
      const size_t i = static_cast<size_t>(x + z * rx);
      EXPECT_GT(glm::dot(m.normals()[i], generic.normals()[i]), 0.999f) << x << "," << z;
      EXPECT_NEAR(glm::length(m.normals()[i]), 1.f, 1e-6f);
    }
  EXPECT_EQ(m.bounds().min(), generic.bounds().min());
  EXPECT_EQ(m.bounds().max(), generic.bounds().max());

  // Every build gives the normals of the plain one (which the check above held to the generic
  // normals), whichever build is the best on this CPU.
  ASSERT_TRUE(water::UseWaveKernel(water::WaveKernel::Plain));
  s->RefreshNormals();
  const std::vector<eng::Vec3> plain = s->MeshData().normals;
  for (water::WaveKernel k : {water::WaveKernel::Avx2, water::WaveKernel::Avx512}) {
    if (!water::UseWaveKernel(k)) continue;
    s->RefreshNormals();
    EXPECT_EQ(
        std::memcmp(plain.data(), s->MeshData().normals.data(), plain.size() * sizeof(eng::Vec3)),
        0)
        << water::WaveKernelName(k);
  }
  water::UseWaveKernel(water::BestWaveKernel());
}
