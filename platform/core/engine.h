// Engine: the frame loop, game time, the active scene and the scene registry, and engine-wide
// systems (input, routines, tweens, drawing) that other modules plug in.
//
// One frame: BeginFrame systems (input); as many fixed steps as the accumulated time holds (each:
// Start of new components, FixedUpdate, the scene's systems, e.g. one physics step and its contact
// callbacks); Start; Update; Routines systems; Tweens systems; LateUpdate; removal of destroyed
// objects; a pending scene load; Draw systems. Frame time is clamped to maximumDeltaTime.
//
// Paused (the window lost the focus, the page is hidden), a frame moves no game time: no fixed
// steps, no component callbacks, no routines or tweens; only BeginFrame systems that ask for it
// (the window's event pump) and the Draw and EndFrame stages run, so the picture stays and the
// resume is noticed. Resuming goes on from the same moment with no backlog of fixed steps.
// An optional FrameObserver gets each running frame's CPU time per stage.
//
// Held (HoldUntil: the game waits for something outside it, such as a save reaching the disk),
// frames are like paused ones until the condition holds: no game time, only the pump and the
// picture, and a scene load asked for waits with them. So what the game does never depends on
// how long the wait took.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/core/frame_observer.h"
#include "platform/core/scene.h"

namespace eng {

enum class Stage { BeginFrame, Routines, Tweens, Draw, EndFrame };

class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  virtual void Run(Stage stage, float dt) = 0;
  // Systems run in ascending order within a stage.
  virtual int order() const { return 0; }
  // Whether Stage::BeginFrame runs for this system while the engine is paused.
  virtual bool runsWhilePaused() const { return false; }
  // The engine was paused or resumed.
  virtual void OnPause(bool /*paused*/) {}
};

struct Clock {
  double time = 0.0;  // game seconds since start, at the start of the current frame
  float deltaTime = 0.f;
  float fixedDeltaTime = 0.02f;
  float maximumDeltaTime = 1.f / 3.f;
  int frameCount = 0;
  bool inFixedStep = false;
  double fixedTime = 0.0;
  double accumulator = 0.0;
};

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine that game code runs under; null when none exists.
  static Engine* Current();

  Clock& clock() { return clock_; }
  const Clock& clock() const { return clock_; }

  using SceneBuilder = std::function<void(Scene&)>;
  void RegisterScene(std::string name, SceneBuilder build);
  bool HasScene(const std::string& name) const;
  // Builds the named scene now, replacing the active one (survivors are carried over).
  Scene& LoadScene(const std::string& name);
  // Loads the named scene at the end of the current frame.
  void RequestLoadScene(std::string name) { pendingLoad_ = std::move(name); }
  void ReloadActiveScene();
  Scene* activeScene() const { return scene_.get(); }
  // Uses a scene built by hand (tests); replaces the active one.
  Scene& SetScene(std::unique_ptr<Scene> scene);

  void Frame(float dt);
  // Pauses or resumes game time; systems hear of each change through OnPause.
  void SetPaused(bool paused);
  bool paused() const { return paused_; }
  // Holds the game from the end of this frame's updates (before a pending scene load and the
  // drawing) until `ready` returns true; it is asked once in that frame and once in each held
  // frame, and it may update what the held picture shows. A second hold replaces the first.
  void HoldUntil(std::function<bool()> ready);
  bool holding() const { return static_cast<bool>(hold_); }
  // Runs frames of exactly the fixed step length: handy in tests. A hold begun in one of them
  // is waited out (held frames a millisecond apart, not counted), as the app's loop does.
  void Step(int frames = 1);

  template <class S>
  S& System();
  template <class S>
  S* FindSystem() const;
  void RunStage(Stage stage, float dt);

  // Watches every frame from the next one on (null: none). Not owned.
  void SetFrameObserver(FrameObserver* observer) { observer_ = observer; }

 private:
  // A frame that moves no time (paused, or held): the systems that run while paused begin it,
  // then the picture is drawn.
  void StillFrame();
  // Charges the CPU time since the last mark to `stage` (only while observed).
  void Mark(FrameStage stage);
  void InstallScene(std::unique_ptr<Scene> next, const SceneBuilder* build);
  void SortSystems();

  Clock clock_;
  std::unique_ptr<Scene> scene_;
  std::vector<std::pair<std::string, SceneBuilder>> registry_;
  std::string pendingLoad_;
  std::function<bool()> hold_;
  std::vector<std::pair<std::type_index, std::unique_ptr<EngineSystem>>> systems_;
  // A system created while a stage runs joins the end of the list and is sorted in after the
  // stage, so the running loop never meets a system twice or skips one.
  int stageDepth_ = 0;
  bool systemsUnsorted_ = false;
  bool paused_ = false;
  Engine* previous_;
  FrameObserver* observer_ = nullptr;
  FrameTimes times_;
  int64_t lastMark_ = 0;
};

template <class S>
S& Engine::System() {
  if (S* s = FindSystem<S>()) return *s;
  auto owned = std::make_unique<S>();
  S* s = owned.get();
  systems_.emplace_back(std::type_index(typeid(S)), std::move(owned));
  if (stageDepth_ > 0)
    systemsUnsorted_ = true;
  else
    SortSystems();
  return *s;
}

template <class S>
S* Engine::FindSystem() const {
  for (auto& [type, sys] : systems_)
    if (type == std::type_index(typeid(S))) return static_cast<S*>(sys.get());
  return nullptr;
}

// Game time as components read it. Inside a fixed step, deltaTime is the fixed step length.
namespace Time {
float time();
float deltaTime();
float fixedDeltaTime();
int frameCount();
}  // namespace Time

}  // namespace eng
