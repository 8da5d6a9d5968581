// Material: a shared drawing asset (std::shared_ptr) with a shader kind and named colour, float,
// integer, vector, texture and array properties. Renderers hold materials by pointer, so a colour
// written to a material is seen by every renderer that uses it (the fog switch relies on this).
// Reading an absent property gives the shader's default for well-known names (see shader.h),
// else 0 / (0,0,0,0) / null.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/render/property_sheet.h"
#include "platform/render/shader.h"

namespace eng {

class Material {
 public:
  explicit Material(ShaderKind shader = ShaderKind::Lit, std::string name = "Material")
      : shader(shader), name(std::move(name)) {}
  static std::shared_ptr<Material> Create(ShaderKind shader, std::string name = "Material",
                                          Color color = Color(1.f));

  ShaderKind shader;
  std::string name;

  void SetColor(int id, Color c) { sheet_.SetVector(id, c); }
  void SetColor(std::string_view name, Color c) { SetColor(Shader::PropertyToID(name), c); }
  Color GetColor(int id) const;
  Color GetColor(std::string_view name) const { return GetColor(Shader::PropertyToID(name)); }
  // "_Color", the main tint.
  Color color() const { return GetColor(ColorId()); }
  void SetColor(Color c) { SetColor(ColorId(), c); }

  void SetVector(int id, Vec4 v) { sheet_.SetVector(id, v); }
  void SetVector(std::string_view name, Vec4 v) { SetVector(Shader::PropertyToID(name), v); }
  Vec4 GetVector(int id) const { return GetColor(id); }
  Vec4 GetVector(std::string_view name) const { return GetColor(name); }

  void SetFloat(int id, float v) { sheet_.SetFloat(id, v); }
  void SetFloat(std::string_view name, float v) { SetFloat(Shader::PropertyToID(name), v); }
  float GetFloat(int id) const;
  float GetFloat(std::string_view name) const { return GetFloat(Shader::PropertyToID(name)); }

  void SetInt(int id, int v) { sheet_.SetInt(id, v); }
  void SetInt(std::string_view name, int v) { SetInt(Shader::PropertyToID(name), v); }
  int GetInt(int id) const;
  int GetInt(std::string_view name) const { return GetInt(Shader::PropertyToID(name)); }

  void SetTexture(int id, std::shared_ptr<Texture2D> t) { sheet_.SetTexture(id, std::move(t)); }
  void SetTexture(std::string_view name, std::shared_ptr<Texture2D> t) {
    SetTexture(Shader::PropertyToID(name), std::move(t));
  }
  std::shared_ptr<Texture2D> GetTexture(int id) const;
  std::shared_ptr<Texture2D> GetTexture(std::string_view name) const {
    return GetTexture(Shader::PropertyToID(name));
  }

  void SetFloatArray(int id, std::span<const float> v) { sheet_.SetFloatArray(id, v); }
  void SetVectorArray(int id, std::span<const Vec4> v) { sheet_.SetVectorArray(id, v); }

  bool HasProperty(int id) const { return sheet_.Has(id); }
  bool HasProperty(std::string_view name) const { return HasProperty(Shader::PropertyToID(name)); }

  const PropertySheet& properties() const { return sheet_; }

  static int ColorId();

 private:
  PropertySheet sheet_;
};

}  // namespace eng
