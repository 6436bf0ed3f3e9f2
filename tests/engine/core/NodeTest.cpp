/*
 * Checks how nodes are found by path, how local and world transforms relate, what reparenting does
 * to pose and activity, when handles go null, and when a mesh counts as static. Each test builds a
 * small tree in its own TestWorld and reads the result from the nodes, a counting behaviour, the
 * log or a built RenderFrame. The steps within a test build on one another, so moving or adding
 * one changes the numbers expected after it.
 */
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "engine/testing/TestWorld.h"

namespace {
// Compares each axis with a tolerance of 0.0001, since rotated and scaled positions are rarely
// exact in floats. what names the check in the failure text.
void ExpectNear(const glm::vec3& a, const glm::vec3& b, const char* what) {
    EXPECT_TRUE(glm::all(glm::epsilonEqual(a, b, 1e-4f)))
        << what << ": (" << a.x << "," << a.y << "," << a.z << ") vs (" << b.x << "," << b.y << ","
        << b.z << ")";
}
}  // namespace

TEST(Node, FindsChildrenByNameAndPath) {
    TestWorld w;
    Node* a = w.CreateNode("A");
    Node* b = w.CreateNode("B", a);
    Node* c = w.CreateNode("C", b);
    c->SetActive(false);
    EXPECT_EQ(a->Find("B"), b);
    EXPECT_EQ(a->Find("B/C"), c) << "inactive nodes are still found";
    // Paths can also climb: one ".." leads from C to B, the second from B to A.
    EXPECT_EQ(c->Find("../.."), a);
    EXPECT_EQ(a->Find("B/X"), nullptr);
    EXPECT_EQ(w.scene->Find("/A/B/C"), c);
    // Seen from the scene a path starts at a top-level node, with or without the leading slash.
    EXPECT_EQ(w.scene->Find("A/B"), b);
    EXPECT_EQ(c->Path(), "A/B/C");
    EXPECT_EQ(a->FindDeep("C"), c);
}

TEST(Node, WorldTransformFollowsParents) {
    TestWorld w;
    Node* p = w.CreateNode("P");
    Node* c = w.CreateNode("C", p);
    p->SetLocalPosition({10, 0, 0});
    p->SetLocalEulerAngles({0, 90, 0});
    p->SetLocalScale({2, 2, 2});
    c->SetLocalPosition({1, 0, 0});
    // Scale comes first, then rotation, then translation: (1,0,0) doubles to (2,0,0), the quarter
    // turn about y makes it (0,0,-2), and the parent's position gives (10,0,-2).
    ExpectNear(c->position(), {10, 0, -2}, "child world position");
    c->SetPosition({0, 0, 0});
    ExpectNear(c->position(), {0, 0, 0}, "set world position");
    ExpectNear(c->lossyScale(), {2, 2, 2}, "lossy scale");
}

TEST(Node, ReparentKeepsOrDropsWorldPose) {
    TestWorld w;
    Node* a = w.CreateNode("A");
    Node* b = w.CreateNode("B");
    a->SetLocalPosition({5, 0, 0});
    b->SetLocalPosition({0, 3, 0});
    Node* n = w.CreateNode("N", a);
    n->SetLocalPosition({1, 0, 0});

    // With true the world position (5+1, 0, 0) is kept, so the local one is worked out against b:
    // (6,0,0) - (0,3,0) = (6,-3,0).
    n->SetParent(b, true);
    ExpectNear(n->position(), {6, 0, 0}, "kept world position");
    ExpectNear(n->localPosition(), {6, -3, 0}, "local recomputed");

    // With false the local values stay as they are and the world position follows: (5,0,0) +
    // (6,-3,0) = (11,-3,0).
    n->SetParent(a, false);
    ExpectNear(n->localPosition(), {6, -3, 0}, "local kept");
    ExpectNear(n->position(), {11, -3, 0}, "world moved with the local values");

    w.log.Clear();
    // n has just become a child of a, so this would close a loop. The request is refused with one
    // logged error, and the log was cleared first so that the count belongs to this call.
    a->SetParent(n);
    EXPECT_EQ(a->parent(), w.scene->Root()) << "a node cannot move under its own child";
    EXPECT_EQ(w.log.ErrorCount(), 1);
}

TEST(Node, ReparentUnderInactiveParentDisables) {
    TestWorld w;
    struct Flag : Behaviour {
        int enables = 0, disables = 0;
        void OnEnable() override { ++enables; }
        void OnDisable() override { ++disables; }
    };
    Node* off = w.CreateNode("Off");
    off->SetActive(false);
    Node* n = w.CreateNode("N");
    auto* f = n->AddComponent<Flag>();
    n->SetParent(off);
    EXPECT_FALSE(n->activeInHierarchy());
    EXPECT_EQ(f->disables, 1);
    n->SetParent(nullptr);
    EXPECT_TRUE(n->activeInHierarchy());
    // The first enable came from AddComponent on the active node, the second from the move back
    // out.
    EXPECT_EQ(f->enables, 2);
}

TEST(Node, HandlesOutliveTheirTargetsSafely) {
    TestWorld w;
    Node* n = w.CreateNode("N");
    Handle<Node> h = n;
    EXPECT_EQ(h.Get(), n);
    Destroy(n);
    EXPECT_TRUE(h) << "still there until the frame ends";
    w.Step();
    EXPECT_FALSE(h);
    // The slot is reused by a new node; the old handle must not see it.
    Node* fresh = w.CreateNode("Fresh");
    EXPECT_FALSE(h);
    EXPECT_NE(Handle<Node>(fresh).Get(), nullptr);
}

TEST(Node, MeshCountsAsStaticOnlyAfterStayingPutForAWhile) {
    TestWorld w;
    Node* n = w.CreateNode("Crate");
    n->mesh.shape = MeshShape::Box;
    RenderFrame frame;
    // Every call builds a render frame and so moves the wait for stillness on by one; an extra
    // call would shift the counts below.
    auto drawnStatic = [&] {
        w.engine.BuildRenderFrame(frame, 64, 64);
        return frame.meshes.size() == 1 && frame.meshes[0].isStatic;
    };
    for (int i = 0; i < MeshDraw::kStillFrames; ++i)
        EXPECT_FALSE(drawnStatic()) << "frame " << i << ": too soon to call it still";
    EXPECT_TRUE(drawnStatic());
    EXPECT_TRUE(drawnStatic());

    // Any move makes it moving at once, and still again only after the same wait.
    n->SetLocalPosition({0.0f, 0.001f, 0.0f});
    EXPECT_FALSE(drawnStatic());
    // Starts at 1 because the check just after the move was already the first frame of the wait.
    for (int i = 1; i < MeshDraw::kStillFrames; ++i) EXPECT_FALSE(drawnStatic());
    EXPECT_TRUE(drawnStatic());

    // Setting the same pose again is not a move; a parent moving is.
    n->SetLocalPosition({0.0f, 0.001f, 0.0f});
    EXPECT_TRUE(drawnStatic());
    Node* child = w.CreateNode("Lid", n);
    child->mesh.shape = MeshShape::Box;
    // Runs kStillFrames + 1 builds, one more than the wait, so the new lid is drawn as static too.
    for (int i = 0; i <= MeshDraw::kStillFrames; ++i) w.engine.BuildRenderFrame(frame, 64, 64);
    ASSERT_EQ(frame.meshes.size(), 2u);
    EXPECT_TRUE(frame.meshes[1].isStatic);
    // The lid's own local values do not change here. Its world pose does, and that is what ends
    // its stillness.
    n->SetLocalEulerAngles({0.0f, 10.0f, 0.0f});
    w.engine.BuildRenderFrame(frame, 64, 64);
    EXPECT_FALSE(frame.meshes[0].isStatic);
    EXPECT_FALSE(frame.meshes[1].isStatic) << "the lid moves with its crate";
}
