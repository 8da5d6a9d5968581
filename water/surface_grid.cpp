#include "water/surface_grid.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "water/wave_solver.h"

namespace water {

void SurfaceGrid::GetNearestSample(float posX, float posZ, int& sampleX, int& sampleZ) const {
  // Clamped as floats into the grid before the conversion: a NaN lands on 0, never on INT_MIN.
  auto nearest = [](float pos, float extent, float size, int resolution) {
    const float p = pos > 0.f ? std::min(pos, extent) : 0.f;
    const float i = std::floor(p / size);
    return i > 0.f ? static_cast<int>(std::min(i, static_cast<float>(resolution - 1))) : 0;
  };
  sampleX = nearest(posX, _width, _sampleSizeX, _resolutionX);
  sampleZ = nearest(posZ, _depth, _sampleSizeZ, _resolutionZ);
}

eng::Vec3 SurfaceGrid::GetLocalPositionFromSample(int sampleX, int sampleZ, bool includeHeight,
                                                  bool includeGhostCells) const {
  if (!includeGhostCells) {
    if (sampleX < 0 || sampleX >= _resolutionX || sampleZ < 0 || sampleZ >= _resolutionZ)
      throw std::invalid_argument("Sample index is out of range : " + std::to_string(sampleX) +
                                  " - " + std::to_string(sampleZ));
    return {_sampleSizeX * static_cast<float>(sampleX),
            includeHeight ? GetHeight(sampleX, sampleZ) : 0.f,
            _sampleSizeZ * static_cast<float>(sampleZ)};
  }
  if (sampleX < 0 || sampleX >= _resolutionXGhost || sampleZ < 0 || sampleZ >= _resolutionZGhost)
    throw std::invalid_argument("Sample index is out of range (ghost cells) : " +
                                std::to_string(sampleX) + " - " + std::to_string(sampleZ));
  return {_sampleSizeX * static_cast<float>(sampleX) - _sampleSizeX,
          includeHeight ? GetHeightIncludeGhostCells(sampleX, sampleZ) : 0.f,
          _sampleSizeZ * static_cast<float>(sampleZ) - _sampleSizeZ};
}

bool SurfaceGrid::CheckStabilityCondition() const {
  const float dt = eng::Time::fixedDeltaTime() / static_cast<float>(substeps);
  return dt < std::min(_sampleSizeX, _sampleSizeZ) / propagationSpeed;
}

namespace {
// A setting that is not a finite number goes back to its default, with a warning.
void RepairNotFinite(float& value, float fallback, const char* name) {
  if (std::isfinite(value)) return;
  eng::Log::Warning(std::string("Rivulo - ") + name + " must be a finite number; using " +
                    std::to_string(fallback) + ".");
  value = fallback;
}
}  // namespace

float SurfaceGrid::ClampExtent(float value, float previous, const char* name) {
  if (std::isnan(value)) {
    eng::Log::Warning(std::string("Rivulo - ") + name + " must be a number; keeping " +
                      std::to_string(previous) + ".");
    value = previous;
  }
  return std::clamp(value, 0.001f, std::numeric_limits<float>::max());
}

void SurfaceGrid::ValidateSettings() {
  const SurfaceSettings defaults;
  RepairNotFinite(damping, defaults.damping, "damping");
  RepairNotFinite(propagationSpeed, defaults.propagationSpeed, "propagationSpeed");
  RepairNotFinite(verticalPushScale, defaults.verticalPushScale, "verticalPushScale");
  RepairNotFinite(horizontalPushScale, defaults.horizontalPushScale, "horizontalPushScale");
  RepairNotFinite(waveSmoothness, defaults.waveSmoothness, "waveSmoothness");
  RepairNotFinite(interactorSpeedClamp, defaults.interactorSpeedClamp, "interactorSpeedClamp");
  RepairNotFinite(collisionDetectionHeight, defaults.collisionDetectionHeight,
                  "collisionDetectionHeight");
  if (substeps <= 0) substeps = 1;
  if (propagationSpeed < 0.f) propagationSpeed = 0.f;
  if (verticalPushScale < 0.f) verticalPushScale = 0.f;
  if (horizontalPushScale < 0.f) horizontalPushScale = 0.f;
  if (interactorSpeedClamp < 0.f) interactorSpeedClamp = 0.f;
}

SurfaceSettings SurfaceGrid::Settings() const {
  SurfaceSettings s;
  s.substeps = substeps;
  s.damping = damping;
  s.propagationSpeed = propagationSpeed;
  s.verticalPushScale = verticalPushScale;
  s.horizontalPushScale = horizontalPushScale;
  s.waveSmoothness = waveSmoothness;
  s.interactorSpeedClamp = interactorSpeedClamp;
  s.collisionDetectionHeight = collisionDetectionHeight;
  s.showLogMessages = showLogMessages;
  s.drawInteractionDebugRays = drawInteractionDebugRays;
  s.drawGrid = drawGrid;
  s.width = _width;
  s.depth = _depth;
  return s;
}

void SurfaceGrid::ApplySettingValues(const SurfaceSettings& s) {
  substeps = s.substeps;
  damping = s.damping;
  propagationSpeed = s.propagationSpeed;
  verticalPushScale = s.verticalPushScale;
  horizontalPushScale = s.horizontalPushScale;
  waveSmoothness = s.waveSmoothness;
  interactorSpeedClamp = s.interactorSpeedClamp;
  collisionDetectionHeight = s.collisionDetectionHeight;
  showLogMessages = s.showLogMessages;
  drawInteractionDebugRays = s.drawInteractionDebugRays;
  drawGrid = s.drawGrid;
  _width = ClampExtent(s.width, _width, "width");
  _depth = ClampExtent(s.depth, _depth, "depth");
  ValidateSettings();
}

void SurfaceGrid::BuildDataGrids() {
  heights.assign(static_cast<size_t>(_resolutionXGhost) * static_cast<size_t>(_resolutionZGhost),
                 0.f);
  velocities.assign(static_cast<size_t>(_resolutionX) * static_cast<size_t>(_resolutionZ), 0.f);
  solverScratch_.assign(WaveScratchSize(_resolutionX, _resolutionZ), 0.f);
  normalScratch_.assign(WaveNormalScratchSize(_resolutionX), 0.f);
}

void SurfaceGrid::BuildMeshArrays() {
  const size_t n = static_cast<size_t>(_resolutionX) * static_cast<size_t>(_resolutionZ);
  // Fresh arrays each build: the previous mesh is gone, so nothing still points into them.
  vertices.assign(n, eng::Vec3(0.f));
  meshData.normals.assign(n, eng::Vec3(0, 1, 0));
  meshData.uv.assign(n, eng::Vec2(0.f));
  meshData.triangles.clear();
  meshData.triangles.reserve(static_cast<size_t>(_resolutionX - 1) *
                             static_cast<size_t>(_resolutionZ - 1) * 6);
  _sampleSizeX = _width / static_cast<float>(_resolutionX - 1);
  _sampleSizeZ = _depth / static_cast<float>(_resolutionZ - 1);
  const float ux = 1.f / static_cast<float>(_resolutionX - 1);
  const float uz = 1.f / static_cast<float>(_resolutionZ - 1);
  const uint32_t rx = static_cast<uint32_t>(_resolutionX);
  for (int z = 0; z < _resolutionZ; ++z)
    for (int x = 0; x < _resolutionX; ++x) {
      const uint32_t v = static_cast<uint32_t>(x + z * _resolutionX);
      vertices[v] = {_sampleSizeX * static_cast<float>(x), 0.f,
                     _sampleSizeZ * static_cast<float>(z)};
      meshData.normals[v] = {0, 1, 0};
      meshData.uv[v] = {ux * static_cast<float>(x), uz * static_cast<float>(z)};
      if (x != _resolutionX - 1 && z != _resolutionZ - 1) {
        const uint32_t tri[6] = {v, v + rx + 1, v + 1, v, v + rx, v + rx + 1};
        meshData.triangles.insert(meshData.triangles.end(), tri, tri + 6);
      }
    }
}

void SurfaceGrid::InitializeStandalone(int resolutionX, int resolutionZ, float width, float depth,
                                       FixedGridHandle fixedFlags) {
  _resolutionX = std::max(resolutionX, 2);
  _resolutionZ = std::max(resolutionZ, 2);
  _resolutionXGhost = _resolutionX + 2;
  _resolutionZGhost = _resolutionZ + 2;
  _width = ClampExtent(width, _width, "width");
  _depth = ClampExtent(depth, _depth, "depth");
  const size_t n = static_cast<size_t>(_resolutionX) * static_cast<size_t>(_resolutionZ);
  if (!fixedFlags || fixedFlags->size() != n) fixedFlags = std::make_shared<water::FixedGrid>(n);
  FixedGridRef = std::move(fixedFlags);
  BuildDataGrids();
  BuildMeshArrays();
  fixedByColumn_.reserve(n);
  fixedSeen_ = nullptr;
  _initialized = true;
}

eng::Bounds SurfaceGrid::RefreshNormals() {
  const size_t n = static_cast<size_t>(_resolutionX) * static_cast<size_t>(_resolutionZ);
  if (vertices.size() != n || meshData.normals.size() != n || n == 0 ||
      heights.size() != static_cast<size_t>(_resolutionXGhost) * _resolutionZGhost)
    return eng::Bounds();
  normalScratch_.resize(WaveNormalScratchSize(_resolutionX));  // sized when the grid is built
  WaveGridView g;
  g.resolutionX = _resolutionX;
  g.resolutionZ = _resolutionZ;
  g.heights = heights.data();
  g.vertices = vertices.data();
  g.scratch = normalScratch_.data();
  float lo = 0.f, hi = 0.f;
  WaveNormals(g, 0.5f / _sampleSizeX, 0.5f / _sampleSizeZ, meshData.normals.data(), lo, hi);
  return eng::Bounds::FromMinMax(eng::Vec3(vertices[0].x, lo, vertices[0].z),
                                 eng::Vec3(vertices[n - 1].x, hi, vertices[n - 1].z));
}

void SurfaceGrid::UpdateDataGrid() {
  DenormalGuard guard;
  _cineticEnergy = 0.f;
  WaveStepParams p;
  p.dt = eng::Time::fixedDeltaTime() / static_cast<float>(substeps);
  const float c = propagationSpeed;
  p.k = (c * c) / (_sampleSizeX * _sampleSizeZ);
  p.L = (1.f - waveSmoothness) * std::min(_sampleSizeX, _sampleSizeZ);
  p.cdt = p.dt * c;
  p.damping = damping;
  p.sampleSizeX = _sampleSizeX;
  p.sampleSizeZ = _sampleSizeZ;
  p.sleepThreshold = _sleepThreshold;
  WaveGridView g;
  g.resolutionX = _resolutionX;
  g.resolutionZ = _resolutionZ;
  g.heights = heights.data();
  g.velocities = velocities.data();
  g.vertices = vertices.empty() ? nullptr : vertices.data();
  RefreshFixedByColumn();
  g.fixedByColumn = fixedByColumn_.empty() ? nullptr : fixedByColumn_.data();
  g.scratch = solverScratch_.size() == WaveScratchSize(_resolutionX, _resolutionZ)
                  ? solverScratch_.data()
                  : nullptr;
  const WaveStepResult r = WaveSubStep(g, p);
  _cineticEnergy = r.energy;
  if (r.wokeUp) _isAwake = true;
}

void SurfaceGrid::RefreshFixedByColumn() {
  const water::FixedGrid* f = FixedGridRef.get();
  const size_t n = static_cast<size_t>(_resolutionX) * static_cast<size_t>(_resolutionZ);
  if (!f || f->size() != n) {
    fixedByColumn_.clear();
    fixedSeen_ = nullptr;
    return;
  }
  if (f == fixedSeen_ && f->version() == fixedVersionSeen_ && fixedByColumn_.size() == n) return;
  fixedByColumn_.resize(n);  // allocates only when the grid was rebuilt
  for (int z = 0; z < _resolutionZ; ++z)
    for (int x = 0; x < _resolutionX; ++x)
      fixedByColumn_[static_cast<size_t>(x * _resolutionZ + z)] =
          (*f)[static_cast<size_t>(x + z * _resolutionX)];
  fixedSeen_ = f;
  fixedVersionSeen_ = f->version();
}

void SurfaceGrid::RunSubsteps() {
  for (int s = 0; s < substeps; ++s) UpdateDataGrid();
}

void SurfaceGrid::SolverFixedStep() {
  if (!_initialized) return;
  UpdateAwakeStatus();
  PushBodies();
  if (_isAwake) RunSubsteps();
}

}  // namespace water
