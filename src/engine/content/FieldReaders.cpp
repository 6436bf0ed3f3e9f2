// Readers of the field kinds that need the loader: colours, node paths, templates, event lists.
#include <cfloat>
#include <climits>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/content/FieldsImpl.h"
#include "engine/content/LoadContext.h"
#include "engine/content/Prefab.h"
#include "engine/content/SceneLoader.h"
#include "engine/core/EventList.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"

using nlohmann::json;

namespace fieldio {
// "#ff8000" gives 1, 128/255 (about 0.502), 0 and alpha 1. On false, out may already be partly
// written, so callers must not use it.
bool ParseHexColor(const std::string& text, glm::vec4& out) {
    if (text.empty() || text[0] != '#' || (text.size() != 7 && text.size() != 9)) return false;
    // Reads two digits from i: "80" is 8 * 16 + 0 = 128.
    auto hex = [&](std::size_t i, float& c) {
        unsigned v = 0;
        for (std::size_t k = i; k < i + 2; ++k) {
            const char ch = text[k];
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
    out.a = 1.0f;
    return hex(1, out.r) && hex(3, out.g) && hex(5, out.b) && (text.size() == 7 || hex(7, out.a));
}

// Works in two steps: the JSON is checked now, but the path is resolved in a fixup, since the node
// it names may not have been built yet.
void ReadNodePath(const json& j, LoadContext& ctx,
                  std::function<std::string(Node*, const std::string&)> take) {
    if (j.is_null()) {
        // The result is dropped here, so a take that wants to refuse null cannot do it by
        // returning a message.
        take(nullptr, std::string());
        return;
    }
    if (!j.is_string()) ctx.Fail("a node path", j);
    Scene* scene = ctx.scene;
    Node* holder = ctx.holder;
    // Copied now because the context moves on to other fields before the fixup runs, and the
    // message must still name this place.
    const std::string at = ctx.JsonPath(), file = ctx.file, p = j.get<std::string>();
    ctx.fixups.push_back([=, take = std::move(take)] {
        Node* n = LoadContext::ResolveNode(scene, holder, p);
        if (!n) throw ContentError(file + ": at " + at + ": no node at path '" + p + "'");
        if (std::string wrong = take(n, p); !wrong.empty())
            throw ContentError(file + ": at " + at + ": " + wrong);
    });
}

// The fixup writes through a reference to out, so the field must stay at its address until the
// fixups have run.
void ReadNodeRef(const json& j, Handle<Node>& out, LoadContext& ctx) {
    ReadNodePath(j, ctx, [&out](Node* n, const std::string&) {
        out = n;
        return std::string();
    });
}

namespace {
// The template is built once on trial when the tree that names it is complete, so a fault in
// it (or in a controller or timeline it names) stops the load instead of a later copy.
void CheckWhenBuilt(const std::shared_ptr<const NodeSource>& source, const std::string& claim,
                    LoadContext& ctx) {
    // Inline templates come with an empty claim and are tried each time they are read. For files
    // the claim is taken before the build, which is what stops a template naming itself from being
    // tried without end.
    if (!claim.empty() && !Content::ClaimTemplateCheck(claim)) return;
    Scene* scene = ctx.scene;
    const std::string at = ctx.JsonPath(), file = ctx.file;
    ctx.fixups.push_back([=] {
        std::string wrong = SceneLoader::CheckTemplate(*source, scene);
        if (wrong.empty()) return;
        // Without this a failed template would count as checked, and the next load naming it would
        // skip the trial.
        if (!claim.empty()) Content::ForgetTemplateCheck(claim);
        throw ContentError(file + ": at " + at + ": the template cannot be built: " + wrong);
    });
}
}  // namespace

// Null clears the prefab, an object is an inline template, a string ending in ".json" is a
// template file, and another string is the path of a node, stored in original.
void ReadPrefab(const json& j, Prefab& out, LoadContext& ctx) {
    if (j.is_null()) {
        out = {};
        return;
    }
    if (j.is_object()) {
        // Inline templates are kept by value: the copy outlives the file being read.
        out.source = std::make_shared<NodeSource>(NodeSource{std::make_shared<json>(j), ctx.file});
        CheckWhenBuilt(out.source, std::string(), ctx);
        return;
    }
    if (!j.is_string()) ctx.Fail("a template file name, an inline node or a node path", j);
    const std::string text = j.get<std::string>();
    // The length test needs a name before the ending, so ".json" alone is taken as a node path.
    if (text.size() > 5 && text.ends_with(".json")) {
        std::string error;
        out.source = Content::LoadTemplate(text, &error);
        if (!out.source) ctx.FailMessage(error);
        CheckWhenBuilt(out.source, text, ctx);
        return;
    }
    ReadNodeRef(j, out.original, ctx);
}

float ReadFiniteFloat(const json& j, LoadContext& ctx) {
    if (!j.is_number()) ctx.Fail("a number", j);
    const double v = j.get<double>();
    // Tested as a double, before narrowing: afterwards 1e39 could no longer be told from infinity.
    if (!std::isfinite(v) || std::fabs(v) > static_cast<double>(FLT_MAX))
        ctx.Fail("a number within +-3.4e38", j);
    return static_cast<float>(v);
}

// Only a whole float is rewritten in arg. A bool for an int, an int for a float or 0 and 1 for a
// bool are accepted but stay as they are, and ArgAs converts them at the call.
std::string FitArg(MethodArg& arg, ArgKind kind) {
    // An argument left out suits any kind; ArgAs then supplies the zero value or an empty string.
    if (std::holds_alternative<std::monostate>(arg)) return {};
    switch (kind) {
        case ArgKind::None:
            return "takes no argument";
        case ArgKind::Bool:
            if (std::holds_alternative<bool>(arg)) return {};
            if (auto* i = std::get_if<int>(&arg); i && (*i == 0 || *i == 1)) return {};
            return "takes true or false";
        case ArgKind::Int:
            if (std::holds_alternative<int>(arg) || std::holds_alternative<bool>(arg)) return {};
            if (auto* f = std::get_if<float>(&arg)) {
                const double v = static_cast<double>(*f);
                // 3.0 passes and becomes 3, while 2.5 is refused. The limits are compared as
                // doubles because a float cannot hold INT_MAX exactly.
                if (v == std::trunc(v) && v >= static_cast<double>(INT_MIN) &&
                    v <= static_cast<double>(INT_MAX)) {
                    arg = static_cast<int>(v);
                    return {};
                }
                return "takes a whole number from " + std::to_string(INT_MIN) + " to " +
                       std::to_string(INT_MAX);
            }
            return "takes a whole number";
        case ArgKind::Float:
            if (std::holds_alternative<float>(arg) || std::holds_alternative<int>(arg)) return {};
            return "takes a number";
        case ArgKind::String:
            if (std::holds_alternative<std::string>(arg)) return {};
            return "takes a string";
    }
    return {};
}

// The integer test must come before the general number test, which is also true for integers: 3 is
// kept as an int and 3.0 as a float.
MethodArg ReadArg(const json& j, LoadContext& ctx) {
    if (j.is_null()) return std::monostate{};
    if (j.is_boolean()) return j.get<bool>();
    if (j.is_number_integer()) return ReadWhole<int>(j, ctx);
    if (j.is_number()) return ReadFiniteFloat(j, ctx);
    if (j.is_string()) return j.get<std::string>();
    ctx.Fail("a call argument (bool, number or string)", j);
}

void ReadEventList(const json& j, EventList& out, LoadContext& ctx) {
    if (!j.is_array()) ctx.Fail("an array of calls {\"target\", \"method\", \"arg\"}", j);
    out.calls.clear();
    // Sized once, before the loop: the fixups keep the addresses of these calls, and growing the
    // vector later would leave them dangling.
    out.calls.resize(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
        LoadContext::Scope s(ctx, std::to_string(i));
        const json& c = j[i];
        if (!c.is_object()) ctx.Fail("a call {\"target\", \"method\", \"arg\"}", c);
        // Each key is checked first, so a misspelt "args" fails the load instead of leaving the
        // call without its argument.
        for (auto it = c.begin(); it != c.end(); ++it)
            if (it.key() != "target" && it.key() != "method" && it.key() != "arg" &&
                it.key() != "component")
                ctx.FailMessage("unknown field '" + it.key() + "' of a call");
        auto m = c.find("method");
        if (m == c.end() || !m->is_string()) ctx.FailMessage("a call needs \"method\" (a string)");
        out.calls[i].method = m->get<std::string>();
        // Optional: it picks one behaviour type when several on the node offer the same operation.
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
        // Without a target the path "." is resolved, through the same fixup as an authored one.
        ReadNodeRef(t == c.end() ? json(".") : *t, out.calls[i].target, ctx);
        // Check the method exists once the target is known.
        EventList::Call* call = &out.calls[i];
        // Taken while the "target" scope is open, so later messages point at the target of this
        // call.
        const std::string at = ctx.JsonPath(), file = ctx.file;
        // Queued after the fixup of ReadNodeRef and dependent on fixups running in that order; run
        // earlier, it would find no target.
        ctx.fixups.push_back([call, at, file] {
            Node* n = call->target.Get();
            for (std::size_t k = 0; n && k < n->behaviourCount(); ++k) {
                const Behaviour* b = n->GetBehaviour(k);
                const MethodInfo* m = b->Type() ? b->Type()->FindMethod(call->method) : nullptr;
                // The first behaviour that fits decides. If its operation refuses the argument the
                // load fails, even when a later behaviour would take it.
                if (m && (call->component.empty() || b->TypeName() == call->component)) {
                    if (std::string wrong = FitArg(call->arg, m->arg); !wrong.empty())
                        throw ContentError(file + ": at " + at + ": '" + call->method + "' " +
                                           wrong);
                    return;
                }
            }
            // A null target also ends here, because the loop does not run without a node; the
            // message then shows "?".
            throw ContentError(file + ": at " + at + ": no behaviour on '" + (n ? n->Path() : "?") +
                               "' has the operation '" + call->method + "'");
        });
    }
}
}  // namespace fieldio
