// GLPrograms: the scene renderer's GL programs: the built-in kinds' (lit, unlit, water, particle)
// made at once, the registered kinds' (shader.h) on their first need, each with the locations of
// the uniforms gl_shaders.h lists resolved at link time; and the program in use. Depends on
// gl_shaders (sources), gl_program (building) and shader.h (kinds). Needs a current context for
// its whole life.
#pragma once

#include <array>

#include "platform/core/math.h"
#include "platform/render/gl_api.h"
#include "platform/render/shader.h"

namespace eng {

enum GLUniform {
  kPColor,
  kPEmission,
  kPFogColor,
  kPGlossiness,
  kPMainTex,
  kPSubsurfaceColor,
  kPWrap,
  kUAmbientGround,
  kUAmbientSky,
  kUCamPos,
  kULightColor,
  kULightDir,
  kUModel,
  kUNormalMat,
  kUNumOccluders,
  kUOccluderStrength,
  kUOccluders,
  kUSoftDot,
  kUViewProj,
  kUniformCount
};

struct GLProgram {
  GLuint id = 0;
  GLint loc[kUniformCount];  // resolved once at link time; -1 where the program has none

  void Build(const char* vs, const char* fs, const char* name);
  GLint Loc(GLUniform u) const { return loc[u]; }
};

class GLPrograms {
 public:
  GLPrograms();
  ~GLPrograms();
  GLPrograms(const GLPrograms&) = delete;
  GLPrograms& operator=(const GLPrograms&) = delete;

  GLProgram lit, unlit, water, particle;

  // How many kinds are registered so far (they are numbered from kFirstCustomShaderKind).
  static int CustomKindCount();
  // Index i of the registered kinds (which must exist), built the first time it is asked for.
  GLProgram& Custom(int i);
  // The program of kind k (lit for an unknown one).
  GLProgram& For(ShaderKind k);
  // The program of kind k, made the one in use unless it is already.
  GLProgram& Use(ShaderKind k);
  // Someone else may have changed the program in use: the next Use sets it again.
  void Forget() { current_ = nullptr; }

 private:
  std::array<GLProgram, kMaxCustomShaderKinds> custom_;
  std::array<bool, kMaxCustomShaderKinds> customBuilt_{};
  GLProgram* current_ = nullptr;
};

inline void SetMat4(GLint loc, const Mat4& m) { glUniformMatrix4fv(loc, 1, GL_FALSE, &m[0][0]); }

}  // namespace eng
