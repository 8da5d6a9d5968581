/*
 * Makes the leg pieces' materials on first use and hands out the same ones from then on. Each
 * getter keeps its material or list in a function-local static, so it is built once, even if
 * several threads ask at the same moment. Colours are read from Tuning() during that first call
 * only, so a later change of the tuning does not reach a material already made. Since the
 * materials are shared, setting a property on one changes it for every renderer that uses it.
 */
#include "game/scenes/shaving_materials.h"

#include "game/presentation/cream_shaders.h"
#include "game/presentation/look_shaders.h"
#include "game/tuning/tuning.h"

namespace game {

namespace {

// The base of every material here but the cream and the leg shadow. Gloss runs from 0.15 for the
// shorts to 0.9 for the gold nails.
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
  m->SetColor("_SubsurfaceColor", Tuning().look.skinSubsurface);
  return m;
}

std::shared_ptr<eng::Material> Cream(const char* name, eng::Color c) {
  // Cream has a shader kind of its own and does not go through Lit, so no gloss is set on it.
  auto m = eng::Material::Create(CreamKind(), name, c);
  // Wide enough to bridge the gaps the layout leaves between neighbours (about 0.7 of a ball
  // across a row and 0.5 to 1 between rows), so the balls merge into one foam.
  m->SetFloat("_Smoothness", 0.25f);
  return m;
}

}  // namespace

// Entry i takes colour i of the tuning's cream list. The vector is static, so a caller may keep
// the reference.
const std::vector<std::shared_ptr<eng::Material>>& CreamMaterials() {
  static const std::vector<std::shared_ptr<eng::Material>> m = {
      Cream("CreamWhite", Tuning().look.cream[0]),
      Cream("CreamMint", Tuning().look.cream[1]),
      Cream("CreamPink", Tuning().look.cream[2]),
      Cream("CreamSky", Tuning().look.cream[3]),
  };
  return m;
}

// Reads skin tones 0 to 5, so the tuning must hold at least six; a further tone needs a line here
// as well.
const std::vector<std::shared_ptr<eng::Material>>& SkinMaterials() {
  static const std::vector<std::shared_ptr<eng::Material>> m = {
      Skin("SkinTan", Tuning().look.skin[0]),   Skin("SkinLight", Tuning().look.skin[1]),
      Skin("SkinBrown", Tuning().look.skin[2]), Skin("SkinDeep", Tuning().look.skin[3]),
      Skin("SkinOlive", Tuning().look.skin[4]), Skin("SkinRosy", Tuning().look.skin[5]),
  };
  return m;
}

// Polish is much glossier than skin (0.8 against 0.3), and gold goes a little higher still.
const std::vector<std::shared_ptr<eng::Material>>& NailMaterials() {
  static const std::vector<std::shared_ptr<eng::Material>> m = {
      Lit("NailsRed", Tuning().look.nails[0], 0.8f),
      Lit("NailsPink", Tuning().look.nails[1], 0.8f),
      Lit("NailsViolet", Tuning().look.nails[2], 0.8f),
      Lit("NailsTeal", Tuning().look.nails[3], 0.8f),
      Lit("NailsCoral", Tuning().look.nails[4], 0.8f),
      Lit("NailsGold", Tuning().look.nails[5], 0.9f),
  };
  return m;
}

const std::shared_ptr<eng::Material>& ShortsMaterial() {
  static const auto m = Lit("Shorts", Tuning().look.shorts, 0.15f);
  return m;
}

const std::shared_ptr<eng::Material>& HairMaterial() {
  static const auto m = Lit("Hair", Tuning().look.hair, 0.2f);
  return m;
}

const std::shared_ptr<eng::Material>& LegShadowMaterial() {
  // The fog colour has to be set after Create, so a lambda called on the spot does both steps
  // inside the one-time initialisation.
  static const auto m = [] {
    auto s = eng::Material::Create(FogKind(), "LegShadow");
    s->SetColor("_FogColor", Tuning().look.legShadow);
    return s;
  }();
  return m;
}

const std::shared_ptr<eng::Material>& HazardMaterial() {
  static const auto m = Lit("Hazard", Tuning().look.hazard, 0.5f);
  return m;
}

// From here on the colours come from the tuning's `legs` group instead of `look`.
const std::shared_ptr<eng::Material>& SliderMaterial() {
  static const auto m = Lit("Slider", Tuning().legs.sliderColor, 0.6f);
  return m;
}

const std::shared_ptr<eng::Material>& PlasterMaterial() {
  static const auto m = Lit("Plaster", Tuning().legs.plasterColor, 0.2f);
  return m;
}

// Has the same gloss as the plaster around it, so only the colour sets the two apart.
const std::shared_ptr<eng::Material>& PlasterPadMaterial() {
  static const auto m = Lit("PlasterPad", Tuning().legs.plasterPadColor, 0.2f);
  return m;
}

const std::shared_ptr<eng::Material>& HazardInkMaterial() {
  static const auto m = Lit("HazardInk", Tuning().legs.hazardInkColor, 0.3f);
  return m;
}

}  // namespace game
