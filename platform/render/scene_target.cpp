/*
 * Keeps one framebuffer with a colour and a depth texture, reallocated only when the requested
 * size changes. Each frame calls Bind, draws, then BlitTo; Release must run before destruction,
 * while the context is current.
 */
#include "platform/render/scene_target.h"

#include "platform/core/log.h"
#include "platform/render/gl_api.h"

namespace eng {

SceneTarget::~SceneTarget() {
  ENG_ASSERT(fbo_ == 0, "a scene target's GL objects must be released with their context");
}

bool SceneTarget::Bind(int width, int height) {
  if (failed_ || width <= 0 || height <= 0) return false;
  if (!fbo_) glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  // The framebuffer is bound before this test, so an unchanged size still leaves it ready to draw
  // into.
  if (width == width_ && height == height_) return true;
  width_ = width;
  height_ = height;
  gl::AllocateTargetTexture(color_, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, width, height);
  gl::AllocateTargetTexture(depth_, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                            width, height);
  glBindTexture(GL_TEXTURE_2D, 0);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth_, 0);
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    Log::Error("scene target: the driver refuses a " + std::to_string(width) + "x" +
               std::to_string(height) + " colour and depth framebuffer (status " +
               std::to_string(status) + "); the scene draws at the window's size");
    failed_ = true;
    // The caller falls back to its own framebuffer. Release does not clear failed_, so later calls
    // return false at once and the error is logged only once.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    Release();
    failed_ = true;
    return false;
  }
  return true;
}

void SceneTarget::BlitTo(unsigned framebuffer, int width, int height) const {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
  // Equal sizes need no filtering, so nearest gives an exact copy.
  const bool same = width == width_ && height == height_;
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                    same ? GL_NEAREST : GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

void SceneTarget::Release() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  GLuint t[2] = {color_, depth_};
  glDeleteTextures(2, t);
  fbo_ = color_ = depth_ = 0;
  // Zeroed sizes make the next Bind allocate the textures again instead of taking its early
  // return.
  width_ = height_ = 0;
}

}  // namespace eng
