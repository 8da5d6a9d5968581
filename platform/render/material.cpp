/*
 * Reads material properties from the sheet by identifier and type, with a fallback when no entry
 * matches. Colours fall back to the shader defaults below, floats and integers to each other's
 * entries before 0, and textures to null.
 */
#include "platform/render/material.h"

namespace eng {

namespace {
// The defaults the shaders use for properties a material leaves unset.
bool DefaultVector(ShaderKind kind, int id, Vec4& out) {
  // Function-local statics look the identifiers up once, on the first call, rather than on each
  // read.
  static const int color = Shader::PropertyToID("_Color");
  static const int fog = Shader::PropertyToID("_FogColor");
  if (id == color) {
    out = kind == ShaderKind::Water ? Vec4(0.3f, 0.6f, 0.8f, 0.8f) : Vec4(1.f);
    return true;
  }
  if (id == fog) {
    out = Vec4(1.f);
    return true;
  }
  return false;
}
}  // namespace

std::shared_ptr<Material> Material::Create(ShaderKind shader, std::string name, Color color) {
  auto m = std::make_shared<Material>(shader, std::move(name));
  m->SetColor(color);
  return m;
}

int Material::ColorId() {
  static const int id = Shader::PropertyToID("_Color");
  return id;
}

Color Material::GetColor(int id) const {
  if (const Property* p = sheet_.Find(id, PropertyType::Vector)) return p->vectorValue;
  Vec4 d;
  if (DefaultVector(shader, id, d)) return d;
  return Color(0.f);
}

float Material::GetFloat(int id) const {
  if (const Property* p = sheet_.Find(id, PropertyType::Float)) return p->floatValue;
  // A value stored as an integer still reads as a float, 3 as 3.0; an entry of the exact type is
  // tried first.
  if (const Property* p = sheet_.Find(id, PropertyType::Int))
    return static_cast<float>(p->intValue);
  return 0.f;
}

int Material::GetInt(int id) const {
  if (const Property* p = sheet_.Find(id, PropertyType::Int)) return p->intValue;
  // The cast cuts toward zero, so 2.9 reads as 2 and -2.9 as -2.
  if (const Property* p = sheet_.Find(id, PropertyType::Float))
    return static_cast<int>(p->floatValue);
  return 0;
}

std::shared_ptr<Texture2D> Material::GetTexture(int id) const {
  if (const Property* p = sheet_.Find(id, PropertyType::Texture)) return p->texture;
  return nullptr;
}

}  // namespace eng
