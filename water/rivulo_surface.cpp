/*
 * Ties a water grid to the scene: it builds the grid, mesh and box collider from a descriptor, and
 * turns touching bodies into height changes. Start leads to Initialize, which takes the
 * descriptor's flags and resolution and must succeed before Update refreshes the mesh. Contact
 * events keep two parallel lists, bodies and their colliders, where the same index means the same
 * contact. UpdateCollidingObjectsInteraction prunes those lists, measures velocities and pushes
 * the samples each body covers. The surface's own velocity comes from its pose change since the
 * last measurement, so it matters when that is taken.
 */
#include "water/rivulo_surface.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics.h"
#include "platform/render/debug_lines.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "water/rivulo_interactor.h"
#include "water/rivulo_utils.h"

namespace water {

namespace {
// Steps that run only while the application runs (not in an authoring tool).
bool Running() { return eng::Engine::Current() != nullptr; }
bool AllFinite(const eng::Vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
}  // namespace

void RivuloSurface::WarnNotFinite(RivuloInteractor& body) {
  const eng::Ref<RivuloInteractor> ref(&body);
  if (std::find(notFiniteWarned_.begin(), notFiniteWarned_.end(), ref) != notFiniteWarned_.end())
    return;
  notFiniteWarned_.push_back(ref);  // once per body: a rare fault, not a per-step cost
  eng::Log::Warning("Rivulo - " + Who() + " interactor " + body.gameObject().name() +
                    " has a position, bounds or velocity that are not finite numbers; it does "
                    "not push the water until they are.");
}

RivuloSurface::RivuloSurface() {
  interactorsDetected_.reserve(16);
  interactorsDetectedColliders_.reserve(16);
}

RivuloSurface::~RivuloSurface() = default;

std::string RivuloSurface::Who() const { return "(" + gameObject().name() + ")"; }

eng::MeshRenderer* RivuloSurface::Renderer() {
  // Looked up on first use, and again for as long as nothing has been found, so a component added
  // later is still picked up.
  if (!meshRenderer_) meshRenderer_ = GetComponent<eng::MeshRenderer>();
  return meshRenderer_.get();
}

eng::MeshFilter* RivuloSurface::MeshFilter() {
  if (!meshFilter_) meshFilter_ = GetComponent<eng::MeshFilter>();
  return meshFilter_.get();
}

void RivuloSurface::Start() {
  if (!Running()) return;
  if (!Descriptor || !Descriptor->IsInitialized()) {
    eng::Log::Error("Rivulo - " + Who() +
                    " cannot be initialized. No Descriptor is attached in that gameobject or "
                    "could not be initialized.");
    initialized_ = false;
    return;
  }
  if (Initialize() && !CheckStabilityCondition()) {
    // Only a warning: the surface stays initialized. By the rule in the message, a fixed step of
    // 0.02 s with 2 substeps gives 0.01 s, which passes for a spacing of 0.2 and a speed of 10
    // (limit 0.02 s).
    const float dt = eng::Time::fixedDeltaTime() / static_cast<float>(substeps);
    eng::Log::Warning("Rivulo - " + Who() + " wave settings fail the stability condition: the " +
                      "sub-step of " + std::to_string(dt) + " s is not below the spacing over " +
                      "the propagation speed (" +
                      std::to_string(std::min(sampleSizeX_, sampleSizeZ_) / propagationSpeed) +
                      " s), so waves can grow without bound. Raise substeps or lower "
                      "propagationSpeed.");
  }
}

void RivuloSurface::OnDestroy() { Uninitialize(); }

bool RivuloSurface::Initialize() {
  if (!Descriptor) {
    eng::Log::Error("Rivulo - " + Who() + " no descriptor attached: Cannot initialize");
    initialized_ = false;
    return false;
  }
  // A resolution written directly, without SetResolution, is repaired before it is used.
  Descriptor->Repair(gameObject().name().c_str());
  if (showLogMessages) eng::Log::Info("Rivulo - " + Who() + " initializing.");
  meshFilter_ = GetComponent<eng::MeshFilter>();
  meshRenderer_ = GetComponent<eng::MeshRenderer>();
  collider_ = GetComponent<eng::BoxCollider>();
  // Without a mesh there are no spacings and no vertex array: such a surface must not run. It
  // keeps its previous grid and flags, which still match each other.
  if (!meshFilter_) {
    eng::Log::Error("Rivulo - " + Who() + " no MeshFilter attached: Cannot initialize");
    initialized_ = false;
    return false;
  }
  std::vector<eng::Collider*> colliders;
  gameObject().GetComponents(colliders);
  // With two or more colliders all are switched off, then the box found above is switched back on,
  // so extra boxes stay off too. Without a box the object ends up with no enabled collider.
  if (colliders.size() >= 2) {
    eng::Log::Warning("Rivulo - " + Who() +
                      " There must be only one BoxCollider. Disabling the rest");
    for (eng::Collider* c : colliders) c->SetEnabled(false);
    if (eng::BoxCollider* box = collider_.get()) box->SetEnabled(true);
  }
  // Taken after Repair, which may replace the array; an earlier handle might not match the
  // resolution read below.
  fixedGrid_ = Descriptor->FixedGridRef();
  resolutionX_ = Descriptor->ResolutionX;
  resolutionZ_ = Descriptor->ResolutionZ;
  resolutionXGhost_ = resolutionX_ + 2;
  resolutionZGhost_ = resolutionZ_ + 2;
  // Restarts the velocity measurement here, so motion from before the setup is not counted as
  // speed.
  lastPosition_ = transform().position();
  lastRotation_ = transform().rotation();
  BuildDataGrids();
  GenerateMesh();
  fixedByColumn_.reserve(static_cast<size_t>(resolutionX_) * static_cast<size_t>(resolutionZ_));
  fixedSeen_ = nullptr;
  if (eng::BoxCollider* box = collider_.get()) {
    // The grid starts at the local origin and runs towards positive x and z, so a 10 x 10 surface
    // has its box centre at (5, 0, 5).
    box->SetCenter(eng::Vec3(width_ * 0.5f, 0.f, depth_ * 0.5f));
    box->SetSize(eng::Vec3(width_, 0.01f, depth_));
  }
  initialized_ = true;
  return true;
}

bool RivuloSurface::InitializeIfDescriptorChanged() {
  if (!Descriptor) return false;
  if (Descriptor->ResolutionX == resolutionX_ && Descriptor->ResolutionZ == resolutionZ_)
    return true;
  return Initialize();
}

void RivuloSurface::Uninitialize() {
  // The filter lets go of the mesh before this object does, so it is not left showing the water.
  // The contact lists are not touched.
  if (eng::MeshFilter* f = meshFilter_.get()) f->SetSharedMesh(nullptr);
  mesh_.reset();
  initialized_ = false;
  if (showLogMessages) eng::Log::Info("Rivulo - " + Who() + " uninitialized");
}

void RivuloSurface::SetWidth(float value) {
  width_ = ClampExtent(value, width_, "width");
  Initialize();
}

void RivuloSurface::SetDepth(float value) {
  depth_ = ClampExtent(value, depth_, "depth");
  Initialize();
}

void RivuloSurface::ApplySettings(const SurfaceSettings& s) {
  const float oldWidth = width_, oldDepth = depth_;
  ApplySettingValues(s);
  // SetWidth and SetDepth call Initialize each time; this rebuilds just when an extent changed on
  // an initialized surface, and changing both costs one rebuild. Before that, the values are only
  // stored.
  if (initialized_ && (width_ != oldWidth || depth_ != oldDepth)) Initialize();
}

void RivuloSurface::GenerateMesh() {
  eng::MeshFilter* filter = meshFilter_.get();
  if (!filter) return;
  mesh_.reset();
  mesh_ = std::make_shared<eng::Mesh>("Rivulo surface");
  mesh_->MarkDynamic();
  BuildMeshArrays();
  mesh_->SetVertices(vertices_);
  mesh_->SetNormals(meshData_.normals);
  mesh_->SetUVs(meshData_.uv);
  mesh_->SetTriangles(meshData_.triangles);
  filter->SetSharedMesh(mesh_);
  // Outside a running application this returns at once and the arrays uploaded above stand;
  // otherwise it refreshes the normals and uploads again with bounds.
  UpdateMesh();
}

void RivuloSurface::UpdateMesh() {
  if (!Running() || !mesh_) return;
  // RefreshNormals has to come first: it yields the bounds for the vertex upload and the normals
  // sent after it.
  const eng::Bounds bounds = RefreshNormals();
  mesh_->SetVertices(vertices_, bounds);
  mesh_->SetNormals(meshData_.normals);
}

void RivuloSurface::Update() {
  if (initialized_ && isAwake_) UpdateMesh();
}

eng::Vec3 RivuloSurface::GetPositionFromSample(int sampleX, int sampleZ, bool worldSpace,
                                               bool includeHeight, bool includeGhostCells) const {
  const eng::Vec3 p =
      GetLocalPositionFromSample(sampleX, sampleZ, includeHeight, includeGhostCells);
  return worldSpace ? transform().TransformPoint(p) : p;
}

void RivuloSurface::FixCollisions(int layer) {
  if (!Descriptor) return;
  const eng::Quat rotation = transform().rotation();
  const uint32_t mask = 1u << (static_cast<uint32_t>(layer) & 31u);
  const int ownLayer = gameObject().layer();
  // Half extents: the box spans one sample spacing in x and z, and reaches
  // collisionDetectionHeight * 2 to either side of the surface's plane.
  const eng::Vec3 half(sampleSizeX_ * 0.5f, collisionDetectionHeight * 2.f, sampleSizeZ_ * 0.5f);
  for (int x = 0; x < resolutionX_; ++x)
    for (int z = 0; z < resolutionZ_; ++z) {
      const eng::Vec3 centre = GetPositionFromSample(x, z, true, false, false);
      const int n = eng::Physics::OverlapBox(centre, half, rotation, mask, overlapScratch_);
      // On the surface's own layer its own collider is expected among the hits, so it takes a
      // second one to count. Samples are only set fixed here, not freed, and the edit goes to the
      // descriptor, so other surfaces sharing its flags get it too.
      if (layer == ownLayer ? n > 1 : n > 0) Descriptor->SetFixed(x, z, true);
    }
}

void RivuloSurface::OnCollisionEnter(const eng::Collision& c) {
  if (c.collider) DetectCollisionStart(*c.collider);
}
void RivuloSurface::OnCollisionExit(const eng::Collision& c) {
  if (c.collider) DetectCollisionEnd(*c.collider);
}
void RivuloSurface::OnTriggerEnter(eng::Collider& other) { DetectCollisionStart(other); }
void RivuloSurface::OnTriggerExit(eng::Collider& other) { DetectCollisionEnd(other); }

// Runs per touching collider, so a body with two touching colliders is listed twice; each exit
// takes out one entry.
void RivuloSurface::DetectCollisionStart(eng::Collider& other) {
  RivuloInteractor* body = other.gameObject().GetComponent<RivuloInteractor>();
  if (!body) return;
  // The body is sampled through its object's first collider, whichever one touched.
  interactorsDetectedColliders_.push_back(body->GetComponent<eng::Collider>());
  interactorsDetected_.push_back(body);
  // Measuring now moves the reference poses to the moment of contact. The interaction step does
  // not measure the surface while no body is listed, so without this the first push would count
  // all its motion since the last measurement as one step's worth.
  body->UpdateVelocities();
  UpdateVelocities();
  if (showLogMessages)
    eng::Log::Info("Rivulo - Interactor detected: " + body->gameObject().name() +
                   " . Interactors detected now : " + std::to_string(interactorsDetected_.size()));
}

void RivuloSurface::DetectCollisionEnd(eng::Collider& other) {
  RivuloInteractor* body = other.gameObject().GetComponent<RivuloInteractor>();
  if (!body) return;
  const eng::Ref<RivuloInteractor> ref(body);
  auto it = std::find(interactorsDetected_.begin(), interactorsDetected_.end(), ref);
  if (it == interactorsDetected_.end()) return;  // not listed: both lists stay as they are
  // The index is taken before the erase invalidates the iterator, and the same position then goes
  // from the collider list to keep the pairs aligned.
  const auto at = it - interactorsDetected_.begin();
  interactorsDetected_.erase(it);
  interactorsDetectedColliders_.erase(interactorsDetectedColliders_.begin() + at);
  if (showLogMessages)
    eng::Log::Info("Rivulo - Stop detecting interactor : " + body->gameObject().name() +
                   " . Interactors detected now : " + std::to_string(interactorsDetected_.size()));
}

void RivuloSurface::UpdateVelocities() {
  const float dt = eng::Time::fixedDeltaTime();
  const eng::Vec3 p = transform().position();
  linearVelocity_ = eng::Vec3((p.x - lastPosition_.x) / dt, (p.y - lastPosition_.y) / dt,
                              (p.z - lastPosition_.z) / dt);
  lastPosition_ = p;
  const eng::Quat r = transform().rotation();
  angularVelocity_ = RivuloUtils::GetAngularVelocity(lastRotation_, r);
  lastRotation_ = r;
}

void RivuloSurface::DropLostInteractors() {
  size_t i = 0;
  while (i < interactorsDetected_.size()) {
    RivuloInteractor* body = interactorsDetected_[i].get();
    eng::Collider* col = interactorsDetectedColliders_[i].get();
    // Destroyed or deactivated objects end their contacts without telling anyone.
    const bool lost =
        !body || !col || !body->gameObject().activeInHierarchy() || body->gameObject().destroyed();
    if (lost) {
      // i stays put after an erase because the next entry has moved into its place.
      interactorsDetected_.erase(interactorsDetected_.begin() + static_cast<ptrdiff_t>(i));
      interactorsDetectedColliders_.erase(interactorsDetectedColliders_.begin() +
                                          static_cast<ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

void RivuloSurface::UpdateCollidingObjectsInteraction() {
  // Pruning comes first because the loops below dereference entries of both lists without a null
  // check.
  DropLostInteractors();
  if (interactorsDetected_.empty()) return;
  UpdateVelocities();
  const float dt = eng::Time::fixedDeltaTime();
  const eng::Mat4 M = transform().localToWorldMatrix();
  const eng::Mat4 W = transform().worldToLocalMatrix();
  // Rotation only, without any scale in W, so relative velocities keep their world length when
  // compared with the speed limits.
  const eng::Quat Q = glm::inverse(transform().rotation());  // the rotation in W
  const eng::Vec3 cs = transform().position();
  // One measurement per distinct body and step: a body measured from its transform would see
  // no motion the second time, so a body listed twice pushes twice with the same velocity.
  for (size_t i = 0; i < interactorsDetected_.size(); ++i) {
    bool seen = false;
    for (size_t j = 0; j < i && !seen; ++j)
      seen = interactorsDetected_[j] == interactorsDetected_[i];
    if (!seen) interactorsDetected_[i].get()->UpdateVelocities();
  }
  for (size_t i = 0; i < interactorsDetected_.size(); ++i) {
    RivuloInteractor& body = *interactorsDetected_[i].get();
    const eng::Collider& col = *interactorsDetectedColliders_[i].get();
    const eng::Bounds b = RivuloUtils::TransformBounds(col.bounds(), W);
    const eng::Vec3 lo = b.min(), hi = b.max();
    const eng::Vec3 cb = body.CenterOfMass();
    const eng::Vec3 bodyAngular = body.AngularVelocity();
    const eng::Vec3 bodyLinear = body.LinearVelocity();
    // A body placed at NaN or infinity (or just back from there, with a velocity measured from
    // such a place) covers no sample it could be said to push.
    if (!AllFinite(lo) || !AllFinite(hi) || !AllFinite(cb) || !AllFinite(bodyAngular) ||
        !AllFinite(bodyLinear)) {
      WarnNotFinite(body);
      continue;
    }
    // The body's local box narrows the work to a range of samples; if a start index ends up past
    // its end, the loops do nothing.
    int x0, z0, x1, z1;
    GetNearestSample(lo.x, lo.z, x0, z0);
    GetNearestSample(hi.x, hi.z, x1, z1);
    if (lo.x > 0.f) x0 = x0 + 1;
    if (lo.z > 0.f) z0 = z0 + 1;
    x1 = std::min(x1, resolutionX_ - 1);
    z1 = std::min(z1, resolutionZ_ - 1);
    // Nothing in the loop moves the body: its placement is read once, and the nearest points
    // are asked for a run of a column at a time.
    const eng::ColliderPose pose = col.pose();
    // Settings in locals: the height writes could otherwise alias them and have every one
    // reloaded per sample.
    const float sleep = sleepThreshold_, clamp = interactorSpeedClamp;
    const bool debugRays = drawInteractionDebugRays;
    const eng::Color kRayColor(1, 0.9f, 0, 1);
    const float vScale = verticalPushScale, hScale = horizontalPushScale;
    const float t = dt * speedThreshold_;
    const float ssx = sampleSizeX_, ssz = sampleSizeZ_;
    const eng::Vec3 surfaceAngular = angularVelocity_, surfaceLinear = linearVelocity_;
    constexpr int kPointRun = 64;
    eng::Vec3 runPoints[kPointRun], runNearest[kPointRun];
    for (int x = x0; x <= x1; ++x)
      for (int zs = z0; zs <= z1; zs += kPointRun) {
        // Runs hold at most 64 points along z: indices 0 to 149 are asked for as 64, 64 and 22.
        const int n = std::min(kPointRun, z1 - zs + 1);
        for (int k = 0; k < n; ++k)
          runPoints[k] = eng::Vec3(M * eng::Vec4(static_cast<float>(x) * ssx, 0.f,
                                                 static_cast<float>(zs + k) * ssz, 1.f));
        col.ClosestPoints(pose, runPoints, runNearest, static_cast<size_t>(n));
        for (int k = 0; k < n; ++k) {
          const int z = zs + k;
          if (IsFixedSample(x, z)) continue;
          const eng::Vec3 pw = runPoints[k];
          // The box is only a coarse filter; this drops samples within it that the collider itself
          // does not cover.
          if (!RivuloUtils::IsNearestPointInside(runNearest[k], pw)) continue;
          // Both velocities are taken at the same world point, so a body carried along by a moving
          // or turning surface has a relative velocity near zero and does not push.
          const eng::Vec3 vb = RivuloUtils::VelocityAtPoint(pw, cb, bodyAngular, bodyLinear);
          const eng::Vec3 vs = RivuloUtils::VelocityAtPoint(pw, cs, surfaceAngular, surfaceLinear);
          eng::Vec3 v = Q * (vb - vs);
          const float s = glm::length(v);
          if (s < sleep) continue;
          // Shortens to the limit while keeping the direction: with a limit of 5, (6, 8, 0)
          // becomes (3, 4, 0).
          if (s > clamp) v = (v / s) * clamp;
          // Each pushing sample, along the relative velocity that pushes it (local frame).
          if (debugRays)
            eng::DebugLines::Draw(pw, pw + transform().TransformDirection(v), kRayColor);
          SetHeight_FullCheck(x, z, dt * (v.y * vScale), true);
          v.y = 0.f;
          const float h = glm::length(v);
          // Rounds the horizontal direction to one of eight neighbours; a component smaller than t
          // counts as zero, and when both do, the sideways push is skipped.
          const int dX = std::abs(v.x) < t ? 0 : (v.x > 0.f ? 1 : -1);
          const int dZ = std::abs(v.z) < t ? 0 : (v.z > 0.f ? 1 : -1);
          if (dX == 0 && dZ == 0) continue;
          // The sample ahead and the one behind get equal and opposite amounts: a horizontal (3,
          // 0, -4) has h = 5 and, with t below 3, passes dt * 5 * hScale for (x + 1, z - 1) and
          // its negative for (x - 1, z + 1). Samples at the edge can produce indices outside the
          // grid, such as -1.
          SetHeight_FullCheck(x + dX, z + dZ, dt * (h * hScale), true);
          SetHeight_FullCheck(x - dX, z - dZ, -(dt * (h * hScale)), true);
        }
      }
  }
}

}  // namespace water
