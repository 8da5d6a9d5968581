// SurfaceGrid: sample geometry, height access, mesh arrays, the wave sub-step (worked cases and
// bit-identity of every build of it with the plain reference and with each other), the sleep
// rule and stability.
#include <gtest/gtest.h>

#include <xmmintrin.h>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <stdexcept>

#include "grid_probe.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "water/wave_solver.h"

using water_test::GridProbe;

namespace {

uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

}  // namespace

TEST(SurfaceGeometry, TenByTenSpacingAndGhostPosition) {
  GridProbe g;
  g.InitializeStandalone(10, 10, 10, 10);
  EXPECT_FLOAT_EQ(g.SampleSizeX(), 10.f / 9.f);
  EXPECT_FLOAT_EQ(g.SampleSizeZ(), 10.f / 9.f);
  const eng::Vec3 last = g.GetLocalPositionFromSample(9, 9, false, false);
  EXPECT_FLOAT_EQ(last.x, 10.f);
  EXPECT_FLOAT_EQ(last.z, 10.f);
  const eng::Vec3 ghost = g.GetLocalPositionFromSample(0, 0, false, true);
  EXPECT_FLOAT_EQ(ghost.x, -10.f / 9.f);
  EXPECT_EQ(ghost.y, 0.f);
  EXPECT_FLOAT_EQ(ghost.z, -10.f / 9.f);
  g.SetHeight(3, 4, 0.25f, false);
  EXPECT_EQ(g.GetLocalPositionFromSample(3, 4, false, true).y, 0.f);
  EXPECT_EQ(g.GetLocalPositionFromSample(3, 4, true, false).y, 0.25f);
  EXPECT_EQ(g.GetLocalPositionFromSample(4, 5, true, true).y, 0.25f);  // same cell, ghost index
}

TEST(SurfaceGeometry, PositionFromSampleOutOfRangeIsTheCallersError) {
  GridProbe g;
  g.InitializeStandalone(10, 10, 10, 10);
  struct Case {
    int x, z;
    bool ghost;
    const char* message;
  };
  const Case cases[] = {{10, 0, false, "sample \\(10, 0\\) is outside the 10 x 10 grid"},
                        {-1, 3, false, "sample \\(-1, 3\\) is outside the 10 x 10 grid"},
                        {12, 1, true, "sample \\(12, 1\\) is outside the 12 x 12 grid with ghost"},
                        {0, -1, true, "sample \\(0, -1\\) is outside the 12 x 12 grid with ghost"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // A debug build stops at the caller's mistake; a release build answers the nearest sample.
    EXPECT_DEBUG_DEATH(g.GetLocalPositionFromSample(c.x, c.z, false, c.ghost), c.message);
  }
  // The last ghost sample is still inside.
  const eng::Vec3 last = g.GetLocalPositionFromSample(11, 11, false, true);
  EXPECT_FLOAT_EQ(last.x, 10 * g.SampleSizeX());
  EXPECT_FLOAT_EQ(last.z, 10 * g.SampleSizeZ());
}

// Settings that are not finite numbers are repaired with a warning: a NaN extent keeps the one
// before, other settings go back to their defaults, so no spacing or step becomes NaN.
TEST(SurfaceSettings, NotFiniteValuesAreRepairedWithAWarning) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  GridProbe g;
  g.InitializeStandalone(5, 5, 4, 8);
  water::SurfaceSettings s = g.Settings();
  s.width = nan;
  s.depth = inf;  // clamped like any too large extent
  s.damping = nan;
  s.propagationSpeed = inf;
  s.waveSmoothness = -inf;
  eng::LogCapture log;
  g.ApplySettingValues(s);
  EXPECT_TRUE(log.Contains("width must be a number", eng::LogLevel::Warning));
  EXPECT_TRUE(log.Contains("damping must be a finite number", eng::LogLevel::Warning));
  EXPECT_TRUE(log.Contains("propagationSpeed must be a finite number", eng::LogLevel::Warning));
  const water::SurfaceSettings back = g.Settings();
  EXPECT_EQ(back.width, 4.f);
  EXPECT_EQ(back.depth, std::numeric_limits<float>::max());
  EXPECT_EQ(back.damping, water::SurfaceSettings().damping);
  EXPECT_EQ(back.propagationSpeed, water::SurfaceSettings().propagationSpeed);
  EXPECT_EQ(back.waveSmoothness, water::SurfaceSettings().waveSmoothness);

  GridProbe h;
  h.InitializeStandalone(5, 5, nan, nan);
  EXPECT_TRUE(std::isfinite(h.SampleSizeX()));
  EXPECT_TRUE(std::isfinite(h.SampleSizeZ()));
  EXPECT_GT(h.SampleSizeX(), 0.f);
}

TEST(SurfaceGeometry, NearestSampleRoundsDownAndClamps) {
  GridProbe g;
  g.InitializeStandalone(10, 10, 10, 10);
  struct Case {
    float x, z;
    int sx, sz;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const Case cases[] = {{-3, 20, 0, 9},     {1.2f, 1.2f, 1, 1}, {0, 0, 0, 0},
                        {1.1f, 2.3f, 0, 2}, {nan, nan, 0, 0},   {inf, -inf, 9, 0}};
  for (const Case& c : cases) {
    int sx = -5, sz = -5;
    g.GetNearestSample(c.x, c.z, sx, sz);
    EXPECT_EQ(sx, c.sx) << c.x;
    EXPECT_EQ(sz, c.sz) << c.z;
  }
}

TEST(SurfaceHeights, SetHeightOffsetsAndKeepsVertexInStep) {
  GridProbe g;
  g.InitializeStandalone(10, 10, 10, 10);
  EXPECT_EQ(g.SetHeight(2, 3, 0.5f, true), 0.5f);
  EXPECT_EQ(g.SetHeight(2, 3, 0.5f, true), 1.0f);
  EXPECT_EQ(g.GetHeight(2, 3), 1.0f);
  EXPECT_EQ(g.Vertices()[32].y, 1.0f);
  EXPECT_EQ(g.GetHeightIncludeGhostCells(3, 4), 1.0f);
  g.SetHeight(2, 3, -0.25f, false);
  EXPECT_EQ(g.Vertices()[32].y, -0.25f);
  EXPECT_FALSE(g.IsAwake());  // the plain write never wakes
}

TEST(SurfaceHeights, FullCheckSkipsFixedAndOutsideAndWakesOtherwise) {
  GridProbe g;
  g.InitializeStandalone(5, 5, 4, 4);
  g.SetFixed(2, 2, true);
  g.SetHeight_FullCheck(2, 2, 1.f, true);
  g.SetHeight_FullCheck(-1, 0, 1.f, true);
  g.SetHeight_FullCheck(5, 4, 1.f, true);
  g.SetHeight_FullCheck(0, 5, 1.f, true);
  for (float h : g.Heights()) EXPECT_EQ(h, 0.f);
  EXPECT_FALSE(g.IsAwake());
  g.SetHeight_FullCheck(1, 1, g.SleepThreshold(), false);  // exactly the threshold: no wake
  EXPECT_FALSE(g.IsAwake());
  g.SetHeight_FullCheck(1, 1, NAN, false);  // a NaN does not count either
  EXPECT_FALSE(g.IsAwake());
  g.SetHeight_FullCheck(1, 1, 0.f, false);
  EXPECT_TRUE(g.IsAwake());
}

TEST(SurfaceMesh, TriangleListsOfSmallGrids) {
  struct Case {
    int rx, rz;
    std::vector<uint32_t> tris;
  };
  const Case cases[] = {{2, 2, {0, 3, 1, 0, 2, 3}}, {3, 2, {0, 4, 1, 0, 3, 4, 1, 5, 2, 1, 4, 5}}};
  for (const Case& c : cases) {
    GridProbe g;
    g.InitializeStandalone(c.rx, c.rz, 1, 1);
    EXPECT_EQ(g.Vertices().size(), static_cast<size_t>(c.rx * c.rz));
    EXPECT_EQ(g.MeshData().triangles, c.tris);
    for (const eng::Vec3& n : g.MeshData().normals) EXPECT_EQ(n, eng::Vec3(0, 1, 0));
  }
}

TEST(SurfaceMesh, CornerUvsPositionsAndCellOrder) {
  GridProbe g;
  g.InitializeStandalone(10, 7, 10, 3);
  const auto& uv = g.MeshData().uv;
  EXPECT_EQ(uv[0], eng::Vec2(0, 0));
  EXPECT_FLOAT_EQ(uv[9].x, 1.f);
  EXPECT_FLOAT_EQ(uv[9 * 1 + 6 * 10 - 9].y, 1.f);
  EXPECT_FLOAT_EQ(uv[69].x, 1.f);
  EXPECT_FLOAT_EQ(uv[69].y, 1.f);
  for (int x = 0; x < 10; ++x) {
    EXPECT_EQ(g.Vertices()[static_cast<size_t>(x)].x, (10.f / 9.f) * static_cast<float>(x));
    EXPECT_EQ(g.Vertices()[static_cast<size_t>(x)].y, 0.f);
  }
  EXPECT_FLOAT_EQ(g.Vertices()[69].x, 10.f);
  EXPECT_FLOAT_EQ(g.Vertices()[69].z, 3.f);
  // Cell (x, z) starts at index 6 * (x + z * (resolutionX - 1)).
  const auto& t = g.MeshData().triangles;
  ASSERT_EQ(t.size(), 9u * 6u * 6u);
  const uint32_t v = 4 + 3 * 10;
  const size_t at = 6 * (4 + 3 * 9);
  EXPECT_EQ(t[at], v);
  EXPECT_EQ(t[at + 1], v + 11);
  EXPECT_EQ(t[at + 5], v + 11);
}

// The 3 x 3 worked case: spacing 1, c = 6, damping 3, step 0.02 s, one bump of 0.5.
class ThreeByThree : public ::testing::Test {
 protected:
  void SetUp() override {
    g.InitializeStandalone(3, 3, 2, 2);
    g.SetHeight(1, 1, 0.5f, false);
    g.SetAwake(true);
  }
  GridProbe g;
};

TEST_F(ThreeByThree, OneSubStepWithoutSmoothing) {
  g.UpdateDataGrid();
  EXPECT_NEAR(g.V(1, 1), -0.36f, 1e-7);
  EXPECT_NEAR(g.GetHeight(1, 1), 0.4928f, 1e-7);
  for (auto [x, z] : {std::pair{0, 1}, {1, 0}, {2, 1}, {1, 2}}) {
    EXPECT_NEAR(g.V(x, z), 0.09f, 1e-7);
    EXPECT_NEAR(g.GetHeight(x, z), 0.0018f, 1e-8);
  }
  for (auto [x, z] : {std::pair{0, 0}, {2, 0}, {0, 2}, {2, 2}}) {
    EXPECT_EQ(g.GetHeight(x, z), 0.f);
    EXPECT_EQ(g.V(x, z), 0.f);
  }
  EXPECT_NEAR(g.KineticEnergy(), 0.081f, 1e-7);
  EXPECT_NEAR(g.H(4, 2), 0.0018f * 0.12f / 1.12f, 1e-9);
  EXPECT_NEAR(g.H(2, 4), 0.0018f * 0.12f / 1.12f, 1e-9);
  EXPECT_EQ(g.H(0, 2), 0.f);  // saw its neighbour before the update
  EXPECT_EQ(g.H(2, 0), 0.f);
  EXPECT_EQ(g.Vertices()[4].y, g.GetHeight(1, 1));
}

TEST_F(ThreeByThree, FullSmoothingMovesThePullIntoTheHeights) {
  g.waveSmoothness = 1.f;
  g.UpdateDataGrid();
  EXPECT_EQ(g.GetHeight(1, 1), 0.f);
  for (auto [x, z] : {std::pair{0, 1}, {1, 0}, {2, 1}, {1, 2}})
    EXPECT_EQ(g.GetHeight(x, z), 0.125f);
  for (float v : g.Velocities()) EXPECT_EQ(v, 0.f);
  EXPECT_EQ(g.KineticEnergy(), 0.f);
  // The next fixed step finds no energy: asleep, and the shape stays as it is.
  const std::vector<float> shape = g.Heights();
  g.SolverFixedStep();
  EXPECT_FALSE(g.IsAwake());
  EXPECT_EQ(g.Heights(), shape);
}

TEST_F(ThreeByThree, FixedSampleKeepsItsHeightButCountsItsVelocity) {
  g.SetFixed(1, 1, true);
  g.UpdateDataGrid();
  EXPECT_EQ(g.GetHeight(1, 1), 0.5f);
  EXPECT_NEAR(g.V(1, 1), -0.36f, 1e-7);
  EXPECT_NEAR(g.KineticEnergy(), 0.081f, 1e-7);
}

TEST_F(ThreeByThree, TwoSubstepsHalveTheStep) {
  g.substeps = 2;
  GridProbe ref;
  ref.InitializeStandalone(3, 3, 2, 2);
  ref.SetHeight(1, 1, 0.5f, false);
  ref.substeps = 2;
  ref.ReferenceUpdateDataGrid();
  EXPECT_NEAR(ref.V(1, 1), -0.18f, 1e-7);  // half the step: half the velocity change
  const float firstEnergy = ref.KineticEnergy();
  EXPECT_NEAR(firstEnergy, 0.5f * 0.18f * 0.18f + 4 * 0.5f * 0.045f * 0.045f, 1e-7);
  ref.ReferenceUpdateDataGrid();

  g.SetEnergy(1.f);  // awake by the energy rule
  g.SolverFixedStep();
  EXPECT_EQ(g.Heights(), ref.Heights());
  EXPECT_EQ(g.Velocities(), ref.Velocities());
  EXPECT_FLOAT_EQ(g.KineticEnergy(), ref.KineticEnergy());  // the second sub-step's energy
  EXPECT_NE(g.KineticEnergy(), firstEnergy);
}

TEST(SurfaceSolver, StabilityCondition) {
  eng::Engine engine;
  engine.clock().fixedDeltaTime = 0.02f;
  GridProbe g;
  g.InitializeStandalone(10, 10, 10, 10);
  EXPECT_TRUE(g.CheckStabilityCondition());
  g.propagationSpeed = 60.f;
  EXPECT_FALSE(g.CheckStabilityCondition());
  g.substeps = 20;  // a shorter sub-step is stable again
  EXPECT_TRUE(g.CheckStabilityCondition());
}

TEST(SurfaceSolver, NewGridSleepsUntilWokenAndFallsAsleepAgain) {
  GridProbe g;
  g.InitializeStandalone(16, 16, 8, 8);
  g.SetHeight(8, 8, 0.3f, false);
  for (int i = 0; i < 5; ++i) g.SolverFixedStep();
  EXPECT_FALSE(g.IsAwake());
  EXPECT_EQ(g.GetHeight(8, 8), 0.3f);  // no sub-step ran
  g.pendingPush = -0.01f;              // a body's push inside the next fixed step wakes it at once
  g.pushX = g.pushZ = 8;
  g.SolverFixedStep();
  EXPECT_TRUE(g.IsAwake());
  EXPECT_LT(g.GetHeight(8, 8), 0.3f);
  EXPECT_GT(g.KineticEnergy(), g.SleepThreshold());
  int steps = 0;
  while (g.IsAwake() && steps < 2000) {
    g.SolverFixedStep();
    ++steps;
  }
  EXPECT_FALSE(g.IsAwake());
  EXPECT_GT(steps, 1);
  const std::vector<float> frozen = g.Heights();
  g.SolverFixedStep();
  EXPECT_EQ(g.Heights(), frozen);
}

TEST(SurfaceSolver, DenormalModeIsRestoredAfterTheSolver) {
  GridProbe g;
  g.InitializeStandalone(4, 4, 1, 1);
  const unsigned before = _mm_getcsr();
  g.UpdateDataGrid();
  EXPECT_EQ(_mm_getcsr(), before);
}

// A flag set between sub-steps holds from the next one on, for the solver as for the pushes.
TEST(SurfaceSolver, AFlagSetOnARunningGridHoldsAtOnce) {
  GridProbe g;
  g.InitializeStandalone(6, 6, 5, 5);
  g.SetHeight(2, 2, 0.3f, false);
  g.SetHeight(3, 3, -0.2f, false);
  g.UpdateDataGrid();
  g.SetFixed(3, 3, true);
  EXPECT_TRUE(g.IsFixedSample(3, 3));
  const float held = g.GetHeight(3, 3);
  for (int i = 0; i < 3; ++i) g.UpdateDataGrid();
  EXPECT_EQ(g.GetHeight(3, 3), held);
  EXPECT_NE(g.GetHeight(2, 3), 0.f);
}

// The same shared flags changed in place (only their version moves): the solver's column copy
// follows both ways, fixing and freeing.
TEST(SurfaceSolver, AFlagChangedInTheSameSharedGridHoldsAtOnce) {
  GridProbe g;
  g.InitializeStandalone(6, 6, 5, 5);
  g.SetFixed(0, 0, true);  // the shared flags exist before the solver first runs
  const water::FixedGrid* shared = g.FixedGrid().get();
  g.SetHeight(2, 2, 0.3f, false);
  g.SetHeight(3, 3, -0.2f, false);
  g.UpdateDataGrid();
  g.SetFixed(3, 3, true);
  ASSERT_EQ(g.FixedGrid().get(), shared);
  const float held = g.GetHeight(3, 3);
  for (int i = 0; i < 3; ++i) g.UpdateDataGrid();
  EXPECT_EQ(g.GetHeight(3, 3), held);
  g.SetFixed(3, 3, false);
  ASSERT_EQ(g.FixedGrid().get(), shared);
  g.UpdateDataGrid();
  EXPECT_NE(g.GetHeight(3, 3), held) << "a freed sample must move again";
}

// Runs a test on one build of the sub-step, skipped where the CPU lacks it.
class SolverKernel : public testing::TestWithParam<water::WaveKernel> {
 protected:
  void SetUp() override {
    if (!water::UseWaveKernel(GetParam()))
      GTEST_SKIP() << water::WaveKernelName(GetParam()) << " is not supported on this CPU";
  }
  void TearDown() override { water::UseWaveKernel(water::BestWaveKernel()); }
};

// Each build of the sub-step against the plain form, on random grids with fixed samples.
TEST_P(SolverKernel, IsBitIdenticalToTheReference) {
  struct Case {
    int rx, rz;
    float smoothness;
    float fixedShare;
    int substeps;
  };
  const Case cases[] = {
      {2, 2, 0.f, 0.f, 1},      {3, 3, 0.f, 0.2f, 1},       {5, 7, 0.3f, 0.1f, 2},
      {17, 13, 1.f, 0.f, 1},    {13, 17, 1.5f, 0.3f, 1},    {64, 64, 0.f, 0.05f, 1},
      {128, 128, 0.f, 0.1f, 1}, {255, 129, 0.5f, 0.05f, 3}, {256, 256, 0.1f, 0.02f, 1},
      {9, 24, 0.2f, 0.1f, 1},   {40, 40, 0.f, 0.1f, 2},     {16, 56, 1.2f, 0.2f, 1}};
  std::mt19937 rng(1234);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rx << "x" << c.rz << " smooth " << c.smoothness);
    GridProbe fast, ref;
    for (GridProbe* g : {&fast, &ref}) {
      g->InitializeStandalone(c.rx, c.rz, 0.37f * static_cast<float>(c.rx),
                              0.29f * static_cast<float>(c.rz));
      g->waveSmoothness = c.smoothness;
      g->substeps = c.substeps;
      g->damping = 2.5f;
      g->propagationSpeed = 3.f;
    }
    std::uniform_real_distribution<float> height(-0.5f, 0.5f), vel(-1.f, 1.f), share(0.f, 1.f);
    for (size_t i = 0; i < fast.HeightsRW().size(); ++i)
      fast.HeightsRW()[i] = ref.HeightsRW()[i] = height(rng);
    for (int x = 0; x < c.rx; ++x)
      for (int z = 0; z < c.rz; ++z) {
        fast.V(x, z) = ref.V(x, z) = vel(rng);
        const bool f = share(rng) < c.fixedShare;
        fast.SetFixed(x, z, f);
        ref.SetFixed(x, z, f);
        fast.VerticesRW()[static_cast<size_t>(x + z * c.rx)].y =
            ref.VerticesRW()[static_cast<size_t>(x + z * c.rx)].y = fast.GetHeight(x, z);
      }
    for (int step = 0; step < 4; ++step) {
      fast.UpdateDataGrid();
      ref.ReferenceUpdateDataGrid();
    }
    size_t mismatches = 0;
    for (size_t i = 0; i < fast.Heights().size(); ++i)
      mismatches += Bits(fast.Heights()[i]) != Bits(ref.Heights()[i]);
    for (size_t i = 0; i < fast.Velocities().size(); ++i)
      mismatches += Bits(fast.Velocities()[i]) != Bits(ref.Velocities()[i]);
    // Whole vertices: the fast form writes eight at a time and must leave x and z as they are.
    for (size_t i = 0; i < fast.Vertices().size(); ++i)
      for (int a = 0; a < 3; ++a)
        mismatches += Bits(fast.Vertices()[i][a]) != Bits(ref.Vertices()[i][a]);
    EXPECT_EQ(mismatches, 0u);
    // The fast sum is near the exact one; the sequential float sum strays by up to ~1.5e-5 at
    // 65536 terms on its own, so the 1e-5 bound against it holds up to 128 x 128.
    EXPECT_NEAR(fast.KineticEnergy(), ref.exactEnergy, 1e-6 * ref.exactEnergy);
    if (c.rx * c.rz <= 128 * 128) {
      EXPECT_NEAR(fast.KineticEnergy(), ref.KineticEnergy(), 1e-5 * ref.KineticEnergy());
    }
    EXPECT_EQ(fast.IsAwake(), ref.IsAwake());
  }
}

// The energy is summed in one fixed order, so every build gives the same bits for it, as for
// the heights; grids with fixed samples and odd row counts included. Each build is run against
// every other build this CPU has (never against itself).
TEST_P(SolverKernel, EnergyAndHeightsMatchTheOtherBuildsBitForBit) {
  std::vector<water::WaveKernel> others;
  for (water::WaveKernel k :
       {water::WaveKernel::Plain, water::WaveKernel::Avx2, water::WaveKernel::Avx512})
    if (k != GetParam() && water::WaveKernelSupported(k)) others.push_back(k);
  if (others.empty()) GTEST_SKIP() << "no other build of the sub-step runs on this CPU";
  const int sizes[][2] = {{2, 2}, {7, 5}, {9, 31}, {33, 17}, {64, 64}, {100, 77}, {256, 256}};
  for (water::WaveKernel other : others) {
    std::mt19937 rng(99);
    for (const auto& sz : sizes) {
      SCOPED_TRACE(testing::Message()
                   << water::WaveKernelName(GetParam()) << " against "
                   << water::WaveKernelName(other) << ", " << sz[0] << "x" << sz[1]);
      GridProbe a, b;
      std::uniform_real_distribution<float> height(-0.4f, 0.4f), share(0.f, 1.f);
      for (GridProbe* g : {&a, &b}) g->InitializeStandalone(sz[0], sz[1], 3.f, 2.f);
      for (size_t i = 0; i < a.HeightsRW().size(); ++i)
        a.HeightsRW()[i] = b.HeightsRW()[i] = height(rng);
      for (int x = 0; x < sz[0]; ++x)
        for (int z = 0; z < sz[1]; ++z) {
          const bool f = share(rng) < 0.1f;
          a.SetFixed(x, z, f);
          b.SetFixed(x, z, f);
        }
      std::vector<float> energiesA, energiesB;
      ASSERT_TRUE(water::UseWaveKernel(GetParam()));
      for (int step = 0; step < 5; ++step) {
        a.UpdateDataGrid();
        energiesA.push_back(a.KineticEnergy());
      }
      ASSERT_TRUE(water::UseWaveKernel(other));
      for (int step = 0; step < 5; ++step) {
        b.UpdateDataGrid();
        energiesB.push_back(b.KineticEnergy());
      }
      ASSERT_TRUE(water::UseWaveKernel(GetParam()));
      for (size_t i = 0; i < energiesA.size(); ++i)
        EXPECT_EQ(Bits(energiesA[i]), Bits(energiesB[i]));
      size_t mismatches = 0;
      for (size_t i = 0; i < a.Heights().size(); ++i)
        mismatches += Bits(a.Heights()[i]) != Bits(b.Heights()[i]);
      for (size_t i = 0; i < a.Vertices().size(); ++i)
        mismatches += Bits(a.Vertices()[i].y) != Bits(b.Vertices()[i].y);
      EXPECT_EQ(mismatches, 0u);
      EXPECT_GT(a.KineticEnergy(), 0.f);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryBuild, SolverKernel,
                         testing::Values(water::WaveKernel::Plain, water::WaveKernel::Avx2,
                                         water::WaveKernel::Avx512),
                         [](const testing::TestParamInfo<water::WaveKernel>& i) {
                           return std::string(water::WaveKernelName(i.param));
                         });
