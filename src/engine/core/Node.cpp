/*
 * Keeps a tree in which each node owns its children and behaviours, and carries the owning scene,
 * the active state and transform changes down it. Adopting, reparenting and SetActive lead into
 * UpdateActiveInHierarchy, which wakes and enlists or delists a node's behaviours before going on
 * to its children. Transform setters store local values and mark the subtree dirty; WorldMatrix
 * rebuilds on demand through the parent chain. Behaviour callbacks run inside activation and may
 * change the tree, so that walk re-checks its state as it goes.
 */
#include "engine/core/Node.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"

Node::Node(std::string nodeName) : name(std::move(nodeName)) {}

Node::~Node() {
    // Children first, then behaviours: by now the engine has sent OnDisable/OnDestroy.
    kids.clear();
    behaviours.clear();
}

int Node::GetSiblingIndex() const {
    if (!parentNode) return 0;
    for (std::size_t i = 0; i < parentNode->kids.size(); ++i)
        if (parentNode->kids[i].get() == this) return static_cast<int>(i);
    return 0;
}

void Node::SetSiblingIndex(int index) {
    if (!parentNode) return;
    auto& v = parentNode->kids;
    const int from = GetSiblingIndex();
    // The list holds at least this node, so the upper bound is never below 0. With four siblings,
    // -5 becomes 0 and 99 becomes 3.
    const int to = std::clamp(index, 0, static_cast<int>(v.size()) - 1);
    if (from == to) return;
    auto moving = std::move(v[static_cast<std::size_t>(from)]);
    v.erase(v.begin() + from);
    // The target counts positions after the removal: moving A to 2 in A B C D leaves B C D, then
    // gives B C A D.
    v.insert(v.begin() + to, std::move(moving));
}

Node* Node::Find(std::string_view path) const {
    const Node* cur = this;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Skipping empty parts makes "/A//B" equal to "A/B"; an empty path returns this node
        // itself.
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            cur = cur->parentNode;
            if (!cur) return nullptr;
            continue;
        }
        const Node* next = nullptr;
        for (auto& k : cur->kids)
            if (k->name == part && !k->IsDestroying()) {
                next = k.get();
                break;
            }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<Node*>(cur);
}

// All direct children are compared before any subtree is entered, so a direct child wins over a
// deeper match under an earlier sibling.
Node* Node::FindDeep(std::string_view childName) const {
    for (auto& k : kids)
        if (k->name == childName && !k->IsDestroying()) return k.get();
    for (auto& k : kids)
        if (Node* n = k->FindDeep(childName)) return n;
    return nullptr;
}

// The topmost node's name is left out: B under A under the root gives "A/B".
std::string Node::Path() const {
    if (!parentNode || !parentNode->parentNode) return name;  // top level (or detached)
    return parentNode->Path() + "/" + name;
}

bool Node::IsChildOf(const Node* ancestor) const {
    for (const Node* n = parentNode; n; n = n->parentNode)
        if (n == ancestor) return true;
    return false;
}

Node* Node::AddChild(std::string childName) {
    return AdoptChild(std::make_unique<Node>(std::move(childName)));
}

Node* Node::AdoptChild(std::unique_ptr<Node> child) {
    Node* raw = child.get();
    raw->parentNode = this;
    raw->SetSceneRecursive(ownerScene);
    kids.push_back(std::move(child));
    // Runs last because it may call Awake, which should already find the parent, the scene and the
    // sibling list in place.
    raw->UpdateActiveInHierarchy();
    return raw;
}

void Node::SetSceneRecursive(Scene* s) {
    ownerScene = s;
    for (auto& k : kids) k->SetSceneRecursive(s);
}

void Node::SetParent(Node* newParent, bool worldPositionStays) {
    if (!newParent && ownerScene) newParent = ownerScene->Root();
    if (newParent == parentNode || newParent == this) return;
    // Moving under a descendant would close a cycle of owners, cut off from the rest of the tree.
    if (newParent && newParent->IsChildOf(this)) {
        Log::Error("SetParent refused: '" + name + "' cannot move under its own descendant");
        return;
    }
    // The world pose is read while the old parent is still linked, since these getters work
    // through parentNode.
    const glm::vec3 wp = position();
    const glm::quat wr = rotation();
    const glm::vec3 ws = lossyScale();

    if (!parentNode) {
        Log::Error("SetParent refused: '" + name + "' is not in a scene");
        return;
    }
    auto& v = parentNode->kids;
    auto it = std::find_if(v.begin(), v.end(), [&](auto& k) { return k.get() == this; });
    // Ownership is taken out before the erase; otherwise erasing the element would delete this
    // node in the middle of its own method.
    std::unique_ptr<Node> self = std::move(*it);
    v.erase(it);
    parentNode = newParent;
    SetSceneRecursive(newParent->ownerScene);
    newParent->kids.push_back(std::move(self));
    if (worldPositionStays) {
        SetPosition(wp);
        SetRotation(wr);
        const glm::vec3 ps = parentNode ? parentNode->lossyScale() : glm::vec3(1.0f);
        // Divides the parent's scale out per axis: world scale 6 under a parent scale of 2 gives
        // local 3. A zero parent axis keeps the world value, avoiding a division by zero.
        localScl = glm::vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                             ps.z != 0 ? ws.z / ps.z : ws.z);
    }
    // Covers the direct write to localScl, and the case where local values stay but the new parent
    // changes the world matrix.
    MarkDirty();
    UpdateActiveInHierarchy();
}

void Node::SetActive(bool value) {
    if (activeFlag == value) return;
    activeFlag = value;
    UpdateActiveInHierarchy();
}

void Node::UpdateActiveInHierarchy() {
    // Without a parent, only the root of an activated scene counts as having an active parent, so
    // detached trees stay asleep.
    const bool parentActive =
        parentNode ? parentNode->activeInTree
                   : (ownerScene && ownerScene->isActivated() && ownerScene->Root() == this);
    const bool now = activeFlag && parentActive && !IsDestroying();
    // Children depend on this node only through activeInTree, so when it is unchanged the subtree
    // needs no visit.
    if (now == activeInTree) return;
    activeInTree = now;
    // Indices, not iterators: callbacks may add behaviours or children as we go.
    for (std::size_t i = 0; i < behaviours.size(); ++i) {
        if (activeInTree != now) return;  // a callback flipped us back; it has done the work
        Behaviour* b = behaviours[i].get();
        if (b->IsDestroying() && now) continue;
        if (now) {
            if (!b->awoken) {
                // Set before the call so that a nested activation from inside Awake cannot run it
                // twice.
                b->awoken = true;
                b->Awake();
            }
            // Awake may have deactivated the node, disabled the behaviour or already enlisted it,
            // so all three are checked afresh.
            if (activeInTree && b->enabledSelf && !b->live) Engine::Get().Enlist(b);
        } else if (b->live) {
            Engine::Get().Delist(b);
        }
    }
    if (kids.empty()) return;
    // A callback may reparent or add children while we walk them (a behaviour moving itself
    // to the persistent scene in Awake): walk a snapshot and skip whoever has left.
    std::vector<Handle<Node>> snapshot;
    snapshot.reserve(kids.size());
    for (auto& k : kids) snapshot.emplace_back(k.get());
    for (const Handle<Node>& h : snapshot) {
        if (activeInTree != now) return;
        Node* k = h.Get();
        if (k && k->parentNode == this) k->UpdateActiveInHierarchy();
    }
}

void Node::AttachBehaviour(std::unique_ptr<Behaviour> b) {
    Behaviour* raw = b.get();
    raw->owner = this;
    // typeid on the object gives its most derived class. The type stays null if that class was
    // never registered, and SendMessage then skips the behaviour.
    if (!raw->type) raw->type = ComponentRegistry::Find(std::type_index(typeid(*raw)));
    behaviours.push_back(std::move(b));
    // On an inactive node Awake waits until UpdateActiveInHierarchy first turns the node on.
    if (activeInTree) {
        raw->awoken = true;
        raw->Awake();
        if (activeInTree && raw->enabledSelf && !raw->live && !raw->IsDestroying())
            Engine::Get().Enlist(raw);
    }
}

Behaviour* Node::AddComponent(std::string_view typeName) {
    const ComponentType* t = ComponentRegistry::Find(typeName);
    if (!t) {
        Log::Error("AddComponent: unknown component type '" + std::string(typeName) + "'");
        return nullptr;
    }
    auto b = t->create();
    b->type = t;
    Behaviour* raw = b.get();
    AttachBehaviour(std::move(b));
    return raw;
}

// Calls with an empty argument. The size is re-read each turn, so behaviours added by a called
// method are reached too.
int Node::SendMessage(std::string_view method) {
    int called = 0;
    for (std::size_t i = 0; i < behaviours.size(); ++i) {
        Behaviour* b = behaviours[i].get();
        if (b->IsDestroying() || !b->Type()) continue;
        if (const MethodInfo* m = b->Type()->FindMethod(method)) {
            m->call(*b, MethodArg{});
            ++called;
        }
    }
    return called;
}

// --- transform ---------------------------------------------------------------------------

void Node::MarkDirty() {
    worldDirty = true;
    ++version;
    // Goes down even if this node was already dirty, so that each descendant's version rises with
    // every change.
    for (auto& k : kids) k->MarkDirty();
}

void Node::SetLocalPosition(const glm::vec3& p) {
    localPos = p;
    MarkDirty();
}
void Node::SetLocalRotation(const glm::quat& q) {
    localRot = glm::normalize(q);
    MarkDirty();
}
void Node::SetLocalEulerAngles(const glm::vec3& d) {
    SetLocalRotation(glm::quat(glm::radians(d)));
}
void Node::SetLocalScale(const glm::vec3& s) {
    localScl = s;
    MarkDirty();
}
glm::vec3 Node::localEulerAngles() const {
    return glm::degrees(glm::eulerAngles(localRot));
}

const glm::mat4& Node::WorldMatrix() const {
    if (worldDirty) {
        // Applies right to left: scale, then rotation, then translation, then the parent's matrix,
        // which refreshes itself first if dirty.
        glm::mat4 local = glm::translate(glm::mat4(1.0f), localPos) * glm::mat4_cast(localRot) *
                          glm::scale(glm::mat4(1.0f), localScl);
        world = parentNode ? parentNode->WorldMatrix() * local : local;
        worldDirty = false;
    }
    return world;
}

glm::vec3 Node::position() const {
    return glm::vec3(WorldMatrix()[3]);
}

// Multiplies the rotations up the chain instead of extracting them from the matrix, where scale
// would be mixed in.
glm::quat Node::rotation() const {
    return parentNode ? glm::normalize(parentNode->rotation() * localRot) : localRot;
}

glm::vec3 Node::eulerAngles() const {
    return glm::degrees(glm::eulerAngles(rotation()));
}

// A per-axis product that ignores rotation, so it is inexact when a rotated node sits under a
// non-uniformly scaled parent.
glm::vec3 Node::lossyScale() const {
    return parentNode ? parentNode->lossyScale() * localScl : localScl;
}

// Takes the point into the parent's space: with an unrotated parent at x = 10 and scale 2, world x
// = 14 becomes local x = 2.
void Node::SetPosition(const glm::vec3& p) {
    if (parentNode)
        SetLocalPosition(glm::vec3(glm::inverse(parentNode->WorldMatrix()) * glm::vec4(p, 1.0f)));
    else
        SetLocalPosition(p);
}

// Solves parent * local = q for the local rotation.
void Node::SetRotation(const glm::quat& q) {
    if (parentNode)
        SetLocalRotation(glm::inverse(parentNode->rotation()) * q);
    else
        SetLocalRotation(q);
}

void Node::SetEulerAngles(const glm::vec3& d) {
    SetRotation(glm::quat(glm::radians(d)));
}

glm::vec3 Node::TransformPoint(const glm::vec3& p) const {
    return glm::vec3(WorldMatrix() * glm::vec4(p, 1.0f));
}
glm::vec3 Node::InverseTransformPoint(const glm::vec3& p) const {
    return glm::vec3(glm::inverse(WorldMatrix()) * glm::vec4(p, 1.0f));
}
// Rotates only, so position and scale have no effect and the length is kept.
glm::vec3 Node::TransformDirection(const glm::vec3& d) const {
    return rotation() * d;
}
glm::vec3 Node::forward() const {
    return rotation() * glm::vec3(0, 0, 1);
}
glm::vec3 Node::up() const {
    return rotation() * glm::vec3(0, 1, 0);
}
glm::vec3 Node::right() const {
    return rotation() * glm::vec3(1, 0, 0);
}
void Node::Rotate(const glm::vec3& e) {
    // Multiplying on the right turns the node about its own axes rather than its parent's.
    SetLocalRotation(localRot * glm::quat(glm::radians(e)));
}
