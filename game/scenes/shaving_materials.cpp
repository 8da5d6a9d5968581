#include "game/scenes/shaving_materials.h"

#include "game/presentation/cream_shaders.h"

namespace game {

namespace {

std::shared_ptr<eng::Material> Lit(const char* name, eng::Color c, float gloss) {
  auto m = eng::Material::Create(eng::ShaderKind::Lit, name, c);
  m->SetFloat("_Glossiness", gloss);
  return m;
}

// Skin: light wraps softly past the terminator with a warm tint, so pale tones keep their colour
// under the key light instead of clipping to white.
std::shared_ptr<eng::Material> Skin(const char* name, eng::Color c) {
  auto m = Lit(name, c, 0.3f);
  m->SetFloat("_Wrap", 0.5f);
  m->SetColor("_SubsurfaceColor", eng::Color(1.f, 0.32f, 0.22f, 1.f));
  return m;
}

std::shared_ptr<eng::Material> Cream(const char* name, eng::Color c) {
  auto m = eng::Material::Create(CreamKind(), name, c);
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
      Skin("SkinTan", eng::Color(0.9f, 0.62f, 0.46f, 1.f)),
      Skin("SkinLight", eng::Color(0.98f, 0.78f, 0.66f, 1.f)),
      Skin("SkinBrown", eng::Color(0.66f, 0.44f, 0.31f, 1.f)),
      Skin("SkinDeep", eng::Color(0.45f, 0.29f, 0.2f, 1.f)),
      Skin("SkinOlive", eng::Color(0.8f, 0.6f, 0.42f, 1.f)),
      Skin("SkinRosy", eng::Color(0.96f, 0.7f, 0.62f, 1.f)),
  };
  return m;
}

const std::vector<std::shared_ptr<eng::Material>>& NailMaterials() {
  static const std::vector<std::shared_ptr<eng::Material>> m = {
      Lit("NailsRed", eng::Color(0.85f, 0.08f, 0.15f, 1.f), 0.8f),
      Lit("NailsPink", eng::Color(1.f, 0.45f, 0.7f, 1.f), 0.8f),
      Lit("NailsViolet", eng::Color(0.55f, 0.25f, 0.85f, 1.f), 0.8f),
      Lit("NailsTeal", eng::Color(0.1f, 0.7f, 0.7f, 1.f), 0.8f),
      Lit("NailsCoral", eng::Color(1.f, 0.42f, 0.3f, 1.f), 0.8f),
      Lit("NailsGold", eng::Color(0.95f, 0.72f, 0.2f, 1.f), 0.9f),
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

const std::shared_ptr<eng::Material>& LegShadowMaterial() {
  static const auto m = [] {
    auto s = eng::Material::Create(eng::ShaderKind::Fog, "LegShadow");
    s->SetColor("_FogColor", eng::Color(0.3f, 0.13f, 0.28f, 0.45f));
    return s;
  }();
  return m;
}

const std::shared_ptr<eng::Material>& HazardMaterial() {
  static const auto m = Lit("Hazard", eng::Color(0.9f, 0.15f, 0.1f, 1.f), 0.5f);
  return m;
}

}  // namespace game
