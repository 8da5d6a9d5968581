#include "platform/render/render_pass.h"

#include "platform/render/material_property_block.h"

namespace eng {

Vec4 ResolveVector(const Material& m, const MaterialPropertyBlock* block, int id, Vec4 fallback) {
  bool found = false;
  if (block) {
    Vec4 v = block->GetVector(id, &found);
    if (found) return v;
  }
  if (m.HasProperty(id)) return m.GetColor(id);
  Vec4 d = m.GetColor(id);  // a default, or zero for a name the material does not know
  return d != Vec4(0.f) ? d : fallback;
}

float ResolveFloat(const Material& m, const MaterialPropertyBlock* block, int id, float fallback) {
  bool found = false;
  if (block) {
    float v = block->GetFloat(id, &found);
    if (found) return v;
  }
  return m.HasProperty(id) ? m.GetFloat(id) : fallback;
}

}  // namespace eng
