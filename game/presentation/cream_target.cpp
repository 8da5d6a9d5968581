/*
 * Owns the framebuffers and textures for drawing foam at half the scene's size, along with an
 * optional float target for measuring. Prepare has to succeed for the current scene size before
 * anything is bound or copied, and PrepareCounter relies on the half size it sets. Both remember a
 * refusal, so a failed setup is not retried on later calls until Release clears it. The calls
 * leave their own framebuffers bound, so callers must bind what they draw into next.
 */
#include "game/presentation/cream_target.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/core/log.h"
#include "platform/render/gl_api.h"

namespace game {

namespace {

bool Complete(const char* what) {
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status == GL_FRAMEBUFFER_COMPLETE) return true;
  eng::Log::Error(std::string("cream: the driver refuses the ") + what + " target (status " +
                  std::to_string(status) + ")");
  return false;
}

// Takes corners with the far edge excluded: x from 10 to 30 becomes a width of 20. An inverted
// range gives 0, as glScissor rejects negative sizes. The test stays enabled for the caller to
// turn off.
void Scissor(int x0, int y0, int x1, int y1) {
  glEnable(GL_SCISSOR_TEST);
  glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
}

}  // namespace

CreamTarget::~CreamTarget() {
  ENG_ASSERT(half_ == 0 && copy_ == 0 && counterFbo_ == 0,
             "the cream's GL targets must be released with their context");
}

bool CreamTarget::Prepare(int sceneWidth, int sceneHeight) {
  if (failed_ || sceneWidth <= 0 || sceneHeight <= 0) return false;
  if (sceneWidth == sceneW_ && sceneHeight == sceneH_) return true;
  sceneW_ = sceneWidth;
  sceneH_ = sceneHeight;
  // Rounded up so that an odd last column is covered: 1081 pixels give 541.
  halfW_ = (sceneWidth + 1) / 2;
  halfH_ = (sceneHeight + 1) / 2;
  eng::gl::AllocateTargetTexture(color_, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, halfW_, halfH_);
  eng::gl::AllocateTargetTexture(hitDepth_, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, halfW_, halfH_);
  eng::gl::AllocateTargetTexture(depthCopy_, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT,
                                 GL_UNSIGNED_INT, sceneWidth, sceneHeight);
  glBindTexture(GL_TEXTURE_2D, 0);
  if (!half_) glGenFramebuffers(1, &half_);
  glBindFramebuffer(GL_FRAMEBUFFER, half_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, hitDepth_, 0);
  const GLenum both[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
  glDrawBuffers(2, both);
  bool ok = Complete("half-size");
  if (!copy_) glGenFramebuffers(1, &copy_);
  glBindFramebuffer(GL_FRAMEBUFFER, copy_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depthCopy_, 0);
  const GLenum none = GL_NONE;
  // A depth-only framebuffer has no colour attachment, so drawing and reading colour are switched
  // off.
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  ok = ok && Complete("depth copy");
  if (!ok) failed_ = true;
  return ok;
}

void CreamTarget::CopyDepth(unsigned sceneFramebuffer, int x0, int y0, int x1, int y1) {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFramebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, copy_);
  // The rectangle is the same on both sides, so nothing is scaled; GL permits only GL_NEAREST for
  // depth.
  glBlitFramebuffer(x0, y0, x1, y1, x0, y0, x1, y1, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
}

void CreamTarget::BindHalf() {
  glBindFramebuffer(GL_FRAMEBUFFER, half_);
  glViewport(0, 0, halfW_, halfH_);
  const float zero[4] = {0.f, 0.f, 0.f, 0.f};
  // glClearBufferfv obeys the scissor test, so that must be off here for the whole target to be
  // cleared. Zero alpha marks texels without foam for the composite.
  glClearBufferfv(GL_COLOR, 0, zero);
  glClearBufferfv(GL_COLOR, 1, zero);
}

bool CreamTarget::PrepareCounter() {
  if (counterRefused_ || failed_ || halfW_ <= 0) return false;
  if (counterFbo_ && counterW_ == halfW_ && counterH_ == halfH_) return true;
  if (!counterFbo_ && eng::gl::IsEs() &&
      !(eng::gl::HasExtension("GL_EXT_color_buffer_float") &&
        eng::gl::HasExtension("GL_EXT_float_blend"))) {
    eng::Log::Warning("cream: this GL ES context cannot add floats in a target; no counts");
    counterRefused_ = true;
    return false;
  }
  counterW_ = halfW_;
  counterH_ = halfH_;
  eng::gl::AllocateTargetTexture(counter_, GL_RGBA32F, GL_RGBA, GL_FLOAT, halfW_, halfH_);
  glBindTexture(GL_TEXTURE_2D, 0);
  if (!counterFbo_) glGenFramebuffers(1, &counterFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, counterFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, counter_, 0);
  if (!Complete("counting")) {
    counterRefused_ = true;
    return false;
  }
  readBack_.reserve(static_cast<size_t>(halfW_) * static_cast<size_t>(halfH_) * 4);
  return true;
}

void CreamTarget::BindCounter(int x0, int y0, int x1, int y1) {
  glBindFramebuffer(GL_FRAMEBUFFER, counterFbo_);
  glViewport(0, 0, halfW_, halfH_);
  Scissor(x0, y0, x1, y1);
  const float zero[4] = {0.f, 0.f, 0.f, 0.f};
  glClearBufferfv(GL_COLOR, 0, zero);
  glDisable(GL_SCISSOR_TEST);
}

// Adds to sums without zeroing them, so the caller sets them to 0 first; an empty rectangle leaves
// them as they are. Coordinates are in half-size pixels.
void CreamTarget::ReadCounter(int x0, int y0, int x1, int y1, double sums[4]) {
  const int w = std::max(0, x1 - x0), h = std::max(0, y1 - y0);
  if (w == 0 || h == 0) return;
  readBack_.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  glBindFramebuffer(GL_FRAMEBUFFER, counterFbo_);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(x0, y0, w, h, GL_RGBA, GL_FLOAT, readBack_.data());
  for (size_t i = 0; i < readBack_.size(); i += 4)
    for (size_t k = 0; k < 4; ++k) sums[k] += readBack_[i + k];
}

// The glDelete calls ignore zero names, so this works after a partial setup or twice in a row.
// Resetting the sizes makes the next Prepare build everything anew.
void CreamTarget::Release() {
  GLuint f[3] = {half_, copy_, counterFbo_};
  glDeleteFramebuffers(3, f);
  GLuint t[4] = {color_, hitDepth_, depthCopy_, counter_};
  glDeleteTextures(4, t);
  half_ = color_ = hitDepth_ = copy_ = depthCopy_ = counterFbo_ = counter_ = 0;
  sceneW_ = sceneH_ = halfW_ = halfH_ = counterW_ = counterH_ = 0;
  failed_ = counterRefused_ = false;
}

}  // namespace game
