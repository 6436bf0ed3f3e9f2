/*
 * Runs the physics system through whole engine frames and checks where bodies end up, what ray
 * casts hit and which contact events the nodes hear. Tests build nodes with the small helpers
 * below, advance a TestWorld by seconds or by single fixed steps, then compare positions or the
 * text gathered in a Journal. All contact logs of a test write to one Journal, so its joined text
 * fixes the order of events across nodes as well as their number. Positions set on nodes take
 * effect for events at the next step, but for ray casts at once. The last tests load bodies and
 * colliders from scene text and check the messages for bad fields.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/testing/Journal.h"
#include "engine/testing/TestWorld.h"

namespace {

// Notes "<node>.<Event>(<other node, or null>)" for every physics call its node hears.
class ContactLog : public Behaviour {
public:
    explicit ContactLog(Journal* j) : journal(j) {}
    void OnTriggerEnter(Collider* c) override { Note("TriggerEnter", c); }
    void OnTriggerExit(Collider* c) override { Note("TriggerExit", c); }
    void OnCollisionEnter(Collider* c) override { Note("CollisionEnter", c); }
    void OnCollisionExit(Collider* c) override { Note("CollisionExit", c); }
    // The other collider is null when it no longer exists by the time of the event, as after
    // Destroy, and that is written as "null". Lines are appended in call order and later joined
    // with spaces, so "Zone.TriggerExit(null)" is one entry.
    void Note(const char* what, Collider* other) {
        journal->lines.push_back(node()->name + "." + what + "(" +
                                 (other ? other->node()->name : std::string("null")) + ")");
    }
    // Borrowed, and shared by the logs of one test.
    Journal* journal;
};

// One engine frame that holds exactly one physics step.
void StepFixed(TestWorld& w, int steps = 1) {
    // Makes each frame exactly as long as the fixed step. With another frame length a frame could
    // hold no physics step or several, and tests that count steps would lose their meaning.
    w.Step(steps, Time::fixedDeltaTime);
}

// The size is the full edge length, not half of it, and is in the node's local units, so node
// scale multiplies it.
Node* Box(TestWorld& w, const char* name, glm::vec3 pos, glm::vec3 size = glm::vec3(1.0f)) {
    Node* n = w.CreateNode(name);
    n->SetPosition(pos);
    n->AddComponent<BoxCollider>()->size = size;
    return n;
}

// The centre is at -0.5 and the slab is 1 thick, so its top face lies at y = 0. A unit box resting
// on it therefore has its centre at 0.5, a number many checks below rely on.
Node* Ground(TestWorld& w) {
    return Box(w, "Ground", {0, -0.5f, 0}, {20, 1, 20});
}

Rigidbody* Dynamic(Node* n) {
    return n->AddComponent<Rigidbody>();
}
}  // namespace

// --- bodies ------------------------------------------------------------------------------------

TEST(PhysicsBodies, FallingBoxComesToRestOnStaticBoxAndFallsWhenItGoes) {
    TestWorld w;
    Journal j;
    Node* ground = Ground(w);
    ground->AddComponent<ContactLog>(&j);
    Node* crate = Box(w, "Crate", {0, 3, 0});
    Rigidbody* rb = Dynamic(crate);
    crate->AddComponent<ContactLog>(&j);

    // Long enough to be clearly falling, short enough not to have landed, so the journal must
    // still be empty.
    w.StepSeconds(0.3f);
    EXPECT_LT(crate->position().y, 2.7f) << "gravity pulls it down";
    EXPECT_LT(rb->velocity().y, -2.0f);
    EXPECT_EQ(j.Joined(), "");

    w.StepSeconds(4.0f);
    EXPECT_NEAR(crate->position().y, 0.5f, 0.02f);
    EXPECT_NEAR(crate->position().x, 0.0f, 1e-3f);
    EXPECT_NEAR(crate->position().z, 0.0f, 1e-3f);
    EXPECT_LT(glm::length(rb->velocity()), 0.02f);
    // The dot product of two unit quaternions is the cosine of half the angle between them, so
    // 0.9999 allows a tilt of about 1.6 degrees. The absolute value is needed because q and -q are
    // the same rotation.
    EXPECT_GT(std::abs(glm::dot(crate->rotation(), glm::quat(1, 0, 0, 0))), 0.9999f)
        << "a flat landing does not tip it";
    EXPECT_TRUE(rb->IsSleeping()) << "at rest it stops costing steps";
    EXPECT_EQ(j.Joined(), "Ground.CollisionEnter(Crate) Crate.CollisionEnter(Ground)")
        << "one enter each, however long it rests";
    // The pair still counts as touching although the crate sleeps; otherwise falling asleep would
    // look like an exit.
    EXPECT_EQ(w.engine.GetSystem<PhysicsWorld>()->TouchingPairCount(), 1u);

    j.lines.clear();
    // The ground's own log goes with it, so the crate is the one left to report, and it can no
    // longer be told which collider it lost.
    Destroy(ground);
    w.StepSeconds(0.5f);
    EXPECT_LT(crate->position().y, -0.2f) << "the sleeping crate woke when its support went";
    EXPECT_EQ(j.Joined(), "Crate.CollisionExit(null)") << "only the survivor hears the exit";
}

TEST(PhysicsBodies, MovingAStaticColliderCarriesWhatRestsOnIt) {
    TestWorld w;
    Node* ground = Ground(w);
    Node* crate = Box(w, "Crate", {0, 0.5f, 0});
    Rigidbody* rb = Dynamic(crate);
    w.StepSeconds(3.0f);
    ASSERT_TRUE(rb->IsSleeping());

    // The top face moves from 0 to -2, so the crate has to wake, fall and settle with its centre
    // at -2 + 0.5 = -1.5.
    ground->SetPosition({0, -2.5f, 0});
    w.StepSeconds(2.0f);
    EXPECT_NEAR(crate->position().y, -1.5f, 0.02f) << "it fell onto the ground's new place";

    // A static trigger moved over the sleeping crate still notices it.
    w.StepSeconds(3.0f);
    ASSERT_TRUE(rb->IsSleeping());
    Journal j;
    crate->AddComponent<ContactLog>(&j);
    Node* zone = Box(w, "Zone", {10, 0, 0}, {3, 3, 3});
    zone->GetComponent<BoxCollider>()->isTrigger = true;
    // One step with the zone still far away, so the enter that follows can come from nothing but
    // the move.
    StepFixed(w);
    zone->SetPosition(crate->position());
    StepFixed(w, 2);
    EXPECT_EQ(j.Joined(), "Crate.TriggerEnter(Zone)");

    // A ray cast in the same frame as a move sees the new place.
    ground->SetPosition({0, -10.5f, 0});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({{5, 5, 5}, {0, -1, 0}}, hit));
    EXPECT_EQ(hit.node, ground);
    EXPECT_NEAR(hit.point.y, -10.0f, 0.01f);
}

TEST(PhysicsBodies, ShapesFollowScaleAndCentre) {
    struct Case {
        const char* name;
        std::function<Node*(TestWorld&)> build;
        // Height of the node's origin once at rest on y = 0, which differs from the shape's centre
        // when the collider has an offset.
        float restingY;  // of the node
    };
    const Case cases[] = {
        {"box scaled by its node",
         [](TestWorld& w) {
             // A unit box scaled by 2 is 2 high, so the node rests at half of that, 1.0.
             Node* n = Box(w, "Body", {0, 3, 0});
             n->SetLocalScale({2, 2, 2});
             Dynamic(n);
             return n;
         },
         1.0f},
        {"box scaled by its parent",
         [](TestWorld& w) {
             // The scale sits on the parent alone: 1 * 3 makes the box 3 high and the resting
             // height 1.5. The child's position is set in world space, so the parent's scale does
             // not stretch it.
             Node* parent = w.CreateNode("Parent");
             parent->SetLocalScale({1, 3, 1});
             Node* n = w.CreateNode("Body", parent);
             n->SetPosition({0, 4, 0});
             n->AddComponent<BoxCollider>();
             Dynamic(n);
             return n;
         },
         1.5f},
        {"box raised by its centre",
         [](TestWorld& w) {
             Node* n = Box(w, "Body", {0, 3, 0});
             // The box's underside is at 1 - 0.5 = 0.5 above the node, so the node ends up 0.5
             // below the ground's surface.
             n->GetComponent<BoxCollider>()->center = {0, 1, 0};
             Dynamic(n);
             return n;
         },
         -0.5f},
        {"sphere",
         [](TestWorld& w) {
             Node* n = w.CreateNode("Body");
             n->SetPosition({0, 3, 0});
             n->AddComponent<SphereCollider>()->radius = 0.25f;
             Dynamic(n);
             return n;
         },
         0.25f},
        {"upright capsule: height is end to end",
         [](TestWorld& w) {
             Node* n = w.CreateNode("Body");
             n->SetPosition({0, 3, 0});
             // A height of 3 includes both round caps, giving 1.5 from centre to tip. If the caps
             // came on top of it, the node would rest higher.
             n->AddComponent<CapsuleCollider>()->height = 3.0f;
             Rigidbody* rb = Dynamic(n);
             // An upright capsule balances on a point and would topple without this.
             rb->constraints = RigidbodyConstraints::FreezeRotation;
             return n;
         },
         1.5f},
        {"capsule lying along X",
         [](TestWorld& w) {
             Node* n = w.CreateNode("Body");
             n->SetPosition({0, 3, 0});
             auto* c = n->AddComponent<CapsuleCollider>();
             // Lying on its side the capsule is as thick as its diameter, so the resting height is
             // the radius, 0.3, and the height of 3 plays no part.
             c->direction = CapsuleDirection::X;
             c->radius = 0.3f;
             c->height = 3.0f;
             Dynamic(n)->constraints = RigidbodyConstraints::FreezeRotation;
             return n;
         },
         0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        Ground(w);
        // Each shape gets its own world, so no case can land on the body of another.
        Node* n = c.build(w);
        w.StepSeconds(3.0f);
        EXPECT_NEAR(n->position().y, c.restingY, 0.03f);
    }
}

TEST(PhysicsBodies, SettingsChangedAtRunTime) {
    TestWorld w;
    Ground(w);
    Node* crate = Box(w, "Crate", {0, 3, 0});
    Rigidbody* rb = Dynamic(crate);

    // Gravity stays off until the kinematic part below, so the velocities checked in between come
    // from the forces alone.
    rb->useGravity = false;
    w.StepSeconds(1.0f);
    EXPECT_NEAR(crate->position().y, 3.0f, 1e-4f) << "no gravity: it floats";

    rb->AddForce({2, 0, 0}, ForceMode::Impulse);
    EXPECT_NEAR(rb->velocity().x, 2.0f, 1e-4f) << "an impulse changes velocity at once (mass 1)";
    // The mass is changed on a live body and one step runs before it is used. The impulse of 2
    // then gives 2 / 4 = 0.5, after the old velocity has been cleared.
    rb->mass = 4.0f;
    StepFixed(w);
    rb->SetVelocity({0, 0, 0});
    rb->AddForce({2, 0, 0}, ForceMode::Impulse);
    EXPECT_NEAR(rb->velocity().x, 0.5f, 1e-4f) << "a new mass is picked up";
    rb->SetVelocity({0, 0, 0});
    // A force of 8 on mass 4 accelerates by 2, which over one fixed step adds 2 * fixedDeltaTime.
    // The second step below must leave the velocity unchanged; a force that stayed on would double
    // it.
    rb->AddForce({0, 0, 8}, ForceMode::Force);
    StepFixed(w);
    EXPECT_NEAR(rb->velocity().z, 8.0f / 4.0f * Time::fixedDeltaTime, 1e-4f)
        << "a force acts over one step and is gone";
    StepFixed(w);
    EXPECT_NEAR(rb->velocity().z, 8.0f / 4.0f * Time::fixedDeltaTime, 1e-4f);

    rb->SetVelocity({0, 0, 0});
    // Gravity is switched back on while the body is kinematic, to show that a kinematic body
    // ignores it and keeps the position given to its node.
    rb->isKinematic = true;
    crate->SetPosition({3, 2, 0});
    rb->useGravity = true;
    w.StepSeconds(1.0f);
    EXPECT_NEAR(crate->position().y, 2.0f, 1e-4f) << "kinematic: it stays where its node is put";
    EXPECT_NEAR(crate->position().x, 3.0f, 1e-4f);

    rb->isKinematic = false;
    rb->constraints = RigidbodyConstraints::FreezePositionY;
    // VelocityChange ignores mass, so the mass of 4 does not matter and about 0.5 is covered in
    // half a second. The same number as an Impulse would give a quarter of that and miss the 0.3
    // limit.
    rb->AddForce({0, 0, 1}, ForceMode::VelocityChange);
    w.StepSeconds(0.5f);
    EXPECT_NEAR(crate->position().y, 2.0f, 1e-4f) << "a frozen axis does not fall";
    EXPECT_GT(crate->position().z, 0.3f) << "the free ones move";

    rb->constraints = RigidbodyConstraints::None;
    // The velocity is cleared along with the change, so the slow sinking is down to the drag and
    // not to leftover motion.
    rb->drag = 50.0f;
    rb->SetVelocity({0, 0, 0});
    w.StepSeconds(0.5f);
    EXPECT_GT(crate->position().y, 1.8f) << "heavy drag: it sinks slowly";
    rb->drag = 0.0f;
    w.StepSeconds(2.0f);
    EXPECT_NEAR(crate->position().y, 0.5f, 0.02f) << "and without it falls onto the ground";

    // Teleporting a dynamic body: set its node.
    crate->SetPosition({-4, 5, 0});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({{-4, 10, 0}, {0, -1, 0}}, hit));
    EXPECT_EQ(hit.node, crate);
    EXPECT_NEAR(hit.distance, 4.5f, 0.01f);
}

TEST(PhysicsBodies, RemovingTheBodyLeavesAStaticCollider) {
    TestWorld w;
    Ground(w);
    Node* drop = w.CreateNode("Drop");
    drop->SetPosition({0, 4, 0});
    drop->AddComponent<SphereCollider>();
    Rigidbody* rb = Dynamic(drop);
    w.StepSeconds(0.4f);
    // Taken in mid-air while the ball is still moving, so removing the body has to stop it as well
    // as end gravity.
    const float stuckAt = drop->position().y;
    ASSERT_LT(stuckAt, 3.5f);
    Destroy(rb);
    w.StepSeconds(1.0f);
    // Compared almost to the bit: without a body nothing may move the node, not even by a small
    // drift.
    EXPECT_FLOAT_EQ(drop->position().y, stuckAt) << "it stays where it was";

    Node* crate = Box(w, "Crate", {0, stuckAt + 3.0f, 0});
    Dynamic(crate)->constraints = RigidbodyConstraints::FreezeRotation;  // balanced on the ball
    w.StepSeconds(3.0f);
    // The ball's default radius of 0.5 and half the crate's height add up to 1.0 between the two
    // centres.
    EXPECT_NEAR(crate->position().y, stuckAt + 1.0f, 0.03f) << "and is still solid";
}

TEST(PhysicsBodies, FastSmallDropDoesNotTunnelThroughAThinCounter) {
    TestWorld w;
    Journal j;
    Node* counter = Box(w, "Counter", {0, 0, 0}, {4, 0.02f, 4});
    counter->AddComponent<ContactLog>(&j);
    Node* drop = w.CreateNode("Drop");
    drop->SetPosition({0, 2, 0});
    drop->AddComponent<SphereCollider>()->radius = 0.05f;
    Rigidbody* rb = Dynamic(drop);
    rb->SetVelocity({0, -30, 0});  // 0.6 m a step: twelve times its own size
    w.StepSeconds(1.0f);
    // Half the counter's thickness, 0.01, plus the radius of 0.05 gives 0.06.
    EXPECT_NEAR(drop->position().y, 0.06f, 0.02f) << "it lands on the counter";
    // The exact text also rules out a bounce, which would add an exit and a second enter.
    EXPECT_EQ(j.Joined(), "Counter.CollisionEnter(Drop)");
}

TEST(PhysicsBodies, CollidersBelowABodyRideAlongWithoutPushingIt) {
    TestWorld w;
    Journal j;
    Ground(w)->AddComponent<ContactLog>(&j);
    Node* cart = Box(w, "Cart", {0, 3, 0}, {2, 0.5f, 2});
    Rigidbody* rb = Dynamic(cart);
    cart->AddComponent<ContactLog>(&j);
    // A handle that overlaps the cart's own box and hangs below it.
    Node* handle = w.CreateNode("Handle", cart);
    // The ball reaches from -0.5 to -0.1 below the cart's centre, while the cart's underside is at
    // -0.25. The shapes overlap, so if they collided with each other the solver would push them
    // apart.
    handle->SetLocalPosition({0, -0.3f, 0});
    auto* hs = handle->AddComponent<SphereCollider>();
    hs->radius = 0.2f;
    handle->AddComponent<ContactLog>(&j);
    // A collider without a Rigidbody of its own belongs to the one on its parent here, which is
    // what makes it part of the cart.
    EXPECT_EQ(hs->attachedBody(), rb);

    w.StepSeconds(0.5f);
    // The cart is still in the air here, so the empty journal below is about cart and handle and
    // not yet about the ground.
    EXPECT_LT(cart->position().y, 2.0f);
    EXPECT_NEAR(cart->position().x, 0.0f, 1e-4f) << "its own handle does not shove it";
    EXPECT_NEAR(glm::length(rb->angularVelocity()), 0.0f, 1e-3f);
    EXPECT_NEAR(handle->position().y, cart->position().y - 0.3f, 1e-4f);
    EXPECT_EQ(j.Joined(), "") << "a body and what it carries never report each other";
    // Just under the cart's bottom face, through the handle's centre.
    const glm::vec3 p = handle->position();
    RaycastHit hit;
    // The handle's centre is 0.3 below the cart's, just under the underside at 0.25, so the ray
    // passes below the box and meets the ball alone. From z = 5 to its surface is 5 - 0.2 = 4.8.
    ASSERT_TRUE(Physics::Raycast({{p.x, p.y, 5}, {0, 0, -1}}, hit));
    EXPECT_EQ(hit.node, handle) << "ray casts see the handle where the cart has taken it";
    EXPECT_NEAR(hit.distance, 4.8f, 0.01f);
}

// --- ray casts ---------------------------------------------------------------------------------

TEST(PhysicsRaycast, NearestHitHonouringMasksTriggersAndDisabledColliders) {
    struct Scene {
        Node* zone;
        Node* nearBox;
        Node* mid;
        Node* farBall;
    };
    // Places four targets in a row along +Z. Their front faces are at 2, 4.5, 9 and 14, and these
    // are the distances in the table, such as 10 - 1 = 9 for Mid with its edge of 2.
    auto build = [](TestWorld& w) {
        Scene s;
        s.zone = Box(w, "Zone", {0, 0, 2.5f});
        s.zone->GetComponent<BoxCollider>()->isTrigger = true;
        s.nearBox = Box(w, "Near", {0, 0, 5});
        s.mid = Box(w, "Mid", {0, 0, 10}, {2, 2, 2});
        s.mid->layer = 3;
        s.farBall = w.CreateNode("Far");
        s.farBall->SetPosition({0, 0, 15});
        s.farBall->AddComponent<SphereCollider>()->radius = 1.0f;
        return s;
    };
    struct Case {
        const char* name;
        // Runs after the first step and before the ray cast, so whatever it changes has not been
        // through a physics step.
        std::function<void(TestWorld&, Scene&)> tweak;
        Ray ray;
        float maxDistance;
        std::uint32_t mask;
        bool triggers;
        const char* expected;  // node name, or null for no hit
        float distance;
    };
    const std::uint32_t all = 0xffffffffu;
    const Ray ahead{{0, 0, 0}, {0, 0, 1}};
    const auto none = [](TestWorld&, Scene&) {};
    // Each row starts from the same four targets. A ray that begins inside Near, at z = 5, must
    // skip it and report Mid at 9 - 5 = 4.
    const Case cases[] = {
        {"triggers are hit by default", none, ahead, 1000, all, true, "Zone", 2.0f},
        {"nearest solid", none, ahead, 1000, all, false, "Near", 4.5f},
        {"direction need not be unit",
         none,
         {{0, 0, 0}, {0, 0, 7}},
         1000,
         all,
         false,
         "Near",
         4.5f},
        {"disabled collider is skipped",
         [](TestWorld&, Scene& s) { s.nearBox->GetComponent<BoxCollider>()->SetEnabled(false); },
         ahead, 1000, all, false, "Mid", 9.0f},
        {"inactive node is skipped", [](TestWorld&, Scene& s) { s.nearBox->SetActive(false); },
         ahead, 1000, all, false, "Mid", 9.0f},
        {"masked layer is skipped", [](TestWorld&, Scene& s) { s.nearBox->SetActive(false); },
         ahead, 1000, ~(1u << 3), false, "Far", 14.0f},
        {"mask of one layer", none, ahead, 1000, 1u << 3, true, "Mid", 9.0f},
        {"too short", none, ahead, 4.0f, all, false, nullptr, 0},
        {"unlimited length", none, ahead, std::numeric_limits<float>::infinity(), all, false,
         "Near", 4.5f},
        {"moved this frame, before any step",
         [](TestWorld&, Scene& s) {
             // The front face moves to 3.5 - 0.5 = 3.0; an answer of 4.5 would mean the query used
             // the old place.
             s.nearBox->SetPosition({0, 0, 3.5f});
         },
         ahead, 1000, all, false, "Near", 3.0f},
        {"rotated and scaled",
         [](TestWorld&, Scene& s) {
             // Scale applies along the box's own axes before the turn. Once turned, the length of
             // 3 lies along X and the depth along the ray is still 1, so the distance stays 4.5.
             // Without the turn it would be 5 - 1.5 = 3.5.
             s.nearBox->SetLocalScale({1, 1, 3});
             s.nearBox->SetLocalEulerAngles({0, 90, 0});  // the long side now lies along X
         },
         ahead, 1000, all, false, "Near", 4.5f},
        {"from the side, sideways scale",
         [](TestWorld&, Scene& s) {
             // The box is 4 wide along X, so its side is at -2, which is 8 from the ray's start at
             // -10.
             s.nearBox->SetLocalScale({4, 1, 1});
         },
         {{-10, 0, 5}, {1, 0, 0}},
         1000,
         all,
         false,
         "Near",
         8.0f},
        {"starting inside a collider skips it",
         none,
         {{0, 0, 5}, {0, 0, 1}},
         1000,
         all,
         false,
         "Mid",
         4.0f},
        {"missing everything", none, {{0, 5, 0}, {0, 0, 1}}, 1000, all, true, nullptr, 0},
        {"no direction", none, {{0, 0, 0}, {0, 0, 0}}, 1000, all, true, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        Scene s = build(w);
        // Lets the physics world take in the untouched scene first, so the tweak is a change to
        // known colliders and not part of their setup.
        w.Step();
        c.tweak(w, s);
        RaycastHit hit;
        const bool got = Physics::Raycast(c.ray, hit, c.maxDistance, c.mask, c.triggers);
        if (!c.expected) {
            EXPECT_FALSE(got) << (hit.node ? hit.node->name : "");
            continue;
        }
        // These two stop the test on failure because the lines after them dereference hit.node.
        ASSERT_TRUE(got);
        ASSERT_NE(hit.node, nullptr);
        EXPECT_EQ(hit.node->name, c.expected);
        EXPECT_EQ(hit.collider, hit.node->GetComponent<Collider>());
        EXPECT_NEAR(hit.distance, c.distance, 0.01f);
        // Reached by rows that expect a hit, so the zero direction, which cannot be normalised,
        // never gets here. Distances are in world units whatever the direction's length: (0, 0, 7)
        // still reports 4.5.
        const glm::vec3 dir = glm::normalize(c.ray.direction);
        EXPECT_NEAR(glm::distance(hit.point, c.ray.origin + dir * c.distance), 0.0f, 0.01f);
        // Holds because the rays in the table meet box faces head-on and the ball at the middle of
        // its front. A new row with a slanted hit would need its own expected normal.
        EXPECT_NEAR(glm::dot(hit.normal, -dir), 1.0f, 1e-3f) << "faces and the ball's front";
    }
}

TEST(PhysicsRaycast, AllHitsNearestFirst) {
    TestWorld w;
    // The far box is made first on purpose: results in creation order would fail the checks below.
    Box(w, "Far", {0, 0, 9});
    Box(w, "Near", {0, 0, 3});
    Node* zone = Box(w, "Zone", {0, 0, 6});
    zone->GetComponent<BoxCollider>()->isTrigger = true;
    // Level with the zone but 3 to the side, so the ray must not report it.
    Box(w, "Aside", {3, 0, 6});
    std::vector<RaycastHit> hits(5);  // stale content is replaced
    ASSERT_EQ(Physics::RaycastAll({{0, 0, 0}, {0, 0, 1}}, hits, 100.0f, 0xffffffffu), 3);
    EXPECT_EQ(hits[0].node->name, "Near");
    EXPECT_EQ(hits[1].node->name, "Zone");
    EXPECT_EQ(hits[2].node->name, "Far");
    EXPECT_NEAR(hits[0].distance, 2.5f, 0.01f);
    EXPECT_NEAR(hits[1].distance, 5.5f, 0.01f);
    EXPECT_NEAR(hits[2].distance, 8.5f, 0.01f);
    // With a limit of 4 the near box at 2.5 stays and the zone at 5.5 drops out.
    EXPECT_EQ(Physics::RaycastAll({{0, 0, 0}, {0, 0, 1}}, hits, 4.0f, 0xffffffffu), 1);
    // An empty mask matches no layer, and the vector must be emptied too, not left with the hit of
    // the call before.
    EXPECT_EQ(Physics::RaycastAll({{0, 0, 0}, {0, 0, 1}}, hits, 100.0f, 0u), 0);
    EXPECT_TRUE(hits.empty());
}

TEST(PhysicsRaycast, SeesDynamicBodiesWhereTheStepLeftThem) {
    TestWorld w;
    Node* ball = w.CreateNode("Ball");
    ball->SetPosition({0, 10, 0});
    ball->AddComponent<SphereCollider>();
    Dynamic(ball);
    for (int i = 0; i < 30; ++i) {
        StepFixed(w);
        const float y = ball->position().y;
        // Queried after each single step, so a collider lagging one step behind its node would
        // show up as soon as the ball is fast enough. The ray comes from above and meets the top,
        // 0.5 over the centre.
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast({{0, 20, 0}, {0, -1, 0}}, hit)) << "step " << i;
        EXPECT_NEAR(hit.point.y, y + 0.5f, 0.01f) << "step " << i;
    }
}

// --- triggers ------------------------------------------------------------------------------------

namespace {
// Switches the other collider off as soon as it enters.
class Bouncer : public Behaviour {
public:
    void OnTriggerEnter(Collider* other) override {
        // Changes the collider while its own enter event is still being handed out, before the
        // other side has had its turn.
        if (other) other->SetEnabled(false);
    }
};

// Throws the whole scene away from inside the event.
class SceneDropper : public Behaviour {
public:
    // Gets the engine from Engine::Get, so it needs no setup. The scene it unloads contains the
    // node whose handler is running.
    void OnTriggerEnter(Collider*) override {
        Engine& e = Engine::Get();
        e.UnloadScene(e.ActiveScene());
    }
};

// Gives a table row access to the objects of its case. It owns nothing and lives for one call.
struct TriggerRig {
    TestWorld& w;
    Journal& j;
    Node* zone;
    Node* ball;
    Rigidbody* body;

    // Moves the node without stepping; the row decides when physics gets to see it.
    void Park(glm::vec3 p) { ball->SetPosition(p); }
    void In() { Park({0, 0, 0}); }
};
}  // namespace

TEST(PhysicsTriggers, EnterAndExitForTableOfMoves) {
    struct Case {
        const char* name;
        std::function<void(TriggerRig&)> act;
        const char* expected;
    };
    const char* kEnter = "Zone.TriggerEnter(Ball) Ball.TriggerEnter(Zone)";
    const char* kExit = "Zone.TriggerExit(Ball) Ball.TriggerExit(Zone)";
    // Has to outlive the table, since rows keep the pointer from c_str().
    const std::string enterExit = std::string(kEnter) + " " + kExit;
    const Case cases[] = {
        {"moved into: one enter however long it stays",
         [](TriggerRig& r) {
             r.In();
             StepFixed(r.w, 5);
         },
         kEnter},
        {"through and out",
         [](TriggerRig& r) {
             r.In();
             StepFixed(r.w);
             r.Park({5, 0, 0});
             StepFixed(r.w);
         },
         enterExit.c_str()},
        {"jumped over between two steps: nothing",
         [](TriggerRig& r) {
             // The ball is inside for no step at all. Overlap is judged at the steps, and the path
             // between two positions set by hand is not swept.
             r.In();
             r.Park({5, 0, 0});
             StepFixed(r.w);
         },
         ""},
        {"just short of the edge: nothing",
         [](TriggerRig& r) {
             // The zone reaches 1 from its centre and the ball's radius is 0.5, so they touch at a
             // distance of 1.5. This leaves a gap of 0.005, and the next row's 1.45 overlaps by
             // 0.05.
             r.Park({-1.505f, 0, 0});
             StepFixed(r.w, 3);
         },
         ""},
        {"just over the edge",
         [](TriggerRig& r) {
             r.Park({-1.45f, 0, 0});
             StepFixed(r.w, 3);
         },
         kEnter},
        {"in, then its node deactivated: exit to the zone only; back in on reactivation",
         [](TriggerRig& r) {
             r.In();
             StepFixed(r.w);
             // An inactive node hears nothing, so the zone alone reports the exit. The "|" added
             // below separates that from the pair of enters on return.
             r.ball->SetActive(false);
             StepFixed(r.w, 2);
             r.j.lines.push_back("|");
             r.ball->SetActive(true);
             StepFixed(r.w);
         },
         "Zone.TriggerEnter(Ball) Ball.TriggerEnter(Zone) Zone.TriggerExit(Ball) | "
         "Zone.TriggerEnter(Ball) Ball.TriggerEnter(Zone)"},
        {"in, then its node destroyed",
         [](TriggerRig& r) {
             r.In();
             StepFixed(r.w);
             // Unlike deactivation, this leaves the zone with an exit that names no one, since the
             // ball is gone when it is told.
             Destroy(r.ball);
             StepFixed(r.w, 3);
         },
         "Zone.TriggerEnter(Ball) Ball.TriggerEnter(Zone) Zone.TriggerExit(null)"},
        {"in, deactivated, then destroyed while inactive: one exit",
         [](TriggerRig& r) {
             r.In();
             StepFixed(r.w);
             // The exit goes out here, while the ball still exists and can be named. The later
             // Destroy must not produce another one.
             r.ball->SetActive(false);
             StepFixed(r.w);
             Destroy(r.ball);
             StepFixed(r.w, 2);
         },
         "Zone.TriggerEnter(Ball) Ball.TriggerEnter(Zone) Zone.TriggerExit(Ball)"},
        {"in, then the trigger destroyed",
         [](TriggerRig& r) {
             r.In();
             StepFixed(r.w);
             Destroy(r.zone);
             StepFixed(r.w, 2);
         },
         "Zone.TriggerEnter(Ball) Ball.TriggerEnter(Zone) Ball.TriggerExit(null)"},
        {"in, then its collider disabled",
         [](TriggerRig& r) {
             r.In();
             StepFixed(r.w);
             // The node stays active, yet its log hears no exit: an event is not delivered on the
             // side whose collider is off.
             r.ball->GetComponent<SphereCollider>()->SetEnabled(false);
             StepFixed(r.w, 2);
         },
         "Zone.TriggerEnter(Ball) Ball.TriggerEnter(Zone) Zone.TriggerExit(Ball)"},
        {"in, then the zone moved away",
         [](TriggerRig& r) {
             r.In();
             StepFixed(r.w);
             r.zone->SetPosition({0, 10, 0});
             StepFixed(r.w);
         },
         enterExit.c_str()},
        {"the zone moved onto the parked ball",
         [](TriggerRig& r) {
             r.Park({0, 10, 0});
             StepFixed(r.w, 2);
             // The trigger has no body of its own. The ball's body is enough for the pair to be
             // noticed, whichever of the two moves.
             r.zone->SetPosition({0, 10, 0});
             StepFixed(r.w);
         },
         kEnter},
        {"the body removed: two static colliders never report",
         [](TriggerRig& r) {
             // The step after the removal lets it take effect before the ball enters.
             Destroy(r.body);
             StepFixed(r.w);
             r.In();
             StepFixed(r.w, 2);
         },
         ""},
        {"the body removed while inside: exit to both",
         [](TriggerRig& r) {
             r.In();
             StepFixed(r.w);
             // Both colliders are still active, so both sides hear the exit and can name each
             // other, unlike when a node is destroyed.
             Destroy(r.body);
             StepFixed(r.w, 2);
         },
         enterExit.c_str()},
        {"a dynamic ball falls through: a trigger does not hold it",
         [](TriggerRig& r) {
             // This world has no ground, so a ball that was not held up by the trigger ends well
             // below it.
             r.body->isKinematic = false;
             r.Park({0, 3, 0});
             r.w.StepSeconds(1.5f);
             EXPECT_LT(r.ball->position().y, -3.0f);
         },
         enterExit.c_str()},
        {"the zone switches the ball off as it enters",
         [](TriggerRig& r) {
             // The zone's log hears the enter first, then the ball is switched off. The ball's own
             // enter is therefore dropped, and the zone still gets an exit to match its enter.
             r.zone->AddComponent<Bouncer>();
             r.In();
             StepFixed(r.w, 2);
         },
         "Zone.TriggerEnter(Ball) Zone.TriggerExit(Ball)"},
        {"the zone throws the scene away as it enters",
         [](TriggerRig& r) {
             r.zone->AddComponent<SceneDropper>();
             r.In();
             StepFixed(r.w, 2);
             // The scene this pointed to has been unloaded, so it is cleared before the world is
             // used or torn down.
             r.w.scene = nullptr;
         },
         "Zone.TriggerEnter(Ball)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        Journal j;
        Node* zone = Box(w, "Zone", {0, 0, 0}, {2, 2, 2});
        zone->GetComponent<BoxCollider>()->isTrigger = true;
        zone->AddComponent<ContactLog>(&j);
        Node* ball = w.CreateNode("Ball");
        ball->SetPosition({-5, 0, 0});
        ball->AddComponent<SphereCollider>();
        Rigidbody* body = ball->AddComponent<Rigidbody>();
        // Kinematic, so the ball stays where a row puts it and gravity does not blur the step
        // counts.
        body->isKinematic = true;
        ball->AddComponent<ContactLog>(&j);
        // Starts every row with a step in which the ball is known to be outside, so a later enter
        // comes from the row's own action.
        StepFixed(w);
        TriggerRig rig{w, j, zone, ball, body};
        c.act(rig);
        EXPECT_EQ(j.Joined(), c.expected);
    }
}

TEST(PhysicsTriggers, KinematicBodyPushesDynamicOnesAndReportsTheContact) {
    TestWorld w;
    Journal j;
    Ground(w);
    Node* crate = Box(w, "Crate", {0, 0.5f, 0});
    Dynamic(crate);
    crate->AddComponent<ContactLog>(&j);
    Node* pusher = Box(w, "Pusher", {-3, 0.5f, 0});
    pusher->AddComponent<Rigidbody>()->isKinematic = true;
    pusher->AddComponent<ContactLog>(&j);
    w.StepSeconds(3.0f);  // the crate falls asleep
    // Drops the enter from landing on the ground, so that the first lines are about the pusher.
    j.lines.clear();
    for (int i = 0; i < 60; ++i) {
        // Sixty moves of 0.05 take the pusher from -3 to 0. Its front face ends at 0.5, so the
        // crate's centre must have been shoved to about 1.0.
        pusher->Translate({0.05f, 0, 0});
        StepFixed(w);
    }
    EXPECT_GT(crate->position().x, 0.9f) << "the sleeping crate was woken and shoved";
    EXPECT_NEAR(pusher->position().x, -3.0f + 60 * 0.05f, 1e-4f) << "the pusher is not pushed back";
    // At least two and not exactly two, as contact may break and return while the crate is being
    // shoved. The first pair of enters is all that is fixed.
    ASSERT_GE(j.lines.size(), 2u);
    EXPECT_EQ(j.lines[0], "Crate.CollisionEnter(Pusher)");
    EXPECT_EQ(j.lines[1], "Pusher.CollisionEnter(Crate)");
}

// --- scene files ---------------------------------------------------------------------------------

TEST(PhysicsSceneFile, CollidersAndBodiesFromContent) {
    TestWorld w;
    ASSERT_TRUE(w.LoadSceneText(R"({
      "name": "Yard",
      "nodes": [
        { "name": "Ground", "position": [0, -0.5, 0],
          "components": [ { "type": "BoxCollider", "size": [20, 1, 20] } ] },
        { "name": "Crate", "position": [0, 4, 0],
          "components": [ { "type": "BoxCollider", "center": [0, 0.5, 0] },
                          { "type": "Rigidbody", "mass": 2, "drag": 0.5,
                            "constraints": "FreezeRotation" } ] },
        { "name": "Zone", "position": [0, 5, 0], "layer": 4,
          "components": [ { "type": "SphereCollider", "radius": 0.25, "isTrigger": true },
                          { "type": "Rigidbody", "isKinematic": true, "useGravity": false } ] },
        { "name": "Pill", "position": [6, 3, 0],
          "components": [ { "type": "CapsuleCollider", "direction": "X", "height": 3, "radius": 0.4 },
                          { "type": "Rigidbody", "constraints": 112 } ] }
      ] })"))
        << w.lastError;
    Node* crate = w.scene->Find("Crate");
    auto* rb = crate->GetComponent<Rigidbody>();
    ASSERT_NE(rb, nullptr);
    EXPECT_FLOAT_EQ(rb->mass, 2.0f);
    EXPECT_FLOAT_EQ(rb->drag, 0.5f);
    EXPECT_EQ(rb->constraints, RigidbodyConstraints::FreezeRotation);
    EXPECT_EQ(crate->GetComponent<BoxCollider>()->center, glm::vec3(0, 0.5f, 0));
    auto* zone = w.scene->Find("Zone")->GetComponent<SphereCollider>();
    EXPECT_TRUE(zone->isTrigger);
    EXPECT_FLOAT_EQ(zone->radius, 0.25f);
    // The collider has no layer field of its own in the text; the value comes from its node.
    EXPECT_EQ(zone->layer(), 4);
    EXPECT_TRUE(zone->attachedBody()->isKinematic);
    EXPECT_FALSE(zone->attachedBody()->useGravity);
    auto* pill = w.scene->Find("Pill")->GetComponent<CapsuleCollider>();
    EXPECT_EQ(pill->direction, CapsuleDirection::X);
    EXPECT_FLOAT_EQ(pill->height, 3.0f);

    w.StepSeconds(3.0f);
    // The box is offset by 0.5, the same as half its height, so its underside is level with the
    // node and the node rests at 0.
    EXPECT_NEAR(crate->position().y, 0.0f, 0.03f) << "its box sits half a unit up";
    // The capsule lies along X and rests at its radius. Its constraints of 112 are 16 + 32 + 64,
    // the three rotation flags, which keep it from turning.
    EXPECT_NEAR(w.scene->Find("Pill")->position().y, 0.4f, 0.03f);
    EXPECT_NEAR(w.scene->Find("Zone")->position().y, 5.0f, 1e-5f);
    RaycastHit hit;
    // The mask picks layer 4 alone, so the zone is found whatever else lies under the ray. It is a
    // trigger, and triggers are hit unless the caller says otherwise.
    ASSERT_TRUE(Physics::Raycast({{0, 10, 0}, {0, -1, 0}}, hit, 100.0f, 1u << 4));
    EXPECT_EQ(hit.node->name, "Zone");
}

TEST(PhysicsSceneFile, ConstraintsTakeAMixOfFlagsAsANumber) {
    TestWorld w;
    // The 18 is 2 + 16, position X and rotation X, a mix that has no name of its own and so can be
    // written only as a number.
    ASSERT_TRUE(w.LoadSceneText(R"({ "nodes": [ { "name": "Cart", "components": [
        { "type": "BoxCollider" }, { "type": "Rigidbody", "constraints": 18 } ] } ] })"))
        << w.lastError;
    EXPECT_EQ(w.scene->Find("Cart")->GetComponent<Rigidbody>()->constraints,
              RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezeRotationX);
}

TEST(PhysicsSceneFile, BadFieldsNameFileAndPath) {
    struct Case {
        const char* component;
        // A part of the message, not the whole, so the wording around it can change without
        // breaking the row.
        const char* expected;
    };
    // Flag values start at 2, so the number 1 sets a bit that belongs to no constraint and is
    // refused, although it is smaller than the largest legal mix.
    const Case cases[] = {
        {R"({ "type": "BoxCollider", "size": [1, 2] })",
         "at /nodes/0/components/0/size: expected an array of 3 numbers"},
        {R"({ "type": "BoxCollider", "radius": 1 })", "unknown field 'radius' of BoxCollider"},
        {R"({ "type": "SphereCollider", "radius": "big" })",
         "at /nodes/0/components/0/radius: expected a number"},
        {R"({ "type": "SphereCollider", "isTrigger": 1 })",
         "at /nodes/0/components/0/isTrigger: expected true or false"},
        {R"({ "type": "CapsuleCollider", "direction": "W" })", "expected one of X, Y, Z"},
        {R"({ "type": "CapsuleCollider", "center": [0, 0] })",
         "at /nodes/0/components/0/center: expected an array of 3 numbers"},
        {R"({ "type": "Rigidbody", "isKinematic": "yes" })", "expected true or false"},
        {R"({ "type": "Rigidbody", "constraints": "FreezeEverything" })",
         "expected one of None, FreezePositionX"},
        {R"({ "type": "CapsuleCollider", "direction": 3 })",
         "expected one of X, Y, Z or their numbers (0, 1, 2), found the number 3"},
        // Constraints are flags: a number is any mix of them, and only of them.
        {R"({ "type": "Rigidbody", "constraints": 1 })",
         "or a combination of their numbers (0, 2, 4, 8, 16, 32, 64, 14, 112, 126), found the "
         "number 1"},
        {R"({ "type": "Rigidbody", "constraints": -2 })", "found the number -2"},
        {R"({ "type": "Rigidbody", "velocity": [0, 1, 0] })",
         "unknown field 'velocity' of Rigidbody"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component);
        TestWorld w;
        // Puts the component first in the first node, which is why the expected paths begin with
        // /nodes/0/components/0.
        const std::string text = std::string(R"({ "nodes": [ { "name": "A", "components": [ )") +
                                 c.component + " ] } ] }";
        // The second argument is the name the text is loaded under, and the message must repeat it
        // so that a content author can find the file.
        EXPECT_EQ(w.LoadSceneText(text, "yard.json"), nullptr);
        EXPECT_NE(w.lastError.find("yard.json"), std::string::npos) << w.lastError;
        EXPECT_NE(w.lastError.find(c.expected), std::string::npos) << w.lastError;
        EXPECT_EQ(w.engine.GetSystem<PhysicsWorld>()->ColliderCount(), 0u)
            << "nothing of a failed load is left in the world";
    }
}
