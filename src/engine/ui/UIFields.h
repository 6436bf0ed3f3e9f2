// Describe helpers for the UI components. Include only from .cpp files that define a
// Describe (it pulls in the JSON readers).
#pragma once

#include "engine/content/FieldsImpl.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/ValueEvent.h"

CARHOP_ENUM_NAMES(SelectableTransition, {{"None", SelectableTransition::None},
                                         {"ColorTint", SelectableTransition::ColorTint}});

// Reads a ValueEvent as the plain list of calls content writes for any event.
template <class T, class V>
void ValueEventField(Fields<T>& f, const char* name, ValueEvent<V> T::*member) {
    f.entries.push_back(
        {name, Optional, [member](T& obj, const nlohmann::json& j, LoadContext& ctx) {
             fieldio::ReadEventList(j, (obj.*member).authored, ctx);
         }});
}
