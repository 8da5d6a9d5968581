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

  float SampleSizeX() const { return _sampleSizeX; }
  float SampleSizeZ() const { return _sampleSizeZ; }
  int ResolutionX() const { return _resolutionX; }
  int ResolutionZ() const { return _resolutionZ; }
  int ResolutionXGhost() const { return _resolutionXGhost; }
  int ResolutionZGhost() const { return _resolutionZGhost; }
  bool IsAwake() const { return _isAwake; }
  bool Initialized() const { return _initialized; }
  float CineticEnergy() const { return _cineticEnergy; }
  float SleepThreshold() const { return _sleepThreshold; }
  float SpeedThreshold() const { return speedThreshold; }

  float GetHeight(int sampleX, int sampleZ) const {
    return heights[static_cast<size_t>((sampleX + 1) * _resolutionZGhost + (sampleZ + 1))];
  }
  float GetHeightIncludeGhostCells(int sampleX, int sampleZ) const {
    return heights[static_cast<size_t>(sampleX * _resolutionZGhost + sampleZ)];
  }
  // Inline: the coupling calls these up to three times per covered sample.
  float SetHeight(int sampleX, int sampleZ, float height, bool offset) {
    float& h = heights[static_cast<size_t>((sampleX + 1) * _resolutionZGhost + (sampleZ + 1))];
    if (offset)
      h += height;
    else
      h = height;
    vertices[static_cast<size_t>(sampleX + sampleZ * _resolutionX)].y = h;
    return h;
  }
  void SetHeight_FullCheck(int sampleX, int sampleZ, float height, bool offset) {
    if (sampleX < 0 || sampleX >= _resolutionX || sampleZ < 0 || sampleZ >= _resolutionZ) return;
    if (IsFixedSample(sampleX, sampleZ)) return;
    const float h = SetHeight(sampleX, sampleZ, height, offset);
    if (h < _sleepThreshold || h > _sleepThreshold) _isAwake = true;  // a NaN does not wake
  }
  void GetNearestSample(float posX, float posZ, int& sampleX, int& sampleZ) const;
  // Local-frame position; throws std::invalid_argument for an index outside the grid.
  eng::Vec3 GetLocalPositionFromSample(int sampleX, int sampleZ, bool includeHeight,
                                       bool includeGhostCells) const;
  bool CheckStabilityCondition() const;
  bool IsFixedSample(int x, int z) const {
    return FixedGridRef && (*FixedGridRef)[static_cast<size_t>(x + z * _resolutionX)] != 0;
  }

  // Read access for tools and tests. Layouts: heights [gx * ResolutionZGhost + gz], velocities
  // [x * ResolutionZ + z], vertices [x + z * ResolutionX].
  const std::vector<float>& Heights() const { return heights; }
  std::vector<float>& Velocities() { return velocities; }
  const std::vector<float>& Velocities() const { return velocities; }
  const std::vector<eng::Vec3>& Vertices() const { return vertices; }
  const SurfaceMeshData& MeshData() const { return meshData; }
  const FixedGridHandle& FixedGrid() const { return FixedGridRef; }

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
  void UpdateAwakeStatus() { _isAwake = _cineticEnergy > _sleepThreshold; }
  // An extent clamped into [0.001, largest float]; a NaN keeps `previous`, with a warning.
  static float ClampExtent(float value, float previous, const char* name);
  void RunSubsteps();
  void BuildDataGrids();
  // Spacings, vertex positions, normals, texture coordinates and triangles.
  void BuildMeshArrays();

  bool _initialized = false;
  std::vector<eng::Vec3> vertices;
  std::vector<float> heights;
  std::vector<float> velocities;
  std::vector<float> solverScratch_;  // the one-pass sub-step's working space
  std::vector<float> normalScratch_;  // rows of heights for the normals
  FixedGridHandle FixedGridRef;
  SurfaceMeshData meshData;
  int _resolutionX = 10;
  int _resolutionZ = 10;
  int _resolutionXGhost = 12;
  int _resolutionZGhost = 12;
  float _width = 10.f;
  float _depth = 10.f;
  float _sampleSizeX = 0.f;
  float _sampleSizeZ = 0.f;
  float speedThreshold = 0.001f;
  bool _isAwake = false;
  float _cineticEnergy = 0.f;
  float _sleepThreshold = 0.001f;
  // The fixed flags in the solver's column order, refreshed when the shared flags change.
  std::vector<uint8_t> fixedByColumn_;
  const water::FixedGrid* fixedSeen_ = nullptr;
  uint64_t fixedVersionSeen_ = 0;
  void RefreshFixedByColumn();
};

}  // namespace water
