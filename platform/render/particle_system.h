// ParticleSystem: a simple CPU particle emitter. Emits at `rateOverTime` per second and in timed
// bursts while playing, gives each particle a lifetime, speed, size and colour drawn from the
// start ranges (its own seeded Random, so runs repeat), moves it with gravity, and colours and
// sizes it over its life. Play / Stop (stopping ends emission; live particles finish their lives
// unless Clear is asked for) / Clear / Emit; the live particles and their count. Advances every
// frame by the frame time (the Update hook), or by hand with Simulate(dt).
// Drawn by a ParticleSystemRenderer on the same object (added on Awake when missing) as
// camera-facing sprites; with a material of a kind a render pass claims (render_pass.h) the pass
// draws the renderer instead (the game's cream pass draws its uploaded balls as metaballs).
// Positions are in the object's local frame (simulationSpace Local) or the world (World).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/curve.h"
#include "platform/core/random.h"
#include "platform/render/gradient.h"
#include "platform/render/renderer.h"

namespace eng {

struct Particle {
  Vec3 position{0.f};
  Vec3 velocity{0.f};
  float startLifetime = 1.f;
  float remainingLifetime = 1.f;
  float startSize = 1.f;
  float size = 1.f;  // present size (start size × size over lifetime)
  Color startColor{1.f};
  Color color{1.f};      // present colour (start colour × colour over lifetime)
  float rotation = 0.f;  // degrees, about the view axis
  float angularVelocity = 0.f;
};

struct ParticleBurst {
  float time = 0.f;  // seconds into each cycle of the system
  int count = 10;
};

enum class ParticleShape { Point, Sphere, Cone };
enum class SimulationSpace { Local, World };

class ParticleSystem : public Component {
 public:
  // Main.
  float duration = 5.f;  // one cycle; bursts repeat every cycle while looping
  bool looping = true;
  bool playOnAwake = true;
  float startLifetimeMin = 1.f, startLifetimeMax = 1.f;
  float startSpeedMin = 5.f, startSpeedMax = 5.f;
  float startSizeMin = 1.f, startSizeMax = 1.f;
  Color startColorA{1.f}, startColorB{1.f};  // each particle takes a random blend of the two
  float startRotationMin = 0.f, startRotationMax = 0.f;
  float angularVelocityMin = 0.f, angularVelocityMax = 0.f;
  float gravityModifier = 0.f;  // × 9.81 downward
  float drag = 0.f;             // fraction of speed lost per second
  int maxParticles = 1000;
  SimulationSpace simulationSpace = SimulationSpace::Local;
  // Emission.
  float rateOverTime = 10.f;
  std::vector<ParticleBurst> bursts;
  // Shape: particles start at the origin (Point), inside a sphere of `shapeRadius` moving
  // outward (Sphere), or on a disc of `shapeRadius` moving within `shapeAngle` degrees of +Y
  // (Cone).
  ParticleShape shape = ParticleShape::Cone;
  float shapeRadius = 0.f;
  float shapeAngle = 25.f;
  // Over lifetime (t from 0 at birth to 1 at death): colour multiplier and size multiplier.
  Gradient colorOverLifetime;       // empty: white
  AnimationCurve sizeOverLifetime;  // empty: 1

  void SetRandomSeed(uint64_t seed) { random_.Seed(seed); }

  void Play();
  void Stop(bool clear = false);
  void Pause() { paused_ = true; }
  void Clear() { particles_.clear(); }
  void Emit(int count);
  // Advances the system by dt seconds (the frame update calls it with the frame time).
  void Simulate(float dt);

  bool isPlaying() const { return playing_ && !paused_; }
  bool isEmitting() const { return playing_ && !paused_; }
  bool isPaused() const { return paused_; }
  // Not playing and no particles left.
  bool isStopped() const { return !playing_ && particles_.empty(); }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  float time() const { return time_; }
  // Copies up to out.size() live particles in the system's order; returns how many.
  int GetParticles(std::span<Particle> out) const;
  const std::vector<Particle>& particles() const { return particles_; }

  void Update();

 protected:
  void Awake() override;

 private:
  void Spawn(const Transform& t);

  std::vector<Particle> particles_;
  Random random_{0x9a271c1e};
  float time_ = 0.f;
  float emitCarry_ = 0.f;
  bool playing_ = false;
  bool paused_ = false;
  bool reserved_ = false;
};

class ParticleSystemRenderer : public Renderer {
 public:
  ParticleSystemRenderer() : Renderer(RendererKind::Particles) {}
  ParticleSystem* particleSystem() const;
  Bounds bounds() const override;
};

}  // namespace eng
