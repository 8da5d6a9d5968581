// SceneTarget: the off-screen colour and depth the 3D scene is drawn into (at the scene's size,
// scene_scale.h), then scaled up to the window's framebuffer, where the UI draws at full size.
// Both attachments are textures, so that a render pass can read the opaque scene's depth (the
// cream's upsample does). Needs a current GL context for everything but construction; Release
// frees the GL objects (the renderer calls it while its context is current).
#pragma once

namespace eng {

class SceneTarget {
 public:
  SceneTarget() = default;
  ~SceneTarget();  // the GL objects must have gone with Release
  SceneTarget(const SceneTarget&) = delete;
  SceneTarget& operator=(const SceneTarget&) = delete;

  // Sizes the attachments (made on first use, remade when the size changes) and binds the
  // framebuffer. False, with the reason logged once, when the driver refuses it: the caller then
  // draws straight into its own framebuffer.
  bool Bind(int width, int height);
  // Copies the colour to `framebuffer` (0: the window), stretched to width x height with linear
  // filtering, or copied pixel for pixel when the sizes agree; that framebuffer is left bound.
  void BlitTo(unsigned framebuffer, int width, int height) const;
  void Release();

  unsigned framebuffer() const { return fbo_; }
  unsigned colorTexture() const { return color_; }
  unsigned depthTexture() const { return depth_; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  unsigned fbo_ = 0, color_ = 0, depth_ = 0;
  int width_ = 0, height_ = 0;
  bool failed_ = false;
};

}  // namespace eng
