/*
 * Drives the game frame by frame: it advances the clock, runs fixed steps, updates, routines,
 * tweens and late updates in a set order, then loads a requested scene and draws. Systems take
 * part through RunStage and the active scene through its own Run calls. A paused or held frame
 * goes through StillFrame instead, which moves no time. Engines form a chain through previous_,
 * and the Time functions read the clock of the current one.
 */
#include "platform/core/engine.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/core/log.h"

namespace eng {

namespace {
Engine* g_current = nullptr;
}

// The newest engine becomes current and the destructor brings back the one before it, so nested
// engines have to be destroyed in reverse order of creation.
Engine::Engine() : previous_(g_current) { g_current = this; }

Engine::~Engine() {
  scene_.reset();  // objects first: their OnDestroy may still use engine systems
  systems_.clear();
  g_current = previous_;
}

Engine* Engine::Current() { return g_current; }

void Engine::RegisterScene(std::string name, SceneBuilder build) {
  for (auto& [n, b] : registry_)
    if (n == name) {
      b = std::move(build);
      return;
    }
  registry_.emplace_back(std::move(name), std::move(build));
}

bool Engine::HasScene(const std::string& name) const {
  for (auto& [n, b] : registry_)
    if (n == name) return true;
  return false;
}

// The order matters: survivors must leave the old scene before it is destroyed, and scene_ must
// already point to the new one when the builder runs.
void Engine::InstallScene(std::unique_ptr<Scene> next, const SceneBuilder* build) {
  next->SetClock(clock_.time);
  if (scene_) {
    scene_->TransferSurvivors(*next);
    scene_.reset();
  }
  scene_ = std::move(next);
  if (build) {
    Scene::BuildScope scope(*scene_);
    (*build)(*scene_);
  }
}

Scene& Engine::LoadScene(const std::string& name) {
  for (auto& [n, b] : registry_)
    if (n == name) {
      InstallScene(std::make_unique<Scene>(name), &b);
      return *scene_;
    }
  // An unknown name keeps the running scene; an empty one is made only if there is none, so the
  // returned reference is valid.
  Log::Error("no scene named '" + name + "' is registered");
  if (!scene_) scene_ = std::make_unique<Scene>(name);
  return *scene_;
}

// Only notes the name. Frame does the load after the late updates, so the scene is not replaced in
// the middle of its own update.
void Engine::ReloadActiveScene() {
  if (scene_) pendingLoad_ = scene_->name();
}

Scene& Engine::SetScene(std::unique_ptr<Scene> scene) {
  InstallScene(std::move(scene), nullptr);
  return *scene_;
}

void Engine::RunStage(Stage stage, float dt) {
  ++stageDepth_;
  // Indexing and rereading the size keep the loop valid if a Run call adds a system. Sorting waits
  // until the outermost stage has ended, as reordering during the loop could skip a system or run
  // it twice.
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i].second->Run(stage, dt);
  if (--stageDepth_ == 0 && systemsUnsorted_) SortSystems();
}

void Engine::SortSystems() {
  systemsUnsorted_ = false;
  std::stable_sort(systems_.begin(), systems_.end(),
                   [](auto& a, auto& b) { return a.second->order() < b.second->order(); });
}

void Engine::SetPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i].second->OnPause(paused);
}

void Engine::Mark(FrameStage stage) {
  int64_t now = ThreadCpuNanoseconds();
  // Charges the CPU time since the previous mark to this stage, so marks must follow the order in
  // which the stages run.
  times_.ns[static_cast<size_t>(stage)] += now - lastMark_;
  lastMark_ = now;
}

void Engine::HoldUntil(std::function<bool()> ready) { hold_ = std::move(ready); }

void Engine::StillFrame() {
  ++stageDepth_;
  for (size_t i = 0; i < systems_.size(); ++i)
    if (systems_[i].second->runsWhilePaused()) systems_[i].second->Run(Stage::BeginFrame, 0.f);
  if (--stageDepth_ == 0 && systemsUnsorted_) SortSystems();
  // The pump may have resumed the game: the rest of this frame stays still all the same.
  RunStage(Stage::Draw, 0.f);
  RunStage(Stage::EndFrame, 0.f);
}

void Engine::Frame(float dt) {
  if (hold_ && !paused_) {
    if (!hold_()) {
      StillFrame();  // still waiting: the picture only, as when paused
      return;
    }
    // Done: this frame finishes the one the hold began in (its scene load and picture) and moves
    // no time, so the game's frames run exactly as they would have without the wait.
    hold_ = nullptr;
    if (!pendingLoad_.empty()) {
      std::string name;
      name.swap(pendingLoad_);
      LoadScene(name);
    }
    RunStage(Stage::Draw, 0.f);
    RunStage(Stage::EndFrame, 0.f);
    return;
  }
  if (paused_) {
    StillFrame();
    return;  // a paused frame moves no time: the observer does not see it
  }
  // A local copy, so the observer that saw the frame begin is also the one told of its end.
  FrameObserver* observer = observer_;
  if (observer) {
    observer->OnFrameBegin();
    times_ = FrameTimes{};
    lastMark_ = ThreadCpuNanoseconds();
  }
  if (dt < 0.f) dt = 0.f;
  // After a long stall the game falls behind real time instead of catching up in a burst of fixed
  // steps: with a limit of 0.1, a 3 s gap moves it 0.1 s.
  if (dt > clock_.maximumDeltaTime) dt = clock_.maximumDeltaTime;
  clock_.deltaTime = dt;
  clock_.time += dt;
  ++clock_.frameCount;
  Scene* s = scene_.get();
  if (s) s->SetClock(clock_.time);
  if (observer) times_.frame = clock_.frameCount;

  RunStage(Stage::BeginFrame, dt);
  if (observer) Mark(FrameStage::Input);

  clock_.accumulator += dt;
  const double fixed = clock_.fixedDeltaTime;
  // With a step of 0.02, a dt of 0.05 runs two steps and leaves 0.01 for the next frame. The
  // tolerance keeps a rounding error from delaying a step that is due; it can leave the
  // accumulator just below zero, which is reset after the loop.
  while (s && fixed > 0 && clock_.accumulator + 1e-9 >= fixed) {
    clock_.accumulator -= fixed;
    clock_.fixedTime += fixed;
    clock_.inFixedStep = true;
    s->RunStart();
    s->RunFixedUpdate();
    s->RunSystemsFixedStep(clock_.fixedDeltaTime);
    clock_.inFixedStep = false;
    if (observer) ++times_.fixedSteps;
  }
  if (clock_.accumulator < 0) clock_.accumulator = 0;
  if (observer) Mark(FrameStage::FixedSteps);

  if (s) {
    s->RunStart();
    if (observer) Mark(FrameStage::Start);
    s->RunUpdate();
  }
  if (observer) Mark(FrameStage::Update);
  RunStage(Stage::Routines, dt);
  if (observer) Mark(FrameStage::Routines);
  RunStage(Stage::Tweens, dt);
  if (observer) Mark(FrameStage::Tweens);
  if (s) {
    s->RunLateUpdate();
    if (observer) Mark(FrameStage::LateUpdate);
    s->FlushDestroyed(clock_.time);
    if (observer) Mark(FrameStage::Destroy);
  }
  // A hold that is already over lets the load go ahead in this frame; otherwise the name stays
  // pending until the hold ends.
  if (hold_ && hold_()) hold_ = nullptr;
  if (!pendingLoad_.empty() && !hold_) {
    std::string name;
    // Emptied before loading, so a reload requested while the new scene is being built is kept for
    // the next frame.
    name.swap(pendingLoad_);
    LoadScene(name);
    if (observer) Mark(FrameStage::Load);
  }
  RunStage(Stage::Draw, dt);
  RunStage(Stage::EndFrame, dt);
  if (observer) {
    Mark(FrameStage::Draw);
    times_.scene = scene_ ? scene_->name().c_str() : "";
    observer->OnFrameEnd(times_);
  }
}

void Engine::Step(int frames) {
  for (int i = 0; i < frames; ++i) {
    Frame(clock_.fixedDeltaTime);
    // Through a hold as the app's loop goes through one: held frames, a moment apart.
    while (hold_ && !paused_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      Frame(0.f);
    }
  }
}

float Time::time() {
  Engine* e = Engine::Current();
  return e ? static_cast<float>(e->clock().time) : 0.f;
}
float Time::deltaTime() {
  Engine* e = Engine::Current();
  if (!e) return 0.f;
  // Inside a fixed step this is the step length, so the same movement code works in FixedUpdate
  // and Update.
  return e->clock().inFixedStep ? e->clock().fixedDeltaTime : e->clock().deltaTime;
}
float Time::fixedDeltaTime() {
  Engine* e = Engine::Current();
  return e ? e->clock().fixedDeltaTime : 0.02f;
}
int Time::frameCount() {
  Engine* e = Engine::Current();
  return e ? e->clock().frameCount : 0;
}

}  // namespace eng
