// RivuloSurface: a height-field water surface on its scene object. Takes its grid from a shared
// RivuloDescriptor, draws it as one grid mesh through the object's MeshFilter, sizes the object's
// BoxCollider into a thin slab over the grid, lists the bodies with a RivuloInteractor that touch
// that slab, and each fixed step lets them push the water, then runs the wave sub-steps while the
// water is awake. The grid, heights and solver are SurfaceGrid's. Depends on core, physics (bodies,
// colliders, box overlaps) and render (mesh, filter, renderer).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/physics/contact_receiver.h"
#include "water/rivulo_descriptor.h"
#include "water/surface_grid.h"

namespace eng {
class BoxCollider;
class Collider;
class Mesh;
class MeshFilter;
class MeshRenderer;
}  // namespace eng

namespace water {

class RivuloInteractor;

class RivuloSurface : public eng::Component, public eng::ContactReceiver, public SurfaceGrid {
 public:
  RivuloSurface();
  ~RivuloSurface() override;

  std::shared_ptr<RivuloDescriptor> Descriptor;

  float Width() const { return width_; }
  float Depth() const { return depth_; }
  // Clamped into [0.001, largest float]; re-initialises, so every wave is reset.
  void SetWidth(float value);
  void SetDepth(float value);

  eng::Mesh* mesh() const { return mesh_.get(); }
  eng::MeshRenderer* Renderer();
  eng::MeshFilter* MeshFilter();

  // Builds grids, mesh and collider from the descriptor; false (with an error) when there is no
  // descriptor or no mesh filter, and the surface then does not simulate.
  bool Initialize();
  bool InitializeIfDescriptorChanged();
  void Uninitialize();

  // An index outside the grid (or the ghost grid) is the caller's error: ENG_ASSERT, and the
  // nearest sample in a release build.
  eng::Vec3 GetPositionFromSample(int sampleX, int sampleZ, bool worldSpace, bool includeHeight,
                                  bool includeGhostCells) const;
  // Marks as fixed (in the descriptor) every sample an obstacle on `layer` covers.
  void FixCollisions(int layer);

  // Saved settings: takes them (validated), re-initialising when the extent changed.
  void ApplySettings(const SurfaceSettings& s);

  // The bodies in contact and the collider each is sampled through (parallel lists).
  size_t interactorCount() const { return interactorsDetected_.size(); }
  RivuloInteractor* interactorAt(size_t i) const { return interactorsDetected_[i].get(); }
  eng::Collider* interactorColliderAt(size_t i) const {
    return interactorsDetectedColliders_[i].get();
  }
  eng::Vec3 linearVelocity() const { return linearVelocity_; }
  eng::Vec3 angularVelocity() const { return angularVelocity_; }

  void FixedUpdate() { SolverFixedStep(); }
  void Update();

  void OnCollisionEnter(const eng::Collision& c) override;
  void OnCollisionExit(const eng::Collision& c) override;
  void OnTriggerEnter(eng::Collider& other) override;
  void OnTriggerExit(eng::Collider& other) override;

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  void PushBodies() override { UpdateCollidingObjectsInteraction(); }
  void DetectCollisionStart(eng::Collider& other);
  void DetectCollisionEnd(eng::Collider& other);
  void UpdateVelocities();
  void UpdateCollidingObjectsInteraction();
  // Drops listed bodies whose object was destroyed or deactivated (or whose sampled collider
  // was destroyed) without a contact end.
  void DropLostInteractors();
  // One warning per body whose bounds are not finite (it is skipped while they are not).
  void WarnNotFinite(RivuloInteractor& body);
  void GenerateMesh();
  void UpdateMesh();
  std::string Who() const;

  eng::Ref<eng::MeshRenderer> meshRenderer_;
  eng::Ref<eng::MeshFilter> meshFilter_;
  eng::Ref<eng::BoxCollider> collider_;
  std::shared_ptr<eng::Mesh> mesh_;
  eng::Vec3 linearVelocity_{0.f};
  eng::Vec3 angularVelocity_{0.f};
  eng::Vec3 lastPosition_{0.f};
  eng::Quat lastRotation_{1.f, 0.f, 0.f, 0.f};
  std::vector<eng::Ref<RivuloInteractor>> interactorsDetected_;
  std::vector<eng::Ref<eng::Collider>> interactorsDetectedColliders_;
  std::vector<eng::Collider*> overlapScratch_;
  std::vector<eng::Ref<RivuloInteractor>> notFiniteWarned_;
};

}  // namespace water
