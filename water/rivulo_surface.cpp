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
  if (std::find(_notFiniteWarned.begin(), _notFiniteWarned.end(), ref) != _notFiniteWarned.end())
    return;
  _notFiniteWarned.push_back(ref);  // once per body: a rare fault, not a per-step cost
  eng::Log::Warning("Rivulo - " + Who() + " interactor " + body.gameObject().name() +
                    " has a position, bounds or velocity that are not finite numbers; it does "
                    "not push the water until they are.");
}

RivuloSurface::RivuloSurface() {
  _interactorsDetected.reserve(16);
  _interactorsDetectedColliders.reserve(16);
}

RivuloSurface::~RivuloSurface() = default;

std::string RivuloSurface::Who() const { return "(" + gameObject().name() + ")"; }

eng::MeshRenderer* RivuloSurface::Renderer() {
  if (!_meshRenderer) _meshRenderer = GetComponent<eng::MeshRenderer>();
  return _meshRenderer.get();
}

eng::MeshFilter* RivuloSurface::MeshFilter() {
  if (!_meshFilter) _meshFilter = GetComponent<eng::MeshFilter>();
  return _meshFilter.get();
}

void RivuloSurface::Start() {
  if (!Running()) return;
  if (!Descriptor || !Descriptor->IsInitialized()) {
    eng::Log::Error("Rivulo - " + Who() +
                    " cannot be initialized. No Descriptor is attached in that gameobject or "
                    "could not be initialized.");
    _initialized = false;
    return;
  }
  if (Initialize() && !CheckStabilityCondition()) {
    const float dt = eng::Time::fixedDeltaTime() / static_cast<float>(substeps);
    eng::Log::Warning("Rivulo - " + Who() + " wave settings fail the stability condition: the " +
                      "sub-step of " + std::to_string(dt) + " s is not below the spacing over " +
                      "the propagation speed (" +
                      std::to_string(std::min(_sampleSizeX, _sampleSizeZ) / propagationSpeed) +
                      " s), so waves can grow without bound. Raise substeps or lower "
                      "propagationSpeed.");
  }
}

void RivuloSurface::OnDestroy() { Uninitialize(); }

bool RivuloSurface::Initialize() {
  if (!Descriptor) {
    eng::Log::Error("Rivulo - " + Who() + " no descriptor attached: Cannot initialize");
    _initialized = false;
    return false;
  }
  // A resolution written directly, without SetResolution, is repaired before it is used.
  Descriptor->Repair(gameObject().name().c_str());
  if (showLogMessages) eng::Log::Info("Rivulo - " + Who() + " initializing.");
  _meshFilter = GetComponent<eng::MeshFilter>();
  _meshRenderer = GetComponent<eng::MeshRenderer>();
  _collider = GetComponent<eng::BoxCollider>();
  // Without a mesh there are no spacings and no vertex array: such a surface must not run. It
  // keeps its previous grid and flags, which still match each other.
  if (!_meshFilter) {
    eng::Log::Error("Rivulo - " + Who() + " no MeshFilter attached: Cannot initialize");
    _initialized = false;
    return false;
  }
  std::vector<eng::Collider*> colliders;
  gameObject().GetComponents(colliders);
  if (colliders.size() >= 2) {
    eng::Log::Warning("Rivulo - " + Who() +
                      " There must be only one BoxCollider. Disabling the rest");
    for (eng::Collider* c : colliders) c->SetEnabled(false);
    if (eng::BoxCollider* box = _collider.get()) box->SetEnabled(true);
  }
  FixedGridRef = Descriptor->FixedGridRef();
  _resolutionX = Descriptor->ResolutionX;
  _resolutionZ = Descriptor->ResolutionZ;
  _resolutionXGhost = _resolutionX + 2;
  _resolutionZGhost = _resolutionZ + 2;
  _lastPosition = transform().position();
  _lastRotation = transform().rotation();
  BuildDataGrids();
  GenerateMesh();
  fixedByColumn_.reserve(static_cast<size_t>(_resolutionX) * static_cast<size_t>(_resolutionZ));
  fixedSeen_ = nullptr;
  if (eng::BoxCollider* box = _collider.get()) {
    box->SetCenter(eng::Vec3(_width * 0.5f, 0.f, _depth * 0.5f));
    box->SetSize(eng::Vec3(_width, 0.01f, _depth));
  }
  _initialized = true;
  return true;
}

bool RivuloSurface::InitializeIfDescriptorChanged() {
  if (!Descriptor) return false;
  if (Descriptor->ResolutionX == _resolutionX && Descriptor->ResolutionZ == _resolutionZ)
    return true;
  return Initialize();
}

void RivuloSurface::Uninitialize() {
  if (eng::MeshFilter* f = _meshFilter.get()) f->SetSharedMesh(nullptr);
  mesh.reset();
  _initialized = false;
  if (showLogMessages) eng::Log::Info("Rivulo - " + Who() + " uninitialized");
}

void RivuloSurface::SetWidth(float value) {
  _width = ClampExtent(value, _width, "width");
  Initialize();
}

void RivuloSurface::SetDepth(float value) {
  _depth = ClampExtent(value, _depth, "depth");
  Initialize();
}

void RivuloSurface::ApplySettings(const SurfaceSettings& s) {
  const float oldWidth = _width, oldDepth = _depth;
  ApplySettingValues(s);
  if (_initialized && (_width != oldWidth || _depth != oldDepth)) Initialize();
}

void RivuloSurface::GenerateMesh() {
  eng::MeshFilter* filter = _meshFilter.get();
  if (!filter) return;
  mesh.reset();
  mesh = std::make_shared<eng::Mesh>("Rivulo surface");
  mesh->MarkDynamic();
  BuildMeshArrays();
  mesh->SetVertices(vertices);
  mesh->SetNormals(meshData.normals);
  mesh->SetUVs(meshData.uv);
  mesh->SetTriangles(meshData.triangles);
  filter->SetSharedMesh(mesh);
  UpdateMesh();
}

void RivuloSurface::UpdateMesh() {
  if (!Running() || !mesh) return;
  const eng::Bounds bounds = RefreshNormals();
  mesh->SetVertices(vertices, bounds);
  mesh->SetNormals(meshData.normals);
}

void RivuloSurface::Update() {
  if (_initialized && _isAwake) UpdateMesh();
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
  const eng::Vec3 half(_sampleSizeX * 0.5f, collisionDetectionHeight * 2.f, _sampleSizeZ * 0.5f);
  for (int x = 0; x < _resolutionX; ++x)
    for (int z = 0; z < _resolutionZ; ++z) {
      const eng::Vec3 centre = GetPositionFromSample(x, z, true, false, false);
      const int n = eng::Physics::OverlapBox(centre, half, rotation, mask, overlapScratch_);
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

void RivuloSurface::DetectCollisionStart(eng::Collider& other) {
  RivuloInteractor* body = other.gameObject().GetComponent<RivuloInteractor>();
  if (!body) return;
  // The body is sampled through its object's first collider, whichever one touched.
  _interactorsDetectedColliders.push_back(body->GetComponent<eng::Collider>());
  _interactorsDetected.push_back(body);
  body->UpdateVelocities();
  UpdateVelocities();
  if (showLogMessages)
    eng::Log::Info("Rivulo - Interactor detected: " + body->gameObject().name() +
                   " . Interactors detected now : " + std::to_string(_interactorsDetected.size()));
}

void RivuloSurface::DetectCollisionEnd(eng::Collider& other) {
  RivuloInteractor* body = other.gameObject().GetComponent<RivuloInteractor>();
  if (!body) return;
  const eng::Ref<RivuloInteractor> ref(body);
  auto it = std::find(_interactorsDetected.begin(), _interactorsDetected.end(), ref);
  if (it == _interactorsDetected.end()) return;  // not listed: both lists stay as they are
  const auto at = it - _interactorsDetected.begin();
  _interactorsDetected.erase(it);
  _interactorsDetectedColliders.erase(_interactorsDetectedColliders.begin() + at);
  if (showLogMessages)
    eng::Log::Info("Rivulo - Stop detecting interactor : " + body->gameObject().name() +
                   " . Interactors detected now : " + std::to_string(_interactorsDetected.size()));
}

void RivuloSurface::UpdateVelocities() {
  const float dt = eng::Time::fixedDeltaTime();
  const eng::Vec3 p = transform().position();
  _linearVelocity = eng::Vec3((p.x - _lastPosition.x) / dt, (p.y - _lastPosition.y) / dt,
                              (p.z - _lastPosition.z) / dt);
  _lastPosition = p;
  const eng::Quat r = transform().rotation();
  _angularVelocity = RivuloUtils::GetAngularVelocity(_lastRotation, r);
  _lastRotation = r;
}

void RivuloSurface::DropLostInteractors() {
  size_t i = 0;
  while (i < _interactorsDetected.size()) {
    RivuloInteractor* body = _interactorsDetected[i].get();
    eng::Collider* col = _interactorsDetectedColliders[i].get();
    // Destroyed or deactivated objects end their contacts without telling anyone.
    const bool lost =
        !body || !col || !body->gameObject().activeInHierarchy() || body->gameObject().destroyed();
    if (lost) {
      _interactorsDetected.erase(_interactorsDetected.begin() + static_cast<ptrdiff_t>(i));
      _interactorsDetectedColliders.erase(_interactorsDetectedColliders.begin() +
                                          static_cast<ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

void RivuloSurface::UpdateCollidingObjectsInteraction() {
  DropLostInteractors();
  if (_interactorsDetected.empty()) return;
  UpdateVelocities();
  const float dt = eng::Time::fixedDeltaTime();
  const eng::Mat4 M = transform().localToWorldMatrix();
  const eng::Mat4 W = transform().worldToLocalMatrix();
  const eng::Quat Q = glm::inverse(transform().rotation());  // the rotation in W
  const eng::Vec3 cs = transform().position();
  // One measurement per distinct body and step: a body measured from its transform would see
  // no motion the second time, so a body listed twice pushes twice with the same velocity.
  for (size_t i = 0; i < _interactorsDetected.size(); ++i) {
    bool seen = false;
    for (size_t j = 0; j < i && !seen; ++j)
      seen = _interactorsDetected[j] == _interactorsDetected[i];
    if (!seen) _interactorsDetected[i].get()->UpdateVelocities();
  }
  for (size_t i = 0; i < _interactorsDetected.size(); ++i) {
    RivuloInteractor& body = *_interactorsDetected[i].get();
    const eng::Collider& col = *_interactorsDetectedColliders[i].get();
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
    int x0, z0, x1, z1;
    GetNearestSample(lo.x, lo.z, x0, z0);
    GetNearestSample(hi.x, hi.z, x1, z1);
    if (lo.x > 0.f) x0 = x0 + 1;
    if (lo.z > 0.f) z0 = z0 + 1;
    x1 = std::min(x1, _resolutionX - 1);
    z1 = std::min(z1, _resolutionZ - 1);
    // Nothing in the loop moves the body: its placement is read once, and the nearest points
    // are asked for a run of a column at a time.
    const eng::ColliderPose pose = col.pose();
    // Settings in locals: the height writes could otherwise alias them and have every one
    // reloaded per sample.
    const float sleep = _sleepThreshold, clamp = interactorSpeedClamp;
    const bool debugRays = drawInteractionDebugRays;
    const eng::Color kRayColor(1, 0.9f, 0, 1);
    const float vScale = verticalPushScale, hScale = horizontalPushScale;
    const float t = dt * speedThreshold;
    const float ssx = _sampleSizeX, ssz = _sampleSizeZ;
    const eng::Vec3 surfaceAngular = _angularVelocity, surfaceLinear = _linearVelocity;
    constexpr int kPointRun = 64;
    eng::Vec3 runPoints[kPointRun], runNearest[kPointRun];
    for (int x = x0; x <= x1; ++x)
      for (int zs = z0; zs <= z1; zs += kPointRun) {
        const int n = std::min(kPointRun, z1 - zs + 1);
        for (int k = 0; k < n; ++k)
          runPoints[k] = eng::Vec3(M * eng::Vec4(static_cast<float>(x) * ssx, 0.f,
                                                 static_cast<float>(zs + k) * ssz, 1.f));
        col.ClosestPoints(pose, runPoints, runNearest, static_cast<size_t>(n));
        for (int k = 0; k < n; ++k) {
          const int z = zs + k;
          if (IsFixedSample(x, z)) continue;
          const eng::Vec3 pw = runPoints[k];
          if (!RivuloUtils::IsNearestPointInside(runNearest[k], pw)) continue;
          const eng::Vec3 vb = RivuloUtils::VelocityAtPoint(pw, cb, bodyAngular, bodyLinear);
          const eng::Vec3 vs = RivuloUtils::VelocityAtPoint(pw, cs, surfaceAngular, surfaceLinear);
          eng::Vec3 v = Q * (vb - vs);
          const float s = glm::length(v);
          if (s < sleep) continue;
          if (s > clamp) v = (v / s) * clamp;
          // Each pushing sample, along the relative velocity that pushes it (local frame).
          if (debugRays)
            eng::DebugLines::Draw(pw, pw + transform().TransformDirection(v), kRayColor);
          SetHeight_FullCheck(x, z, dt * (v.y * vScale), true);
          v.y = 0.f;
          const float h = glm::length(v);
          const int dX = std::abs(v.x) < t ? 0 : (v.x > 0.f ? 1 : -1);
          const int dZ = std::abs(v.z) < t ? 0 : (v.z > 0.f ? 1 : -1);
          if (dX == 0 && dZ == 0) continue;
          SetHeight_FullCheck(x + dX, z + dZ, dt * (h * hScale), true);
          SetHeight_FullCheck(x - dX, z - dZ, -(dt * (h * hScale)), true);
        }
      }
  }
}

}  // namespace water
