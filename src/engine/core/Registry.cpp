/*
 * Stores component types in two maps: one by name, which owns them, and one by C++ type, which
 * points at the same objects. Add fills both, the Find overloads look up one each, and an unknown
 * key gives null.
 */
#include "engine/core/Registry.h"

#include <map>

#include "engine/core/Log.h"

namespace {
struct Tables {
    // The transparent comparator lets Find search with a string_view without building a string.
    std::map<std::string, std::unique_ptr<ComponentType>, std::less<>> byName;
    std::map<std::type_index, const ComponentType*> byType;
};
Tables& tables() {
    // Created on first use, so registrations made during static initialisation find the maps ready
    // whatever the order.
    static Tables t;
    return t;
}
}  // namespace

const MethodInfo* ComponentType::FindMethod(std::string_view method) const {
    for (const auto& m : methods)
        if (m.name == method) return &m;
    return nullptr;
}

const FieldInfo* ComponentType::FindField(std::string_view field) const {
    for (const auto& f : fields)
        if (f.name == field) return &f;
    return nullptr;
}

const ComponentType* ComponentRegistry::Find(std::string_view name) {
    auto& t = tables();
    auto it = t.byName.find(name);
    return it == t.byName.end() ? nullptr : it->second.get();
}

const ComponentType* ComponentRegistry::Find(std::type_index type) {
    auto& t = tables();
    auto it = t.byType.find(type);
    return it == t.byType.end() ? nullptr : it->second;
}

const ComponentType& ComponentRegistry::Add(ComponentType type) {
    auto& t = tables();
    // Held on the heap so its address stays the same when ownership moves into the map.
    auto owned = std::make_unique<ComponentType>(std::move(type));
    const ComponentType* raw = owned.get();
    if (t.byName.count(raw->name)) Log::Error("Component type registered twice: " + raw->name);
    t.byType[raw->type] = raw;
    t.byName[raw->name] = std::move(owned);
    return *raw;
}

std::vector<const ComponentType*> ComponentRegistry::All() {
    std::vector<const ComponentType*> out;
    for (auto& [name, t] : tables().byName) out.push_back(t.get());
    return out;
}
