/*
 * Deforms a mesh with a Deformer that sits on another object. Modify carries the positions into
 * that object's local frame, lets the Deformer change them there and carries them back.
 * AppendInputs reports what this depends on, so its tests for a usable source must match those in
 * Modify.
 */
#include "platform/anim/warp_binding.h"

#include "platform/anim/deformer.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"

namespace eng {

void WarpBinding::SetSource(GameObject* warpObject) {
  source_ = warpObject;
  // The source is stored even when this warns; the Deformer is looked up again on each use.
  if (warpObject && !warpObject->GetComponent<Deformer>())
    Log::Warning("WarpBinding on '" + gameObject().name() + "': '" + warpObject->name() +
                 "' has no deformer");
}

bool WarpBinding::AppendInputs(std::vector<float>& out) const {
  GameObject* src = source_.get();
  Deformer* d = src && src->activeInHierarchy() ? src->GetComponent<Deformer>() : nullptr;
  if (!d || !d->enabled()) {
    out.push_back(0.f);  // nothing bound: the positions pass through
    return true;
  }
  // The leading 1 or 0 makes binding and unbinding show up as a changed input.
  out.push_back(1.f);
  // The warp works in world space: both objects' placements are inputs.
  const Mat4 toWarp = src->transform().worldToLocalMatrix() * transform().localToWorldMatrix();
  // Only the relative placement counts, so the matrix product is recorded as its 16 floats rather
  // than both matrices.
  out.insert(out.end(), &toWarp[0][0], &toWarp[0][0] + 16);
  return d->AppendInputs(out);
}

bool WarpBinding::Modify(std::span<Vec3> positions) {
  GameObject* src = source_.get();
  if (!src || !src->activeInHierarchy()) return false;
  Deformer* d = src->GetComponent<Deformer>();
  if (!d || !d->enabled()) return false;
  const Mat4 toWarp = src->transform().worldToLocalMatrix() * transform().localToWorldMatrix();
  // The inverse returns the points to the mesh's own frame, which the next modifier in the stack
  // expects.
  const Mat4 back = glm::inverse(toWarp);
  for (Vec3& p : positions) p = Vec3(toWarp * Vec4(p, 1.f));
  d->DeformLocal(positions);
  for (Vec3& p : positions) p = Vec3(back * Vec4(p, 1.f));
  return true;
}

}  // namespace eng
