// The readers behind Fields<T>. Include only from .cpp files that define a Describe.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "engine/content/Content.h"
#include "engine/content/EnumNames.h"
#include "engine/content/Fields.h"
#include "engine/content/LoadContext.h"
#include "engine/content/Prefab.h"
#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"
#include "engine/core/Node.h"
#include "engine/core/Registry.h"

// True for a type with a static Describe that accepts Fields<S>&. Read uses it to choose nested
// objects, and RegisterComponent to allow components without fields.
template <class S>
concept Describable = requires(Fields<S>& f) {
    S::Describe(f);
};

namespace fieldio {
// Parses "#rrggbb" or "#rrggbbaa"; false when malformed.
bool ParseHexColor(const std::string& text, glm::vec4& out);
// A template file ("....json") or an inline object.
void ReadPrefab(const nlohmann::json& j, Prefab& out, LoadContext& ctx);
// Replaces the calls in out. The list must stay where it is until the fixups have run, as they
// fill in targets and check methods there.
void ReadEventList(const nlohmann::json& j, EventList& out, LoadContext& ctx);
// Sets out later, in a fixup, except for null, which clears it at once.
void ReadNodeRef(const nlohmann::json& j, Handle<Node>& out, LoadContext& ctx);
// Reads a node path (or null) and, once the whole tree exists, hands the node it names and the
// authored path to take, which returns what is wrong with that node or an empty string. A
// path naming no node fails; null hands over nullptr at once.
void ReadNodePath(const nlohmann::json& j, LoadContext& ctx,
                  std::function<std::string(Node*, const std::string&)> take);
// Keeps the JSON type: null becomes an empty argument, and arrays and objects are refused.
MethodArg ReadArg(const nlohmann::json& j, LoadContext& ctx);
// A content number as a float: fails when it is beyond the float range (1e39 would be inf).
float ReadFiniteFloat(const nlohmann::json& j, LoadContext& ctx);
// Whether a call argument suits an operation taking kind; an int-valued float is accepted
// for an int (and becomes one), anything else that does not fit is an error message.
std::string FitArg(MethodArg& arg, ArgKind kind);

// A whole number of the content as V, refused when V cannot hold it.
template <class V>
V ReadWhole(const nlohmann::json& j, LoadContext& ctx) {
    // The test is on how the number is written: 3 passes, 3.0 does not.
    if (!j.is_number_integer()) ctx.Fail("a whole number", j);
    // Large values are stored unsigned; read as signed, 18446744073709551615 would turn into -1
    // and pass for an int. in_range compares without converting, so 3000000000 is refused for an
    // int.
    const bool fits = j.is_number_unsigned() ? std::in_range<V>(j.get<unsigned long long>())
                                             : std::in_range<V>(j.get<long long>());
    if (!fits)
        ctx.Fail("a whole number from " + std::to_string(std::numeric_limits<V>::min()) + " to " +
                     std::to_string(std::numeric_limits<V>::max()),
                 j);
    return j.get<V>();
}

// Bool is tested first because it is an integral type too. Whatever is left counts as a string,
// and ArgAs refuses to compile for a parameter that is not one.
template <class A>
constexpr ArgKind KindOf() {
    using D = std::decay_t<A>;
    if constexpr (std::is_same_v<D, bool>)
        return ArgKind::Bool;
    else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>)
        return ArgKind::Int;
    else if constexpr (std::is_floating_point_v<D>)
        return ArgKind::Float;
    else
        return ArgKind::String;
}

template <class V>
void Read(const nlohmann::json& j, V& out, LoadContext& ctx);

// Describe runs once per type, on first use. Initialising a local static is thread-safe, so loads
// on different threads can share the list.
template <class S>
const Fields<S>& FieldsOf() {
    static const Fields<S> f = [] {
        Fields<S> x;
        S::Describe(x);
        return x;
    }();
    return f;
}

// Applies an object of authored values to a described value; reports unknown and missing.
template <class S>
void ReadObject(const nlohmann::json& j, S& out, LoadContext& ctx, const char* typeName,
                const std::vector<std::string>& extraKeys = {}) {
    if (!j.is_object()) ctx.Fail(std::string("an object (") + typeName + ")", j);
    const Fields<S>& f = FieldsOf<S>();
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = !it.key().empty() && it.key().front() == '_';  // a note for authors
        // Extra keys are only tolerated here; a caller that passes them has to read them itself.
        for (const auto& k : extraKeys) known = known || k == it.key();
        for (const auto& e : f.entries) known = known || e.name == it.key();
        // Names are checked before anything is read, so a misspelt required field is reported as
        // unknown, which shows the typo, rather than as missing.
        if (!known) ctx.FailMessage(std::string("unknown field '") + it.key() + "' of " + typeName);
    }
    // Fields are read in the order Describe lists them, whatever their order in the content.
    for (const auto& e : f.entries) {
        auto it = j.find(e.name);
        // An absent optional field keeps the value out already had, normally the default of its
        // member.
        if (it == j.end()) {
            if (e.required)
                ctx.FailMessage(std::string("missing field '") + e.name + "' of " + typeName);
            continue;
        }
        // Adds the field name to the JSON path for as long as the value is being read, so a
        // failure deep inside names its full place.
        LoadContext::Scope scope(ctx, e.name);
        e.read(out, *it, ctx);
    }
}

// Reads a whole content file into a described value, then hands it to `rules` (a callable
// taking S& and LoadContext&) to check what the field types cannot say. False and the one
// message "file: at /path: ..." on any failure; `out` is then unspecified.
template <class S, class Rules>
bool ReadFile(const std::string& relative, S& out, std::string* error, Rules&& rules) {
    auto doc = Content::ParseFile(relative, error);
    if (!doc) return false;
    // Readers and rules report faults by throwing ContentError; here that becomes false and a
    // message. Other exceptions pass through.
    try {
        LoadContext ctx;
        ctx.file = relative;
        ReadObject(*doc, out, ctx, LoadContext::TypeName(typeid(S)).c_str());
        // Runs after every field is read, so a rule can compare fields with each other.
        rules(out, ctx);
    } catch (const ContentError& e) {
        if (error) *error = e.what();
        return false;
    }
    return true;
}

// Lets Read recognise vectors at compile time, whatever their element type.
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};
// Does the same for handles; Target is the component type to look for on the node.
template <class T>
struct IsHandle : std::false_type {};
template <class T>
struct IsHandle<Handle<T>> : std::true_type {
    using Target = T;
};

// Picks the reader from the type at compile time, and the order of the branches matters: bool
// comes before the integral types, which include it, and Handle<Node> before other handles, which
// look up a component. Vectors and described structs recurse through here.
template <class V>
void Read(const nlohmann::json& j, V& out, LoadContext& ctx) {
    if constexpr (std::is_same_v<V, bool>) {
        if (!j.is_boolean()) ctx.Fail("true or false", j);
        out = j.get<bool>();
    } else if constexpr (std::is_enum_v<V>) {
        // Turns a forgotten name list into a build error instead of a failure at load.
        static_assert(EnumNames<V>::defined,
                      "an enumeration read from content needs CARHOP_ENUM_NAMES beside it");
        using U = std::underlying_type_t<V>;
        const auto& names = EnumNames<V>::Get();
        if (j.is_string()) {
            const auto& s = j.get_ref<const std::string&>();
            for (const auto& [name, value] : names)
                if (s == name) {
                    out = value;
                    return;
                }
        } else if (j.is_number_integer()) {
            const auto n = j.get<long long>();
            if constexpr (EnumNames<V>::flags) {
                // With flags 1, 2 and 4 covered is 7: 5 is accepted as 1 and 4 together, while 8
                // is refused because 8 & ~7 is not zero. 0 passes even if it has no name.
                long long covered = 0;
                for (const auto& [name, value] : names) covered |= static_cast<long long>(value);
                if (n >= 0 && (n & ~covered) == 0) {
                    out = static_cast<V>(static_cast<U>(n));
                    return;
                }
            } else {
                // A plain enumeration takes listed values only: with 0, 1 and 2 named, 3 falls
                // through to the error.
                for (const auto& [name, value] : names)
                    if (static_cast<long long>(value) == n) {
                        out = value;
                        return;
                    }
            }
        }
        // Reached for an unknown name, an unlisted number and a value of another JSON type alike;
        // the message lists what would be accepted.
        std::string list, numbers;
        for (const auto& [name, value] : names) {
            list += (list.empty() ? "" : ", ") + std::string(name);
            numbers +=
                (numbers.empty() ? "" : ", ") + std::to_string(static_cast<long long>(value));
        }
        ctx.Fail("one of " + list +
                     (EnumNames<V>::flags ? " or a combination of their numbers (" + numbers + ")"
                                          : " or their numbers (" + numbers + ")"),
                 j);
    } else if constexpr (std::is_integral_v<V>) {
        out = ReadWhole<V>(j, ctx);
    } else if constexpr (std::is_same_v<V, float>) {
        out = ReadFiniteFloat(j, ctx);
    } else if constexpr (std::is_floating_point_v<V>) {
        // No range check is needed for a double, because parsing already refuses a number that no
        // double holds.
        if (!j.is_number()) ctx.Fail("a number", j);
        out = j.get<V>();
    } else if constexpr (std::is_same_v<V, std::string>) {
        if (!j.is_string()) ctx.Fail("a string", j);
        out = j.get<std::string>();
    } else if constexpr (std::is_same_v<V, glm::vec2> || std::is_same_v<V, glm::vec3>) {
        constexpr int n = V::length();
        if (!j.is_array() || static_cast<int>(j.size()) != n)
            ctx.Fail("an array of " + std::to_string(n) + " numbers", j);
        for (int i = 0; i < n; ++i) {
            // Tested before the scope opens, so a wrong type is reported for the whole array,
            // while a number out of range is reported at its own index.
            if (!j[i].is_number()) ctx.Fail("an array of " + std::to_string(n) + " numbers", j);
            LoadContext::Scope scope(ctx, std::to_string(i));
            out[i] = ReadFiniteFloat(j[i], ctx);
        }
    } else if constexpr (std::is_same_v<V, glm::vec4>) {
        if (j.is_string()) {
            // The parser may have changed out before it fails, but Fail ends the load, so the
            // partial colour is not used.
            if (!ParseHexColor(j.get<std::string>(), out))
                ctx.Fail("a colour \"#rrggbb\" or \"#rrggbbaa\"", j);
            return;
        }
        if (!j.is_array() || (j.size() != 3 && j.size() != 4))
            ctx.Fail("a colour: [r, g, b], [r, g, b, a] or \"#rrggbb\"", j);
        // Set first so that three numbers leave the colour opaque: [1, 0, 0] becomes (1, 0, 0, 1).
        out.a = 1.0f;
        for (std::size_t i = 0; i < j.size(); ++i) {
            if (!j[i].is_number()) ctx.Fail("a colour: numbers 0 to 1", j);
            LoadContext::Scope scope(ctx, std::to_string(i));
            out[static_cast<int>(i)] = ReadFiniteFloat(j[i], ctx);
        }
    } else if constexpr (std::is_same_v<V, glm::quat>) {
        // Read as three degrees, with the checks of a vec3, then converted: [0, 90, 0] is a
        // quarter turn about Y.
        glm::vec3 e{0.0f};
        Read(j, e, ctx);
        out = glm::quat(glm::radians(e));
    } else if constexpr (std::is_same_v<V, Prefab>) {
        ReadPrefab(j, out, ctx);
    } else if constexpr (std::is_same_v<V, EventList>) {
        ReadEventList(j, out, ctx);
    } else if constexpr (std::is_same_v<V, Handle<Node>>) {
        ReadNodeRef(j, out, ctx);
    } else if constexpr (IsHandle<V>::value) {
        using U = typename IsHandle<V>::Target;
        // The fixup keeps a reference to out, so the handle must not move before it runs. Null
        // arrives at once and clears the handle.
        ReadNodePath(j, ctx, [&out](Node* n, const std::string& path) -> std::string {
            U* comp = n ? n->GetComponent<U>() : nullptr;
            // A node that exists but lacks the component fails the load, so a wrong path does not
            // turn into an empty handle.
            if (n && !comp)
                return "node '" + path + "' has no " + LoadContext::TypeName(typeid(U)) +
                       " component";
            out = comp;
            return {};
        });
    } else if constexpr (IsVector<V>::value) {
        if (!j.is_array()) ctx.Fail("an array", j);
        // Authored elements replace the defaults instead of adding to them. The full size is set
        // before reading because handles inside the elements leave their addresses in fixups,
        // which a later reallocation would break.
        out.clear();
        out.resize(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            LoadContext::Scope scope(ctx, std::to_string(i));
            Read(j[i], out[i], ctx);
        }
    } else if constexpr (Describable<V>) {
        ReadObject(j, out, ctx, LoadContext::TypeName(typeid(V)).c_str());
    } else {
        // The condition depends on V, so it fails only when an unsupported type is really used.
        static_assert(sizeof(V) == 0, "this field type cannot be read from content");
    }
}

// Converts at call time and reports nothing: an empty argument or one of an unsuitable type gives
// false, zero or an empty string. FitArg has already refused the unsuitable ones that came from
// content.
template <class A>
A ArgAs(const MethodArg& arg) {
    using D = std::decay_t<A>;
    if constexpr (std::is_same_v<D, bool>) {
        if (auto* b = std::get_if<bool>(&arg)) return *b;
        // Content can only bring 0 or 1 here; from code any other number counts as true.
        if (auto* i = std::get_if<int>(&arg)) return *i != 0;
        return false;
    } else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>) {
        if (auto* i = std::get_if<int>(&arg)) return static_cast<D>(*i);
        if (auto* b = std::get_if<bool>(&arg)) return static_cast<D>(*b ? 1 : 0);
        // Content checks its arguments when it loads; a float that still does not fit (from
        // code) gives the zero value rather than an undefined conversion.
        if (auto* f = std::get_if<float>(&arg)) {
            using N = typename std::conditional_t<std::is_enum_v<D>, std::underlying_type<D>,
                                                  std::type_identity<D>>::type;
            // Cuts the fraction towards zero before the range test: for an unsigned char 255.9
            // gives 255, while 256 falls through to the zero value. An enumeration is tested
            // against the range of its underlying type.
            const double v = std::trunc(static_cast<double>(*f));
            if (std::isfinite(v) && v >= static_cast<double>(std::numeric_limits<N>::min()) &&
                v <= static_cast<double>(std::numeric_limits<N>::max()))
                return static_cast<D>(static_cast<N>(v));
        }
        return D{};
    } else if constexpr (std::is_floating_point_v<D>) {
        if (auto* f = std::get_if<float>(&arg)) return static_cast<D>(*f);
        // Content written as 2 arrives as an int, so a float parameter has to take both forms.
        if (auto* i = std::get_if<int>(&arg)) return static_cast<D>(*i);
        return D{};
    } else if constexpr (std::is_same_v<D, std::string>) {
        // Numbers are not turned into text; they give an empty string.
        if (auto* s = std::get_if<std::string>(&arg)) return *s;
        return std::string();
    } else {
        static_assert(sizeof(D) == 0,
                      "methods callable from content take bool, int, float, enum or string");
    }
}
}  // namespace fieldio

template <class T>
template <class M>
Fields<T>& Fields<T>::Field(const char* name, M T::*member, bool required) {
    // Captures the pointer to member and not an object, so one entry serves every instance of T.
    entries.push_back({name, required, [member](T& obj, const nlohmann::json& j, LoadContext& ctx) {
                           fieldio::Read(j, obj.*member, ctx);
                       }});
    return *this;
}

template <class T>
Fields<T>& Fields<T>::Asset(const char* name, std::string T::*member,
                            std::string (*load)(const std::string&), bool required) {
    entries.push_back(
        {name, required, [member, load](T& obj, const nlohmann::json& j, LoadContext& ctx) {
             // Stored before it is checked, since load works on the finished string.
             fieldio::Read(j, obj.*member, ctx);
             // An empty name means no asset, so load is not called and nothing is reported.
             if ((obj.*member).empty()) return;
             if (std::string wrong = load(obj.*member); !wrong.empty()) ctx.FailMessage(wrong);
         }});
    return *this;
}

template <class T>
Fields<T>& Fields<T>::Bounded(const char* name, float T::*member, float lo, float hi,
                              bool required) {
    entries.push_back(
        {name, required, [member, lo, hi](T& obj, const nlohmann::json& j, LoadContext& ctx) {
             const float v = fieldio::ReadFiniteFloat(j, ctx);
             // Both ends are allowed: with 0 and 1, exactly 1 passes and 1.01 fails. The member is
             // written only after the test, so a refused value leaves it unchanged.
             if (v < lo || v > hi)
                 ctx.Fail("a number from " + std::to_string(lo) + " to " + std::to_string(hi), j);
             obj.*member = v;
         }});
    return *this;
}

template <class T>
Fields<T>& Fields<T>::Method(const char* name, void (T::*fn)()) {
    // Operations are called through Behaviour, so a plain struct that lists one compiles but
    // records nothing. The cast to T relies on the caller taking the method from the type of that
    // same behaviour.
    if constexpr (std::is_base_of_v<Behaviour, T>)
        methods.push_back(
            {name, [fn](Behaviour& b, const MethodArg&) { (static_cast<T&>(b).*fn)(); }});
    return *this;
}

template <class T>
template <class A>
Fields<T>& Fields<T>::Method(const char* name, void (T::*fn)(A)) {
    // The kind is stored beside the call so that ReadEventList can check an argument with FitArg
    // at load; the closure converts it with ArgAs at each call.
    if constexpr (std::is_base_of_v<Behaviour, T>)
        methods.push_back({name,
                           [fn](Behaviour& b, const MethodArg& arg) {
                               (static_cast<T&>(b).*fn)(fieldio::ArgAs<A>(arg));
                           },
                           fieldio::KindOf<A>()});
    return *this;
}

// Turns the typed description of T into a registry entry that knows only Behaviour: each closure
// casts back to T, so an entry must be applied only to a component this type created.
template <class T>
bool RegisterComponent(const char* name) {
    ComponentType t;
    t.name = name;
    t.type = std::type_index(typeid(T));
    t.create = [] { return std::unique_ptr<Behaviour>(std::make_unique<T>()); };
    Fields<T> f;
    // A component without Describe is still registered, with no fields or operations.
    if constexpr (Describable<T>) T::Describe(f);
    for (auto& e : f.entries) {
        // Copied into the closure, because f and its entries are gone when this function returns.
        auto read = e.read;
        t.fields.push_back(
            {e.name, e.required, [read](Behaviour& b, const nlohmann::json& j, LoadContext& ctx) {
                 read(static_cast<T&>(b), j, ctx);
             }});
    }
    t.methods = std::move(f.methods);
    ComponentRegistry::Add(std::move(t));
    return true;
}

// The initialiser of the static runs the registration when the program starts, before content can
// name the type. The name is pasted into the variable and is also the registered name, so T must
// be a plain identifier without "::".
#define CARHOP_REGISTER_COMPONENT(T) \
    static const bool T##_component_registered = RegisterComponent<T>(#T)
