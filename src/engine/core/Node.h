// Node: one object of the scene graph: name, tag, render layer, active flag, transform,
// an optional primitive mesh, children and behaviours.
//
// Transforms are local position / rotation / scale with a cached world matrix that is
// rebuilt lazily when the node or an ancestor moved. Nodes are created by a Scene (or an
// instantiated template) and freed by Destroy at the end of the frame; keep Handle<Node>,
// not Node*, across frames.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Object.h"
#include "engine/core/RenderFrame.h"

class Behaviour;
class Scene;
struct NodeSource;

// True once a behaviour is being destroyed (kept out of line: Behaviour is incomplete here).
bool BehaviourGone(const Behaviour* b);

struct MeshInfo {
    MeshShape shape = MeshShape::None;
    glm::vec4 color{1.0f};
    bool enabled = true;
    // Kept by BuildRenderFrame: the world matrix last drawn and for how many frames in a row it
    // stayed the same, so the renderer can keep still meshes' shadows instead of redrawing them.
    mutable glm::mat4 drawnWorld{0.0f};
    mutable std::uint16_t stillFrames = 0;
};

class Node final : public Object {
public:
    explicit Node(std::string name = "Node");
    ~Node() override;

    std::string name;
    std::string tag;
    int layer = 0;
    MeshInfo mesh;

    // --- hierarchy ---------------------------------------------------------------------------
    Node* parent() const { return parentNode; }
    Scene* scene() const { return ownerScene; }
    std::size_t childCount() const { return kids.size(); }
    Node* GetChild(std::size_t i) const { return i < kids.size() ? kids[i].get() : nullptr; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    // Finds a direct child by name, or a descendant by path "A/B/C" (inactive ones included).
    Node* Find(std::string_view path) const;
    // Depth-first search for a descendant with this name.
    Node* FindDeep(std::string_view name) const;
    // Path from the scene root, "A/B/C".
    std::string Path() const;
    // Moves under a new parent (null: a root of the same scene). With worldPositionStays
    // the world pose is kept; otherwise the local values are.
    void SetParent(Node* newParent, bool worldPositionStays = true);
    Node* AddChild(std::string childName);  // creates a child node
    // Takes a detached tree (built by a loader) as the last child; it wakes if we are active.
    Node* AdoptChild(std::unique_ptr<Node> child);
    bool IsChildOf(const Node* ancestor) const;

    // --- activation --------------------------------------------------------------------------
    bool activeSelf() const { return activeFlag; }
    bool activeInHierarchy() const { return activeInTree; }
    void SetActive(bool value);

    // --- transform ---------------------------------------------------------------------------
    glm::vec3 localPosition() const { return localPos; }
    glm::quat localRotation() const { return localRot; }
    glm::vec3 localScale() const { return localScl; }
    glm::vec3 localEulerAngles() const;  // degrees
    void SetLocalPosition(const glm::vec3& p);
    void SetLocalRotation(const glm::quat& q);
    void SetLocalEulerAngles(const glm::vec3& degrees);
    void SetLocalScale(const glm::vec3& s);

    glm::vec3 position() const;
    glm::quat rotation() const;
    glm::vec3 eulerAngles() const;  // degrees
    glm::vec3 lossyScale() const;
    void SetPosition(const glm::vec3& p);
    void SetRotation(const glm::quat& q);
    void SetEulerAngles(const glm::vec3& degrees);
    const glm::mat4& WorldMatrix() const;
    glm::vec3 TransformPoint(const glm::vec3& p) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& p) const;
    glm::vec3 TransformDirection(const glm::vec3& d) const;
    glm::vec3 forward() const;  // +Z in world
    glm::vec3 up() const;
    glm::vec3 right() const;
    void Translate(const glm::vec3& worldDelta) { SetPosition(position() + worldDelta); }
    void Rotate(const glm::vec3& localEulerDegrees);
    // Bumped every time the world matrix changes; lets physics skip nodes that did not move.
    std::uint32_t transformVersion() const { return version; }

    // --- behaviours --------------------------------------------------------------------------
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto b = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = b.get();
        AttachBehaviour(std::move(b));
        return raw;
    }
    Behaviour* AddComponent(std::string_view typeName);  // through the registry; null if unknown
    template <class T>
    T* GetComponent() const {
        for (auto& b : behaviours)
            if (auto* t = dynamic_cast<T*>(b.get()); t && !BehaviourGone(b.get())) return t;
        return nullptr;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInTree) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (auto& k : kids)
            if (T* t = k->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const Node* n = this; n; n = n->parentNode)
            if (T* t = n->GetComponent<T>()) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInTree) return;
        for (auto& b : behaviours)
            if (auto* t = dynamic_cast<T*>(b.get()); t && !BehaviourGone(b.get())) out.push_back(t);
        for (auto& k : kids) k->GetComponentsInChildren(out, includeInactive);
    }
    std::size_t behaviourCount() const { return behaviours.size(); }
    Behaviour* GetBehaviour(std::size_t i) const {
        return i < behaviours.size() ? behaviours[i].get() : nullptr;
    }
    // Calls an operation declared by Describe (f.Method) on every behaviour of this node that
    // has it. Returns how many were called. Used by animation events and authored bindings.
    int SendMessage(std::string_view method);

    // The description this node was built from, when it came from content (used to clone).
    std::shared_ptr<const NodeSource> source;

private:
    friend class Scene;
    friend class Engine;
    friend class Behaviour;
    void AttachBehaviour(std::unique_ptr<Behaviour> b);
    void UpdateActiveInHierarchy();
    void MarkDirty();
    void SetSceneRecursive(Scene* s);

    Node* parentNode = nullptr;
    Scene* ownerScene = nullptr;
    std::vector<std::unique_ptr<Node>> kids;
    std::vector<std::unique_ptr<Behaviour>> behaviours;
    bool activeFlag = true;
    bool activeInTree = false;  // true only once in a loaded scene and all ancestors active

    glm::vec3 localPos{0.0f};
    glm::quat localRot{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScl{1.0f};
    mutable glm::mat4 world{1.0f};
    mutable bool worldDirty = true;
    std::uint32_t version = 0;
};
