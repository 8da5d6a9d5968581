// RenderSystem: the engine-wide drawing system. In Stage::Draw (order 0) it clears to the main
// camera's background colour and draws every enabled renderer of the active scene through
// Camera::main(); the UI overlay draws after it (order 100), timed as the frame's overlay phase. In
// Stage::EndFrame it ends the frame's drawing phases and writes the screen captures asked for
// during the frame. It draws only while a GL context is current (the
// Window marks it); headless it does nothing. It owns the render passes added to it (render_pass.h)
// and hands them to each GL renderer it makes, so a pass survives the context going and coming.
//
// The scene is drawn within a pixel budget (scene_scale.h) and scaled up to the window; the size is
// logged once. With dynamic resolution on (off unless asked: pictures stay reproducible) the
// measured time between drawn frames lowers and raises the scene's scale. At most one frame of GL
// work is in flight: a fence goes in after each frame, and a frame whose predecessor's fence has
// not signalled is not drawn at all (frameSkipped(): the UI and the buffer swap leave it out too),
// so a slow GPU drops frames instead of queueing them. A frame with a screen capture waits instead.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/render_pass.h"
#include "platform/render/scene_scale.h"

namespace eng {

class RenderSystem : public EngineSystem {
 public:
  RenderSystem();
  ~RenderSystem() override;
  void Run(Stage stage, float dt) override;
  int order() const override { return 0; }

  // Called by the window when its context becomes current or goes away.
  void SetContextReady(bool ready);
  bool contextReady() const { return ready_; }
  // Takes the pass and draws it in every frame from now on (see GLRenderer::AddPass); null, with
  // the reason logged, when it cannot be added (its kinds are claimed already).
  RenderPass* AddPass(std::unique_ptr<RenderPass> pass);
  // The first added pass of type T, or null.
  template <class T>
  T* FindPass() const {
    for (const auto& p : passes_)
      if (auto* t = dynamic_cast<T*>(p.get())) return t;
    return nullptr;
  }
  // Draws the active scene now (benchmarks time this), then waits for the GL to finish if asked.
  void DrawNow(bool finish = false);
  // The last frame's pixels (RGB, top-down); false without a context.
  bool ReadFrame(std::vector<uint8_t>& rgb, int& width, int& height) const;
  int framesDrawn() const { return framesDrawn_; }

  // The scene's pixel budget, from the next frame on; 0 or less: none (the window's size).
  void SetScenePixelBudget(int64_t pixels) { budget_ = pixels; }
  int64_t scenePixelBudget() const { return budget_; }
  // Dynamic resolution (see the top of this file); switching it off goes back to the budget's size.
  void SetDynamicResolution(bool on);
  bool dynamicResolution() const { return dynamic_; }
  const SceneScaleController& scaleController() const { return scaleController_; }
  // The size the last drawn frame's scene had.
  const SceneSize& sceneSize() const { return sceneSize_; }
  // This frame is not drawn: the previous frame's GL work was not done when it began.
  bool frameSkipped() const { return skipped_; }
  int framesSkipped() const { return framesSkipped_; }
  // The last drawn frame's draw calls and triangles, the scene's and the overlay's together.
  const GLRenderer::Stats& frameStats() const { return stats_; }
  // GPU times of the frame's phases where the context has timer queries (GLRenderer::gpuTimes);
  // asked for once, kept across contexts.
  void EnableGpuTimes(bool on);
  bool gpuTimes(GLRenderer::GpuTimes& out) const { return gl_ && gl_->gpuTimes(out); }
  // Told where each phase of every drawn frame begins (GLRenderer::SetPhaseHook); not owned.
  void SetPhaseHook(DrawPhaseHook* hook);
  // Drawing after the scene in the same frame (the UI overlay) adds its own figures.
  void AddDrawStats(int drawCalls, int64_t triangles) {
    stats_.drawCalls += drawCalls;
    stats_.triangles += triangles;
  }

 private:
  void ServeCaptures();
  void MakeRenderer();
  bool PreviousFrameDone();
  void FenceFrame();
  void ReleaseFence();
  std::vector<std::unique_ptr<RenderPass>> passes_;  // before gl_: outlives it
  std::unique_ptr<GLRenderer> gl_;
  bool ready_ = false;
  bool gpuTimes_ = false;
  DrawPhaseHook* hook_ = nullptr;
  int framesDrawn_ = 0;
  GLRenderer::Stats stats_;
  int64_t budget_ = kDefaultScenePixels;
  bool dynamic_ = false;
  SceneScaleController scaleController_;
  SceneSize sceneSize_;
  bool sizeLogged_ = false;
  std::chrono::steady_clock::time_point lastDraw_{};
  void* fence_ = nullptr;  // the last frame's GLsync
  bool skipped_ = false;
  int framesSkipped_ = 0;
};

}  // namespace eng
