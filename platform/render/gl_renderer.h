// GLRenderer: the GL 3.3 core backend (through libepoxy). Needs a current context (the window's)
// for its whole life. Draws one scene through one camera, into an off-screen target at the scene
// size that is then scaled up to the window: the background passes, opaque meshes (back faces of
// closed meshes culled, nearest first within the state order, each lit one given only the blob
// shadows that reach it), then the other added render passes (render_pass.h) with the renderers
// they claim, then blended surfaces (water, fog, particles) from far to near. Uploaded meshes and
// textures are cached and reused from frame to frame; entries not used for a few frames are
// freed. Registered shader kinds (shader.h) get their programs built here on first need.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Scene;
class Camera;
class RenderPass;

// The parts of a drawn frame: the clear, the opaque meshes, the background passes (after the
// opaque meshes: see render_pass.h), the other added render passes, the blended surfaces, then
// whatever draws over the scene (the UI overlay); they run in that order.
enum class DrawPhase : int { Clear, Background, Opaque, Passes, Blended, Overlay, Count };
// "clear", "background", "opaque", "passes", "blended", "overlay"
const char* DrawPhaseName(DrawPhase phase);

// Told, on the drawing thread, where each phase begins; Count marks the end of the frame's
// drawing. A benchmark uses it to split a frame with glFinish and its own queries.
class DrawPhaseHook {
 public:
  virtual void OnPhase(DrawPhase next) = 0;

 protected:
  ~DrawPhaseHook() = default;
};

class GLRenderer {
 public:
  GLRenderer();
  ~GLRenderer();
  GLRenderer(const GLRenderer&) = delete;
  GLRenderer& operator=(const GLRenderer&) = delete;

  // Clears to the camera's background colour (black without a camera) and draws the scene's
  // enabled renderers into the window's framebuffer (0) of width × height pixels: drawn into the
  // off-screen scene target (scene_target.h) at the scene size, then scaled up to the window.
  void Draw(Scene* scene, Camera* camera, int width, int height);
  // The size the scene is drawn at from the next Draw on (kept within the window's size); 0 x 0,
  // the default: the window's own.
  void SetSceneSize(int width, int height);

  // What the last Draw submitted: draw calls and triangles (the UI overlay counts its own).
  struct Stats {
    int drawCalls = 0;
    int64_t triangles = 0;
  };
  const Stats& stats() const { return stats_; }

  // Draws `pass` in every frame from now on, in the order added; not owned: it must outlive this
  // renderer, which calls its ReleaseGL when it goes. False, with the reason logged, when one of
  // its kinds is claimed by another pass already or is out of range (the pass is not added).
  // Adding a pass twice does nothing.
  bool AddPass(RenderPass* pass);

  // GPU milliseconds of each phase of one earlier frame, from timer queries read a few frames
  // after they were issued (never waited for). False when the context has no timer queries or no
  // frame's results have come back yet.
  struct GpuTimes {
    int frame = 0;  // the Draw call (counted from 1) the times belong to
    double ms[static_cast<int>(DrawPhase::Count)] = {};
  };
  bool gpuTimes(GpuTimes& out) const;
  // Times the GPU work of every phase from now on where the context can (off by default).
  void EnableGpuTimes(bool on);
  // Where a phase that the renderer does not draw itself begins (the overlay), or the frame's
  // drawing ends (DrawPhase::Count).
  void MarkPhase(DrawPhase next);
  // Called at every phase boundary from now on; null for none. Not owned.
  void SetPhaseHook(DrawPhaseHook* hook);

  // The pixels of the current framebuffer as RGB rows from the top down.
  static void ReadPixels(int width, int height, std::vector<uint8_t>& rgbTopDown);
  // The current context's GL_VERSION text ("OpenGL ES 3.0 ..." for GL ES).
  static std::string ContextVersion();
  // Waits for every queued GL command (for timing).
  static void Finish();

 private:
  void DrawScene(Scene* scene, Camera* camera, int width, int height);
  struct Impl;
  std::unique_ptr<Impl> impl_;
  Stats stats_;
};

}  // namespace eng
