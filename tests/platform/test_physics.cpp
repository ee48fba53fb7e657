// The physics service: exact trigger enter/exit around the step, kinematic
// switching, the sphere query, exits when a collider goes away, contacts,
// joints, and bit-identical runs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/physics.h"
#include "support/engine_fixture.h"

namespace bq {
namespace {

using testing::EngineTest;

// The log that the recorders append to. It is borrowed, so whoever points it at a vector must take
// it away before that vector dies; while it is null, messages are dropped.
std::vector<std::string>* g_events = nullptr;

// Writes "<object>.<message>:<other object>" for every message it gets.
class Recorder : public Behaviour {
 public:
  // Overwritten by each new hit, so it tells about a single impact only where the test has just
  // one.
  Vector3 lastRelativeVelocity;
  void OnTriggerEnter(Collider& o) override { Rec("enter", o.gameObject()); }
  void OnTriggerExit(Collider& o) override { Rec("exit", o.gameObject()); }
  void OnCollisionEnter(Collision& c) override {
    lastRelativeVelocity = c.relativeVelocity;
    Rec("hit", *c.gameObject);
  }
  void Rec(const char* what, const GameObject& other) {
    if (g_events) g_events->push_back(gameObject().name + "." + what + ":" + other.name);
  }
};

// Sets the body's velocity every physics step, as the joystick movement does.
class Driver : public Behaviour {
 public:
  Vector3 velocity;
  // Taken in FixedUpdate, which runs ahead of the step's movement; EdgeCheck compares it with the
  // position after the step.
  Vector3 before;  // body position before the current step
  void FixedUpdate() override {
    auto* rb = GetComponent<Rigidbody>();
    before = rb->position();
    rb->SetVelocity(velocity);
  }
};

// The helpers create objects in whichever engine is current, so a test can also use them inside an
// engine of its own.
class PhysicsTest : public EngineTest {
 protected:
  std::vector<std::string> events;
  void SetUp() override { g_events = &events; }
  // The events vector is a member of this class and dies before anything the base class holds, so
  // late messages must find no log.
  void TearDown() override { g_events = nullptr; }

  void Steps(int n) { Step(n, 0.02); }  // one physics step per frame

  GameObject& Ground() {
    GameObject& g = GameObject::Create("Ground");
    // The box is 1 high, so a centre at -0.5 puts the walking surface at y = 0.
    g.transform().SetPosition({0, -0.5f, 0});
    g.AddComponent<BoxCollider>().size = {100, 1, 100};
    return g;
  }
  // The position is the centre and the size is the full extent: x = -2 with width 1 covers -2.5 to
  // -1.5. The zone carries a recorder, so its own side of each overlap is logged too.
  GameObject& Zone(const std::string& name, Vector3 pos, Vector3 size) {
    GameObject& g = GameObject::Create(name);
    g.transform().SetPosition(pos);
    auto& box = g.AddComponent<BoxCollider>();
    box.isTrigger = true;
    box.size = size;
    g.AddComponent<Recorder>();
    return g;
  }
  // An upright capsule standing on its origin, 2 high, radius 0.5.
  Rigidbody& Walker(Vector3 pos, Vector3 velocity = {}) {
    GameObject& g = GameObject::Create("Player");
    g.transform().SetPosition(pos);
    g.AddComponent<CapsuleCollider>().center = {0, 1, 0};
    auto& rb = g.AddComponent<Rigidbody>();
    // Without this the capsule could tip over when it is pushed along the ground.
    rb.SetConstraints(RigidbodyConstraints::FreezeRotation);
    g.AddComponent<Driver>().velocity = velocity;
    g.AddComponent<Recorder>();
    return rb;
  }
};

// Checks on every message that the capsule's x extent overlaps the box after
// the step and did not before it (enter), or the other way round (exit).
class EdgeCheck : public Behaviour {
 public:
  // Stays empty as long as each message arrived in the step where the edge was really crossed.
  std::vector<std::string> wrong;
  void OnTriggerEnter(Collider& o) override { Check(o, true); }
  void OnTriggerExit(Collider& o) override { Check(o, false); }
  void Check(Collider& o, bool enter) {
    auto* box = dynamic_cast<BoxCollider*>(&o);
    ASSERT_NE(box, nullptr);
    // Uses the position and size alone, so it holds for zones that are neither scaled nor rotated.
    float lo = o.transform().position().x - box->size.x / 2, hi = lo + box->size.x;
    // Signed distance along x between the capsule, 0.5 to either side of x, and the box; negative
    // means overlap. For a box from -2.5 to -1.5, x = -3.1 gives max(0.1, -2.1) = 0.1, still
    // apart.
    auto gap = [&](float x) { return std::max(lo - (x + 0.5f), (x - 0.5f) - hi); };
    float now = gap(transform().position().x), before = gap(GetComponent<Driver>()->before.x);
    constexpr float kEps = 1e-3f;
    // The tolerance is granted on both sides of the edge, so a capsule that just touches a face
    // may count as in or out.
    bool ok = enter ? now <= kEps && before > -kEps : now > -kEps && before <= kEps;
    if (!ok) wrong.push_back(o.gameObject().name + (enter ? " enter" : " exit"));
  }
};

TEST_F(PhysicsTest, WalkerCrossingThreeZonesEntersAndLeavesEachOnceInOrder) {
  Rigidbody* rb = nullptr;
  Build([&] {
    Ground();
    Zone("Z1", {-2, 1, 0}, {1, 2, 4});
    Zone("Z2", {1, 1, 0}, {1, 2, 4});
    Zone("Z3", {4, 1, 0}, {1, 2, 4});
    // At speed 5 a step covers 0.1. The odd start makes the capsule's front go from -2.53 to -2.43
    // around Z1's face at -2.5 instead of stopping exactly on it, where rounding would decide the
    // step.
    rb = &Walker({-6.03f, 0, 0}, {5, 0, 0});
  });
  // Must sit on the walker itself, because Check reads the Driver beside it, and must be there
  // before the first step to hear each message.
  auto& edges = rb->gameObject().AddComponent<EdgeCheck>();
  Steps(150);
  // At full speed 150 steps cover 15 and end near 8.97. The capsule has left Z3 once it passes 5,
  // so 6 proves the last exit was due and leaves slack for friction.
  EXPECT_GT(rb->transform().position().x, 6.0f);
  EXPECT_NEAR(rb->transform().position().y, 0, 0.05f);  // walked on the ground, did not sink or tip
  std::vector<std::string> want{"Player.hit:Ground"};   // lands once, then walks without new hits
  for (const char* z : {"Z1", "Z2", "Z3"}) {
    for (const char* kind : {"enter", "exit"}) {
      want.push_back(std::string(z) + "." + kind + ":Player");  // the trigger's side first
      want.push_back(std::string("Player.") + kind + ":" + z);
    }
  }
  EXPECT_EQ(events, want);
  // The streamed part is evaluated only when the check fails, so front() is not called on an empty
  // vector.
  EXPECT_TRUE(edges.wrong.empty()) << edges.wrong.front();
}

TEST_F(PhysicsTest, KinematicAndBackKeepsTheBodyWorking) {
  Rigidbody* rb = nullptr;
  Build([&] {
    Ground();
    rb = &Walker({0, 0, 0}, {0, 0, 4});
  });
  Steps(25);
  float z1 = rb->transform().position().z;
  // 25 steps at speed 4 would cover 2.0; the bound leaves room for the landing and friction.
  EXPECT_GT(z1, 1.5f);

  rb->SetIsKinematic(true);
  Steps(25);  // the driver keeps setting a velocity; a kinematic body ignores it
  // Compared exactly, since a kinematic body that nobody moves must not drift even by rounding.
  EXPECT_EQ(rb->transform().position().z, z1);
  EXPECT_EQ(rb->velocity(), Vector3::zero());

  rb->transform().SetPosition({3, 0, z1});  // moved by game code while kinematic
  Steps(2);
  EXPECT_EQ(rb->position(), (Vector3{3, 0, z1}));

  rb->SetIsKinematic(false);
  Steps(25);
  // The walker sets off again without help, because its Driver never stopped writing the velocity.
  EXPECT_GT(rb->transform().position().z, z1 + 1.5f);
  EXPECT_NEAR(rb->transform().position().x, 3, 1e-3f);
  EXPECT_NEAR(rb->transform().position().y, 0, 0.05f);  // gravity and the ground still act
}

TEST_F(PhysicsTest, MovedTransformTeleportsAndMoveRotationLandsInTheStep) {
  Rigidbody* rb = nullptr;
  Build([&] { rb = &Walker({0, 5, 0}); });
  // There is no ground in this world, so with gravity on the walker would be falling during the
  // test.
  rb->SetUseGravity(false);
  rb->gameObject().GetComponent<Driver>()->velocity = {1, 0, 0};
  Steps(1);
  rb->transform().SetPosition({10, 5, 0});
  Quaternion turn = Quaternion::Euler(0, 90, 0);
  // Walker freezes rotation against physical turning, so the quarter turn measured below can come
  // only from this request.
  rb->MoveRotation(turn);
  Steps(1);
  // One step at speed 1 adds 0.02 to the new place. The tight tolerance rules out both a lost step
  // (10.00) and a doubled one (10.04).
  EXPECT_NEAR(rb->transform().position().x, 10.02f, 1e-4f);  // teleported, kept its velocity
  EXPECT_NEAR(Quaternion::Angle(rb->transform().rotation(), turn), 0, 0.01f);
}

TEST_F(PhysicsTest, OverlapSphereFindsWhatIsInReach) {
  GameObject *near = nullptr, *far = nullptr, *solid = nullptr;
  Build([&] {
    near = &Zone("Near", {1, 0, 0}, {1, 1, 1});      // face at 0.5: within 0.5 of the origin
    far = &Zone("Far", {1.2f, 0, 0}, {0.2f, 1, 1});  // face at 1.1: beyond
    solid = &GameObject::Create("Solid");
    // Centred 0.6 up with radius 0.3, the sphere comes as close as 0.3 to the origin.
    solid->AddComponent<SphereCollider>().radius = 0.3f;
    solid->transform().SetPosition({0, 0.6f, 0});
  });
  int ball = Layers::Define(20, "TestBall");
  // Assigned after the collider woke, so the masked queries below must go by the layer the object
  // has now.
  solid->layer = ball;
  auto names = [](const std::vector<Collider*>& cs) {
    std::vector<std::string> out;
    for (auto* c : cs) out.push_back(c->gameObject().name);
    return out;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(names(Physics::OverlapSphere({}, 0.5f)), (V{"Near", "Solid"}));  // in activation order
  // A mask of -1 has every layer bit set; the final false leaves out triggers, and Near is one.
  EXPECT_EQ(names(Physics::OverlapSphere({}, 0.5f, -1, false)), (V{"Solid"}));
  EXPECT_EQ(names(Physics::OverlapSphere({}, 0.5f, 1 << ball)), (V{"Solid"}));
  EXPECT_EQ(names(Physics::OverlapSphere({}, 0.5f, ~(1 << ball))), (V{"Near"}));
  // Changes made since the last step count: a moved and a resized zone.
  far->transform().SetPosition({0.55f, 0, 0});
  // No step runs before the next query. Far now has its face at 0.55 - 0.1 = 0.45, within reach,
  // while Near shrinks around x = 1 to a face at 0.9, out of reach.
  near->GetComponent<BoxCollider>()->size = {0.2f, 1, 1};
  EXPECT_EQ(names(Physics::OverlapSphere({}, 0.5f, -1)), (V{"Far", "Solid"}));
}

struct EndCase {
  const char* name;
  std::function<void(GameObject& player, GameObject& zone)> end;
  bool atOnce;  // the exits come from inside the call
};

// Each way of ending an overlap must give one exit per side, whether it comes inside the call or
// during the following frames.
TEST_F(PhysicsTest, OverlapEndedByGoingAwaySendsTheExit) {
  const EndCase cases[] = {
      {"destroy the player", [](GameObject& p, GameObject&) { Destroy(&p); }, false},
      {"deactivate the zone", [](GameObject&, GameObject& z) { z.SetActive(false); }, true},
      {"switch the player's collider off",
       [](GameObject& p, GameObject&) { p.GetComponent<Collider>()->SetEnabled(false); }, true},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    Engine local;
    // The fixture's engine is alive as well, so new objects need to be told which world they join.
    Engine::Scope in(local);
    std::vector<std::string> log;
    g_events = &log;
    GameObject *player = nullptr, *zone = nullptr;
    local.BuildAndWake([&] {
      zone = &Zone("Zone", {0, 1, 0}, {2, 2, 2});
      player = &Walker({0, 0, 0}).gameObject();
      // With no ground here, a dynamic walker would fall out of the zone and send an exit of its
      // own.
      player->GetComponent<Rigidbody>()->SetIsKinematic(true);
    });
    local.Frame(0.02);
    ASSERT_EQ(log, (std::vector<std::string>{"Zone.enter:Player", "Player.enter:Zone"}));
    log.clear();
    c.end(*player, *zone);
    // Destroy takes effect later in the frame, so nothing may be logged yet; the other two cases
    // must have logged already.
    EXPECT_EQ(log.empty(), !c.atOnce);
    local.Frame(0.02);
    // A further frame, so that an exit sent a second time would show up in the log.
    local.Frame(0.02);
    EXPECT_EQ(log, (std::vector<std::string>{"Zone.exit:Player", "Player.exit:Zone"}));
    // The log is declared after the engine and so dies before it. Messages sent while the engine
    // is torn down must not reach the dead vector.
    g_events = &events;
  }
}

TEST_F(PhysicsTest, ReactivatedZoneEntersAgain) {
  GameObject* zone = nullptr;
  Build([&] {
    zone = &Zone("Zone", {0, 1, 0}, {2, 2, 2});
    Walker({0, 0, 0}).SetIsKinematic(true);
  });
  Steps(1);
  zone->SetActive(false);
  // A step passes while the zone is off, so the later enter is a new overlap and not the old one
  // continued.
  Steps(1);
  zone->SetActive(true);
  Steps(1);
  EXPECT_EQ(events, (std::vector<std::string>{"Zone.enter:Player", "Player.enter:Zone", "Zone.exit:Player",
                                              "Player.exit:Zone", "Zone.enter:Player", "Player.enter:Zone"}));
}

// Deactivates whatever enters its trigger.
class Bouncer : public Behaviour {
 public:
  // Ends the overlap from inside the delivery of its own enter message, while the other side may
  // not have heard it yet.
  void OnTriggerEnter(Collider& o) override { o.gameObject().SetActive(false); }
};

TEST_F(PhysicsTest, HandlerThatEndsTheOverlapStillLetsBothSidesHearTheEnterFirst) {
  GameObject* zone = nullptr;
  Rigidbody* rb = nullptr;
  Build([&] {
    zone = &Zone("Zone", {0, 1, 0}, {2, 2, 2});
    zone->AddComponent<Bouncer>();
    rb = &Walker({0, 0, 0});
    rb->SetIsKinematic(true);
  });
  Steps(3);
  EXPECT_FALSE(rb->gameObject().activeSelf());
  // The exits must wait until Player has had its enter; sent straight from the handler they would
  // come before it. The extra steps show that nothing is repeated.
  EXPECT_EQ(events, (std::vector<std::string>{"Zone.enter:Player", "Player.enter:Zone", "Zone.exit:Player",
                                              "Player.exit:Zone"}));
}

TEST_F(PhysicsTest, ColliderOnAChildMovesWithTheBodyAndBothObjectsHear) {
  Rigidbody* rb = nullptr;
  Build([&] {
    Zone("Zone", {3, 1, 0}, {1, 2, 4});
    GameObject& body = GameObject::Create("Body");
    body.transform().SetPosition({0, 1, 0});
    // This object has no collider of its own; the child's sphere takes part in physics through
    // this body.
    rb = &body.AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    body.AddComponent<Recorder>();
    body.AddComponent<Driver>().velocity = {5, 0, 0};
    GameObject& child = GameObject::Create("Child", &body.transform());
    child.transform().SetLocalPosition({1, 0, 0});
    child.AddComponent<SphereCollider>().radius = 0.25f;
    child.AddComponent<Recorder>();
  });
  // Front edge is body x + 1 + 0.25. At 0.1 a step the body is at 1.3 after 13 steps, so 14
  // include the crossing and stop well inside the zone.
  Steps(14);  // the child's sphere reaches the zone's face at 2.5 once the body passes 1.25
  // The zone is told of the child, which owns the collider; the child hears first and then the
  // object holding the body.
  EXPECT_EQ(events, (std::vector<std::string>{"Zone.enter:Child", "Child.enter:Zone", "Body.enter:Zone"}));
  EXPECT_EQ(rb->gameObject().GetComponentInChildren<SphereCollider>()->attachedRigidbody(), rb);
}

TEST_F(PhysicsTest, DroppedBallHitsTheGroundOnce) {
  Recorder* ball = nullptr;
  Build([&] {
    Ground().AddComponent<Recorder>();
    GameObject& g = GameObject::Create("Ball");
    g.transform().SetPosition({0, 2, 0});
    g.AddComponent<SphereCollider>();
    g.AddComponent<Rigidbody>();
    ball = &g.AddComponent<Recorder>();
  });
  Steps(150);
  EXPECT_EQ(events, (std::vector<std::string>{"Ground.hit:Ball", "Ball.hit:Ground"}));  // first active first
  // The centre falls from 2 to 0.5, which gives about 5.4 under normal gravity; the sign shows the
  // velocity is seen from the ball.
  EXPECT_LT(ball->lastRelativeVelocity.y, -4.0f);                                       // about sqrt(2 g 1.5)
  EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.02f);
}

TEST_F(PhysicsTest, HingeHoldsABodyUnderAWorldPointUntilDestroyed) {
  Rigidbody* rb = nullptr;
  HingeJoint* hinge = nullptr;
  Build([&] {
    GameObject& g = GameObject::Create("Bob");
    g.transform().SetPosition({1, 3, 0});
    g.AddComponent<BoxCollider>().size = {0.5f, 0.5f, 0.5f};
    hinge = &g.AddComponent<HingeJoint>();
    // Keeps the connectedAnchor written below from being replaced by a computed one.
    hinge->autoConfigureConnectedAnchor = false;
    // At the start this local point lies at (1, 5, 0), one unit beside the pivot, so the joint
    // first has to pull the body in.
    hinge->anchor = {0, 2, 0};
    hinge->connectedAnchor = {0, 5, 0};
    hinge->axis = {0, 0, 1};
  });
  rb = hinge->GetComponent<Rigidbody>();  // added with the joint when it woke
  ASSERT_NE(rb, nullptr);
  const Vector3 pivot{0, 5, 0};
  // Lets that initial pull die down before the error is measured.
  Steps(50);
  // Start values that the first sample is sure to replace or match: the body hangs below 5, and a
  // distance is never negative.
  float lowest = 10, worst = 0;
  for (int i = 0; i < 100; ++i) {
    Steps(1);
    lowest = std::min(lowest, rb->transform().position().y);
    worst = std::max(worst, Vector3::Distance(rb->transform().TransformPoint(hinge->anchor), pivot));
  }
  EXPECT_LT(worst, 0.05f);  // the anchor stays on the world point
  // The rope is 2 long below a pivot at 5, so the lowest point is 3, less 0.1 for solver error.
  EXPECT_GT(lowest, 2.9f);  // never further than the rope's length below it
  EXPECT_LT(rb->transform().position().y, 5.0f);
  float held = rb->transform().position().y;
  Destroy(hinge);
  Steps(50);
  // One second of free fall from rest is about 4.9; the lower bound allows for upward speed left
  // from the swing.
  EXPECT_LT(rb->transform().position().y, held - 2.5f);  // falls once the joint is gone
}

TEST_F(PhysicsTest, ClonesOfATemplateSimulateAndTheTemplateDoesNot) {
  GameObject& tpl = CreateTemplate("Coin");
  tpl.AddComponent<MeshCollider>();
  tpl.AddComponent<Rigidbody>().SetMass(0.3f);
  tpl.AddComponent<Recorder>();
  Zone("Zone", {0, -2, 0}, {4, 1, 4});
  GameObject& a = Instantiate(tpl);
  GameObject& b = Instantiate(tpl);
  // The zone reaches from -2 to 2 in x, so this clone stays beside it and only the other one may
  // log an enter.
  b.transform().SetPosition({3, 1, 0});
  b.GetComponent<Rigidbody>()->AddForce({0, 0.3f * 5, 0}, ForceMode::Impulse);
  // An impulse of 0.3 * 5 divided by mass 0.3 gives 5, so the clone has the template's mass and
  // the new velocity can be read before any step.
  EXPECT_EQ(b.GetComponent<Rigidbody>()->velocity(), (Vector3{0, 5, 0}));
  Steps(30);
  EXPECT_LT(a.transform().position().y, -1.0f);
  EXPECT_GT(b.transform().position().y, a.transform().position().y + 0.5f);
  EXPECT_EQ(tpl.transform().position(), Vector3::zero());
  // After 0.6 s the first clone has fallen about 1.8: past the zone's top at -1.5 but not through
  // its bottom at -2.5, hence no exit.
  EXPECT_EQ(events, (std::vector<std::string>{"Zone.enter:Coin", "Coin.enter:Zone"}));
}

// A pile of boxes and a ball thrown at it, in an engine of its own.
std::vector<float> RunPile(std::vector<std::string>& log) {
  // The calling test has no fixture, so this is the only engine alive and answers as the current
  // one without a scope.
  Engine e;
  g_events = &log;
  std::vector<Rigidbody*> bodies;
  e.BuildAndWake([&] {
    GameObject& ground = GameObject::Create("Ground");
    ground.transform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<BoxCollider>().size = {40, 1, 40};
    for (int i = 0; i < 6; ++i) {
      GameObject& b = GameObject::Create("Box" + std::to_string(i));
      // Each box is shifted, raised and turned a little more than the one below; box 5 starts at x
      // = 0.25, y = 5.6, turned 65 degrees. The uneven pile gives the solver work in which a
      // change of order would show.
      b.transform().SetPosition({0.05f * float(i), 0.5f + 1.02f * float(i), 0});
      b.transform().SetRotation(Quaternion::Euler(0, 13.0f * float(i), 0));
      b.AddComponent<BoxCollider>();
      b.AddComponent<Recorder>();
      bodies.push_back(&b.AddComponent<Rigidbody>());
    }
    GameObject& ball = GameObject::Create("Ball");
    ball.transform().SetPosition({-6, 2, 0});
    ball.AddComponent<SphereCollider>();
    // Added last: the throw below finds the ball through back(), and the test finds it at index 6.
    bodies.push_back(&ball.AddComponent<Rigidbody>());
  });
  bodies.back()->AddForce({12, 3, 0}, ForceMode::VelocityChange);
  for (int i = 0; i < 200; ++i) e.Frame(0.02);
  std::vector<float> out;
  for (Rigidbody* rb : bodies) {
    Vector3 p = rb->transform().position();
    Quaternion q = rb->transform().rotation();
    // Seven floats per body, position then rotation; the test's index arithmetic depends on this
    // layout.
    out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
  }
  // The engine is destroyed on return, and its last messages must not be added to the caller's
  // log.
  g_events = nullptr;
  return out;
}

TEST(PhysicsDeterminism, SameInputsGiveBitIdenticalRuns) {
  std::vector<std::string> log1, log2;
  std::vector<float> a = RunPile(log1), b = RunPile(log2);
  ASSERT_EQ(a.size(), b.size());
  // Compares the bits, not the values, so 0 and -0 count as different and equal NaN patterns as
  // the same.
  for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(std::memcmp(&a[i], &b[i], sizeof(float)), 0) << i;
  EXPECT_EQ(log1, log2);
  // Two empty logs would be equal too, so this makes sure the comparison had something to compare.
  EXPECT_FALSE(log1.empty());
  // Body 6 times seven floats is the ball's x, which started at -6.
  EXPECT_GT(a[6 * 7], -5.0f);  // the ball moved towards the pile
}

}  // namespace
}  // namespace bq
