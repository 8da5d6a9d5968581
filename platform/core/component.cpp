/*
 * Reaches a component's transform and scene through its owning GameObject, and turns changes of
 * the enabled flag into the scene calls that wake, enable or disable it.
 */
#include "platform/core/component.h"

#include "platform/core/game_object.h"
#include "platform/core/scene.h"

namespace eng {

Transform& Component::transform() const { return gameObject_->transform(); }
Scene& Component::scene() const { return gameObject_->scene(); }

bool Component::isActiveAndEnabled() const {
  return enabled_ && !destroyed_ && gameObject_->activeInHierarchy() && !gameObject_->destroyed();
}

void Component::SetEnabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  Scene& s = scene();
  // On an inactive object only the flag changes; GameObject::ApplyActivity reads it later, when
  // activity returns.
  if (!gameObject_->activeInHierarchy() || destroyed_) return;
  if (value) {
    if (!awoken_) {
      if (s.buildDepth_ == 0) s.Wake(this);
    } else {
      s.EnableComponent(this);
    }
  } else {
    s.DisableComponent(this);
  }
}

}  // namespace eng
