// PropertySheet: named values keyed by property identifier (Shader::PropertyToID), the storage
// behind Material and MaterialPropertyBlock. Setting a value of an existing property reuses its
// storage, so a per-frame upload of the same arrays allocates nothing after the first.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/texture.h"

namespace eng {

enum class PropertyType : uint8_t { Int, Float, Vector, Texture, FloatArray, VectorArray };

struct Property {
  int id = -1;
  PropertyType type = PropertyType::Float;
  int intValue = 0;
  float floatValue = 0.f;
  Vec4 vectorValue{0.f};
  std::shared_ptr<Texture2D> texture;
  std::vector<float> floats;
  std::vector<Vec4> vectors;
};

class PropertySheet {
 public:
  void SetInt(int id, int v) { Slot(id, PropertyType::Int).intValue = v; }
  void SetFloat(int id, float v) { Slot(id, PropertyType::Float).floatValue = v; }
  void SetVector(int id, Vec4 v) { Slot(id, PropertyType::Vector).vectorValue = v; }
  void SetTexture(int id, std::shared_ptr<Texture2D> t) {
    Slot(id, PropertyType::Texture).texture = std::move(t);
  }
  void SetFloatArray(int id, std::span<const float> v) {
    auto& p = Slot(id, PropertyType::FloatArray);
    p.floats.assign(v.begin(), v.end());
  }
  void SetVectorArray(int id, std::span<const Vec4> v) {
    auto& p = Slot(id, PropertyType::VectorArray);
    p.vectors.assign(v.begin(), v.end());
  }

  // Null when the property is absent or has another type.
  const Property* Find(int id, PropertyType type) const {
    for (const auto& p : props_)
      if (p.id == id) return p.type == type ? &p : nullptr;
    return nullptr;
  }
  bool Has(int id) const {
    for (const auto& p : props_)
      if (p.id == id) return true;
    return false;
  }
  void Remove(int id);
  void Clear() { props_.clear(); }
  bool empty() const { return props_.empty(); }
  const std::vector<Property>& properties() const { return props_; }

 private:
  // The property `id` with type `type`; a property of another type under that id is replaced.
  Property& Slot(int id, PropertyType type);
  std::vector<Property> props_;
};

}  // namespace eng
