#pragma once
// Particle effects, simulated in the core (so IsAlive works headless) and
// drawn by the front end from particles().
//
// Clock: the system advances in its Update by the scaled frame time, and only
// while its object is active. Particles live in world space: they are emitted
// at the object's world position, inside a cone of `shapeAngle` degrees about
// the object's forward (+z) axis (180: every direction). Start size and speed
// are scaled by the object's world scale (mean of x, y, z) at emission.
//
// A play lasts `duration` seconds of emission: bursts at its start, plus
// `rateOverTime` per second; a looping system starts a new play each time.
// Start colours drawn between two colours use the global Random; every other
// spread comes from the system's own stream, so effects do not shift the
// game's random sequence by their particle counts.
#include <cstdint>
#include <vector>

#include "platform/math.h"
#include "platform/scene.h"

namespace bq {

struct Particle {
  Vector3 position;   // world
  Vector3 velocity;   // world units per second
  Color color;
  float size = 1;     // world units
  float rotation = 0; // degrees about the view axis
  float age = 0;      // seconds since emission
  float lifetime = 1; // seconds it lives in all
};

class ParticleSystem : public Component {
 public:
  float duration = 5;            // seconds of emission per play
  bool loop = false;
  bool playOnAwake = false;      // play whenever the object becomes active
  float startLifetime = 5;       // seconds
  float startSpeed = 5;          // world units per second
  float startSize = 1;           // world units
  float startRotation = 0;       // degrees
  bool randomStartRotation = false;  // each particle at a random 0..360 instead
  float angularVelocity = 0;     // degrees per second
  int burstCount = 0;            // particles emitted at the start of each play
  float rateOverTime = 10;       // particles per second during a play
  float gravityModifier = 0;     // multiple of 9.81 downwards
  float shapeAngle = 25;         // half-angle of the emission cone, degrees
  int maxParticles = 1000;

  // Start colour: one colour, or a random blend between two per particle.
  void SetStartColor(Color c);
  void SetStartColorRandomBetween(Color a, Color b);
  Color startColorMin() const { return colorA_; }
  Color startColorMax() const { return colorB_; }
  bool startColorRandom() const { return randomColor_; }

  // Starts a play; a system already emitting goes on as it is.
  void Play(bool withChildren = true);
  // Ends emission; live particles play out.
  void Stop(bool withChildren = true);
  // Removes the live particles.
  void Clear(bool withChildren = true);
  // Still emitting or showing particles; children on active objects included.
  bool IsAlive(bool withChildren = true) const;
  // From Play until Stop, or until a non-looping play has ended and its last particle died.
  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return emitting_; }
  // Seconds into the current play.
  float time() const { return time_; }
  const std::vector<Particle>& particles() const { return particles_; }
  int particleCount() const { return static_cast<int>(particles_.size()); }

  // Advances the system by dt seconds (Update does this with the scaled frame time).
  void Simulate(float dt);

  void OnEnable() override;
  void Update() override;

 private:
  template <class F> void ForEach(bool withChildren, F&& f);
  void Emit(int count);
  float Next01();

  Color colorA_ = Color::white(), colorB_ = Color::white();
  bool randomColor_ = false;
  bool playing_ = false;
  bool emitting_ = false;
  bool burstDone_ = false;
  float time_ = 0;
  float rateCarry_ = 0;
  uint32_t rng_ = 0;
  std::vector<Particle> particles_;
};

}  // namespace bq
