/*
 * Builds the renderer's programs and hands them out by shader kind. Use goes through For, which
 * goes to Custom for registered kinds, so a program not yet built is compiled on the way. Use also
 * remembers the last program it set, to skip redundant glUseProgram calls.
 */
#include "platform/render/gl_programs.h"

#include "platform/render/gl_program.h"
#include "platform/render/gl_shaders.h"

namespace eng {

namespace {

// Indexed by GLUniform, so the order must match that enum: entry 4, _MainTex, is kPMainTex. A new
// uniform goes at the same position in both.
const char* const kUniformNames[kUniformCount] = {
    "_Color",      "_Emission",        "_FogColor",     "_Glossiness",
    "_MainTex",    "_SubsurfaceColor", "_Wrap",         "uAmbientGround",
    "uAmbientSky", "uCamPos",          "uLightColor",   "uLightDir",
    "uModel",      "uNormalMat",       "uNumOccluders", "uOccluderStrength",
    "uOccluders",  "uSoftDot",         "uViewProj",
};

}  // namespace

void GLProgram::Build(const char* vs, const char* fs, const char* name) {
  id = gl::BuildProgram(vs, fs, name);
  // After a failed build every location is -1, which glUniform calls silently ignore.
  for (int i = 0; i < kUniformCount; ++i)
    loc[i] = id ? glGetUniformLocation(id, kUniformNames[i]) : -1;
}

GLPrograms::GLPrograms() {
  lit.Build(glsl::kMeshVertex, glsl::kLitFragment, "Lit");
  unlit.Build(glsl::kMeshVertex, glsl::kUnlitFragment, "Unlit");
  water.Build(glsl::kMeshVertex, glsl::kWaterFragment, "Water");
  particle.Build(glsl::kParticleVertex, glsl::kParticleFragment, "Particle");
}

GLPrograms::~GLPrograms() {
  // A failed build left id 0, which glDeleteProgram ignores.
  for (GLProgram* p : {&lit, &unlit, &water, &particle}) glDeleteProgram(p->id);
  for (int i = 0; i < kMaxCustomShaderKinds; ++i)
    if (customBuilt_[static_cast<size_t>(i)]) glDeleteProgram(custom_[static_cast<size_t>(i)].id);
}

int GLPrograms::CustomKindCount() {
  int n = 0;
  // Counts up to the first unregistered number, so it relies on kinds being numbered without gaps.
  while (n < kMaxCustomShaderKinds &&
         FindShaderKind(static_cast<ShaderKind>(kFirstCustomShaderKind + n)))
    ++n;
  return n;
}

GLProgram& GLPrograms::Custom(int i) {
  GLProgram& p = custom_[static_cast<size_t>(i)];
  if (!customBuilt_[static_cast<size_t>(i)]) {
    // Set before building, so a kind whose build fails is not compiled and logged again on each
    // request.
    customBuilt_[static_cast<size_t>(i)] = true;
    const ShaderKindDesc* d = FindShaderKind(static_cast<ShaderKind>(kFirstCustomShaderKind + i));
    p.Build(d->vertexSource.empty() ? glsl::kMeshVertex : d->vertexSource.c_str(),
            d->fragmentSource.c_str(), d->name.c_str());
  }
  return p;
}

GLProgram& GLPrograms::For(ShaderKind k) {
  switch (k) {
    case ShaderKind::Lit:
      return lit;
    case ShaderKind::Unlit:
      return unlit;
    case ShaderKind::Water:
      return water;
    case ShaderKind::Particle:
      return particle;
  }
  if (IsCustomShaderKind(k)) return Custom(static_cast<int>(k) - kFirstCustomShaderKind);
  return lit;
}

GLProgram& GLPrograms::Use(ShaderKind k) {
  GLProgram& p = For(k);
  // Compares addresses, which stay fixed because the programs are members; after Forget the null
  // pointer matches none.
  if (current_ != &p) {
    glUseProgram(p.id);
    current_ = &p;
  }
  return p;
}

}  // namespace eng
