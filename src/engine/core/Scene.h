// Scene: owns a tree of nodes under an invisible root. Nodes in a scene that is not yet
// activated are built but asleep (no Awake); Activate wakes the whole tree at once, after
// the loader has resolved references, so every Awake sees a complete scene.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Node.h"

class Scene {
public:
    explicit Scene(std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return sceneName; }
    bool isActivated() const { return activated; }
    // The invisible parent of the scene's top-level nodes.
    Node* Root() const { return root.get(); }
    // Creates a node under parent (a top-level node when parent is null).
    Node* CreateNode(std::string nodeName, Node* parent = nullptr);
    // Finds a node by path "A/B/C" from the top level; a leading "/" is allowed.
    Node* Find(std::string_view path) const;
    // First active node with this tag, or null.
    Node* FindWithTag(std::string_view tag) const;
    // Wakes every node: Awake and OnEnable run for everything active.
    void Activate();

private:
    friend class Engine;
    std::string sceneName;
    std::unique_ptr<Node> root;
    bool activated = false;
};
