/*
 * Drives particle effects in fixed order: Simulate first ages, moves and drops the live particles,
 * then emits new ones, then advances the play clock. Play only arms a system by resetting the
 * clock, the burst flag and the rate carry; the first particles appear in the next Simulate, which
 * Update calls once with the frame time. Stop clears the flags and leaves live particles to finish
 * their lifetimes there.
 */
#include "platform/particles.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/random.h"

namespace bq {

namespace {
constexpr float kGravity = 9.81f;
}

void ParticleSystem::SetStartColor(Color c) {
  colorA_ = colorB_ = c;
  randomColor_ = false;
}

void ParticleSystem::SetStartColorRandomBetween(Color a, Color b) {
  colorA_ = a;
  colorB_ = b;
  randomColor_ = true;
}

// Visits this system first, then those found below it; the search may return this system too, so
// it is skipped to avoid running f twice.
template <class F>
void ParticleSystem::ForEach(bool withChildren, F&& f) {
  f(*this);
  if (!withChildren) return;
  for (ParticleSystem* ps : gameObject().GetComponentsInChildren<ParticleSystem>(false))
    if (ps != this) f(*ps);
}

void ParticleSystem::Play(bool withChildren) {
  ForEach(withChildren, [](ParticleSystem& ps) {
    // Without this return, repeated calls would rewind the clock and fire the burst again.
    if (ps.emitting_) return;
    ps.playing_ = ps.emitting_ = true;
    ps.burstDone_ = false;
    ps.time_ = 0;
    ps.rateCarry_ = 0;
  });
}

void ParticleSystem::Stop(bool withChildren) {
  ForEach(withChildren, [](ParticleSystem& ps) { ps.playing_ = ps.emitting_ = false; });
}

void ParticleSystem::Clear(bool withChildren) {
  ForEach(withChildren, [](ParticleSystem& ps) { ps.particles_.clear(); });
}

bool ParticleSystem::IsAlive(bool withChildren) const {
  if (emitting_ || !particles_.empty()) return true;
  if (!withChildren) return false;
  for (ParticleSystem* ps : gameObject().GetComponentsInChildren<ParticleSystem>(false))
    if (ps != this && (ps->emitting_ || !ps->particles_.empty())) return true;
  return false;
}

void ParticleSystem::OnEnable() {
  if (playOnAwake) Play(false);
}

void ParticleSystem::Update() { Simulate(Time::deltaTime()); }

float ParticleSystem::Next01() {
  // Zero marks an unseeded stream: xorshift turns zero into zero and would stay stuck there.
  if (rng_ == 0) rng_ = handle().index * 2654435761u + 0x9E3779B9u;  // distinct per system, same every run
  // xorshift32
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  // The upper 24 bits fit a float exactly, so the result is at least 0 and never rounds up to 1.
  return static_cast<float>(rng_ >> 8) / static_cast<float>(1u << 24);
}

void ParticleSystem::Emit(int count) {
  const Transform& t = transform();
  Vector3 scale3 = t.lossyScale();
  // Absolute values keep a mirrored object from giving negative sizes: (2, 2, -2) gives 2.
  float scale = (std::fabs(scale3.x) + std::fabs(scale3.y) + std::fabs(scale3.z)) / 3.0f;
  Quaternion rot = t.rotation();
  Vector3 origin = t.position();
  float cosMax = std::cos(Mathf::Clamp(shapeAngle, 0, 180) * Mathf::Deg2Rad);
  // Particles over the cap are dropped, not postponed to a later step.
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
    // Uniform over the spherical cap around forward.
    float cosT = 1 - Next01() * (1 - cosMax);
    // Rounding can push the difference just below zero, where sqrt would give NaN.
    float sinT = std::sqrt(std::max(0.0f, 1 - cosT * cosT));
    float phi = Next01() * 2 * Mathf::PI;
    Vector3 dir = rot * Vector3{sinT * std::cos(phi), sinT * std::sin(phi), cosT};
    Particle p;
    p.position = origin;
    p.velocity = dir * (startSpeed * scale);
    p.color = randomColor_ ? Color::Lerp(colorA_, colorB_, Random::value()) : colorA_;
    p.size = startSize * scale;
    p.rotation = randomStartRotation ? Next01() * 360.0f : startRotation;
    p.lifetime = startLifetime;
    particles_.push_back(p);
  }
}

void ParticleSystem::Simulate(float dt) {
  if (dt < 0) dt = 0;
  if (!particles_.empty()) {
    Vector3 g{0, -kGravity * gravityModifier * dt, 0};
    for (Particle& p : particles_) {
      p.age += dt;
      p.velocity += g;
      p.position += p.velocity * dt;
      p.rotation += angularVelocity * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
  }
  if (emitting_) {
    if (!burstDone_) {
      burstDone_ = true;
      Emit(burstCount);
    }
    // The part of this step that lies inside the play emits by rate.
    float left = loop || duration > time_ + dt ? dt : std::max(0.0f, duration - time_);
    // The fraction carries over: rate 10 with steps of 0.016 adds 0.16 each, so the first particle
    // comes in the seventh step.
    rateCarry_ += std::max(0.0f, rateOverTime) * left;
    int n = static_cast<int>(rateCarry_);
    rateCarry_ -= static_cast<float>(n);
    Emit(n);
    time_ += dt;
    if (time_ >= duration) {
      if (loop && duration > 0) {
        // Keeps the overshoot, so a duration of 2 reached at 2.1 restarts at 0.1; the new burst
        // waits for the next Simulate.
        time_ = std::fmod(time_, duration);
        burstDone_ = false;
      } else if (!loop) {
        emitting_ = false;
      }
    }
  }
  if (!emitting_ && particles_.empty() && playing_) playing_ = false;
}

}  // namespace bq
