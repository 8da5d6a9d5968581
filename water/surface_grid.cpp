/*
 * Keeps a height field and its velocities, steps them through the wave solver and derives the mesh
 * arrays from the same grid. Resolution and extent must be set before the arrays are built,
 * because array sizes and spacings all come from them. A fixed step then decides sleep from the
 * last energy, lets bodies push, and runs the sub-steps, which share the heights, vertices, fixed
 * flags and energy held here. Settings are repaired when they are applied, so the step itself
 * divides by them without checking.
 */
#include "water/surface_grid.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "water/wave_solver.h"

namespace water {

void SurfaceGrid::GetNearestSample(float posX, float posZ, int& sampleX, int& sampleZ) const {
  // Clamped as floats into the grid before the conversion: a NaN lands on 0, never on INT_MIN.
  auto nearest = [](float pos, float extent, float size, int resolution) {
    // The comparison with 0 is false for a NaN, which therefore takes the 0 branch.
    const float p = pos > 0.f ? std::min(pos, extent) : 0.f;
    // Rounds down, so the result is the sample at or before the position: with 10 samples over an
    // extent of 10 the spacing is 1.111, and position 5 gives 4.5, hence sample 4.
    const float i = std::floor(p / size);
    return i > 0.f ? static_cast<int>(std::min(i, static_cast<float>(resolution - 1))) : 0;
  };
  sampleX = nearest(posX, width_, sampleSizeX_, resolutionX_);
  sampleZ = nearest(posZ, depth_, sampleSizeZ_, resolutionZ_);
}

eng::Vec3 SurfaceGrid::GetLocalPositionFromSample(int sampleX, int sampleZ, bool includeHeight,
                                                  bool includeGhostCells) const {
  const int nx = includeGhostCells ? resolutionXGhost_ : resolutionX_;
  const int nz = includeGhostCells ? resolutionZGhost_ : resolutionZ_;
  if (!ENG_ASSERT(sampleX >= 0 && sampleX < nx && sampleZ >= 0 && sampleZ < nz,
                  "sample (" + std::to_string(sampleX) + ", " + std::to_string(sampleZ) +
                      ") is outside the " + std::to_string(nx) + " x " + std::to_string(nz) +
                      (includeGhostCells ? " grid with ghost cells" : " grid"))) {
    sampleX = std::clamp(sampleX, 0, nx - 1);
    sampleZ = std::clamp(sampleZ, 0, nz - 1);
  }
  if (!includeGhostCells)
    return {sampleSizeX_ * static_cast<float>(sampleX),
            includeHeight ? GetHeight(sampleX, sampleZ) : 0.f,
            sampleSizeZ_ * static_cast<float>(sampleZ)};
  // Ghost indices start one spacing before the edge, so index 0 lies at -sampleSizeX_ and index 1
  // coincides with sample 0 of the plain grid.
  return {sampleSizeX_ * static_cast<float>(sampleX) - sampleSizeX_,
          includeHeight ? GetHeightIncludeGhostCells(sampleX, sampleZ) : 0.f,
          sampleSizeZ_ * static_cast<float>(sampleZ) - sampleSizeZ_};
}

bool SurfaceGrid::CheckStabilityCondition() const {
  const float dt = eng::Time::fixedDeltaTime() / static_cast<float>(substeps);
  // True while a wave crosses less than the smaller spacing in one sub-step. With spacing 1.111
  // and speed 6 the sub-step must stay below 0.185 s. A speed of 0 divides to infinity and passes.
  // This only reports; the solver steps whatever the answer.
  return dt < std::min(sampleSizeX_, sampleSizeZ_) / propagationSpeed;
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
  // The NaN has to be replaced first, since clamp would hand it through. An infinite extent
  // becomes the largest float, and the lower bound keeps the spacings, which are divisors later,
  // above 0.
  return std::clamp(value, 0.001f, std::numeric_limits<float>::max());
}

void SurfaceGrid::ValidateSettings() {
  // Fallbacks come from a default-constructed SurfaceSettings, so its initial values must stay in
  // step with those of SurfaceGrid.
  const SurfaceSettings defaults;
  RepairNotFinite(damping, defaults.damping, "damping");
  RepairNotFinite(propagationSpeed, defaults.propagationSpeed, "propagationSpeed");
  RepairNotFinite(verticalPushScale, defaults.verticalPushScale, "verticalPushScale");
  RepairNotFinite(horizontalPushScale, defaults.horizontalPushScale, "horizontalPushScale");
  RepairNotFinite(waveSmoothness, defaults.waveSmoothness, "waveSmoothness");
  RepairNotFinite(interactorSpeedClamp, defaults.interactorSpeedClamp, "interactorSpeedClamp");
  RepairNotFinite(collisionDetectionHeight, defaults.collisionDetectionHeight,
                  "collisionDetectionHeight");
  // The fixed step length is divided by this count, so it must be at least 1.
  if (substeps <= 0) substeps = 1;
  // The lower limits come after the finite checks because a NaN would slip through a comparison
  // with 0. Damping, waveSmoothness and collisionDetectionHeight have no lower limit here.
  if (propagationSpeed < 0.f) propagationSpeed = 0.f;
  if (verticalPushScale < 0.f) verticalPushScale = 0.f;
  if (horizontalPushScale < 0.f) horizontalPushScale = 0.f;
  if (interactorSpeedClamp < 0.f) interactorSpeedClamp = 0.f;
}

// Counterpart of ApplySettingValues: a new setting must be added to both, or it is lost when
// settings are saved and taken back.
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
  s.width = width_;
  s.depth = depth_;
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
  // The current extent is passed as the fallback, so a NaN in the settings leaves it as it was.
  width_ = ClampExtent(s.width, width_, "width");
  depth_ = ClampExtent(s.depth, depth_, "depth");
  ValidateSettings();
}

void SurfaceGrid::BuildDataGrids() {
  // Only the heights carry the ghost ring: a 10 x 10 grid has 12 * 12 = 144 heights but 100
  // velocities. The casts come before the product so that it is not computed in int.
  heights_.assign(static_cast<size_t>(resolutionXGhost_) * static_cast<size_t>(resolutionZGhost_),
                  0.f);
  velocities_.assign(static_cast<size_t>(resolutionX_) * static_cast<size_t>(resolutionZ_), 0.f);
  solverScratch_.assign(WaveScratchSize(resolutionX_, resolutionZ_), 0.f);
  normalScratch_.assign(WaveNormalScratchSize(resolutionX_), 0.f);
}

void SurfaceGrid::BuildMeshArrays() {
  const size_t n = static_cast<size_t>(resolutionX_) * static_cast<size_t>(resolutionZ_);
  // Fresh arrays each build: the previous mesh is gone, so nothing still points into them.
  vertices_.assign(n, eng::Vec3(0.f));
  meshData_.normals.assign(n, eng::Vec3(0, 1, 0));
  meshData_.uv.assign(n, eng::Vec2(0.f));
  meshData_.triangles.clear();
  meshData_.triangles.reserve(static_cast<size_t>(resolutionX_ - 1) *
                              static_cast<size_t>(resolutionZ_ - 1) * 6);
  // N samples span N - 1 gaps, which is why the resolution must be at least 2: 10 samples over 10
  // units are 1.111 apart.
  sampleSizeX_ = width_ / static_cast<float>(resolutionX_ - 1);
  sampleSizeZ_ = depth_ / static_cast<float>(resolutionZ_ - 1);
  const float ux = 1.f / static_cast<float>(resolutionX_ - 1);
  const float uz = 1.f / static_cast<float>(resolutionZ_ - 1);
  const uint32_t rx = static_cast<uint32_t>(resolutionX_);
  for (int z = 0; z < resolutionZ_; ++z)
    for (int x = 0; x < resolutionX_; ++x) {
      const uint32_t v = static_cast<uint32_t>(x + z * resolutionX_);
      vertices_[v] = {sampleSizeX_ * static_cast<float>(x), 0.f,
                      sampleSizeZ_ * static_cast<float>(z)};
      meshData_.normals[v] = {0, 1, 0};
      meshData_.uv[v] = {ux * static_cast<float>(x), uz * static_cast<float>(z)};
      // The last column and row start no cell, so they add vertices but no triangles.
      if (x != resolutionX_ - 1 && z != resolutionZ_ - 1) {
        // Two triangles share the diagonal from v to v + rx + 1; with rx = 10 the first cell gives
        // 0, 11, 1 and 0, 10, 11. This vertex order makes the cross product of the edges point up
        // (+y) in both.
        const uint32_t tri[6] = {v, v + rx + 1, v + 1, v, v + rx, v + rx + 1};
        meshData_.triangles.insert(meshData_.triangles.end(), tri, tri + 6);
      }
    }
}

void SurfaceGrid::InitializeStandalone(int resolutionX, int resolutionZ, float width, float depth,
                                       FixedGridHandle fixedFlags) {
  resolutionX_ = std::max(resolutionX, 2);
  resolutionZ_ = std::max(resolutionZ, 2);
  resolutionXGhost_ = resolutionX_ + 2;
  resolutionZGhost_ = resolutionZ_ + 2;
  width_ = ClampExtent(width, width_, "width");
  depth_ = ClampExtent(depth, depth_, "depth");
  const size_t n = static_cast<size_t>(resolutionX_) * static_cast<size_t>(resolutionZ_);
  // Flags of another size would be indexed wrongly, so they are replaced by a new grid. The type
  // is qualified because the member function FixedGrid() hides its name inside the class.
  if (!fixedFlags || fixedFlags->size() != n) fixedFlags = std::make_shared<water::FixedGrid>(n);
  fixedGrid_ = std::move(fixedFlags);
  BuildDataGrids();
  BuildMeshArrays();
  // Reserved now so that the first sub-step can fill the column copy without allocating.
  fixedByColumn_.reserve(n);
  // Forgetting the flags seen last forces a new column copy, even if the new flags happen to have
  // the old address and version.
  fixedSeen_ = nullptr;
  initialized_ = true;
}

eng::Bounds SurfaceGrid::RefreshNormals() {
  const size_t n = static_cast<size_t>(resolutionX_) * static_cast<size_t>(resolutionZ_);
  // Arrays that do not match the resolution, as before the first build, yield default bounds and
  // leave the normals untouched.
  if (vertices_.size() != n || meshData_.normals.size() != n || n == 0 ||
      heights_.size() != static_cast<size_t>(resolutionXGhost_) * resolutionZGhost_)
    return eng::Bounds();
  normalScratch_.resize(WaveNormalScratchSize(resolutionX_));  // sized when the grid is built
  WaveGridView g;
  g.resolutionX = resolutionX_;
  g.resolutionZ = resolutionZ_;
  g.heights = heights_.data();
  g.vertices = vertices_.data();
  g.scratch = normalScratch_.data();
  float lo = 0.f, hi = 0.f;
  // Half the inverse spacing is the central difference factor, as the two neighbours lie two
  // spacings apart: spacing 0.5 gives factor 1.
  WaveNormals(g, 0.5f / sampleSizeX_, 0.5f / sampleSizeZ_, meshData_.normals.data(), lo, hi);
  return eng::Bounds::FromMinMax(eng::Vec3(vertices_[0].x, lo, vertices_[0].z),
                                 eng::Vec3(vertices_[n - 1].x, hi, vertices_[n - 1].z));
}

void SurfaceGrid::UpdateDataGrid() {
  DenormalGuard guard;
  kineticEnergy_ = 0.f;
  WaveStepParams p;
  p.dt = eng::Time::fixedDeltaTime() / static_cast<float>(substeps);
  const float c = propagationSpeed;
  // With the default speed 6 and spacings of 1.111 this is 36 / 1.2346 = 29.16.
  p.k = (c * c) / (sampleSizeX_ * sampleSizeZ_);
  // Shrinks from the smaller spacing at smoothness 0 to nothing at 1; smoothness 0.25 on spacing
  // 1.111 gives 0.833.
  p.L = (1.f - waveSmoothness) * std::min(sampleSizeX_, sampleSizeZ_);
  p.cdt = p.dt * c;
  p.damping = damping;
  p.sampleSizeX = sampleSizeX_;
  p.sampleSizeZ = sampleSizeZ_;
  p.sleepThreshold = sleepThreshold_;
  WaveGridView g;
  g.resolutionX = resolutionX_;
  g.resolutionZ = resolutionZ_;
  g.heights = heights_.data();
  g.velocities = velocities_.data();
  g.vertices = vertices_.empty() ? nullptr : vertices_.data();
  // Must run before the pointer is taken below, since it may resize or empty the vector.
  RefreshFixedByColumn();
  g.fixedByColumn = fixedByColumn_.empty() ? nullptr : fixedByColumn_.data();
  g.scratch = solverScratch_.size() == WaveScratchSize(resolutionX_, resolutionZ_)
                  ? solverScratch_.data()
                  : nullptr;
  const WaveStepResult r = WaveSubStep(g, p);
  kineticEnergy_ = r.energy;
  // The result can only wake the water here; putting it to sleep is left to UpdateAwakeStatus at
  // the start of the next fixed step.
  if (r.wokeUp) isAwake_ = true;
}

void SurfaceGrid::RefreshFixedByColumn() {
  const water::FixedGrid* f = fixedGrid_.get();
  const size_t n = static_cast<size_t>(resolutionX_) * static_cast<size_t>(resolutionZ_);
  // Without usable flags the copy is emptied, which UpdateDataGrid passes on as a null pointer.
  if (!f || f->size() != n) {
    fixedByColumn_.clear();
    fixedSeen_ = nullptr;
    return;
  }
  // Called every sub-step, so an unchanged grid, version and size skip the copy.
  if (f == fixedSeen_ && f->version() == fixedVersionSeen_ && fixedByColumn_.size() == n) return;
  fixedByColumn_.resize(n);  // allocates only when the grid was rebuilt
  // Transposes from x + z * resolutionX_ to the layout of the velocities: on a 4 x 3 grid sample
  // (2, 1) moves from index 6 to index 7.
  for (int z = 0; z < resolutionZ_; ++z)
    for (int x = 0; x < resolutionX_; ++x)
      fixedByColumn_[static_cast<size_t>(x * resolutionZ_ + z)] =
          (*f)[static_cast<size_t>(x + z * resolutionX_)];
  fixedSeen_ = f;
  fixedVersionSeen_ = f->version();
}

void SurfaceGrid::RunSubsteps() {
  // Each pass overwrites kineticEnergy_, so the sleep rule sees the last sub-step's energy alone.
  for (int s = 0; s < substeps; ++s) UpdateDataGrid();
}

void SurfaceGrid::SolverFixedStep() {
  if (!initialized_) return;
  // Must come before PushBodies: it overwrites isAwake_ from the stored energy and would cancel a
  // wake-up made by a push. For the same reason a wake-up from outside the step is lost unless it
  // is repeated in PushBodies. Sleeping water keeps its low energy, so it stays asleep until
  // pushed.
  UpdateAwakeStatus();
  PushBodies();
  if (isAwake_) RunSubsteps();
}

}  // namespace water
