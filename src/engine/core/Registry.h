// ComponentRegistry: every behaviour type the content can name, with its authored fields
// and the operations that buttons, animation events and bindings may call by name.
//
// A behaviour declares both once, in `static void Describe(Fields<T>& f)` (see Fields.h),
// and registers with CARHOP_REGISTER_COMPONENT(T) in its .cpp.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

class Behaviour;
class LoadContext;

// The one argument an authored call may carry.
using MethodArg = std::variant<std::monostate, bool, int, float, std::string>;

// What an operation callable from content takes, so an authored argument can be checked
// against it when the content loads.
enum class ArgKind : unsigned char { None, Bool, Int, Float, String };

struct MethodInfo {
    std::string name;
    std::function<void(Behaviour&, const MethodArg&)> call;
    ArgKind arg = ArgKind::None;
};

struct FieldInfo {
    std::string name;
    bool required = false;
    std::function<void(Behaviour&, const nlohmann::json&, LoadContext&)> read;
};

struct ComponentType {
    std::string name;
    std::type_index type = std::type_index(typeid(void));
    std::function<std::unique_ptr<Behaviour>()> create;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;

    const MethodInfo* FindMethod(std::string_view method) const;
    const FieldInfo* FindField(std::string_view field) const;
};

struct ComponentRegistry {
    static const ComponentType* Find(std::string_view name);
    static const ComponentType* Find(std::type_index type);
    static const ComponentType& Add(ComponentType type);
    static std::vector<const ComponentType*> All();
};
