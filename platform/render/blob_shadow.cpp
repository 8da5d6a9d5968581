/*
 * Keeps each enabled blob shadow in its scene's list, which holds bare pointers, so OnDisable has
 * to take them out again.
 */
#include "platform/render/blob_shadow.h"

#include <algorithm>

#include "platform/core/game_object.h"

namespace eng {

Vec3 BlobShadow::centre() const { return transform().position() + offset; }

void BlobShadow::OnEnable() { scene().System<BlobShadows>().Add(this); }

void BlobShadow::OnDisable() {
  if (auto* s = scene().FindSystem<BlobShadows>()) s->Remove(this);
}

void BlobShadows::Add(BlobShadow* s) {
  if (std::find(list_.begin(), list_.end(), s) == list_.end()) list_.push_back(s);
}

void BlobShadows::Remove(BlobShadow* s) {
  auto it = std::find(list_.begin(), list_.end(), s);
  // Erasing keeps the others in order, and that order decides which are drawn.
  if (it != list_.end()) list_.erase(it);
}

}  // namespace eng
