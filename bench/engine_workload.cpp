// The fixed engine workload: build a bead picture, idle, play (balls, coins,
// routines, a walker through triggers), tear down. Prints "key value" lines.
//
//   engine_workload [--n N] [--frames F] [--parts balls,coins,routines,walker]
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/process_stats.h"
#include "platform/render.h"
#include "platform/tween.h"

using namespace bq;

namespace {

using Clock = std::chrono::steady_clock;
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Linux gives ru_maxrss in kilobytes. It is the highest value of the whole process so far and does
// not fall when the picture is freed.
long PeakRssKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// Relies on child order: the label must be child 0 and the coin child 1. With fewer than two
// children both references stay empty.
class BeadProbe : public Behaviour {
 public:
  int number = 0;
  int group = 0;
  Ref<Transform> label, coin;
  void Awake() override {
    if (transform().childCount() >= 2) {
      label = &transform().GetChild(0);
      coin = &transform().GetChild(1);
    }
  }
};

struct Counters {
  int physicsSteps = 0, ballHops = 0, routineWakes = 0, triggerEnter = 0, triggerExit = 0;
};
// Shared by the behaviours, the tween callbacks and the routines; main clears it after the set-up
// frame.
Counters g;

class TriggerCounter : public Behaviour {
 public:
  void OnTriggerEnter(Collider&) override { ++g.triggerEnter; }
  void OnTriggerExit(Collider&) override { ++g.triggerExit; }
};

class StepCounter : public Behaviour {
 public:
  void FixedUpdate() override { ++g.physicsSteps; }
};

// Walks the square of `corners` endlessly, starting towards corner 1, so it should be placed at
// corner 0. A side is 8 units long, which takes about one second at speed 8.
class Walker : public Behaviour {
 public:
  Vector3 corners[4] = {{-4, 0, -4}, {4, 0, -4}, {4, 0, 4}, {-4, 0, 4}};
  int next = 1;
  float speed = 8;
  Ref<Rigidbody> rb;
  void Awake() override { rb = GetComponent<Rigidbody>(); }
  void FixedUpdate() override {
    Vector3 to = corners[next] - transform().position();
    to.y = 0;
    // A corner counts as reached when it is no more than one step away, for example 0.16 units at
    // speed 8 and a 0.02 s step. This keeps the walker from overshooting and turning back. The
    // direction is then taken again, so this step already heads for the new corner.
    if (to.magnitude() <= speed * Time::fixedDeltaTime()) {
      next = (next + 1) % 4;
      to = corners[next] - transform().position();
      to.y = 0;
    }
    if (rb) rb->SetVelocity(to.normalized() * speed);
  }
};

class Host : public Behaviour {};

// The start delay puts routines in different phases. A 0.1 s wait is six frames at 60 Hz, so
// delays of 0 to 5 frames spread the wakes instead of bunching them in one frame.
Routine Ticker(int startFrames) {
  for (int i = 0; i < startFrames; ++i) co_await NextFrame();
  for (;;) {
    co_await WaitForSeconds(0.1);
    ++g.routineWakes;
  }
}

// Endless chain of jumps round a circle of radius 3 with eight spots 45 degrees apart; each
// landing starts the next jump. The time depends on k, 0.4 s for ball 0 and 0.67 s for ball 9, so
// the landings drift apart.
void Hop(Transform& ball, Vector3 centre, int k, int spot) {
  float d = 0.4f + 0.03f * static_cast<float>(k);
  float a = 2 * Mathf::PI * static_cast<float>(spot) / 8;
  Vector3 to = centre + Vector3{3 * std::cos(a), 0, -3 * std::sin(a)};
  // The callback holds a Ref and tests it before the next hop, so the chain ends if the ball is
  // gone.
  Ref<Transform> b = &ball;
  Tweens::Jump(ball, to, 1.5f, 1, d).OnComplete([b, centre, k, spot] {
    ++g.ballHops;
    if (b) Hop(*b, centre, k, (spot + 1) % 8);
  });
}

// Takes a copy, so the caller's samples keep their order. An even count gives the upper middle
// value: index 30 of 60.
double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int n = 4096, frames = 600;
  std::string parts = "balls,coins,routines,walker";
  for (int i = 1; i < argc; ++i) {
    // Consumes the following argument by advancing the loop's own index. With nothing left it
    // gives an empty string, which atoi turns into 0.
    auto next = [&] { return i + 1 < argc ? argv[++i] : ""; };
    if (!std::strcmp(argv[i], "--n")) n = std::atoi(next());
    else if (!std::strcmp(argv[i], "--frames")) frames = std::atoi(next());
    else if (!std::strcmp(argv[i], "--parts")) parts = next();
    else {
      std::fprintf(stderr, "usage: engine_workload [--n N] [--frames F] [--parts balls,coins,routines,walker]\n");
      return 2;
    }
  }
  // A plain substring search, so unknown names in --parts are ignored without a message.
  auto has = [&](const char* p) { return parts.find(p) != std::string::npos; };
  auto wallStart = Clock::now();
  Engine engine;
  Tweens::defaults().update = TweenUpdate::Fixed;
  Tweens::defaults().ignoreTimeScale = true;
  const double dt = 1.0 / 60.0;

  // Templates: a label (with a quad child) and an inactive coin (with a disc child).
  GameObject& labelTpl = CreateTemplate("Label");
  labelTpl.transform().SetLocalPosition({0, 0, 0.5f});
  GameObject::Create("Quad", &labelTpl.transform()).AddComponent<MeshRenderer>().mesh = "quad";
  GameObject& coinTpl = CreateTemplate("Coin");
  coinTpl.transform().SetLocalPosition({0, 0.8f, 0});
  // Clones start hidden; the coins part switches on the ones it spins.
  coinTpl.SetActive(false);
  GameObject& disc = GameObject::Create("Disc", &coinTpl.transform());
  disc.transform().SetLocalRotation(Quaternion::Euler(90, 0, 0));
  disc.AddComponent<MeshRenderer>().mesh = "disc";

  // Taken after the templates exist, so the difference covers the picture and not them.
  long rssBefore = ResidentKb();
  auto buildStart = Clock::now();
  GameObject* picture = nullptr;
  std::vector<Transform*> beads;
  engine.BuildAndWake([&] {
    picture = &GameObject::Create("Picture");
    Transform* groups[8];
    for (int k = 0; k < 8; ++k) groups[k] = &GameObject::Create("Group" + std::to_string(k), &picture->transform()).transform();
    // Smallest square that holds n beads: 4096 gives 64 full rows, while 4000 also gives 64
    // columns but ends in a half row of 32.
    int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    Material mats[8];
    for (int k = 0; k < 8; ++k) mats[k].color = Color(float(k) / 8.0f, 0.5f, 1 - float(k) / 8.0f);
    beads.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      // Integer division cuts the columns into eight vertical strips: with side 64, columns 0 to 7
      // are group 0 and column 63 is group 7.
      int col = i % side, row = i / side, grp = col * 8 / side;
      GameObject& bead = GameObject::Create("Bead" + std::to_string(i), groups[grp]);
      bead.transform().SetLocalPosition({static_cast<float>(col), static_cast<float>(-row), 0});
      MeshRenderer& r = bead.AddComponent<MeshRenderer>();
      r.mesh = "bead";
      r.material = mats[grp];
      BeadProbe& p = bead.AddComponent<BeadProbe>();
      p.number = grp + 1;
      p.group = grp;
      // Label first, then coin: BeadProbe and the coins part below both find them by child index.
      Instantiate(labelTpl, &bead.transform());
      Instantiate(coinTpl, &bead.transform());
      // Plain pointers, good only until the picture is destroyed.
      beads.push_back(&bead.transform());
    }
  });
  auto buildEnd = Clock::now();
  long rssAfter = ResidentKb();
  engine.Frame(dt);
  auto firstEnd = Clock::now();

  std::vector<double> idle;
  for (int i = 0; i < 60; ++i) {
    auto t0 = Clock::now();
    engine.Frame(dt);
    idle.push_back(Ms(Clock::now() - t0));
  }

  // Actors, set up in the frame before the first measured one.
  GameObject& hostObj = GameObject::Create("Host");
  Host& host = hostObj.AddComponent<Host>();
  // Added whatever --parts says, so physics_steps is counted in every run.
  hostObj.AddComponent<StepCounter>();
  if (has("balls")) {
    for (int k = 0; k < 10; ++k) {
      GameObject& ball = GameObject::Create("Ball" + std::to_string(k));
      Vector3 start{8.0f * static_cast<float>(k), 0, 0};
      ball.transform().SetPosition(start);
      ball.AddComponent<MeshRenderer>().mesh = "ball";
      // Spot 0 is the ball's own start, so the first hop lands where it began. Starts 8 units
      // apart keep the 6-unit-wide circles from overlapping.
      Hop(ball.transform(), start - Vector3{3, 0, 0}, k, 0);
    }
  }
  if (has("coins")) {
    for (int i = 0; i < std::min(200, n); ++i) {
      Transform& coin = beads[static_cast<size_t>(i)]->GetChild(1);
      coin.gameObject().SetActive(true);
      Tweens::LocalRotate(coin, {0, 360, 0}, 1, RotateMode::FullTurn).SetEase(Ease::Linear).SetLoops(-1);
    }
  }
  if (has("routines"))
    for (int r = 0; r < 50; ++r) host.StartRoutine(Ticker(r % 6));
  if (has("walker")) {
    GameObject& w = GameObject::Create("Walker");
    w.transform().SetPosition({-4, 0, -4});
    Rigidbody& rb = w.AddComponent<Rigidbody>();
    // There is no ground here, so gravity would pull the walker down out of the triggers.
    rb.SetUseGravity(false);
    CapsuleCollider& c = w.AddComponent<CapsuleCollider>();
    c.radius = 0.4f;
    c.height = 1;
    w.AddComponent<Walker>();
    // Middles of three of the square's four sides; the side at x = -4 has none. A full lap
    // therefore crosses three zones, each left before the next is entered.
    Vector3 at[3] = {{0, 0, -4}, {4, 0, 0}, {0, 0, 4}};
    for (auto p : at) {
      GameObject& t = GameObject::Create("Trigger");
      t.transform().SetPosition(p);
      BoxCollider& b = t.AddComponent<BoxCollider>();
      b.isTrigger = true;
      b.size = {2, 2, 2};
      t.AddComponent<TriggerCounter>();
    }
  }
  engine.Frame(dt);
  // Drops what the set-up frame counted, so the counts start with the first measured frame.
  g = Counters{};

  std::vector<double> play;
  play.reserve(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    auto t0 = Clock::now();
    engine.Frame(dt);
    play.push_back(Ms(Clock::now() - t0));
  }

  auto freeStart = Clock::now();
  Destroy(picture);
  // free_ms includes this whole frame, with the remaining actors still running. Their events are
  // counted too, so the printed counts cover one frame more than --frames.
  engine.Frame(dt);
  auto freeEnd = Clock::now();

  double mean = 0;
  for (double v : play) mean += v;
  // With --frames 0 this divides by 1 and the mean is 0.
  mean /= double(std::max<size_t>(1, play.size()));
  std::vector<double> sorted = play;
  std::sort(sorted.begin(), sorted.end());
  // For 600 frames this is index 570 of the sorted times, so 29 frames rank above it.
  double p95 = sorted.empty() ? 0 : sorted[std::min(sorted.size() - 1, sorted.size() * 95 / 100)];

  std::printf("n %d\n", n);
  std::printf("frames %d\n", frames);
  std::printf("objects %zu\n", static_cast<size_t>(n) * 6);
  std::printf("build_ms %.3f\n", Ms(buildEnd - buildStart));
  std::printf("first_frame_ms %.3f\n", Ms(firstEnd - buildEnd));
  std::printf("idle_ms_per_frame %.4f\n", Median(idle));
  std::printf("play_ms_per_frame %.4f\n", Median(play));
  std::printf("play_mean_ms %.4f\n", mean);
  std::printf("play_p95_ms %.4f\n", p95);
  std::printf("free_ms %.3f\n", Ms(freeEnd - freeStart));
  std::printf("physics_steps %d\n", g.physicsSteps);
  std::printf("ball_hops %d\n", g.ballHops);
  std::printf("routine_wakes %d\n", g.routineWakes);
  std::printf("trigger_enter %d\n", g.triggerEnter);
  std::printf("trigger_exit %d\n", g.triggerExit);
  std::printf("bytes_per_bead %.0f\n", n > 0 ? double(rssAfter - rssBefore) * 1024.0 / double(n) : 0.0);
  std::printf("peak_rss_kb %ld\n", PeakRssKb());
  std::printf("wall_ms %.3f\n", Ms(Clock::now() - wallStart));
  return 0;
}
