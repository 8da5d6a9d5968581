// CreamGenerator: lays a leg piece's cream field out once, when the piece is created: rows of cream
// balls of random size (half of them moved to layer 10), a hair on some of the inner balls (the
// hair's mesh is moved under the piece's cream manager), and the fence: an object named "Collider",
// tagged "Cream", with three solid boxes along both sides of the field and across its near end.
// The layout maths lives in cream_layout.h. Its object must be a direct child of the piece root,
// which carries the Leg. Depends on core (templates, Random) and physics (box colliders).
#pragma once

#include "platform/core/component.h"
#include "platform/core/scene.h"

namespace game {

class CreamGenerator : public eng::Component {
 public:
  int xSize = 0;           // balls per row
  int zSize = 0;           // rows
  int strips = 1;          // 1: one field; 2 or 3: strips with wide gaps between them
  float separation = 0.f;  // 0..1: where the gap falls, as a fraction of zSize
  float diameter = 0.f;    // nominal ball size
  eng::Template ballPrefab;
  eng::Template hairPrefab;  // carries a Hair
  float hairProbability = 0.f;

 protected:
  void Awake() override;
};

}  // namespace game
