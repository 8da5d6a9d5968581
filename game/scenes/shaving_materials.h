// The shared material assets of the leg pieces: cream (the ray-marching metaball material, used
// in turn, one per leg), skin tones, nail polishes, the shorts and the leg's shadow. Made once per
// process and shared by every renderer that uses them. Depends on platform/render.
#pragma once

#include <memory>
#include <vector>

#include "platform/render/material.h"

namespace game {

const std::vector<std::shared_ptr<eng::Material>>& CreamMaterials();
const std::vector<std::shared_ptr<eng::Material>>& SkinMaterials();
const std::vector<std::shared_ptr<eng::Material>>& NailMaterials();
const std::shared_ptr<eng::Material>& ShortsMaterial();
const std::shared_ptr<eng::Material>& HairMaterial();
// The soft shadow under each leg (Fog kind: its opacity falls with the shadow mesh's uv.y).
const std::shared_ptr<eng::Material>& LegShadowMaterial();
// Seen only where a ball template is drawn by itself (the cream is drawn by the field).
const std::shared_ptr<eng::Material>& HazardMaterial();
// The newer hazards: the slider's puck, the plaster's pad and its white centre, and the dark ink
// of their rims and arrow tips (the "legs.*" hazard colours).
const std::shared_ptr<eng::Material>& SliderMaterial();
const std::shared_ptr<eng::Material>& PlasterMaterial();
const std::shared_ptr<eng::Material>& PlasterPadMaterial();
const std::shared_ptr<eng::Material>& HazardInkMaterial();

}  // namespace game
