#include "game/scenes/shaving_materials.h"

namespace game {

namespace {

std::shared_ptr<eng::Material> Lit(const char* name, eng::Color c, float gloss) {
  auto m = eng::Material::Create(eng::ShaderKind::Lit, name, c);
  m->SetFloat("_Glossiness", gloss);
  return m;
}

std::shared_ptr<eng::Material> Cream(const char* name, eng::Color c) {
  auto m = eng::Material::Create(eng::ShaderKind::Cream, name, c);
  // Wide enough to bridge the gaps the layout leaves between neighbours (about 0.7 of a ball
  // across a row and 0.5 to 1 between rows), so the balls merge into one foam.
  m->SetFloat("_Smoothness", 0.25f);
  return m;
}

}  // namespace

const std::vector<std::shared_ptr<eng::Material>>& CreamMaterials() {
  static const std::vector<std::shared_ptr<eng::Material>> m = {
      Cream("CreamWhite", eng::Color(0.97f, 0.97f, 1.f, 1.f)),
      Cream("CreamMint", eng::Color(0.86f, 1.f, 0.94f, 1.f)),
      Cream("CreamPink", eng::Color(1.f, 0.9f, 0.95f, 1.f)),
      Cream("CreamSky", eng::Color(0.88f, 0.94f, 1.f, 1.f)),
  };
  return m;
}

const std::vector<std::shared_ptr<eng::Material>>& SkinMaterials() {
  static const std::vector<std::shared_ptr<eng::Material>> m = {
      Lit("SkinTan", eng::Color(0.87f, 0.6f, 0.45f, 1.f), 0.35f),
      Lit("SkinLight", eng::Color(0.95f, 0.74f, 0.6f, 1.f), 0.35f),
      Lit("SkinBrown", eng::Color(0.62f, 0.42f, 0.3f, 1.f), 0.35f),
      Lit("SkinDeep", eng::Color(0.42f, 0.27f, 0.19f, 1.f), 0.35f),
  };
  return m;
}

const std::vector<std::shared_ptr<eng::Material>>& NailMaterials() {
  static const std::vector<std::shared_ptr<eng::Material>> m = {
      Lit("NailsRed", eng::Color(0.85f, 0.08f, 0.15f, 1.f), 0.8f),
      Lit("NailsPink", eng::Color(1.f, 0.45f, 0.7f, 1.f), 0.8f),
      Lit("NailsViolet", eng::Color(0.55f, 0.25f, 0.85f, 1.f), 0.8f),
      Lit("NailsTeal", eng::Color(0.1f, 0.7f, 0.7f, 1.f), 0.8f),
  };
  return m;
}

const std::shared_ptr<eng::Material>& ShortsMaterial() {
  static const auto m = Lit("Shorts", eng::Color(0.2f, 0.32f, 0.62f, 1.f), 0.15f);
  return m;
}

const std::shared_ptr<eng::Material>& HairMaterial() {
  static const auto m = Lit("Hair", eng::Color(0.16f, 0.1f, 0.06f, 1.f), 0.2f);
  return m;
}

const std::shared_ptr<eng::Material>& HazardMaterial() {
  static const auto m = Lit("Hazard", eng::Color(0.9f, 0.15f, 0.1f, 1.f), 0.5f);
  return m;
}

}  // namespace game
