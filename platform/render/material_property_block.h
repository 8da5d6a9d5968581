// MaterialPropertyBlock: per-renderer property overrides (ints, floats, colours, float arrays,
// vector arrays) keyed by Shader::PropertyToID identifiers. A renderer copies the block when it is
// applied (Renderer::SetPropertyBlock), so the caller keeps and reuses its block; values in a
// block win over the material's own while the renderer draws. Copies reuse storage: applying the
// same block every frame allocates nothing after the first time.
#pragma once

#include <span>

#include "platform/render/property_sheet.h"
#include "platform/render/shader.h"

namespace eng {

class MaterialPropertyBlock {
 public:
  void SetInt(int id, int v) { sheet_.SetInt(id, v); }
  void SetFloat(int id, float v) { sheet_.SetFloat(id, v); }
  void SetColor(int id, Color c) { sheet_.SetVector(id, c); }
  void SetVector(int id, Vec4 v) { sheet_.SetVector(id, v); }
  void SetTexture(int id, std::shared_ptr<Texture2D> t) { sheet_.SetTexture(id, std::move(t)); }
  void SetFloatArray(int id, std::span<const float> v) { sheet_.SetFloatArray(id, v); }
  void SetVectorArray(int id, std::span<const Vec4> v) { sheet_.SetVectorArray(id, v); }

  // Absent values read as 0 / empty; `found` (if given) tells which.
  int GetInt(int id, bool* found = nullptr) const;
  float GetFloat(int id, bool* found = nullptr) const;
  Vec4 GetVector(int id, bool* found = nullptr) const;
  Color GetColor(int id, bool* found = nullptr) const { return GetVector(id, found); }
  std::span<const float> GetFloatArray(int id) const;
  std::span<const Vec4> GetVectorArray(int id) const;

  bool HasProperty(int id) const { return sheet_.Has(id); }
  void Clear() { sheet_.Clear(); }
  bool isEmpty() const { return sheet_.empty(); }
  const PropertySheet& properties() const { return sheet_; }

 private:
  PropertySheet sheet_;
};

}  // namespace eng
