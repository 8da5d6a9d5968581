// RenderSystem: the engine-wide drawing system. In Stage::Draw (order 0) it clears to the main
// camera's background colour and draws every enabled renderer of the active scene through
// Camera::main(); the UI overlay draws after it (order 100). In Stage::EndFrame it writes the
// screen captures asked for during the frame. It draws only while a GL context is current (the
// Window marks it); headless it does nothing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/render/gl_renderer.h"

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
  void SetCreamMode(GLRenderer::CreamMode m);
  // Draws the active scene now (benchmarks time this), then waits for the GL to finish if asked.
  void DrawNow(bool finish = false);
  // The last frame's pixels (RGB, top-down); false without a context.
  bool ReadFrame(std::vector<uint8_t>& rgb, int& width, int& height) const;
  int framesDrawn() const { return framesDrawn_; }
  // The last drawn frame's draw calls and triangles, the scene's and the overlay's together.
  const GLRenderer::Stats& frameStats() const { return stats_; }
  // Drawing after the scene in the same frame (the UI overlay) adds its own figures.
  void AddDrawStats(int drawCalls, int64_t triangles) {
    stats_.drawCalls += drawCalls;
    stats_.triangles += triangles;
  }

 private:
  void ServeCaptures();
  std::unique_ptr<GLRenderer> gl_;
  GLRenderer::CreamMode mode_ = GLRenderer::CreamMode::Tiled;
  bool ready_ = false;
  int framesDrawn_ = 0;
  GLRenderer::Stats stats_;
};

}  // namespace eng
