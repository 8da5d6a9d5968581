/*
 * Turns engine stages into drawn frames and PNG files. In Stage::Draw the last frame's fence
 * decides whether a frame is drawn or counted as skipped. After a drawn frame, Stage::EndFrame
 * closes the phases, writes the queued captures and sets the next fence. Capture requests wait in
 * a process-wide queue that takes them only while SetContextReady has marked a context as ready.
 * Passes, the phase hook and the timing flag are held outside the GL renderer and handed to each
 * new one, so they can be set before a context exists.
 */
#include "platform/render/render_system.h"

#include <stb_image_write.h>

#include <cstdio>
#include <filesystem>
#include <mutex>

#include "platform/core/log.h"
#include "platform/core/screen.h"
#include "platform/io/storage.h"
#include "platform/render/camera.h"
#include "platform/render/gl_api.h"
#include "platform/render/screen_capture.h"

namespace eng {

namespace {
// Links the free ScreenCapture functions with the RenderSystem: requests are added by the former
// and written or dropped by the latter.
struct CaptureQueue {
  struct Request {
    std::string path;
    bool createFolders;  // the game's own screenshots folder; a flag's path is taken as it is
  };
  std::vector<Request> paths;
  bool drawing = false;  // a RenderSystem with a context exists
  int failures = 0;
};
CaptureQueue& Queue() {
  static CaptureQueue q;
  return q;
}

// Encoded in memory and replaced atomically, so a failed write never leaves half a picture.
bool WritePng(const std::string& path, bool createFolders, const std::vector<uint8_t>& rgb, int w,
              int h) {
  std::string bytes;
  auto append = [](void* ctx, void* data, int size) {
    static_cast<std::string*>(ctx)->append(static_cast<const char*>(data),
                                           static_cast<size_t>(size));
  };
  // The stride of w * 3 tells the encoder that rows are packed without padding.
  if (!stbi_write_png_to_func(append, &bytes, w, h, 3, rgb.data(), w * 3)) {
    Log::Error("screen capture: cannot encode " + path);
    return false;
  }
  std::filesystem::path p(path);
  if (createFolders && p.has_parent_path()) Storage::CreateDirectories(p.parent_path().string());
  // Checked again when written: the atomic replacement would put a file in place of anything.
  std::string error;
  if (!Storage::CheckOutputPath(path, error)) {
    Log::Error("screen capture: " + error);
    return false;
  }
  return Storage::WriteFileAtomic(path, bytes);
}

bool Request(const std::string& path, bool createFolders) {
  if (!Queue().drawing) {
    Log::Warning("screen capture: nothing is drawn without a window; " + path + " not written");
    return false;
  }
  Queue().paths.push_back({path, createFolders});
  return true;
}
}  // namespace

// The path is checked at once, so the caller learns of a bad one from the return value and nothing
// is queued.
bool ScreenCapture::CaptureToFile(const std::string& path) {
  std::string error;
  if (!Storage::CheckOutputPath(path, error)) {
    Log::Error("screen capture: " + error);
    ++Queue().failures;
    return false;
  }
  return Request(path, false);
}

bool ScreenCapture::CaptureScreenshot(const std::string& path) {
  std::filesystem::path p(path);
  // A relative path lands under the data directory, and only this route lets WritePng create
  // missing folders.
  return Request(p.is_absolute() ? path : Storage::DataPath(path), true);
}

int ScreenCapture::failures() { return Queue().failures; }

int ScreenCapture::pendingCount() { return static_cast<int>(Queue().paths.size()); }

RenderSystem::RenderSystem() = default;

// A fence can only be deleted with its context. When ready_ is false, SetContextReady(false) has
// already released it, or none was made.
RenderSystem::~RenderSystem() {
  if (ready_) {
    Queue().drawing = false;
    ReleaseFence();
  }
}

// When the context goes, the fence and renderer are released first, while GL calls still work.
// Requests not yet written are then dropped without counting as failures. Calling this again with
// true keeps the existing renderer.
void RenderSystem::SetContextReady(bool ready) {
  if (!ready) {
    ReleaseFence();
    gl_.reset();  // frees GL objects while the context still exists
  }
  // Made (its programs compiled and first drawn) now, ahead of the first frame.
  if (ready && !gl_) MakeRenderer();
  ready_ = ready;
  Queue().drawing = ready;
  if (!ready) Queue().paths.clear();
}

void RenderSystem::MakeRenderer() {
  gl_ = std::make_unique<GLRenderer>();
  for (const auto& p : passes_) gl_->AddPass(p.get());
  gl_->EnableGpuTimes(gpuTimes_);
  gl_->SetPhaseHook(hook_);
}

void RenderSystem::EnableGpuTimes(bool on) {
  gpuTimes_ = on;
  if (gl_) gl_->EnableGpuTimes(on);
}

void RenderSystem::SetPhaseHook(DrawPhaseHook* hook) {
  hook_ = hook;
  if (gl_) gl_->SetPhaseHook(hook);
}

// Takes ownership only on success: a refused pass is destroyed on return, so the caller must not
// keep a raw pointer to it. The GL renderer is asked last, and the pass is stored only once
// nothing has refused it.
RenderPass* RenderSystem::AddPass(std::unique_ptr<RenderPass> pass) {
  if (!pass) return nullptr;
  // Checked here too, so that a refusal is the same with a context or without.
  for (ShaderKind mine : pass->kinds())
    if (static_cast<int>(mine) < 0 || static_cast<int>(mine) >= kShaderKindLimit) {
      Log::Error("render pass: claims an unknown shader kind " +
                 std::to_string(static_cast<int>(mine)));
      return nullptr;
    }
  for (const auto& held : passes_)
    for (ShaderKind k : held->kinds())
      for (ShaderKind mine : pass->kinds())
        if (k == mine) {
          Log::Error(std::string("render pass: kind ") + ShaderKindName(k) +
                     " is claimed by another pass already");
          return nullptr;
        }
  if (gl_ && !gl_->AddPass(pass.get())) return nullptr;
  passes_.push_back(std::move(pass));
  return passes_.back().get();
}

void RenderSystem::SetDynamicResolution(bool on) {
  // Setting the same value again keeps the measured times and the level reached.
  if (on != dynamic_) scaleController_.Reset();
  dynamic_ = on;
}

void RenderSystem::DrawNow(bool finish) {
  if (!ready_) return;
  if (!gl_) MakeRenderer();
  const auto now = std::chrono::steady_clock::now();
  // The first draw has no predecessor and gives no time. Skipped frames lengthen the interval: at
  // 60 Hz one skip between two draws gives about 33 ms, well over the controller's slow mark. The
  // time is added before the size is computed, so a change of factor applies to this very frame.
  if (dynamic_ && lastDraw_ != std::chrono::steady_clock::time_point{})
    scaleController_.AddFrame(std::chrono::duration<float, std::milli>(now - lastDraw_).count());
  lastDraw_ = now;
  const int w = Screen::width(), h = Screen::height();
  sceneSize_ = SceneSizeFor(w, h, budget_, dynamic_ ? scaleController_.factor() : 1.f);
  // Waits for a window with a real size, so the single log line is not spent on an empty one.
  if (!sizeLogged_ && w > 0 && h > 0) {
    sizeLogged_ = true;
    char line[160];
    std::snprintf(line, sizeof line,
                  "scene drawn at %dx%d (%.2f of the %dx%d window; budget %lld pixels%s)",
                  sceneSize_.width, sceneSize_.height, static_cast<double>(sceneSize_.scale), w, h,
                  static_cast<long long>(budget_), dynamic_ ? ", dynamic" : "");
    Log::Info(line);
  }
  gl_->SetSceneSize(sceneSize_.width, sceneSize_.height);
  Engine* e = Engine::Current();
  gl_->Draw(e ? e->activeScene() : nullptr, Camera::main(), w, h);
  // Replaces the previous frame's figures, so the overlay must call AddDrawStats after this, not
  // before.
  stats_ = gl_->stats();
  ++framesDrawn_;
  if (finish) {  // else the overlay's phase, begun by the renderer, ends in Stage::EndFrame
    gl_->MarkPhase(DrawPhase::Count);
    GLRenderer::Finish();
  }
}

bool RenderSystem::PreviousFrameDone() {
  if (!fence_) return true;
  auto sync = static_cast<GLsync>(fence_);
  if (ScreenCapture::pendingCount() > 0) {
    // A captured frame is drawn whatever it takes (the desktop may wait; a page never captures).
#ifndef __EMSCRIPTEN__
    glClientWaitSync(sync, GL_SYNC_FLUSH_COMMANDS_BIT, 10'000'000'000ull);
#endif
    // The wait above ends after 10 seconds at most and its result is not looked at, so the
    // captured frame is drawn even if the GPU is still busy.
    ReleaseFence();
    return true;
  }
  // A timeout of zero only polls. On expiry the fence is kept and asked again at the next
  // Stage::Draw; any other result, a failed wait included, counts as done, so an error cannot stop
  // drawing for good.
  const GLenum status = glClientWaitSync(sync, 0, 0);
  if (status == GL_TIMEOUT_EXPIRED) return false;
  ReleaseFence();
  return true;
}

void RenderSystem::FenceFrame() {
  ReleaseFence();
  fence_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  glFlush();  // the fence must reach the GPU, or waiting for it could wait for ever
}

void RenderSystem::ReleaseFence() {
  if (fence_) glDeleteSync(static_cast<GLsync>(fence_));
  fence_ = nullptr;
}

// skipped_ carries the decision from Stage::Draw to Stage::EndFrame. A request made during a
// skipped frame stays queued, and its presence makes the next Stage::Draw wait for the fence
// instead of skipping again.
void RenderSystem::Run(Stage stage, float) {
  if (!ready_) return;
  if (stage == Stage::Draw) {
    skipped_ = !PreviousFrameDone();
    if (skipped_)
      ++framesSkipped_;
    else
      DrawNow();
  }
  if (stage == Stage::EndFrame && !skipped_) {
    if (gl_) gl_->MarkPhase(DrawPhase::Count);
    ServeCaptures();
    FenceFrame();
  }
}

bool RenderSystem::ReadFrame(std::vector<uint8_t>& rgb, int& width, int& height) const {
  if (!ready_) return false;
  width = Screen::width();
  height = Screen::height();
  GLRenderer::ReadPixels(width, height, rgb);
  return true;
}

// One read of the pixels serves every queued request. It relies on Run having checked ready_,
// without which ReadFrame would leave the buffer empty. A failed write is counted but not retried,
// since the whole queue is cleared.
void RenderSystem::ServeCaptures() {
  auto& q = Queue().paths;
  if (q.empty()) return;
  std::vector<uint8_t> rgb;
  int w = 0, h = 0;
  ReadFrame(rgb, w, h);
  for (const CaptureQueue::Request& r : q) {
    if (WritePng(r.path, r.createFolders, rgb, w, h))
      Log::Info("screen capture: wrote " + r.path);
    else
      ++Queue().failures;
  }
  q.clear();
}

}  // namespace eng
