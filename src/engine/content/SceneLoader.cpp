// SceneLoader.cpp: scene and prefab documents turned into node trees, and instantiation.
// (The load context, the field readers and the file cache live in LoadContext.cpp,
// FieldReaders.cpp and Content.cpp.)
//
// Sections, in file order:
//   building nodes         mesh shape names, and the source a node keeps for copies
//   components             one component object: its type, its fields, unknown keys refused
//   node keys and trees    a node's own keys, its children, prefab references, and the tree
//                          built under a parent with fix-ups run before anything wakes
//   scenes                 BuildScene and LoadScene: a whole file into a new scene
//   instantiation          Instantiate from a prefab or by copying a live node

#include "engine/content/SceneLoader.h"

#include <cxxabi.h>

#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/content/FieldsImpl.h"
#include "engine/content/Limits.h"
#include "engine/content/LoadContext.h"
#include "engine/content/Prefab.h"
#include "engine/core/Engine.h"
#include "engine/core/EventList.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"

using nlohmann::json;

// --- building nodes ----------------------------------------------------------------------

namespace {
// Shares ownership of the whole document while pointing at one value inside it, so a node's
// description outlives the template cache and the loader without a copy. The value must lie within
// doc, or nothing keeps it alive.
std::shared_ptr<const json> Alias(const std::shared_ptr<const json>& doc, const json& sub) {
    return std::shared_ptr<const json>(doc, &sub);
}

MeshShape ShapeFromName(const std::string& s, LoadContext& ctx, const json& j) {
    static const std::pair<const char*, MeshShape> names[] = {
        {"box", MeshShape::Box},           {"roundedbox", MeshShape::RoundedBox},
        {"cylinder", MeshShape::Cylinder}, {"cone", MeshShape::Cone},
        {"sphere", MeshShape::Sphere},     {"torus", MeshShape::Torus},
        {"capsule", MeshShape::Capsule},   {"plane", MeshShape::Plane},
        {"quad", MeshShape::Quad},         {"none", MeshShape::None}};
    for (auto& [n, v] : names)
        if (s == n) return v;
    // Fail never returns, which is why no value follows the loop. Names match exactly, so "Box"
    // ends up here.
    ctx.Fail("a shape (box, roundedbox, cylinder, cone, sphere, torus, capsule, plane, quad)", j);
}

// --- components --------------------------------------------------------------------------

void ReadComponent(const json& c, Node& node, LoadContext& ctx) {
    if (!c.is_object()) ctx.Fail("a component object with \"type\"", c);
    auto t = c.find("type");
    if (t == c.end() || !t->is_string()) ctx.FailMessage("a component needs \"type\" (a string)");
    const std::string typeName = t->get<std::string>();
    const ComponentType* type = ComponentRegistry::Find(typeName);
    if (!type) ctx.FailMessage("unknown component type '" + typeName + "'");
    // Every key is checked before AddComponent, so a misspelt field fails before the behaviour
    // exists. "type" and "enabled" are handled by this function and are not looked up among the
    // type's fields.
    for (auto it = c.begin(); it != c.end(); ++it) {
        if (it.key() == "type" || it.key() == "enabled") continue;
        if (!type->FindField(it.key()))
            ctx.FailMessage("unknown field '" + it.key() + "' of " + typeName);
    }
    Behaviour* b = node.AddComponent(typeName);
    if (auto e = c.find("enabled"); e != c.end()) {
        LoadContext::Scope s(ctx, "enabled");
        bool en = true;
        fieldio::Read(*e, en, ctx);
        b->SetEnabled(en);
    }
    // Relative node paths start at the node that holds the field, so the readers need this node as
    // the holder while they run.
    Node* previousHolder = ctx.holder;
    ctx.holder = &node;
    // Goes through the type's fields rather than the JSON keys: reading follows the order of
    // declaration, and a required field that is absent gets noticed. An absent optional field
    // keeps the value the behaviour was constructed with.
    for (const FieldInfo& f : type->fields) {
        auto it = c.find(f.name);
        if (it == c.end()) {
            if (f.required) ctx.FailMessage("missing field '" + f.name + "' of " + typeName);
            continue;
        }
        LoadContext::Scope s(ctx, f.name);
        f.read(*b, *it, ctx);
    }
    ctx.holder = previousHolder;
}

// --- node keys and trees -----------------------------------------------------------------

std::unique_ptr<Node> BuildNodeTree(const std::shared_ptr<const json>& docPtr, const json& d,
                                    LoadContext& ctx, int depth);

// Applies the keys present in d in a fixed order, whatever their order in the file. On a node that
// came from a template this is an overlay: if the template sets scale 2 and d gives only a
// position, the scale stays 2. Components and children are added to those the template already
// built, not exchanged for them.
void ApplyNodeKeys(const std::shared_ptr<const json>& docPtr, const json& d, Node& node,
                   LoadContext& ctx, int depth) {
    static const char* known[] = {"name",       "active",   "tag",     "layer",
                                  "position",   "rotation", "scale",   "mesh",
                                  "components", "children", "template"};
    for (auto it = d.begin(); it != d.end(); ++it) {
        bool ok = false;
        for (const char* k : known) ok = ok || it.key() == k;
        if (!ok) ctx.FailMessage("unknown node key '" + it.key() + "'");
    }
    if (auto v = d.find("name"); v != d.end()) {
        LoadContext::Scope s(ctx, "name");
        fieldio::Read(*v, node.name, ctx);
    }
    if (auto v = d.find("tag"); v != d.end()) {
        LoadContext::Scope s(ctx, "tag");
        fieldio::Read(*v, node.tag, ctx);
    }
    if (auto v = d.find("layer"); v != d.end()) {
        LoadContext::Scope s(ctx, "layer");
        if (v->is_string()) {
            // A name may claim a new layer here, so a negative result means that none was left for
            // it.
            node.layer = Layers::FromName(v->get<std::string>());
            if (node.layer < 0) ctx.FailMessage("all 32 render layers are taken");
        } else if (v->is_number_integer() && v->get<long long>() >= 0 && v->get<long long>() < 32) {
            // Whole numbers from 0 to 31 get here; 32, -1 and 2.0 (a float in JSON) fall through
            // to the error.
            node.layer = static_cast<int>(v->get<long long>());
        } else {
            ctx.Fail("a layer name or a number 0 to 31", *v);
        }
    }
    if (auto v = d.find("position"); v != d.end()) {
        LoadContext::Scope s(ctx, "position");
        glm::vec3 p;
        fieldio::Read(*v, p, ctx);
        node.SetLocalPosition(p);
    }
    if (auto v = d.find("rotation"); v != d.end()) {
        LoadContext::Scope s(ctx, "rotation");
        glm::quat q;
        fieldio::Read(*v, q, ctx);
        node.SetLocalRotation(q);
    }
    if (auto v = d.find("scale"); v != d.end()) {
        LoadContext::Scope s(ctx, "scale");
        glm::vec3 sc;
        // A single number scales all axes alike: 2 becomes (2, 2, 2).
        if (v->is_number())
            sc = glm::vec3(fieldio::ReadFiniteFloat(*v, ctx));
        else
            fieldio::Read(*v, sc, ctx);
        node.SetLocalScale(sc);
    }
    if (auto v = d.find("mesh"); v != d.end()) {
        LoadContext::Scope s(ctx, "mesh");
        if (!v->is_object()) ctx.Fail("a mesh {\"shape\", \"color\"}", *v);
        for (auto it = v->begin(); it != v->end(); ++it)
            if (it.key() != "shape" && it.key() != "color" && it.key() != "enabled")
                ctx.FailMessage("unknown mesh key '" + it.key() + "'");
        if (auto sh = v->find("shape"); sh != v->end()) {
            LoadContext::Scope ss(ctx, "shape");
            if (!sh->is_string()) ctx.Fail("a shape name", *sh);
            // With no shape given, an existing one stays, so a color alone over a template's
            // sphere gives a recolored sphere. A node that has no shape yet becomes a box, so that
            // "mesh" alone shows something.
            node.mesh.shape = ShapeFromName(sh->get<std::string>(), ctx, *sh);
        } else if (node.mesh.shape == MeshShape::None) {
            node.mesh.shape = MeshShape::Box;
        }
        if (auto c = v->find("color"); c != v->end()) {
            LoadContext::Scope cs(ctx, "color");
            fieldio::Read(*c, node.mesh.color, ctx);
        }
        if (auto e = v->find("enabled"); e != v->end()) {
            LoadContext::Scope es(ctx, "enabled");
            fieldio::Read(*e, node.mesh.enabled, ctx);
        }
    }
    if (auto v = d.find("active"); v != d.end()) {
        LoadContext::Scope s(ctx, "active");
        bool a = true;
        fieldio::Read(*v, a, ctx);
        // BuildUnder reads this flag back through activeSelf() before it switches the tree off to
        // wire it.
        node.SetActive(a);
    }
    if (auto v = d.find("components"); v != d.end()) {
        LoadContext::Scope s(ctx, "components");
        if (!v->is_array()) ctx.Fail("an array of components", *v);
        for (std::size_t i = 0; i < v->size(); ++i) {
            // The index becomes a path segment, so a bad speed in the third component is reported
            // under /components/2/speed.
            LoadContext::Scope is(ctx, std::to_string(i));
            ReadComponent((*v)[i], node, ctx);
        }
    }
    if (auto v = d.find("children"); v != d.end()) {
        LoadContext::Scope s(ctx, "children");
        if (!v->is_array()) ctx.Fail("an array of nodes", *v);
        for (std::size_t i = 0; i < v->size(); ++i) {
            LoadContext::Scope is(ctx, std::to_string(i));
            // The child's description lies in the same document, so docPtr is passed on unchanged
            // for its alias.
            node.AdoptChild(BuildNodeTree(docPtr, (*v)[i], ctx, depth + 1));
        }
    }
}

// Builds one node and everything below it, detached and owned by the caller. It recurses in two
// ways: into a template's own document for the base node, and through ApplyNodeKeys for the
// children. References are only collected in ctx.fixups, so the caller must run them once the tree
// is complete. Errors leave as exceptions, and the partly built nodes are freed by their
// unique_ptrs.
std::unique_ptr<Node> BuildNodeTree(const std::shared_ptr<const json>& docPtr, const json& d,
                                    LoadContext& ctx, int depth) {
    // Both a child and a template step add one level. Starting from 0, depth 64 still builds and
    // 65 fails, so a template that names itself ends here instead of exhausting the stack.
    if (depth > ContentLimits::kMaxNodeDepth)
        ctx.FailMessage("nodes nested deeper than " + std::to_string(ContentLimits::kMaxNodeDepth) +
                        " levels (a template that includes itself?)");
    if (!d.is_object()) ctx.Fail("a node object", d);
    // The depth check does not bound width: ten templates that each use the next ten times stay
    // shallow but multiply quickly. A node with "template" counts twice, once here and once for
    // the template's root in the nested call.
    if (ctx.nodesBuilt && ++*ctx.nodesBuilt > ContentLimits::kMaxNodes)
        ctx.FailMessage("more than " + std::to_string(ContentLimits::kMaxNodes) +
                        " nodes in one build (templates that use each other many times?)");
    std::unique_ptr<Node> node;
    if (auto t = d.find("template"); t != d.end()) {
        LoadContext::Scope s(ctx, "template");
        if (!t->is_string()) ctx.Fail("a template file name", *t);
        std::string error;
        auto src = Content::LoadTemplate(t->get<std::string>(), &error);
        if (!src) ctx.FailMessage(error);
        // A context of its own makes errors inside the template name its file and a path from its
        // root. The scene and the node counter are shared, so the template counts towards the same
        // build.
        LoadContext inner;
        inner.file = src->file;
        inner.scene = ctx.scene;
        inner.nodesBuilt = ctx.nodesBuilt;
        node = BuildNodeTree(src->desc, *src->desc, inner, depth + 1);
        // The template's references may point at nodes not built yet, so they wait for the outer
        // build. They come before those of this node's own keys, which are read further down.
        for (auto& f : inner.fixups) ctx.fixups.push_back(std::move(f));
        // A copy of this node must rebuild the template and this node's own additions, so
        // it keeps this description rather than the template root's.
        node->source = std::make_shared<const NodeSource>(NodeSource{Alias(docPtr, d), ctx.file});
    } else {
        // Needed only without a template, whose root already brings a name.
        auto name = d.find("name");
        if (name == d.end()) ctx.FailMessage("a node needs \"name\"");
        node = std::make_unique<Node>();
        node->source = std::make_shared<const NodeSource>(NodeSource{Alias(docPtr, d), ctx.file});
    }
    // Runs after the template is built, so this node's own keys win over the template's.
    ApplyNodeKeys(docPtr, d, *node, ctx, depth);
    return node;
}

// Builds a tree under parent with fixups run before anything wakes.
Node* BuildUnder(const std::shared_ptr<const json>& docPtr, const json& d, const std::string& file,
                 Node* parent, std::string* error) {
    // The counter starts at zero for each call, so the node limit applies to one copy and not to
    // all copies made during play.
    LoadContext ctx;
    ctx.file = file;
    ctx.scene = parent->scene();
    int nodesBuilt = 0;
    ctx.nodesBuilt = &nodesBuilt;
    Node* raw = nullptr;
    try {
        std::unique_ptr<Node> node = BuildNodeTree(docPtr, d, ctx, 0);
        // The order matters. The tree is switched off before it is attached, since an active
        // parent would otherwise wake behaviours whose references are still empty. It is attached
        // before the fixups, which may look up nodes in the scene around it. The wanted flag comes
        // back last, so a description with "active": false stays off.
        const bool wanted = node->activeSelf();
        node->SetActive(false);
        raw = parent->AdoptChild(std::move(node));
        ctx.RunFixups();
        raw->SetActive(wanted);
        return raw;
    } catch (const ContentError& e) {
        // ContentError already carries the file and JSON path; the library's exceptions below do
        // not know the file, so it is put in front there.
        if (error) *error = e.what();
    } catch (const json::exception& e) {
        if (error) *error = file + ": " + e.what();
    }
    // Once adopted, the tree belongs to the parent, so a failing fixup has to remove it here. If
    // the failure came earlier, raw is still null and the unique_ptr has freed the nodes.
    if (raw) Engine::Get().Destroy(raw);
    return nullptr;
}
}  // namespace

// --- scenes ------------------------------------------------------------------------------

namespace SceneLoader {
// Builds all nodes of docPtr, which must not be null, into a new scene. On a content or JSON error
// the half-built scene is unloaded, null is returned and the active scene is left as it was.
Scene* BuildScene(Engine& engine, std::shared_ptr<const json> docPtr, const std::string& file,
                  std::string* error, bool activate) {
    // Declared outside the try so that the handlers can unload it; null there means the failure
    // came before the scene was created.
    Scene* scene = nullptr;
    const json& doc = *docPtr;
    try {
        LoadContext ctx;
        ctx.file = file;
        int nodesBuilt = 0;
        ctx.nodesBuilt = &nodesBuilt;
        // Repeats the depth check of ParseText, because a caller can pass a document that was put
        // together in memory.
        if (Content::DeeperThan(doc, ContentLimits::kMaxJsonDepth))
            ctx.FailMessage("arrays and objects nested deeper than " +
                            std::to_string(ContentLimits::kMaxJsonDepth) + " levels");
        if (!doc.is_object()) ctx.Fail("a scene object {\"name\", \"nodes\"}", doc);
        for (auto it = doc.begin(); it != doc.end(); ++it)
            if (it.key() != "name" && it.key() != "nodes" && it.key() != "layers")
                ctx.FailMessage("unknown scene key '" + it.key() + "'");
        std::string name = file;
        if (auto n = doc.find("name"); n != doc.end()) {
            LoadContext::Scope s(ctx, "name");
            fieldio::Read(*n, name, ctx);
        }
        if (auto l = doc.find("layers"); l != doc.end()) {
            LoadContext::Scope s(ctx, "layers");
            std::vector<std::string> names;
            fieldio::Read(*l, names, ctx);
            // Called for its effect alone: the listed names are looked up in list order before any
            // node mentions one, so the order of the nodes does not decide it.
            for (auto& n : names) Layers::FromName(n);
        }
        auto nodes = doc.find("nodes");
        if (nodes == doc.end() || !nodes->is_array())
            ctx.FailMessage("a scene needs \"nodes\" (an array)");
        // Created only after the top-level keys have passed, so a file with a wrong outline fails
        // without leaving a scene to clean up.
        scene = &engine.CreateScene(name);
        ctx.scene = scene;
        // Nodes keep descriptions of themselves for copying: they share the parsed file.
        const json& docNodes = *nodes;
        LoadContext::Scope s(ctx, "nodes");
        for (std::size_t i = 0; i < docNodes.size(); ++i) {
            LoadContext::Scope is(ctx, std::to_string(i));
            scene->Root()->AdoptChild(BuildNodeTree(docPtr, docNodes[i], ctx, 0));
        }
        // Waits for the last top-level node, so that the first one can refer to it. Activation
        // follows further down, when the references are in place.
        ctx.RunFixups();
    } catch (const ContentError& e) {
        if (error) *error = e.what();
        if (scene) engine.UnloadScene(scene);
        return nullptr;
    } catch (const json::exception& e) {
        if (error) *error = file + ": " + e.what();
        if (scene) engine.UnloadScene(scene);
        return nullptr;
    }
    // Reached on success only. With activate false the scene still becomes the active one, but the
    // caller has to call Activate() itself.
    engine.SetActiveScene(scene);
    if (activate) scene->Activate();
    return scene;
}

// Builds and wires a tree without attaching it to a parent; the caller owns the result. The scene
// serves to look up absolute paths and receives no nodes from here. Null with a message on
// failure.
std::unique_ptr<Node> BuildDetached(const NodeSource& source, Scene* scene, std::string* error) {
    LoadContext ctx;
    ctx.file = source.file;
    ctx.scene = scene;
    int nodesBuilt = 0;
    ctx.nodesBuilt = &nodesBuilt;
    try {
        std::unique_ptr<Node> trial = BuildNodeTree(source.desc, *source.desc, ctx, 0);
        ctx.RunFixups();
        return trial;
    } catch (const ContentError& e) {
        if (error) *error = e.what();
    } catch (const json::exception& e) {
        if (error) *error = source.file + ": " + e.what();
    }
    return nullptr;
}

std::string CheckTemplate(const NodeSource& source, Scene* scene) {
    std::string error;
    // The returned tree is dropped at once, since only the message matters: an empty string means
    // that the template builds.
    BuildDetached(source, scene, &error);
    return error;
}

Scene* LoadScene(Engine& engine, const std::string& relative, std::string* error, bool activate) {
    auto doc = Content::ParseFile(relative, error);
    if (!doc) return nullptr;
    return BuildScene(engine, std::move(doc), relative, error, activate);
}
}  // namespace SceneLoader

// --- instantiation -----------------------------------------------------------------------

namespace {
Node* DefaultParent(Node* parent) {
    if (parent) return parent;
    Scene* s = Engine::Get().ActiveScene();
    // Without an active scene the copy goes under the persistent scene's root, so the result is
    // never a missing parent.
    return s ? s->Root() : Engine::Get().PersistentScene().Root();
}
}  // namespace

Node* Instantiate(const Prefab& prefab, Node* parent) {
    // A description wins when both it and an original are set.
    if (prefab.source) {
        std::string error;
        Node* n = BuildUnder(prefab.source->desc, *prefab.source->desc, prefab.source->file,
                             DefaultParent(parent), &error);
        if (!n) Log::Error("Instantiate failed: " + error);
        return n;
    }
    // Get() gives null when there is no node to copy, which is then logged as an empty template.
    // The parent is passed on as it is, because the other overload fills in the default itself.
    if (Node* original = prefab.original.Get()) return Instantiate(original, parent);
    Log::Error("Instantiate: the template is empty");
    return nullptr;
}

Node* Instantiate(const Prefab& prefab, Node* parent, const glm::vec3& worldPos,
                  const glm::quat& worldRot) {
    Node* n = Instantiate(prefab, parent);
    if (n) {
        // The pose is in world space and is set after BuildUnder has attached and activated the
        // copy, so during activation the copy still has its authored pose. The scale stays as the
        // template has it.
        n->SetPosition(worldPos);
        n->SetRotation(worldRot);
    }
    return n;
}

Node* Instantiate(const Node* original, Node* parent) {
    if (!original) {
        Log::Error("Instantiate: the original is gone");
        return nullptr;
    }
    // BuildNodeTree gives each node its source; a node made directly in code has none, and so
    // nothing to rebuild from.
    if (!original->source) {
        Log::Error("Instantiate: '" + original->name +
                   "' was not built from content and cannot be copied");
        return nullptr;
    }
    std::string error;
    const NodeSource& src = *original->source;
    // Rebuilds from the description, so what changed below the original during play is not carried
    // over: children come back as authored.
    Node* n = BuildUnder(src.desc, *src.desc, src.file, DefaultParent(parent), &error);
    if (!n) {
        Log::Error("Instantiate failed: " + error);
        return nullptr;
    }
    n->name = original->name;
    // Local values are copied, not world ones, so under another parent the copy keeps its offset:
    // (1, 0, 0) under an unrotated, unscaled parent at (5, 0, 0) ends up at (6, 0, 0).
    n->SetLocalPosition(original->localPosition());
    n->SetLocalRotation(original->localRotation());
    n->SetLocalScale(original->localScale());
    n->mesh = original->mesh;
    // Replaces the authored flag that BuildUnder restored: an original switched off during play
    // gives a copy that is off, even if its description says active.
    n->SetActive(original->activeSelf());
    return n;
}
