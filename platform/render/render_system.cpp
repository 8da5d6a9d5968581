#include "platform/render/render_system.h"

#include <stb_image_write.h>

#include <filesystem>
#include <mutex>

#include "platform/core/log.h"
#include "platform/core/screen.h"
#include "platform/io/storage.h"
#include "platform/render/camera.h"
#include "platform/render/screen_capture.h"

namespace eng {

namespace {
struct CaptureQueue {
  std::vector<std::string> paths;
  bool drawing = false;  // a RenderSystem with a context exists
};
CaptureQueue& Queue() {
  static CaptureQueue q;
  return q;
}

// Encoded in memory and replaced atomically, so a failed write never leaves half a picture.
bool WritePng(const std::string& path, const std::vector<uint8_t>& rgb, int w, int h) {
  std::string bytes;
  auto append = [](void* ctx, void* data, int size) {
    static_cast<std::string*>(ctx)->append(static_cast<const char*>(data),
                                           static_cast<size_t>(size));
  };
  if (!stbi_write_png_to_func(append, &bytes, w, h, 3, rgb.data(), w * 3)) {
    Log::Error("screen capture: cannot encode " + path);
    return false;
  }
  std::filesystem::path p(path);
  if (p.has_parent_path()) Storage::CreateDirectories(p.parent_path().string());
  return Storage::WriteFileAtomic(path, bytes);
}
}  // namespace

bool ScreenCapture::CaptureToFile(const std::string& path) {
  if (!Queue().drawing) {
    Log::Warning("screen capture: nothing is drawn without a window; " + path + " not written");
    return false;
  }
  Queue().paths.push_back(path);
  return true;
}

bool ScreenCapture::CaptureScreenshot(const std::string& path) {
  std::filesystem::path p(path);
  return CaptureToFile(p.is_absolute() ? path : Storage::DataPath(path));
}

int ScreenCapture::pendingCount() { return static_cast<int>(Queue().paths.size()); }

RenderSystem::RenderSystem() = default;

RenderSystem::~RenderSystem() {
  if (ready_) Queue().drawing = false;
}

void RenderSystem::SetContextReady(bool ready) {
  if (!ready) gl_.reset();  // frees GL objects while the context still exists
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

void RenderSystem::DrawNow(bool finish) {
  if (!ready_) return;
  if (!gl_) MakeRenderer();
  Engine* e = Engine::Current();
  gl_->Draw(e ? e->activeScene() : nullptr, Camera::main(), Screen::width(), Screen::height());
  stats_ = gl_->stats();
  ++framesDrawn_;
  if (finish) {
    gl_->MarkPhase(DrawPhase::Count);
    GLRenderer::Finish();
  } else {
    gl_->MarkPhase(DrawPhase::Overlay);  // ended in Stage::EndFrame
  }
}

void RenderSystem::Run(Stage stage, float) {
  if (!ready_) return;
  if (stage == Stage::Draw) DrawNow();
  if (stage == Stage::EndFrame) {
    if (gl_) gl_->MarkPhase(DrawPhase::Count);
    ServeCaptures();
  }
}

bool RenderSystem::ReadFrame(std::vector<uint8_t>& rgb, int& width, int& height) const {
  if (!ready_) return false;
  width = Screen::width();
  height = Screen::height();
  GLRenderer::ReadPixels(width, height, rgb);
  return true;
}

void RenderSystem::ServeCaptures() {
  auto& q = Queue().paths;
  if (q.empty()) return;
  std::vector<uint8_t> rgb;
  int w = 0, h = 0;
  ReadFrame(rgb, w, h);
  for (const std::string& path : q)
    if (WritePng(path, rgb, w, h)) Log::Info("screen capture: wrote " + path);
  q.clear();
}

}  // namespace eng
