/*
 * Turns parsed JSON into live node trees: whole scenes, templates kept in a cache, and copies of
 * existing nodes. Building goes in two phases. BuildNodeTree and ApplyNodeKeys first create nodes
 * and read component fields, while references to other nodes are queued as fixups in the
 * LoadContext. The fixups run once the tree hangs in its scene, and only then is it switched on.
 * Bad content throws ContentError from any depth, and BuildScene and BuildUnder catch it, discard
 * what was built and hand back null with a message. Scene, Instantiate and prefab paths all meet
 * in BuildNodeTree.
 */
#include "engine/SceneLoader.h"

#include <cxxabi.h>

#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/EventList.h"
#include "engine/FieldsImpl.h"
#include "engine/Layers.h"
#include "engine/LoadContext.h"
#include "engine/Log.h"
#include "engine/Prefab.h"
#include "engine/Registry.h"

using nlohmann::json;

// --- LoadContext -----------------------------------------------------------------------------

std::string LoadContext::JsonPath() const {
    // Scope objects push and pop the parts of this path while reading, so nodes, 3, mesh gives
    // "/nodes/3/mesh" and the top of the file gives "/".
    if (path.empty()) return "/";
    std::string out;
    for (const auto& p : path) out += "/" + p;
    return out;
}

// Gives the "found ..." half of an error message. Text over 60 characters is cut to 57 plus three
// dots, so a wrongly placed large object still yields at most 60 characters of JSON.
std::string LoadContext::Describe(const json& value) {
    std::string text = value.dump();
    if (text.size() > 60) text = text.substr(0, 57) + "...";
    switch (value.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::object:
            return "an object " + text;
        case json::value_t::array:
            return "an array " + text;
        case json::value_t::string:
            return "the string " + text;
        case json::value_t::boolean:
            return "the boolean " + text;
        default:
            return "the number " + text;
    }
}

std::string LoadContext::TypeName(const std::type_info& type) {
    // The registered component name is preferred because it is what authors write in "type"; the
    // demangled C++ name is for types that are not registered components.
    if (const ComponentType* t = ComponentRegistry::Find(std::type_index(type))) return t->name;
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string out = status == 0 && demangled ? demangled : type.name();
    // __cxa_demangle allocates its result with malloc, so it must go back through free once
    // copied; free accepts the null of a failed call.
    std::free(demangled);
    return out;
}

// Does not return: it throws, and readers rely on that by using the value straight after their
// check without another branch.
void LoadContext::Fail(const std::string& expected, const json& found) const {
    throw ContentError(file + ": at " + JsonPath() + ": expected " + expected + ", found " +
                       Describe(found));
}

void LoadContext::FailMessage(const std::string& message) const {
    throw ContentError(file + ": at " + JsonPath() + ": " + message);
}

// A leading '/' searches the whole scene, anything else starts at the holder, the node whose
// component is being read. Without a scene or holder to start from, the result is null, which
// ReadNodePath reports as a missing node.
Node* LoadContext::ResolveNode(Scene* scene, Node* holder, const std::string& nodePath) {
    if (!nodePath.empty() && nodePath.front() == '/')
        return scene ? scene->Find(nodePath) : nullptr;
    return holder ? holder->Find(nodePath) : nullptr;
}

void LoadContext::RunFixups() {
    // Fixups run in the order they were queued, and later ones may use what earlier ones set. A
    // fixup that throws ends the load, so those after it do not run.
    for (std::size_t i = 0; i < fixups.size(); ++i) fixups[i]();
    fixups.clear();
}

// --- field readers that need the loader --------------------------------------------------

namespace fieldio {
// Accepts exactly #rrggbb or #rrggbbaa, in either letter case. "#ff8000" gives r = 255/255 = 1, g
// = 128/255, about 0.502, b = 0 and a = 1. On false, out may already hold some channels, so
// callers must not use it.
bool ParseHexColor(const std::string& text, glm::vec4& out) {
    if (text.empty() || text[0] != '#' || (text.size() != 7 && text.size() != 9)) return false;
    auto hex = [&](std::size_t i, float& c) {
        unsigned v = 0;
        for (std::size_t k = i; k < i + 2; ++k) {
            const char ch = text[k];
            // Shifts the first digit up one hex place: "80" becomes 8, then 8 * 16 + 0 = 128.
            v *= 16;
            if (ch >= '0' && ch <= '9')
                v += static_cast<unsigned>(ch - '0');
            else if (ch >= 'a' && ch <= 'f')
                v += static_cast<unsigned>(ch - 'a' + 10);
            else if (ch >= 'A' && ch <= 'F')
                v += static_cast<unsigned>(ch - 'A' + 10);
            else
                return false;
        }
        c = static_cast<float>(v) / 255.0f;
        return true;
    };
    // Set before the digits are read, so the six-digit form is opaque and the eight-digit form
    // overwrites it.
    out.a = 1.0f;
    return hex(1, out.r) && hex(3, out.g) && hex(5, out.b) && (text.size() == 7 || hex(7, out.a));
}

// Checks the type at once but looks the node up in a fixup, since the path may name a node further
// down the file that does not exist yet. take receives the node and returns an empty string to
// accept it or a message to refuse it. A JSON null calls take immediately with no node, and its
// answer is ignored.
void ReadNodePath(const json& j, LoadContext& ctx,
                  std::function<std::string(Node*, const std::string&)> take) {
    if (j.is_null()) {
        take(nullptr, std::string());
        return;
    }
    if (!j.is_string()) ctx.Fail("a node path", j);
    Scene* scene = ctx.scene;
    Node* holder = ctx.holder;
    // Copied by value because the context's path moves on as reading continues, and the context of
    // a nested template is gone by the time its fixups run.
    const std::string at = ctx.JsonPath(), file = ctx.file, p = j.get<std::string>();
    ctx.fixups.push_back([=, take = std::move(take)] {
        Node* n = LoadContext::ResolveNode(scene, holder, p);
        if (!n) throw ContentError(file + ": at " + at + ": no node at path '" + p + "'");
        if (std::string wrong = take(n, p); !wrong.empty())
            throw ContentError(file + ": at " + at + ": " + wrong);
    });
}

void ReadNodeRef(const json& j, Handle<Node>& out, LoadContext& ctx) {
    // Holds a reference to out until the fixups run, so the field that is read into must not move
    // or be destroyed before then.
    ReadNodePath(j, ctx, [&out](Node* n, const std::string&) {
        out = n;
        return std::string();
    });
}

// Four forms are accepted: null empties the prefab, an object is an inline template, a string
// ending in .json is a template file loaded now, and another string is the path of a node in the
// scene, resolved later by a fixup.
void ReadPrefab(const json& j, Prefab& out, LoadContext& ctx) {
    if (j.is_null()) {
        out = {};
        return;
    }
    if (j.is_object()) {
        // Inline templates are kept by value: the copy outlives the file being read.
        out.source = std::make_shared<NodeSource>(NodeSource{std::make_shared<json>(j), ctx.file});
        return;
    }
    if (!j.is_string()) ctx.Fail("a template file name, an inline node or a node path", j);
    const std::string text = j.get<std::string>();
    // The length test means that the bare text ".json" is not a file name and is read as a node
    // path.
    if (text.size() > 5 && text.ends_with(".json")) {
        std::string error;
        out.source = Content::LoadTemplate(text, &error);
        if (!out.source) ctx.FailMessage(error);
        return;
    }
    ReadNodeRef(j, out.original, ctx);
}

MethodArg ReadArg(const json& j, LoadContext& ctx) {
    if (j.is_null()) return std::monostate{};
    if (j.is_boolean()) return j.get<bool>();
    // Must come before the general number test, which is true for integers as well: 3 arrives as
    // an int, 3.0 as a float.
    if (j.is_number_integer()) return j.get<int>();
    if (j.is_number()) return j.get<float>();
    if (j.is_string()) return j.get<std::string>();
    ctx.Fail("a call argument (bool, number or string)", j);
}

// Each call queues two fixups, one that fills in its target and one that checks the target has the
// method. A misspelt method is thus reported at load rather than being silently skipped by Invoke.
void ReadEventList(const json& j, EventList& out, LoadContext& ctx) {
    if (!j.is_array()) ctx.Fail("an array of calls {\"target\", \"method\", \"arg\"}", j);
    out.calls.clear();
    // Sized in full up front because the fixups below keep pointers into the elements; growing the
    // vector call by call would move them.
    out.calls.resize(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
        LoadContext::Scope s(ctx, std::to_string(i));
        const json& c = j[i];
        if (!c.is_object()) ctx.Fail("a call {\"target\", \"method\", \"arg\"}", c);
        for (auto it = c.begin(); it != c.end(); ++it)
            if (it.key() != "target" && it.key() != "method" && it.key() != "arg" &&
                it.key() != "component")
                ctx.FailMessage("unknown field '" + it.key() + "' of a call");
        auto m = c.find("method");
        if (m == c.end() || !m->is_string()) ctx.FailMessage("a call needs \"method\" (a string)");
        out.calls[i].method = m->get<std::string>();
        if (auto comp = c.find("component"); comp != c.end()) {
            LoadContext::Scope cs(ctx, "component");
            Read(*comp, out.calls[i].component, ctx);
        }
        if (auto a = c.find("arg"); a != c.end()) {
            LoadContext::Scope as(ctx, "arg");
            out.calls[i].arg = ReadArg(*a, ctx);
        }
        LoadContext::Scope ts(ctx, "target");
        auto t = c.find("target");
        // A call without "target" is read as the path ".", looked up from the holder like any
        // other relative path.
        ReadNodeRef(t == c.end() ? json(".") : *t, out.calls[i].target, ctx);
        // Check the method exists once the target is known.
        EventList::Call* call = &out.calls[i];
        const std::string at = ctx.JsonPath(), file = ctx.file;
        // Queued after the fixup of ReadNodeRef, so the target is already set when this runs. A
        // null target has no behaviours to search and fails here too, shown as '?'.
        ctx.fixups.push_back([call, at, file] {
            Node* n = call->target.Get();
            for (std::size_t k = 0; n && k < n->behaviourCount(); ++k) {
                const Behaviour* b = n->GetBehaviour(k);
                if (b->Type() && b->Type()->FindMethod(call->method) &&
                    (call->component.empty() || b->TypeName() == call->component))
                    return;
            }
            throw ContentError(file + ": at " + at + ": no behaviour on '" + (n ? n->Path() : "?") +
                               "' has the operation '" + call->method + "'");
        });
    }
}
}  // namespace fieldio

// Runs the authored calls in order, then the listeners added in code. A call whose target is gone
// is skipped. Within a target, the first behaviour that is not being destroyed, matches the
// component name if one is given, and has the method takes the call; later behaviours do not get
// it.
void EventList::Invoke() const {
    // Calls and listeners may change this list (a listener removing all); iterate copies.
    const std::size_t callCount = calls.size();
    // The count taken beforehand keeps calls appended during the run from being run in it, and the
    // second test ends the loop if the list became shorter.
    for (std::size_t i = 0; i < callCount && i < calls.size(); ++i) {
        const Call& c = calls[i];
        Node* n = c.target.Get();
        if (!n) continue;
        for (std::size_t k = 0; k < n->behaviourCount(); ++k) {
            Behaviour* b = n->GetBehaviour(k);
            if (b->IsDestroying() || !b->Type()) continue;
            if (!c.component.empty() && b->TypeName() != c.component) continue;
            if (const MethodInfo* m = b->Type()->FindMethod(c.method)) {
                m->call(*b, c.arg);
                break;
            }
        }
    }
    if (listeners.empty()) return;
    auto copy = listeners;
    for (auto& l : copy) l();
}

// --- content files -----------------------------------------------------------------------

namespace {
// A static inside a function is created on first use, so the root, mutex and cache work even when
// called while other files' globals are still being initialised.
std::string& rootDir() {
    static std::string root = "content";
    return root;
}
std::mutex& cacheMutex() {
    static std::mutex m;
    return m;
}
std::map<std::string, std::shared_ptr<const NodeSource>>& templateCache() {
    static std::map<std::string, std::shared_ptr<const NodeSource>> cache;
    return cache;
}
}  // namespace

namespace Content {
void SetRoot(std::string dir) {
    rootDir() = std::move(dir);
    // The cache is keyed by relative path, so entries from the old root would otherwise be
    // returned for files of the new one.
    ClearTemplateCache();
}
const std::string& Root() {
    return rootDir();
}
std::string PathOf(const std::string& relative) {
    // A path starting with '/' bypasses the root; "templates/Car.json" becomes
    // "content/templates/Car.json" under the default root.
    if (!relative.empty() && relative.front() == '/') return relative;
    return rootDir() + "/" + relative;
}

std::shared_ptr<const json> ParseFile(const std::string& relative, std::string* error) {
    std::ifstream in(PathOf(relative), std::ios::binary);
    if (!in) {
        if (error) *error = relative + ": cannot be read (looked in " + PathOf(relative) + ")";
        return nullptr;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    try {
        return std::make_shared<const json>(json::parse(ss.str()));
    } catch (const json::parse_error& e) {
        if (error) *error = relative + ": not valid JSON (" + e.what() + ")";
        return nullptr;
    }
}

// The lock covers only the map, not the reading and parsing. Two threads may therefore parse the
// same file at once; the later result replaces the earlier in the cache, and both stay valid for
// whoever holds them. Failures are not cached, so the next call tries the file again.
std::shared_ptr<const NodeSource> LoadTemplate(const std::string& relative, std::string* error) {
    {
        std::lock_guard lock(cacheMutex());
        auto it = templateCache().find(relative);
        if (it != templateCache().end()) return it->second;
    }
    auto doc = ParseFile(relative, error);
    if (!doc) return nullptr;
    if (!doc->is_object()) {
        if (error)
            *error =
                relative + ": at /: expected a node object, found " + LoadContext::Describe(*doc);
        return nullptr;
    }
    auto src = std::make_shared<const NodeSource>(NodeSource{doc, relative});
    std::lock_guard lock(cacheMutex());
    templateCache()[relative] = src;
    return src;
}

void ClearTemplateCache() {
    // Only drops the cache's own references: nodes and prefabs that share a NodeSource keep its
    // JSON alive.
    std::lock_guard lock(cacheMutex());
    templateCache().clear();
}
}  // namespace Content

// --- building nodes ----------------------------------------------------------------------

namespace {
// Uses the aliasing constructor of shared_ptr: the result points at sub but shares ownership of
// the whole document. sub must lie inside *doc, or the pointer could outlive what it points at.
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
    ctx.Fail("a shape (box, roundedbox, cylinder, cone, sphere, torus, capsule, plane, quad)", j);
}

void ReadComponent(const json& c, Node& node, LoadContext& ctx) {
    if (!c.is_object()) ctx.Fail("a component object with \"type\"", c);
    auto t = c.find("type");
    if (t == c.end() || !t->is_string()) ctx.FailMessage("a component needs \"type\" (a string)");
    const std::string typeName = t->get<std::string>();
    const ComponentType* type = ComponentRegistry::Find(typeName);
    if (!type) ctx.FailMessage("unknown component type '" + typeName + "'");
    // All keys are checked before the component is added, so a misspelt field is reported by its
    // name and not as a missing one. "type" and "enabled" belong to the loader and are not fields
    // of the type.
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
    Node* previousHolder = ctx.holder;
    // Relative node paths in the fields start from this node, so it is the holder while they are
    // read, and the previous holder is put back afterwards.
    ctx.holder = &node;
    // Follows the order of the type's field list, not the order in the file. An absent optional
    // field keeps the value the new component gave it.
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

std::unique_ptr<Node> BuildNodeTree(const std::shared_ptr<const json>& docPtr, const json& d,
                                    LoadContext& ctx, int depth);

// Applies only the keys that are present, which is how a node overrides its template: whatever it
// leaves out stays as the template built it. Components and children are appended, not replaced.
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
            node.layer = Layers::FromName(v->get<std::string>());
            // A negative number means the name is unknown and no layer is free to give it.
            if (node.layer < 0) ctx.FailMessage("all 32 render layers are taken");
        } else if (v->is_number_integer() && v->get<int>() >= 0 && v->get<int>() < 32) {
            node.layer = v->get<int>();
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
        if (v->is_number())
            sc = glm::vec3(v->get<float>());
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
        node.SetActive(a);
    }
    if (auto v = d.find("components"); v != d.end()) {
        LoadContext::Scope s(ctx, "components");
        if (!v->is_array()) ctx.Fail("an array of components", *v);
        for (std::size_t i = 0; i < v->size(); ++i) {
            LoadContext::Scope is(ctx, std::to_string(i));
            ReadComponent((*v)[i], node, ctx);
        }
    }
    if (auto v = d.find("children"); v != d.end()) {
        LoadContext::Scope s(ctx, "children");
        if (!v->is_array()) ctx.Fail("an array of nodes", *v);
        for (std::size_t i = 0; i < v->size(); ++i) {
            LoadContext::Scope is(ctx, std::to_string(i));
            node.AdoptChild(BuildNodeTree(docPtr, (*v)[i], ctx, depth + 1));
        }
    }
}

std::unique_ptr<Node> BuildNodeTree(const std::shared_ptr<const json>& docPtr, const json& d,
                                    LoadContext& ctx, int depth) {
    // Both children and template inclusions add to the depth, so a template that includes itself
    // stops here with a message instead of overflowing the stack. Depths 0 to 64 pass.
    if (depth > 64)
        ctx.FailMessage("nodes nested deeper than 64 levels (a template that includes itself?)");
    if (!d.is_object()) ctx.Fail("a node object", d);
    std::unique_ptr<Node> node;
    if (auto t = d.find("template"); t != d.end()) {
        LoadContext::Scope s(ctx, "template");
        if (!t->is_string()) ctx.Fail("a template file name", *t);
        std::string error;
        auto src = Content::LoadTemplate(t->get<std::string>(), &error);
        if (!src) ctx.FailMessage(error);
        // The template gets a context of its own so that errors name its file and a path within
        // it, not the file that includes it. The scene is shared because '/' paths search the
        // scene the node ends up in.
        LoadContext inner;
        inner.file = src->file;
        inner.scene = ctx.scene;
        node = BuildNodeTree(src->desc, *src->desc, inner, depth + 1);
        // Moved outward to run with the including tree's fixups, as the template's nodes are not
        // in the scene yet. They come before those queued by this node's own keys.
        for (auto& f : inner.fixups) ctx.fixups.push_back(std::move(f));
    } else {
        auto name = d.find("name");
        // Only nodes without a template need a name, since a template root brings one.
        if (name == d.end()) ctx.FailMessage("a node needs \"name\"");
        node = std::make_unique<Node>();
        // Remembers the part of the file that made this node, so Instantiate can build it again
        // later.
        node->source = std::make_shared<const NodeSource>(NodeSource{Alias(docPtr, d), ctx.file});
    }
    ApplyNodeKeys(docPtr, d, *node, ctx, depth);
    return node;
}

// Builds a tree under parent with fixups run before anything wakes.
Node* BuildUnder(const std::shared_ptr<const json>& docPtr, const json& d, const std::string& file,
                 Node* parent, std::string* error) {
    LoadContext ctx;
    ctx.file = file;
    ctx.scene = parent->scene();
    Node* raw = nullptr;
    try {
        std::unique_ptr<Node> node = BuildNodeTree(docPtr, d, ctx, 0);
        const bool wanted = node->activeSelf();
        // Off while it is adopted, so that an active parent does not wake it with references still
        // unset. The state it asked for is restored after the fixups.
        node->SetActive(false);
        raw = parent->AdoptChild(std::move(node));
        ctx.RunFixups();
        raw->SetActive(wanted);
        return raw;
    } catch (const ContentError& e) {
        if (error) *error = e.what();
    } catch (const json::exception& e) {
        if (error) *error = file + ": " + e.what();
    }
    // raw is set only once the parent owns the tree. A failure before that is cleaned up by the
    // unique_ptr; after it, the engine has to destroy the node.
    if (raw) Engine::Get().Destroy(raw);
    return nullptr;
}
}  // namespace

namespace SceneLoader {
Scene* BuildScene(Engine& engine, const json& doc, const std::string& file, std::string* error,
                  bool activate) {
    Scene* scene = nullptr;
    try {
        LoadContext ctx;
        ctx.file = file;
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
            // Looked up before any node is built, so a new name takes its layer here, in list
            // order, rather than at its first use by a node.
            for (auto& n : names) Layers::FromName(n);
        }
        auto nodes = doc.find("nodes");
        if (nodes == doc.end() || !nodes->is_array())
            ctx.FailMessage("a scene needs \"nodes\" (an array)");
        // Created only after the top-level checks, so those failures leave nothing to unload; from
        // here on the catch blocks unload it.
        scene = &engine.CreateScene(name);
        ctx.scene = scene;
        // Nodes keep descriptions of themselves for copying; share one copy of the file.
        auto docPtr = std::make_shared<const json>(doc);
        // Nodes must be read from the copy, not from doc: their sources point into docPtr, and the
        // caller's document may be gone long before them.
        const json& docNodes = (*docPtr)["nodes"];
        LoadContext::Scope s(ctx, "nodes");
        for (std::size_t i = 0; i < docNodes.size(); ++i) {
            LoadContext::Scope is(ctx, std::to_string(i));
            scene->Root()->AdoptChild(BuildNodeTree(docPtr, docNodes[i], ctx, 0));
        }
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
    // Made active before its nodes wake, so an Instantiate without a parent during waking lands
    // under this scene's root. It happens with activate false too, but not after a failed load.
    engine.SetActiveScene(scene);
    if (activate) scene->Activate();
    return scene;
}

Scene* LoadScene(Engine& engine, const std::string& relative, std::string* error, bool activate) {
    auto doc = Content::ParseFile(relative, error);
    if (!doc) return nullptr;
    return BuildScene(engine, *doc, relative, error, activate);
}
}  // namespace SceneLoader

// --- instantiation -----------------------------------------------------------------------

namespace {
// Falls back from the given parent to the root of the active scene, then to the persistent scene,
// so there is a parent to build under even before a scene is loaded.
Node* DefaultParent(Node* parent) {
    if (parent) return parent;
    Scene* s = Engine::Get().ActiveScene();
    return s ? s->Root() : Engine::Get().PersistentScene().Root();
}
}  // namespace

// A template source wins over a reference to a scene node. Failures are logged and give null, so
// callers must check the result.
Node* Instantiate(const Prefab& prefab, Node* parent) {
    if (prefab.source) {
        std::string error;
        Node* n = BuildUnder(prefab.source->desc, *prefab.source->desc, prefab.source->file,
                             DefaultParent(parent), &error);
        if (!n) Log::Error("Instantiate failed: " + error);
        return n;
    }
    if (Node* original = prefab.original.Get()) return Instantiate(original, parent);
    Log::Error("Instantiate: the template is empty");
    return nullptr;
}

Node* Instantiate(const Prefab& prefab, Node* parent, const glm::vec3& worldPos,
                  const glm::quat& worldRot) {
    Node* n = Instantiate(prefab, parent);
    if (n) {
        // Placement is in world space, replacing the local one the template gave under its parent;
        // the scale stays as authored.
        n->SetPosition(worldPos);
        n->SetRotation(worldRot);
    }
    return n;
}

// Rebuilds the node from its stored description, then copies name, local transform, mesh and
// active state from the live original. Component fields come from the content, so values changed
// while running are not carried over.
Node* Instantiate(const Node* original, Node* parent) {
    if (!original) {
        Log::Error("Instantiate: the original is gone");
        return nullptr;
    }
    if (!original->source) {
        Log::Error("Instantiate: '" + original->name +
                   "' was not built from content and cannot be copied");
        return nullptr;
    }
    std::string error;
    const NodeSource& src = *original->source;
    Node* n = BuildUnder(src.desc, *src.desc, src.file, DefaultParent(parent), &error);
    if (!n) {
        Log::Error("Instantiate failed: " + error);
        return nullptr;
    }
    n->name = original->name;
    n->SetLocalPosition(original->localPosition());
    n->SetLocalRotation(original->localRotation());
    n->SetLocalScale(original->localScale());
    n->mesh = original->mesh;
    n->SetActive(original->activeSelf());
    return n;
}
