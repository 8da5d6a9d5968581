/*
 * Reads overrides from the sheet by exact type, without the conversion between int and float that
 * Material does. Scalars and vectors report a miss through `found`, which tells it from a stored
 * zero; arrays just come back as an empty span.
 */
#include "platform/render/material_property_block.h"

namespace eng {

int MaterialPropertyBlock::GetInt(int id, bool* found) const {
  const Property* p = sheet_.Find(id, PropertyType::Int);
  if (found) *found = p != nullptr;
  return p ? p->intValue : 0;
}

float MaterialPropertyBlock::GetFloat(int id, bool* found) const {
  const Property* p = sheet_.Find(id, PropertyType::Float);
  if (found) *found = p != nullptr;
  return p ? p->floatValue : 0.f;
}

Vec4 MaterialPropertyBlock::GetVector(int id, bool* found) const {
  const Property* p = sheet_.Find(id, PropertyType::Vector);
  if (found) *found = p != nullptr;
  return p ? p->vectorValue : Vec4(0.f);
}

// The span points at the stored floats without copying them, so use it before the block is changed
// or destroyed.
std::span<const float> MaterialPropertyBlock::GetFloatArray(int id) const {
  const Property* p = sheet_.Find(id, PropertyType::FloatArray);
  return p ? std::span<const float>(p->floats) : std::span<const float>();
}

std::span<const Vec4> MaterialPropertyBlock::GetVectorArray(int id) const {
  const Property* p = sheet_.Find(id, PropertyType::VectorArray);
  return p ? std::span<const Vec4>(p->vectors) : std::span<const Vec4>();
}

}  // namespace eng
