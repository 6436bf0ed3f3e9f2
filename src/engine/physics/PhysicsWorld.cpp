// PhysicsWorld.cpp: the Bullet world behind the engine's colliders and bodies.
//
// Sections, in file order:
//   tuning and pairs       contact slop, sleep thresholds; touching pairs and their filter
//   shapes and poses       Bullet shapes and transforms built from colliders and nodes
//   ray hits               the callback that gathers the nearest or every hit
//   the world (Impl)       state, then inside it:
//                            lookups, joining and leaving, body settings, rebuilding,
//                            keeping up with the scene, contacts and events, ray casts
//   the system             PhysicsWorld's own calls: the fixed step, gravity, rays, counts
//                            and the add/remove hooks the components call

#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/physics/PhysicsStates.h"
#include "engine/physics/Rigidbody.h"

CARHOP_REGISTER_SYSTEM(PhysicsWorld, 20);

// --- tuning and pairs --------------------------------------------------------------------

namespace {
// Resting solid contacts hover a hair either side of zero; a trigger counts real overlap only.
constexpr float kSolidTouchSlop = 0.01f;
// Contact distance is negative when shapes overlap, so a gap of 0.005 counts as touching for two
// solids but not when either collider is a trigger.
constexpr float kTriggerTouch = 0.0f;
// Bullet's own thresholds would freeze a body still sliding at half a metre a second.
constexpr float kLinearSleep = 0.1f;
constexpr float kAngularSleep = 0.1f;
constexpr float kBoxMargin = 0.04f;
// Added on every side of the box tested in WakeAround, so bodies resting against a collider
// without quite overlapping it are woken too.
constexpr float kWakeSlack = 0.05f;

enum class EventKind : std::uint8_t { TriggerEnter, TriggerExit, CollisionEnter, CollisionExit };

// Two colliders touching, keyed by the order they joined the world: events go out in an
// order that is the same on every run, whatever sits where in memory.
struct Pair {
    // The lower serial fills the high 32 bits and the higher serial the low 32, so sorting by key
    // compares the earlier collider first, then the later one.
    std::uint64_t key = 0;
    ColliderState* a = nullptr;
    ColliderState* b = nullptr;
    bool trigger = false;
    // The trigger flag is part of both order and equality. When a touching pair turns from solid
    // to trigger, ComparePairs sees two different entries and sends a collision exit followed by a
    // trigger enter.
    bool operator<(const Pair& o) const { return key != o.key ? key < o.key : trigger < o.trigger; }
    bool operator==(const Pair& o) const { return key == o.key && trigger == o.trigger; }
};

// Puts the earlier joiner in a, so a pair has one key whichever way round Bullet reports it:
// serials 7 and 3 give (3 << 32) | 7, and so do 3 and 7.
Pair MakePair(ColliderState* a, ColliderState* b, bool trigger) {
    std::uint32_t ia = a->serial, ib = b->serial;
    if (ib < ia) {
        std::swap(a, b);
        std::swap(ia, ib);
    }
    return {(static_cast<std::uint64_t>(ia) << 32) | ib, a, b, trigger};
}

// Holds handles rather than ColliderState pointers, because a listener may destroy either collider
// between queueing and delivery. toA and toB say which sides hear it; an exit caused by a removal
// goes only to the side that stays.
struct PendingEvent {
    Handle<Collider> a;
    Handle<Collider> b;
    EventKind kind;
    bool toA;
    bool toB;
};

// Null for a body that has no primary collider and sits on the placeholder shape, so callers must
// check the result.
ColliderState* StateOf(const btCollisionObject* o) {
    return static_cast<ColliderState*>(o->getUserPointer());
}

// A trigger pair needs just one side that is not static, so a kinematic trigger can meet a static
// collider. Two solids need a dynamic side, so a kinematic solid against a static or another
// kinematic one is refused.
bool PairAllowed(const ColliderState& a, const ColliderState& b) {
    if (a.attached && a.attached == b.attached) return false;  // parts of one body
    if (a.motion == ColliderMotion::Static && b.motion == ColliderMotion::Static) return false;
    if (a.trigger || b.trigger) return true;
    return a.motion == ColliderMotion::Dynamic || b.motion == ColliderMotion::Dynamic;
}

// Bullet asks this when a pair is about to be made and then keeps the pair. A change of trigger,
// motion or attached body therefore goes through RebuildGroup, which takes the objects out and
// adds them again so the question is asked afresh.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const ColliderState* a = StateOf(static_cast<btCollisionObject*>(p0->m_clientObject));
        const ColliderState* b = StateOf(static_cast<btCollisionObject*>(p1->m_clientObject));
        return a && b && PairAllowed(*a, *b);
    }
};

struct Waker : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* p) override {
        auto* o = static_cast<btCollisionObject*>(p->m_clientObject);
        if (btRigidBody* rb = btRigidBody::upcast(o); rb && !rb->isStaticOrKinematicObject())
            rb->activate();
        return true;
    }
};

// --- shapes and poses --------------------------------------------------------------------

btTransform PoseOf(const Node* n, const glm::vec3& scaledOffset) {
    // The offset is already scaled but still in the node's axes, so only the rotation is applied
    // to it. A node at (2, 0, 0) turned 90 degrees about Y with offset (1, 0, 0) gives a pose at
    // (2, 0, -1). WriteBack undoes this sum.
    const glm::quat r = n->rotation();
    const glm::vec3 p = n->position() + r * scaledOffset;
    return btTransform(ToBt(r), ToBt(p));
}

std::unique_ptr<btCollisionShape> BuildShape(const ColliderShape& s) {
    switch (s.kind) {
        case ColliderShape::Kind::Box: {
            auto box = std::make_unique<btBoxShape>(ToBt(s.dims));
            // Bullet keeps the margin inside the box; a small box needs a smaller one.
            const float smallest = std::min({s.dims.x, s.dims.y, s.dims.z});
            // With half extents (0.5, 0.02, 0.5) the margin is 0.01 instead of 0.04, which would
            // be thicker than the box itself.
            box->setMargin(std::min(kBoxMargin, smallest * 0.5f));
            return box;
        }
        case ColliderShape::Kind::Sphere:
            return std::make_unique<btSphereShape>(s.dims.x);
        case ColliderShape::Kind::Capsule: {
            // Bullet wants the length between the cap centres, while dims.y is end to end: radius
            // 0.5 and height 2 leave a cylinder of 1. The clamp turns a height below the diameter
            // into a plain ball.
            const float r = s.dims.x, cylinder = std::max(0.0f, s.dims.y - 2.0f * r);
            const int axis = static_cast<int>(s.dims.z);
            if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, cylinder);
            if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, cylinder);
            return std::make_unique<btCapsuleShape>(r, cylinder);
        }
    }
    return std::make_unique<btSphereShape>(s.dims.x);
}

float SmallestHalfSize(const ColliderShape& s) {
    if (s.kind == ColliderShape::Kind::Box) return std::min({s.dims.x, s.dims.y, s.dims.z});
    return s.dims.x;  // a sphere's or a capsule's radius
}

float DampingOf(float drag) {
    // Bullet scales velocity by (1 - d)^dt; drag is per second: e^(-drag * dt).
    if (!(drag > 0.0f)) return 0.0f;
    // Solving (1 - d)^dt = e^(-drag * dt) gives d = 1 - e^(-drag), whatever the step length. A
    // drag of 1 becomes about 0.632; a huge drag approaches 1, which stops the body. The test
    // above also turns NaN into no damping.
    return std::clamp(1.0f - std::exp(-drag), 0.0f, 1.0f);
}

// --- ray hits ----------------------------------------------------------------------------

// Collects ray hits: the nearest one, or all of them.
struct RayCollector : btCollisionWorld::RayResultCallback {
    // Cast fills origin, dir, reach, mask and triggers before the ray is tested. dir must have
    // unit length and reach must be the length of the tested segment, or the distances and points
    // worked out from hit fractions come out wrong.
    glm::vec3 origin{0.0f};
    glm::vec3 dir{0.0f};
    float reach = 0.0f;
    std::uint32_t mask = 0;
    bool triggers = true;
    std::vector<RaycastHit>* all = nullptr;
    RaycastHit best;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const ColliderState* s = StateOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
        if (!s || (s->trigger && !triggers)) return false;
        const int layer = s->collider->node()->layer;
        // Shifting a 32-bit mask by a negative amount or by 32 and more is undefined, so layers
        // outside 0 to 31 are never hit. Layer 3 is hit when the mask has the bit of value 8.
        if (layer < 0 || layer > 31) return false;
        return (mask >> layer) & 1u;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        const ColliderState* s = StateOf(r.m_collisionObject);
        if (!s) return m_closestHitFraction;
        // Bullet may hand the normal over in the object's own axes; then it is turned by the
        // object's rotation to reach world space.
        const btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                          : r.m_collisionObject->getWorldTransform().getBasis() *
                                                r.m_hitNormalLocal;
        RaycastHit h;
        h.collider = s->collider;
        h.node = s->collider->node();
        // The fraction runs from 0 at the origin to 1 at the end of the tested segment: 0.25 on a
        // reach of 40 is a distance of 10.
        h.distance = r.m_hitFraction * reach;
        h.point = origin + dir * h.distance;
        const glm::vec3 gn = ToGlm(n);
        const float len = glm::length(gn);
        h.normal = len > 0.0f ? gn / len : -dir;
        // hasHit() looks at this member, so it has to be set in both modes, including the one that
        // gathers every hit.
        m_collisionObject = r.m_collisionObject;
        if (all) {
            all->push_back(h);
            return m_closestHitFraction;  // keep looking along the whole ray
        }
        best = h;
        // Shrinking the fraction makes Bullet skip whatever lies farther away. Hits need not
        // arrive nearest first, so best may be replaced several times before the cast ends.
        m_closestHitFraction = r.m_hitFraction;
        return r.m_hitFraction;
    }
};
}  // namespace

// --- the world (Impl) --------------------------------------------------------------------

namespace {
// Bullet's default pools hold 4096 contact manifolds and as many collision algorithms, built up
// front: 4.4 MB of written memory for a kitchen whose colliders are nearly all triggers and
// statics that never pair. Past these a pair's manifold comes from the heap, once, when the
// pair starts to touch.
btDefaultCollisionConstructionInfo SmallPools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
}
}  // namespace

struct PhysicsWorld::Impl {
    explicit Impl(PhysicsWorld* owner) : self(owner) {
        world.setGravity(ToBt(gravity));
        // Static colliders only change when we move them, and then we update them ourselves.
        world.setForceUpdateAllAabbs(false);
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    }

    PhysicsWorld* self;
    glm::vec3 gravity{0.0f, -9.81f, 0.0f};
    // The pair cache keeps a bare pointer to this filter. Being declared before the broadphase, it
    // is destroyed after it.
    PairFilter filter;
    btSphereShape placeholder{0.1f};  // the shape of a body without a collider (touches nothing)
    // The Bullet members are in dependency order: each takes pointers to those above it, and
    // destruction runs the other way, so the world goes first and the configuration last.
    btDefaultCollisionConfiguration config{SmallPools()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

    // Declared after the Bullet world and so destroyed before it. That is why ~PhysicsWorld takes
    // every object out of the world first instead of leaving it to the member destructors.
    std::vector<std::unique_ptr<ColliderState>> colliders;
    std::vector<std::unique_ptr<BodyState>> bodies;
    // Holds bare ColliderState pointers, so a collider's pairs must be erased before its state is
    // freed; QueueExitsFor does this.
    std::vector<Pair> touching;  // as of the last step, sorted
    std::vector<Pair> current;   // scratch for the step being compared
    std::vector<Pair> entering;  // scratch
    std::vector<PendingEvent> events;
    std::vector<Handle<Behaviour>> listeners;
    std::vector<ColliderState*> group;
    std::uint64_t steps = 0;
    std::uint32_t nextSerial = 1;
    bool aabbsStale = false;
    bool delivering = false;

    // --- lookups ---------------------------------------------------------------------------

    static BodyState* BodyOn(const Node* n) {
        // Only a body with a physicsState counts, which passes over one that has not joined and a
        // second Rigidbody that AddBody turned away.
        for (std::size_t i = 0; i < n->behaviourCount(); ++i)
            if (auto* rb = dynamic_cast<Rigidbody*>(n->GetBehaviour(i)); rb && rb->physicsState)
                return rb->physicsState;
        return nullptr;
    }

    static BodyState* BodyAtOrAbove(const Node* n) {
        for (; n; n = n->parent())
            if (BodyState* b = BodyOn(n)) return b;
        return nullptr;
    }

    // Only sets flags; the next Sync does the rebuilding. Colliders and body on a node are marked
    // together because which collider shapes the body depends on all of them.
    static void MarkGroupDirty(const Node* n) {
        for (std::size_t i = 0; i < n->behaviourCount(); ++i) {
            Behaviour* b = n->GetBehaviour(i);
            if (auto* c = dynamic_cast<Collider*>(b); c && c->physicsState)
                c->physicsState->dirty = true;
            else if (auto* rb = dynamic_cast<Rigidbody*>(b); rb && rb->physicsState)
                rb->physicsState->dirty = true;
        }
    }

    // Wakes the dynamic bodies near an object. The box comes from the broadphase handle, which
    // exists only while the object is in the Bullet world, so call this before removing an object
    // or after adding it.
    void WakeAround(const btCollisionObject* o) {
        const btBroadphaseProxy* h = o->getBroadphaseHandle();
        if (!h) return;
        const btVector3 slack(kWakeSlack, kWakeSlack, kWakeSlack);
        Waker w;
        broadphase.aabbTest(h->m_aabbMin - slack, h->m_aabbMax + slack, w);
    }

    // --- joining and leaving ---------------------------------------------------------------

    void AddCollider(Collider* c) {
        // Joining twice is harmless: the second call returns here. Nothing enters the Bullet world
        // yet; the state waits, marked dirty, until the next Sync builds its shape and places it.
        if (c->physicsState || !c->node()) return;
        auto s = std::make_unique<ColliderState>();
        s->world = self;
        s->collider = c;
        s->listIndex = colliders.size();
        s->serial = nextSerial++;
        c->physicsState = s.get();
        colliders.push_back(std::move(s));
        MarkGroupDirty(c->node());
    }

    // Exits for every pair the collider was in, to the other side only.
    void QueueExitsFor(const ColliderState* s) {
        // The leaving side gets false in toA or toB and hears nothing. The events wait for the
        // next Deliver, or join the queue of the one already running.
        for (const Pair& p : touching) {
            if (p.a != s && p.b != s) continue;
            const EventKind kind = p.trigger ? EventKind::TriggerExit : EventKind::CollisionExit;
            events.push_back({p.a->collider, p.b->collider, kind, p.a != s, p.b != s});
        }
        // Without this the list would point at a freed state, and the next ComparePairs would
        // queue a second exit for the same pair.
        std::erase_if(touching, [s](const Pair& p) { return p.a == s || p.b == s; });
    }

    // Neighbours are woken first, while the object still has its box in the broadphase; otherwise
    // a body asleep on top would stay hanging in the air. A collider that shapes a body takes that
    // whole body out.
    void TakeOut(ColliderState* s) {
        if (!s->inWorld) return;
        WakeAround(s->inWorld);
        if (s->owner) {
            BodyState* b = s->owner;
            if (b->inWorld) world.removeRigidBody(b->body.get());
            b->inWorld = false;
        } else {
            world.removeCollisionObject(s->inWorld);
        }
        s->inWorld = nullptr;
    }

    // Exits are queued first, since they need the state's pairs, and the state itself is freed
    // last. With teardown set the node is left alone, so its other colliders and body are not
    // marked from here.
    void RemoveCollider(Collider* c, bool teardown) {
        ColliderState* s = c->physicsState;
        if (!s) return;
        QueueExitsFor(s);
        TakeOut(s);
        if (BodyState* b = s->owner) {
            // The body waits for a new shape; it must not keep pointing at ours.
            b->body->setCollisionShape(&placeholder);
            b->body->setUserPointer(nullptr);
            b->primary = nullptr;
            b->dirty = true;
            s->owner = nullptr;
        }
        if (!teardown && c->node()) MarkGroupDirty(c->node());
        c->physicsState = nullptr;
        const std::size_t i = s->listIndex;
        // The last entry fills the gap, so removal needs no shifting: taking index 1 out of four
        // moves entry 3 to 1 and corrects its listIndex. The list thus loses joining order, which
        // is why events are ordered by serial. The move, or the pop below, frees s.
        if (i + 1 != colliders.size()) {
            colliders[i] = std::move(colliders.back());
            colliders[i]->listIndex = i;
        }
        colliders.pop_back();
    }

    void AddBody(Rigidbody* rb) {
        Node* n = rb->node();
        if (rb->physicsState || !n) return;
        if (BodyOn(n)) {
            Log::Warning("A second Rigidbody on '" + n->name + "' is ignored");
            return;
        }
        auto s = std::make_unique<BodyState>();
        s->world = self;
        s->rb = rb;
        s->listIndex = bodies.size();
        // The body starts on the placeholder with mass 1; the real shape, mass properties and pose
        // arrive when the next Sync reaches AddBodyToWorld.
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &placeholder,
                                                      btVector3(0, 0, 0));
        s->body = std::make_unique<btRigidBody>(info);
        s->body->setUserPointer(nullptr);
        s->body->setSleepingThresholds(kLinearSleep, kAngularSleep);
        // Restores the velocities that RemoveBody saved, so a body that leaves the world and joins
        // again carries on moving as before.
        s->body->setLinearVelocity(ToBt(rb->heldVelocity));
        s->body->setAngularVelocity(ToBt(rb->heldAngularVelocity));
        // Set before ApplyMass, which reads it to choose between no mass and the Rigidbody's own.
        s->kinematic = rb->isKinematic;
        ApplyMass(*s);
        ApplyGravity(*s);
        ApplyDamping(*s);
        ApplyConstraints(*s);
        rb->physicsState = s.get();
        bodies.push_back(std::move(s));
        // Colliders here and below now belong to this body.
        for (auto& c : colliders) {
            const Node* cn = c->collider->node();
            if (cn == n || cn->IsChildOf(n)) c->dirty = true;
        }
        MarkGroupDirty(n);
    }

    void RemoveBody(Rigidbody* rb, bool teardown) {
        BodyState* s = rb->physicsState;
        if (!s) return;
        // Read before anything is freed; the Bullet body dies with the state at the end of this
        // method.
        rb->heldVelocity = ToGlm(s->body->getLinearVelocity());
        rb->heldAngularVelocity = ToGlm(s->body->getAngularVelocity());
        if (s->inWorld) {
            WakeAround(s->body.get());
            world.removeRigidBody(s->body.get());
            s->inWorld = false;
        }
        // For the primary collider, inWorld pointed at the body itself. Once cleared and marked
        // dirty, the collider gets a collision object of its own at the next Sync.
        if (ColliderState* p = s->primary) {
            p->inWorld = nullptr;
            p->owner = nullptr;
            p->dirty = true;
        }
        // Covers colliders on child nodes too. attached is a bare pointer that pair filtering and
        // Sync compare, so none may go on naming a body that is about to be freed.
        for (auto& c : colliders)
            if (c->attached == s) {
                c->attached = nullptr;
                c->dirty = true;
            }
        if (!teardown && rb->node()) MarkGroupDirty(rb->node());
        rb->physicsState = nullptr;
        const std::size_t i = s->listIndex;
        if (i + 1 != bodies.size()) {
            bodies[i] = std::move(bodies.back());
            bodies[i]->listIndex = i;
        }
        bodies.pop_back();
    }

    // --- body settings ---------------------------------------------------------------------

    void ApplyMass(BodyState& s) {
        btRigidBody* b = s.body.get();
        // Records the setting as given, not the clamped value below. With a mass of 0, Bullet gets
        // 1e-4 while 0 is remembered, so ApplyLiveSettings does not see a change every time.
        s.mass = s.rb->mass;
        if (s.kinematic) {
            b->setMassProps(0.0f, btVector3(0, 0, 0));
        } else {
            // Bullet takes a mass of zero to mean an immovable body, so a dynamic one is kept just
            // above it. Inertia is worked out from the current shape, which must therefore be set
            // beforehand.
            const float m = std::max(s.rb->mass, 1e-4f);
            btVector3 inertia(0, 0, 0);
            b->getCollisionShape()->calculateLocalInertia(m, inertia);
            b->setMassProps(m, inertia);
        }
        b->updateInertiaTensor();
    }

    void ApplyGravity(BodyState& s) {
        btRigidBody* b = s.body.get();
        s.gravity = s.rb->useGravity;
        if (s.gravity)
            b->setFlags(b->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        else
            b->setFlags(b->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        // Bullet stores this as a force, scaled by the mass of the moment, so it has to be applied
        // again whenever the mass changes. The flag above stops the world from putting its own
        // gravity back when the body is added.
        b->setGravity(s.gravity ? ToBt(gravity) : btVector3(0, 0, 0));
    }

    void ApplyDamping(BodyState& s) {
        s.drag = s.rb->drag;
        s.angularDrag = s.rb->angularDrag;
        s.body->setDamping(DampingOf(s.drag), DampingOf(s.angularDrag));
    }

    void ApplyConstraints(BodyState& s) {
        const RigidbodyConstraints c = s.rb->constraints;
        s.constraints = static_cast<int>(c);
        using RC = RigidbodyConstraints;
        // A factor of 0 cancels motion on an axis and 1 leaves it alone: freezing only position Y
        // gives a linear factor of (1, 0, 1).
        auto free = [c](RC flag) { return HasConstraint(c, flag) ? 0.0f : 1.0f; };
        s.body->setLinearFactor(btVector3(free(RC::FreezePositionX), free(RC::FreezePositionY),
                                          free(RC::FreezePositionZ)));
        s.body->setAngularFactor(btVector3(free(RC::FreezeRotationX), free(RC::FreezeRotationY),
                                           free(RC::FreezeRotationZ)));
    }

    // Settings that Bullet takes on a body in place; a kinematic switch needs a rebuild.
    void ApplyLiveSettings(BodyState& s) {
        const Rigidbody* rb = s.rb;
        bool changed = false;
        // A kinematic body has no mass in Bullet, so an edit to its mass waits until it turns
        // dynamic, when the rebuild applies it.
        if (rb->mass != s.mass && !s.kinematic) {
            ApplyMass(s);
            ApplyGravity(s);
            changed = true;
        }
        if (rb->useGravity != s.gravity) {
            ApplyGravity(s);
            changed = true;
        }
        // Leaves changed alone: new damping by itself gives a sleeping body no reason to move,
        // unlike mass, gravity or constraints.
        if (rb->drag != s.drag || rb->angularDrag != s.angularDrag) ApplyDamping(s);
        if (static_cast<int>(rb->constraints) != s.constraints) {
            ApplyConstraints(s);
            changed = true;
        }
        if (changed) s.body->activate();
    }

    // --- rebuilding ------------------------------------------------------------------------

    // Rebuilds everything physics knows about one node: its colliders and its body.
    void RebuildGroup(Node* n) {
        // Works in three stages: take everything on the node out of Bullet, bring shapes and
        // settings up to date, then put it all back. Going out and in again also makes Bullet pair
        // the objects anew under the current filter rules.
        group.clear();
        BodyState* body = nullptr;
        for (std::size_t i = 0; i < n->behaviourCount(); ++i) {
            Behaviour* b = n->GetBehaviour(i);
            if (auto* c = dynamic_cast<Collider*>(b); c && c->physicsState)
                group.push_back(c->physicsState);
            else if (auto* rb = dynamic_cast<Rigidbody*>(b); rb && rb->physicsState && !body)
                body = rb->physicsState;
        }
        if (body && body->inWorld) {
            world.removeRigidBody(body->body.get());
            body->inWorld = false;
        }
        for (ColliderState* s : group) {
            // A collider with an owner has the body as its inWorld object, which was removed just
            // above, so only separate objects are taken out here.
            if (s->inWorld && !s->owner) world.removeCollisionObject(s->inWorld);
            s->inWorld = nullptr;
            s->owner = nullptr;
        }
        // The first collider in behaviour order shapes the body. Any others keep objects of their
        // own, carried along as kinematic, and never pair with the body because they share its
        // attached pointer.
        if (body) body->primary = group.empty() ? nullptr : group.front();
        const BodyState* above = body ? body : BodyAtOrAbove(n->parent());
        const glm::vec3 scale = n->lossyScale();
        const std::uint32_t version = n->transformVersion();

        for (ColliderState* s : group) {
            const Collider* c = s->collider;
            s->trigger = c->isTrigger;
            s->center = c->center;
            s->scale = scale;
            const ColliderShape key = c->WorldShape(scale);
            if (!s->shape || !(key == s->shapeKey)) {
                // The body may still point at the shape that the next line replaces and frees, so
                // it is parked on the placeholder first. An unchanged key keeps the old shape and
                // skips this.
                if (body) body->body->setCollisionShape(&placeholder);
                s->shape = BuildShape(key);
                s->shapeKey = key;
            }
            s->owner = body && s == body->primary ? body : nullptr;
            s->attached = above;
            if (s->owner)
                s->motion =
                    body->rb->isKinematic ? ColliderMotion::Kinematic : ColliderMotion::Dynamic;
            else
                s->motion = above ? ColliderMotion::Kinematic : ColliderMotion::Static;
            s->syncedVersion = version;
            s->dirty = false;
            // The body itself stands for its primary collider in the Bullet world; AddBodyToWorld
            // sets inWorld for it.
            if (s->owner) continue;

            if (!s->object) s->object = std::make_unique<btCollisionObject>();
            btCollisionObject* o = s->object.get();
            o->setCollisionShape(s->shape.get());
            int flags = s->motion == ColliderMotion::Static
                            ? btCollisionObject::CF_STATIC_OBJECT
                            : btCollisionObject::CF_KINEMATIC_OBJECT;
            if (s->trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
            o->setCollisionFlags(flags);
            const btTransform t = PoseOf(n, s->center * scale);
            o->setWorldTransform(t);
            o->setInterpolationWorldTransform(t);
            // The user pointer and the fields behind it must be ready before the object is added,
            // because adding it can already make pairs and so call the filter.
            o->setUserPointer(s);
            // Statics sleep so resting bodies on them cost nothing; carried colliders stay
            // awake to meet whatever they are carried into.
            o->forceActivationState(s->motion == ColliderMotion::Static ? ISLAND_SLEEPING
                                                                        : DISABLE_DEACTIVATION);
            // Group and mask let everything through. PairFilter decides what may pair, and
            // RayCollector::needsCollision what a ray may hit.
            world.addCollisionObject(o, btBroadphaseProxy::DefaultFilter,
                                     btBroadphaseProxy::AllFilter);
            world.updateSingleAabb(o);
            s->inWorld = o;
            WakeAround(o);
        }
        // Comes last, since the body needs its primary collider's finished shape, scale and
        // trigger flag.
        if (body) AddBodyToWorld(*body, n);
    }

    void AddBodyToWorld(BodyState& s, Node* n) {
        btRigidBody* b = s.body.get();
        ColliderState* p = s.primary;
        // The shape goes in before ApplyMass, which computes the inertia from it.
        b->setCollisionShape(p ? p->shape.get() : &placeholder);
        b->setUserPointer(p);
        // Bullet puts the centre of mass at the shape's centre, not at the node's origin. A center
        // of (0, 1, 0) under a scale of (1, 2, 1) gives an offset of (0, 2, 0).
        s.offset = p ? p->center * p->scale : glm::vec3(0.0f);
        s.kinematic = s.rb->isKinematic;
        ApplyMass(s);
        ApplyGravity(s);
        ApplyDamping(s);
        ApplyConstraints(s);
        // setMassProps marks a massless body static; a kinematic one is moved, not fixed.
        int flags = b->getCollisionFlags() &
                    ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                      btCollisionObject::CF_NO_CONTACT_RESPONSE);
        if (s.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        if (p && p->trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        b->setCollisionFlags(flags);
        const btTransform pose = PoseOf(n, s.offset);
        b->setCenterOfMassTransform(pose);
        // Or a kinematic body would sweep from wherever it was last and fling what it meets.
        b->setInterpolationWorldTransform(pose);
        // A small fast body (a falling drop) would step clean through a thin counter; a body
        // moving more than its own half size in a step is swept instead.
        const float half = p ? SmallestHalfSize(p->shapeKey) : 0.0f;
        // A box with half extents (0.5, 0.2, 0.3) is swept once it moves more than 0.2 in a step,
        // using a sphere of radius 0.18. A threshold of 0 turns sweeping off, as for a kinematic
        // body or one without a collider.
        b->setCcdMotionThreshold(s.kinematic ? 0.0f : half);
        b->setCcdSweptSphereRadius(0.9f * half);
        if (s.kinematic) {
            b->forceActivationState(DISABLE_DEACTIVATION);
        } else {
            b->forceActivationState(ACTIVE_TAG);
            // Restarts the count towards sleep, so a body that was nearly asleep gets the full
            // wait at its new place.
            b->setDeactivationTime(0.0f);
        }
        world.addRigidBody(b, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        world.updateSingleAabb(b);
        s.inWorld = true;
        if (p) p->inWorld = b;
        // Marks the present pose as already known; otherwise the next Sync would take it for a
        // move made by code.
        s.syncedVersion = n->transformVersion();
        s.dirty = false;
        s.wasActive = true;
        WakeAround(b);
    }

    // --- keeping up with the scene ---------------------------------------------------------

    void Sync() {
        // Brings Bullet up to date with the scene before a step or a ray cast. It first finds what
        // changed, then rebuilds the dirty nodes, and last moves the objects whose node only
        // changed its pose.
        for (auto& b : bodies) {
            if (b->dirty) continue;
            if (b->rb->isKinematic != b->kinematic)
                b->dirty = true;
            else
                ApplyLiveSettings(*b);
        }
        for (auto& s : colliders) {
            if (s->dirty) continue;
            const Collider* c = s->collider;
            const Node* n = c->node();
            bool changed = c->isTrigger != s->trigger || c->center != s->center;
            // The version check keeps unmoved colliders cheap: the scale and the search for a body
            // above are worked out only after the transform changed. A plain move leaves both as
            // they were and is handled further down without a rebuild.
            if (!changed && n->transformVersion() != s->syncedVersion) {
                const glm::vec3 scale = n->lossyScale();
                changed = scale != s->scale || (!s->owner && BodyAtOrAbove(n) != s->attached);
            }
            // Edits to size, radius, height or direction do not show in the checks above, so the
            // shape is worked out again and compared with the one last built.
            if (!changed) changed = !(c->WorldShape(s->scale) == s->shapeKey);
            if (changed) MarkGroupDirty(n);
        }
        // A rebuild clears the dirty flag of everything on the node, so a node with three
        // colliders is rebuilt once, not three times.
        for (std::size_t i = 0; i < colliders.size(); ++i)
            if (colliders[i]->dirty) RebuildGroup(colliders[i]->collider->node());
        for (std::size_t i = 0; i < bodies.size(); ++i)
            if (bodies[i]->dirty) RebuildGroup(bodies[i]->rb->node());

        for (auto& s : colliders) {
            // A body's primary collider moves with the body in the next loop, so just the separate
            // objects are placed here.
            if (s->owner || !s->inWorld) continue;
            const Node* n = s->collider->node();
            const std::uint32_t v = n->transformVersion();
            if (v == s->syncedVersion) continue;
            s->syncedVersion = v;
            btCollisionObject* o = s->inWorld;
            const bool isStatic = s->motion == ColliderMotion::Static;
            if (isStatic) WakeAround(o);  // whatever rested on it where it was
            const btTransform t = PoseOf(n, s->center * s->scale);
            o->setWorldTransform(t);
            o->setInterpolationWorldTransform(t);
            // The world is told not to refresh every box by itself, so each moved object updates
            // its own; otherwise pairing and rays would still find it at the old place.
            world.updateSingleAabb(o);
            if (isStatic) WakeAround(o);  // and whatever it now meets
        }
        for (auto& b : bodies) {
            if (!b->inWorld) continue;
            const Node* n = b->rb->node();
            const std::uint32_t v = n->transformVersion();
            if (v == b->syncedVersion) continue;
            b->syncedVersion = v;
            // Keeps the primary collider's version level with the body's, so the scale check above
            // does not run again on every later Sync.
            if (b->primary) b->primary->syncedVersion = v;
            btRigidBody* rb = b->body.get();
            const btTransform t = PoseOf(n, b->offset);
            if (b->kinematic) {
                rb->setWorldTransform(t);  // Bullet derives its velocity from the move
            } else {
                rb->setCenterOfMassTransform(t);  // moved by code: a teleport
                rb->activate();
            }
            world.updateSingleAabb(rb);
        }
    }

    // Copies simulated poses to the nodes of dynamic bodies. Kinematic ones are skipped, because
    // for them the node leads and Bullet follows.
    void WriteBack() {
        for (auto& b : bodies) {
            if (!b->inWorld || b->kinematic) continue;
            const bool active = b->body->isActive();
            // wasActive allows one more write after a body falls asleep, so the node gets its
            // final resting pose. After that a sleeping body costs no node updates.
            if (active || b->wasActive) {
                const btTransform& t = b->body->getWorldTransform();
                const glm::quat r = ToGlm(t.getRotation());
                Node* n = b->rb->node();
                n->SetRotation(r);
                // Undoes PoseOf: with an offset of (0, 1, 0) and no rotation, a Bullet origin of
                // (3, 5, 0) puts the node at (3, 4, 0).
                n->SetPosition(ToGlm(t.getOrigin()) - r * b->offset);
                // Read after both writes. Otherwise the next Sync would take our own update for a
                // teleport and activate the body, and it could never fall asleep.
                b->syncedVersion = n->transformVersion();
                if (b->primary) b->primary->syncedVersion = b->syncedVersion;
            }
            b->wasActive = active;
        }
    }

    // Bullet updates a moving body's box before integrating it; ray casts want it after.
    void RefreshMovedAabbs() {
        // Done on demand: the flag is set by each step and cleared by the first ray cast after it,
        // so steps without ray casts do not pay for it.
        if (!aabbsStale) return;
        aabbsStale = false;
        for (auto& b : bodies)
            if (b->inWorld && !b->kinematic && b->body->isActive())
                world.updateSingleAabb(b->body.get());
    }

    // --- contacts and events ---------------------------------------------------------------

    void ComparePairs() {
        // Lists the pairs touching now and compares them with those of the last step. Pairs that
        // vanished get an exit, new ones an enter, and pairs in both lists stay silent.
        current.clear();
        const int count = dispatcher.getNumManifolds();
        for (int i = 0; i < count; ++i) {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            const int points = m->getNumContacts();
            // A manifold can outlive the contact while the two boxes still overlap, so its
            // existence alone does not mean touching.
            if (points == 0) continue;
            ColliderState* a = StateOf(m->getBody0());
            ColliderState* b = StateOf(m->getBody1());
            if (!a || !b) continue;
            const bool trigger = a->trigger || b->trigger;
            const float limit = trigger ? kTriggerTouch : kSolidTouchSlop;
            bool touch = false;
            for (int j = 0; j < points && !touch; ++j)
                touch = m->getContactPoint(j).getDistance() <= limit;
            if (touch) current.push_back(MakePair(a, b, trigger));
        }
        std::sort(current.begin(), current.end());
        // If Bullet holds more than one manifold for a pair, the copies share key and flag, so
        // after sorting they sit side by side and shrink to one.
        current.erase(std::unique(current.begin(), current.end()), current.end());

        entering.clear();
        std::size_t i = 0, j = 0;
        // Walks the two sorted lists in step, which is why both must be in order. With keys 1 and
        // 3 before and 3 and 4 now, 1 gets an exit, 3 is passed over and 4 is entered.
        while (i < touching.size() || j < current.size()) {
            if (j == current.size() || (i < touching.size() && touching[i] < current[j])) {
                const Pair& p = touching[i++];
                events.push_back({p.a->collider, p.b->collider,
                                  p.trigger ? EventKind::TriggerExit : EventKind::CollisionExit,
                                  true, true});
            } else if (i == touching.size() || current[j] < touching[i]) {
                entering.push_back(current[j++]);
            } else {
                ++i;
                ++j;
            }
        }
        // Enters are queued after all the exits, so a collider sliding from one trigger into the
        // next hears that it left before it hears that it arrived.
        for (const Pair& p : entering)
            events.push_back({p.a->collider, p.b->collider,
                              p.trigger ? EventKind::TriggerEnter : EventKind::CollisionEnter, true,
                              true});
        // Swapping makes this step's list the one to compare with next time, and keeps both
        // buffers' memory for reuse.
        touching.swap(current);
    }

    // Calls one side's behaviours. A collider that left the world since the event was queued hears
    // nothing, while other may come out null and is passed on as it is.
    void DeliverTo(const Handle<Collider>& self, const Handle<Collider>& other, EventKind kind) {
        const Collider* c = self.Get();
        if (!c || !c->physicsState || !c->node()) return;
        const Node* n = c->node();
        // The behaviours are copied to handles first, since a callback may add or destroy
        // behaviours on the node and upset a loop over the live list. Sharing one scratch list
        // works because Deliver does not nest.
        listeners.clear();
        for (std::size_t i = 0; i < n->behaviourCount(); ++i)
            if (Behaviour* b = n->GetBehaviour(i); b && !b->IsDestroying()) listeners.push_back(b);
        for (std::size_t i = 0; i < listeners.size(); ++i) {
            Behaviour* b = listeners[i].Get();
            if (!b || b->IsDestroying()) continue;
            // An earlier listener may have switched this collider off: then it hears no more.
            const Collider* mine = self.Get();
            if (!mine || !mine->physicsState) return;
            Collider* o = other.Get();
            switch (kind) {
                case EventKind::TriggerEnter:
                    b->OnTriggerEnter(o);
                    break;
                case EventKind::TriggerExit:
                    b->OnTriggerExit(o);
                    break;
                case EventKind::CollisionEnter:
                    b->OnCollisionEnter(o);
                    break;
                case EventKind::CollisionExit:
                    b->OnCollisionExit(o);
                    break;
            }
        }
    }

    void Deliver() {
        // A callback that leads back here returns at once; the loop already running picks up
        // whatever was queued meanwhile.
        if (delivering) return;
        delivering = true;
        // Listeners may switch colliders off as we go; their exits join the end of the queue.
        for (std::size_t i = 0; i < events.size(); ++i) {
            // A copy, not a reference: a callback may queue more events, and the growing vector
            // could move its storage.
            const PendingEvent e = events[i];
            // Side a joined the world earlier, so its behaviours hear of the event before those of
            // b.
            if (e.toA) DeliverTo(e.a, e.b, e.kind);
            if (e.toB) DeliverTo(e.b, e.a, e.kind);
        }
        events.clear();
        delivering = false;
    }

    // --- ray casts -------------------------------------------------------------------------

    // Bullet works in floats: a ray far longer than the world loses precision for nothing.
    float Reach(const glm::vec3& origin, float maxDistance) {
        btVector3 lo, hi;
        broadphase.getBroadphaseAabb(lo, hi);
        float far = 0.0f;
        // The three bits of k pick low or high on each axis, giving all eight corners: k = 5 is
        // high x, low y, high z. If the farthest corner is 20 away, a ray of 1000 is cut to 21 and
        // can still reach everything.
        for (int k = 0; k < 8; ++k) {
            const glm::vec3 corner((k & 1) ? hi.x() : lo.x(), (k & 2) ? hi.y() : lo.y(),
                                   (k & 4) ? hi.z() : lo.z());
            far = std::max(far, glm::length(corner - origin));
        }
        return std::min(maxDistance, far + 1.0f);
    }

    // Shared by both ray queries; rc tells whether to keep the nearest hit or all of them. Returns
    // whether anything was hit.
    bool Cast(const Ray& ray, float maxDistance, std::uint32_t mask, bool triggers,
              RayCollector& rc) {
        const float len = glm::length(ray.direction);
        // Written as negated comparisons so that NaN is refused as well as zero or negative
        // values.
        if (!(len > 1e-12f) || !(maxDistance > 0.0f) || !std::isfinite(len)) return false;
        if (colliders.empty()) return false;
        // The order matters: Sync places the objects, the refresh corrects the boxes of bodies
        // moved by the last step, and Reach then measures those boxes.
        Sync();
        RefreshMovedAabbs();
        rc.origin = ray.origin;
        // Normalised here, so the caller's direction may have any usable length and distances
        // still come out in world units.
        rc.dir = ray.direction / len;
        rc.reach = Reach(ray.origin, maxDistance);
        rc.mask = mask;
        rc.triggers = triggers;
        const btVector3 from = ToBt(rc.origin), to = ToBt(rc.origin + rc.dir * rc.reach);
        world.rayTest(from, to, rc);
        return rc.hasHit();
    }
};

// --- the system --------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl(std::make_unique<Impl>(this)) {}

// Clearing each physicsState stops a component that is destroyed later from calling into a world
// that is gone; ~Collider checks for exactly that.
PhysicsWorld::~PhysicsWorld() {
    // Anything still here outlived its scene; let it go without calling back.
    for (auto& s : impl->colliders) {
        // A collider with an owner is in the world as its body, which the next loop removes.
        if (s->inWorld && !s->owner) impl->world.removeCollisionObject(s->inWorld);
        s->collider->physicsState = nullptr;
    }
    for (auto& b : impl->bodies) {
        if (b->inWorld) impl->world.removeRigidBody(b->body.get());
        b->rb->physicsState = nullptr;
    }
    impl->colliders.clear();
    impl->bodies.clear();
}

// Null when there is no current engine, so callers check before use.
PhysicsWorld* PhysicsWorld::Current() {
    Engine* e = Engine::Current();
    return e ? e->GetSystem<PhysicsWorld>() : nullptr;
}

// The order is fixed: scene changes go in, Bullet steps, and poses come back before events go out,
// so a listener sees nodes where the step left them. Pairs are compared before delivery so that
// everything queued goes out in the same step.
void PhysicsWorld::FixedStep(float dt) {
    impl->Sync();
    // With a substep limit of 0, Bullet advances by exactly dt in one go, without saving up time
    // or interpolating poses.
    impl->world.stepSimulation(dt, 0, dt);
    ++impl->steps;
    impl->aabbsStale = true;
    impl->WriteBack();
    impl->ComparePairs();
    impl->Deliver();
}

void PhysicsWorld::Sync() {
    impl->Sync();
}

glm::vec3 PhysicsWorld::gravity() const {
    return impl->gravity;
}

void PhysicsWorld::SetGravity(const glm::vec3& g) {
    // Stored first, because ApplyGravity below reads this value rather than the one held by
    // Bullet.
    impl->gravity = g;
    impl->world.setGravity(ToBt(g));
    // Bullet only tells the awake bodies; sleeping ones must hear it too.
    for (auto& b : impl->bodies) {
        impl->ApplyGravity(*b);
        b->body->activate();
    }
}

bool PhysicsWorld::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance,
                           std::uint32_t layerMask, bool hitTriggers) {
    // The hit is gathered in a local and copied only on success, which leaves the caller's hit
    // untouched on a miss.
    RayCollector rc;
    if (!impl->Cast(ray, maxDistance, layerMask, hitTriggers, rc)) return false;
    hit = rc.best;
    return true;
}

int PhysicsWorld::RaycastAll(const Ray& ray, std::vector<RaycastHit>& out, float maxDistance,
                             std::uint32_t layerMask, bool hitTriggers) {
    // Cleared before the cast, so a refused ray gives an empty list rather than old hits.
    out.clear();
    RayCollector rc;
    rc.all = &out;
    impl->Cast(ray, maxDistance, layerMask, hitTriggers, rc);
    // Bullet reports hits in the order it visits objects, not by distance, so the nearest-first
    // order is made here.
    std::sort(out.begin(), out.end(),
              [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return static_cast<int>(out.size());
}

// Counts every collider that has joined, including those still waiting for the next Sync to place
// them in Bullet.
std::size_t PhysicsWorld::ColliderCount() const {
    return impl->colliders.size();
}
std::size_t PhysicsWorld::BodyCount() const {
    return impl->bodies.size();
}
// Pairs as of the last step, less those whose collider has been removed since.
std::size_t PhysicsWorld::TouchingPairCount() const {
    return impl->touching.size();
}
std::uint64_t PhysicsWorld::StepCount() const {
    return impl->steps;
}

void PhysicsWorld::AddCollider(Collider* c) {
    impl->AddCollider(c);
}
// Collider's destructor passes true for teardown, while OnDisable leaves it at its default.
void PhysicsWorld::RemoveCollider(Collider* c, bool teardown) {
    impl->RemoveCollider(c, teardown);
}
void PhysicsWorld::AddBody(Rigidbody* rb) {
    impl->AddBody(rb);
}
void PhysicsWorld::RemoveBody(Rigidbody* rb, bool teardown) {
    impl->RemoveBody(rb, teardown);
}
