/*
 * Simulates particles on the CPU: each frame Update passes the frame time to Simulate, which ages
 * and moves the living ones and then emits new ones. Emission by rate, by burst or by a direct
 * call goes through Emit, which enforces maxParticles, and Spawn, which draws the random start
 * values. Play starts the clock that bursts are timed against. Particles are stored in world or
 * object space depending on simulationSpace, so code that reads positions must check it, as the
 * renderer's bounds() does.
 */
#include "platform/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"

namespace eng {

namespace {
constexpr float kPi = 3.14159265358979f;
}

void ParticleSystem::Awake() {
  if (!GetComponent<ParticleSystemRenderer>()) gameObject().AddComponent<ParticleSystemRenderer>();
  if (playOnAwake) Play();
}

void ParticleSystem::Play() {
  if (!reserved_) {
    // Reserved once, here or in Emit, so that emission up to this limit does not reallocate. A
    // negative limit is clamped before the cast, which would turn it into a huge size.
    particles_.reserve(static_cast<size_t>(std::max(0, maxParticles)));
    reserved_ = true;
  }
  // Resuming keeps the clock and the emission carry, and does not fire the bursts at time 0 again.
  if (paused_) {
    paused_ = false;
    return;
  }
  if (!playing_) {
    playing_ = true;
    time_ = 0.f;
    emitCarry_ = 0.f;
    // Bursts at time 0 fire on the first frame.
    for (const auto& b : bursts)
      if (b.time <= 0.f) Emit(b.count);
  }
}

void ParticleSystem::Stop(bool clear) {
  playing_ = false;
  paused_ = false;
  if (clear) particles_.clear();
}

void ParticleSystem::Spawn(const Transform& t) {
  Particle p;
  Vec3 pos(0.f), dir(0.f, 1.f, 0.f);
  switch (shape) {
    case ParticleShape::Point: {
      // A uniform height and a uniform angle spread directions evenly over the sphere; z = 0.6
      // leaves a ring of radius 0.8.
      float z = random_.Range(-1.f, 1.f), a = random_.Range(0.f, 2.f * kPi);
      float r = std::sqrt(std::max(0.f, 1.f - z * z));
      dir = Vec3(r * std::cos(a), z, r * std::sin(a));
      break;
    }
    case ParticleShape::Sphere: {
      float z = random_.Range(-1.f, 1.f), a = random_.Range(0.f, 2.f * kPi);
      float r = std::sqrt(std::max(0.f, 1.f - z * z));
      dir = Vec3(r * std::cos(a), z, r * std::sin(a));
      // The cube root fills the ball evenly by volume: a random value of 0.125 lands at half the
      // radius, which encloses an eighth of the volume.
      pos = dir * shapeRadius * std::cbrt(random_.Value());
      break;
    }
    case ParticleShape::Cone: {
      float a = random_.Range(0.f, 2.f * kPi);
      // The square root fills the disc evenly by area: 0.25 lands at half the radius.
      float rr = shapeRadius * std::sqrt(random_.Value());
      pos = Vec3(rr * std::cos(a), 0.f, rr * std::sin(a));
      float tilt = random_.Range(0.f, shapeAngle) * kDeg2Rad;
      // The direction of the tilt is drawn separately from the position angle, so particles do not
      // necessarily lean away from the axis.
      float b = random_.Range(0.f, 2.f * kPi);
      dir = Vec3(std::sin(tilt) * std::cos(b), std::cos(tilt), std::sin(tilt) * std::sin(b));
      break;
    }
  }
  float speed = random_.Range(startSpeedMin, startSpeedMax);
  p.position = pos;
  p.velocity = dir * speed;
  // World particles are placed by the transform once, here, and do not follow the object
  // afterwards; local ones stay in object space.
  if (simulationSpace == SimulationSpace::World) {
    p.position = t.TransformPoint(pos);
    p.velocity = t.TransformDirection(p.velocity);
  }
  // The minimum keeps the division by startLifetime in Simulate away from zero.
  p.startLifetime = p.remainingLifetime =
      std::max(1e-4f, random_.Range(startLifetimeMin, startLifetimeMax));
  p.startSize = p.size = random_.Range(startSizeMin, startSizeMax);
  p.startColor = p.color = startColorA + (startColorB - startColorA) * random_.Value();
  p.rotation = random_.Range(startRotationMin, startRotationMax);
  p.angularVelocity = random_.Range(angularVelocityMin, angularVelocityMax);
  particles_.push_back(p);
}

void ParticleSystem::Emit(int count) {
  if (!reserved_) {
    particles_.reserve(static_cast<size_t>(std::max(0, maxParticles)));
    reserved_ = true;
  }
  // Emission is cut off at the limit: with 95 alive and a limit of 100, Emit(10) adds 5.
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i)
    Spawn(transform());
}

void ParticleSystem::Update() { Simulate(Time::deltaTime()); }

void ParticleSystem::Simulate(float dt) {
  if (paused_ || dt <= 0.f) return;
  // Age and move the living, dropping the dead while keeping the order of the rest.
  const Vec3 gravity(0.f, -9.81f * gravityModifier, 0.f);
  Vec3 g = gravity;
  // Local velocities are in object space, so gravity is turned by the inverse rotation to keep
  // pulling down in the world.
  if (simulationSpace == SimulationSpace::Local) g = glm::inverse(transform().rotation()) * gravity;
  // Drag 2 over 0.05 s keeps 0.9 of the velocity; the clamp stops a long step from reversing it.
  const float keep = std::max(0.f, 1.f - drag * dt);
  size_t out = 0;
  for (size_t i = 0; i < particles_.size(); ++i) {
    // Survivors are copied down to index out, which never passes i, so no unread particle is
    // overwritten.
    Particle p = particles_[i];
    p.remainingLifetime -= dt;
    if (p.remainingLifetime <= 0.f) continue;
    p.velocity = (p.velocity + g * dt) * keep;
    p.position += p.velocity * dt;
    p.rotation += p.angularVelocity * dt;
    float life = 1.f - p.remainingLifetime / p.startLifetime;
    p.color = p.startColor * colorOverLifetime.Evaluate(life);
    p.size = p.startSize * (sizeOverLifetime.empty() ? 1.f : sizeOverLifetime.Evaluate(life));
    particles_[out++] = p;
  }
  particles_.resize(out);

  // A stopped system still ages its living particles above. Emission comes after that pass, so new
  // particles first move on the next step.
  if (!playing_) return;
  const float before = time_;
  time_ += dt;
  // Continuous emission.
  emitCarry_ += rateOverTime * dt;
  // The fraction is carried over: at rate 30 and steps of 0.05 s, the first step emits 1 of 1.5
  // and the next 2.
  int n = static_cast<int>(emitCarry_);
  emitCarry_ -= static_cast<float>(n);
  if (n > 0) Emit(n);
  // Bursts whose moment falls in (before, time_]; those at 0 were fired by Play.
  const float cycle = std::max(1e-3f, duration);
  for (const auto& b : bursts) {
    const float at0 = std::max(0.f, b.time);
    if (!looping) {
      if (at0 > before && at0 <= time_) Emit(b.count);
      continue;
    }
    // k is the first repeat after `before`. A burst at 0.5 with a cycle of 2, stepping from 2.4 to
    // 2.6, gets k = 1 and fires once, at 2.5. The loop covers steps longer than a cycle.
    float k = std::max(0.f, std::floor((before - at0) / cycle) + 1.f);
    for (; at0 + k * cycle <= time_; k += 1.f) Emit(b.count);
  }
  // This only ends emission; particles still alive live out their time.
  if (!looping && time_ >= duration) playing_ = false;
}

int ParticleSystem::GetParticles(std::span<Particle> out) const {
  // Copies as many as fit; elements of out past the returned count are left untouched.
  size_t n = std::min(out.size(), particles_.size());
  std::copy_n(particles_.begin(), n, out.begin());
  return static_cast<int>(n);
}

ParticleSystem* ParticleSystemRenderer::particleSystem() const {
  return GetComponent<ParticleSystem>();
}

Bounds ParticleSystemRenderer::bounds() const {
  ParticleSystem* ps = particleSystem();
  if (!ps || ps->particles().empty()) return Bounds{transform().position(), Vec3(0.f)};
  bool local = ps->simulationSpace == SimulationSpace::Local;
  Mat4 m = transform().localToWorldMatrix();
  Bounds b;
  // The first box is assigned, not merged, so the default Bounds does not widen the result.
  bool first = true;
  for (const Particle& p : ps->particles()) {
    Vec3 w = local ? Vec3(m * Vec4(p.position, 1.f)) : p.position;
    Bounds pb{w, Vec3(p.size * 0.5f)};
    if (first)
      b = pb;
    else
      b.Encapsulate(pb);
    first = false;
  }
  return b;
}

}  // namespace eng
