// SurfaceGrid: the engine-free heart of a water surface: its solver settings, the height field
// with its ghost ring, the sample velocities, the vertex positions that follow the heights, the
// fixed flags shared with a descriptor, the sleep rule and the wave sub-step. RivuloSurface adds
// the scene parts (descriptor, mesh, collider, bodies); tools and tests use this class alone.
// Depends on platform/core (maths, log, fixed step length) and the descriptor's flag handle.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/geometry.h"
#include "platform/core/math.h"
#include "water/rivulo_descriptor.h"

namespace water {

// The plain mesh data of a grid surface, built with the grid.
struct SurfaceMeshData {
  std::vector<eng::Vec3> normals;
  std::vector<eng::Vec2> uv;
  std::vector<uint32_t> triangles;
};

// A surface's saved settings (the public settings and the extent).
struct SurfaceSettings {
  int substeps = 1;
  float damping = 3.f;
  float propagationSpeed = 6.f;
  float verticalPushScale = 1.f;
  float horizontalPushScale = 1.f;
  float waveSmoothness = 0.f;
  float interactorSpeedClamp = 100.f;
  float collisionDetectionHeight = 0.1f;
  bool showLogMessages = false;
  bool drawInteractionDebugRays = false;
  bool drawGrid = false;
  float width = 10.f;
  float depth = 10.f;
};

class SurfaceGrid {
 public:
  SurfaceGrid() = default;
  virtual ~SurfaceGrid() = default;
  SurfaceGrid(const SurfaceGrid&) = delete;
  SurfaceGrid& operator=(const SurfaceGrid&) = delete;

  // Public settings.
  int substeps = 1;
  float damping = 3.f;
  float propagationSpeed = 6.f;
  float verticalPushScale = 1.f;
  float horizontalPushScale = 1.f;
  float waveSmoothness = 0.f;
  float interactorSpeedClamp = 100.f;
  float collisionDetectionHeight = 0.1f;
  bool showLogMessages = false;
  bool drawInteractionDebugRays = false;
  bool drawGrid = false;

  float SampleSizeX() const { return sampleSizeX_; }
  float SampleSizeZ() const { return sampleSizeZ_; }
  int ResolutionX() const { return resolutionX_; }
  int ResolutionZ() const { return resolutionZ_; }
  int ResolutionXGhost() const { return resolutionXGhost_; }
  int ResolutionZGhost() const { return resolutionZGhost_; }
  bool IsAwake() const { return isAwake_; }
  bool Initialized() const { return initialized_; }
  float KineticEnergy() const { return kineticEnergy_; }
  float SleepThreshold() const { return sleepThreshold_; }
  float SpeedThreshold() const { return speedThreshold_; }

  float GetHeight(int sampleX, int sampleZ) const {
    return heights_[static_cast<size_t>((sampleX + 1) * resolutionZGhost_ + (sampleZ + 1))];
  }
  float GetHeightIncludeGhostCells(int sampleX, int sampleZ) const {
    return heights_[static_cast<size_t>(sampleX * resolutionZGhost_ + sampleZ)];
  }
  // Inline: the coupling calls these up to three times per covered sample.
  float SetHeight(int sampleX, int sampleZ, float height, bool offset) {
    float& h = heights_[static_cast<size_t>((sampleX + 1) * resolutionZGhost_ + (sampleZ + 1))];
    if (offset)
      h += height;
    else
      h = height;
    vertices_[static_cast<size_t>(sampleX + sampleZ * resolutionX_)].y = h;
    return h;
  }
  void SetHeight_FullCheck(int sampleX, int sampleZ, float height, bool offset) {
    if (sampleX < 0 || sampleX >= resolutionX_ || sampleZ < 0 || sampleZ >= resolutionZ_) return;
    if (IsFixedSample(sampleX, sampleZ)) return;
    const float h = SetHeight(sampleX, sampleZ, height, offset);
    if (h < sleepThreshold_ || h > sleepThreshold_) isAwake_ = true;  // a NaN does not wake
  }
  void GetNearestSample(float posX, float posZ, int& sampleX, int& sampleZ) const;
  // Local-frame position. An index outside the grid is the caller's error: ENG_ASSERT, and the
  // nearest sample in a release build.
  eng::Vec3 GetLocalPositionFromSample(int sampleX, int sampleZ, bool includeHeight,
                                       bool includeGhostCells) const;
  bool CheckStabilityCondition() const;
  bool IsFixedSample(int x, int z) const {
    return fixedGrid_ && (*fixedGrid_)[static_cast<size_t>(x + z * resolutionX_)] != 0;
  }

  // Read access for tools and tests. Layouts: heights [gx * ResolutionZGhost + gz], velocities
  // [x * ResolutionZ + z], vertices [x + z * ResolutionX].
  const std::vector<float>& Heights() const { return heights_; }
  std::vector<float>& Velocities() { return velocities_; }
  const std::vector<float>& Velocities() const { return velocities_; }
  const std::vector<eng::Vec3>& Vertices() const { return vertices_; }
  const SurfaceMeshData& MeshData() const { return meshData_; }
  const FixedGridHandle& FixedGrid() const { return fixedGrid_; }

  // Sets up a grid without any scene: resolution (clamped to at least 2), extent and the fixed
  // flags (an empty handle means none fixed); builds the data grids and the mesh arrays and
  // counts as initialised. Used by tools, tests and benchmarks.
  void InitializeStandalone(int resolutionX, int resolutionZ, float width, float depth,
                            FixedGridHandle fixedFlags = nullptr);

  // The mesh normals from the height field (central differences on the grid, the ghost ring
  // beyond the edges) into MeshData().normals, and the vertices' bounding box from the lowest
  // and highest height: one pass over the rows in place of the generic per-triangle recompute.
  eng::Bounds RefreshNormals();

  // One fixed step: the sleep rule on the last sub-step's energy, the bodies' pushes
  // (PushBodies), then the sub-steps if awake.
  void SolverFixedStep();
  // One sub-step.
  void UpdateDataGrid();
  // Corrections of settings edited or loaded from a file (a value that is not a finite number
  // goes back to its default with a warning).
  void ValidateSettings();
  SurfaceSettings Settings() const;
  // Takes the settings (validated) and the extent; the extent reaches the grid when it is next
  // built.
  void ApplySettingValues(const SurfaceSettings& s);

 protected:
  // Where bodies push the water within a fixed step; nothing for a bare grid.
  virtual void PushBodies() {}
  void UpdateAwakeStatus() { isAwake_ = kineticEnergy_ > sleepThreshold_; }
  // An extent clamped into [0.001, largest float]; a NaN keeps `previous`, with a warning.
  static float ClampExtent(float value, float previous, const char* name);
  void RunSubsteps();
  void BuildDataGrids();
  // Spacings, vertex positions, normals, texture coordinates and triangles.
  void BuildMeshArrays();

  bool initialized_ = false;
  std::vector<eng::Vec3> vertices_;
  std::vector<float> heights_;
  std::vector<float> velocities_;
  std::vector<float> solverScratch_;  // the one-pass sub-step's working space
  std::vector<float> normalScratch_;  // rows of heights for the normals
  FixedGridHandle fixedGrid_;
  SurfaceMeshData meshData_;
  int resolutionX_ = 10;
  int resolutionZ_ = 10;
  int resolutionXGhost_ = 12;
  int resolutionZGhost_ = 12;
  float width_ = 10.f;
  float depth_ = 10.f;
  float sampleSizeX_ = 0.f;
  float sampleSizeZ_ = 0.f;
  float speedThreshold_ = 0.001f;
  bool isAwake_ = false;
  float kineticEnergy_ = 0.f;
  float sleepThreshold_ = 0.001f;
  // The fixed flags in the solver's column order, refreshed when the shared flags change.
  std::vector<uint8_t> fixedByColumn_;
  const water::FixedGrid* fixedSeen_ = nullptr;
  uint64_t fixedVersionSeen_ = 0;
  void RefreshFixedByColumn();
};

}  // namespace water
