// Test access to a SurfaceGrid's arrays and the plain reference form of the wave sub-step,
// written step by step as the algorithm is defined: the pull pass, then one in-place sweep over
// the whole ghost grid with the sample cells integrated through SetHeight_FullCheck.
#pragma once

#include <algorithm>
#include <memory>

#include "platform/core/engine.h"
#include "water/rivulo_descriptor.h"
#include "water/surface_grid.h"

namespace water_test {

class GridProbe : public water::SurfaceGrid {
 public:
  float& H(int gx, int gz) { return heights_[static_cast<size_t>(gx * resolutionZGhost_ + gz)]; }
  float& V(int x, int z) { return velocities_[static_cast<size_t>(x * resolutionZ_ + z)]; }
  float& A(int x, int z) {
    accelerations.resize(static_cast<size_t>(resolutionX_) * static_cast<size_t>(resolutionZ_));
    return accelerations[static_cast<size_t>(x * resolutionZ_ + z)];
  }
  std::vector<float> accelerations;  // the reference's pull pass
  // Flags go through a descriptor of the grid's size, as in a scene.
  void SetFixed(int x, int z, bool f) {
    if (!flags || flags->ResolutionX != resolutionX_ || flags->ResolutionZ != resolutionZ_) {
      flags = std::make_shared<water::RivuloDescriptor>();
      flags->OnEnable();
      flags->SetResolution(resolutionX_, resolutionZ_);
      fixedGrid_ = flags->FixedGridRef();
    }
    flags->SetFixed(x, z, f);
  }
  std::shared_ptr<water::RivuloDescriptor> flags;
  void SetAwake(bool a) { isAwake_ = a; }
  void SetEnergy(float e) { kineticEnergy_ = e; }
  std::vector<float>& HeightsRW() { return heights_; }
  std::vector<eng::Vec3>& VerticesRW() { return vertices_; }

  // A push applied inside the next fixed step, where a body's would come.
  float pendingPush = 0;
  int pushX = 0, pushZ = 0;
  void PushBodies() override {
    if (pendingPush != 0) SetHeight_FullCheck(pushX, pushZ, pendingPush, true);
    pendingPush = 0;
  }

  double exactEnergy = 0;  // the reference's energy summed in double
  // The reference sub-step.
  void ReferenceUpdateDataGrid() {
    kineticEnergy_ = 0;
    exactEnergy = 0;
    const float dt = eng::Time::fixedDeltaTime() / static_cast<float>(substeps);
    const float c = propagationSpeed;
    const float k = (c * c) / (sampleSizeX_ * sampleSizeZ_);
    const float L = (1 - waveSmoothness) * std::min(sampleSizeX_, sampleSizeZ_);
    const float cdt = dt * c;
    for (int x = 0; x < resolutionX_; ++x)
      for (int z = 0; z < resolutionZ_; ++z) {
        const int i = x + 1, j = z + 1;
        A(x, z) = ((((H(i - 1, j) + H(i + 1, j)) + H(i, j - 1)) + H(i, j + 1)) * 0.25f) - H(i, j);
      }
    for (int i = 0; i < resolutionXGhost_; ++i)
      for (int j = 0; j < resolutionZGhost_; ++j) {
        if (i >= 1 && i <= resolutionX_ && j >= 1 && j <= resolutionZ_) {
          const int x = i - 1, z = j - 1;
          const float a = A(x, z);
          float e = 0;
          if (a > L) e = (a - L) + e;
          if (a < -L) e = (L + a) + e;
          const float v = V(x, z);
          const float vn = v + dt * ((k * (a - e)) - v * damping);
          V(x, z) = vn;
          kineticEnergy_ = kineticEnergy_ + (vn * vn) * 0.5f;
          exactEnergy += static_cast<double>((vn * vn) * 0.5f);
          SetHeight_FullCheck(x, z, e + dt * vn, true);
        } else {
          int di = i == 0 ? 1 : (i == resolutionX_ + 1 ? -1 : 0);
          float s = sampleSizeX_;
          int jn = j;
          if (j == 0) {
            jn = 1;
            s = sampleSizeZ_;
          } else if (j == resolutionZ_ + 1) {
            jn = resolutionZ_;
            s = sampleSizeZ_;
          }
          H(i, j) = ((s * H(i, j)) + cdt * H(i + di, jn)) / (cdt + s);
        }
      }
  }
};

}  // namespace water_test
