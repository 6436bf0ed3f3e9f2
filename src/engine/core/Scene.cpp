/*
 * Builds, searches and wakes a tree of nodes, with lookups and activation delegated to the nodes
 * under one hidden root.
 */
#include "engine/core/Scene.h"

#include "engine/core/Engine.h"

Scene::Scene(std::string name)
    : sceneName(std::move(name)), root(std::make_unique<Node>("<root>")) {
    root->ownerScene = this;
}

Scene::~Scene() = default;

Node* Scene::CreateNode(std::string nodeName, Node* parent) {
    return (parent ? parent : root.get())->AddChild(std::move(nodeName));
}

Node* Scene::Find(std::string_view path) const {
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    if (path.empty()) return nullptr;
    return root->Find(path);
}

namespace {
Node* FindTag(Node* n, std::string_view tag) {
    // An inactive node ends the search of its whole branch. Otherwise a parent is tested before
    // its children, and earlier siblings first.
    if (!n->activeInHierarchy()) return nullptr;
    if (n->tag == tag) return n;
    for (std::size_t i = 0; i < n->childCount(); ++i)
        if (Node* hit = FindTag(n->GetChild(i), tag)) return hit;
    return nullptr;
}
}  // namespace

Node* Scene::FindWithTag(std::string_view tag) const {
    for (std::size_t i = 0; i < root->childCount(); ++i)
        if (Node* hit = FindTag(root->GetChild(i), tag)) return hit;
    return nullptr;
}

void Scene::Activate() {
    if (activated) return;
    // Set before the tree wakes, so a nested call to Activate returns at once.
    activated = true;
    root->UpdateActiveInHierarchy();
}
