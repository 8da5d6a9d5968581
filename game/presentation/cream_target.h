// CreamTarget: the GL targets of the cream's half-size drawing: the foam's premultiplied colour
// and its hits' depth (two RGBA8 targets, so that every GL ES 3.0 and WebGL 2 context can draw
// them), the copy of the scene's depth the upsample reads (the scene's own is attached where the
// upsample draws), and for the debug counts a float target the march adds its work into. Sizes
// follow the scene; objects are made on first use and freed by Release (with the context
// current). Depends on GL only.
#pragma once

#include <vector>

namespace game {

class CreamTarget {
 public:
  CreamTarget() = default;
  ~CreamTarget();  // Release must have run
  CreamTarget(const CreamTarget&) = delete;
  CreamTarget& operator=(const CreamTarget&) = delete;

  // Sizes everything for a scene of width x height (the half size rounds up). False, with the
  // reason logged once, when the driver refuses the targets.
  bool Prepare(int sceneWidth, int sceneHeight);
  // Copies the scene's depth inside [x0, x1) x [y0, y1) (scene pixels) from `sceneFramebuffer`.
  void CopyDepth(unsigned sceneFramebuffer, int x0, int y0, int x1, int y1);
  // Binds the half-size target with both outputs and clears it. Whole: that is the cheap clear
  // (a tiling GPU clears in its tile memory; a scissored clear is a draw on many drivers).
  void BindHalf();

  // The counting target (half size, RGBA32F); false when the context cannot draw and blend
  // floats (a GL ES context without EXT_color_buffer_float and EXT_float_blend).
  bool PrepareCounter();
  void BindCounter(int x0, int y0, int x1, int y1);  // binds and clears, as BindHalf
  // Adds the counting target's sums over [x0, x1) x [y0, y1) into sums[0..3] (reads it back: a
  // stall, for measuring only).
  void ReadCounter(int x0, int y0, int x1, int y1, double sums[4]);

  void Release();

  int halfWidth() const { return halfW_; }
  int halfHeight() const { return halfH_; }
  unsigned color() const { return color_; }
  unsigned hitDepth() const { return hitDepth_; }
  unsigned sceneDepth() const { return depthCopy_; }

 private:
  unsigned half_ = 0, color_ = 0, hitDepth_ = 0;
  unsigned copy_ = 0, depthCopy_ = 0;
  unsigned counterFbo_ = 0, counter_ = 0;
  int sceneW_ = 0, sceneH_ = 0, halfW_ = 0, halfH_ = 0, counterW_ = 0, counterH_ = 0;
  bool failed_ = false, counterRefused_ = false;
  std::vector<float> readBack_;
};

}  // namespace game
