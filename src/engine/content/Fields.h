// Fields<T>: the one list of a type's authored fields and callable operations.
//
//   void CustomerCarHandler::Describe(Fields<CustomerCarHandler>& f) {
//       f.Field("speed", &CustomerCarHandler::speed)
//        .Field("wheels", &CustomerCarHandler::wheels, Required)
//        .Method("SetTyreSpin", &CustomerCarHandler::SetTyreSpin);
//   }
//   CARHOP_REGISTER_COMPONENT(CustomerCarHandler);   // in the .cpp, after Describe
//
// The scene loader reads exactly these names: an unknown key, a missing required one or a
// value of the wrong type fails the load with the file and JSON path; a key that starts with
// "_" is a note for authors and is skipped. Field types: bool,
// int, float, double, std::string, glm::vec2/3/4 (vec4 also "#rrggbb[aa]"), glm::quat
// (Euler degrees), enums with CARHOP_ENUM_NAMES, Handle<Node>, Handle<T> (a node path;
// the T on that node), Prefab, EventList, std::vector of any of these, and structs that have
// their own static Describe(Fields<S>&). Describe bodies include "engine/content/FieldsImpl.h".
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Registry.h"

class LoadContext;

inline constexpr bool Required = true;
inline constexpr bool Optional = false;

template <class T>
class Fields {
public:
    struct Entry {
        std::string name;
        bool required;
        std::function<void(T&, const nlohmann::json&, LoadContext&)> read;
    };

    template <class M>
    Fields& Field(const char* name, M T::*member, bool required = Optional);
    // A string naming a content file (a controller, a timeline): loaded, and so checked, while
    // the content that names it loads; load returns what is wrong or an empty string.
    Fields& Asset(const char* name, std::string T::*member,
                  std::string (*load)(const std::string& path), bool required = Optional);
    // A number that must lie within [lo, hi].
    Fields& Bounded(const char* name, float T::*member, float lo, float hi,
                    bool required = Optional);
    Fields& Method(const char* name, void (T::*fn)());
    template <class A>
    Fields& Method(const char* name, void (T::*fn)(A));

    std::vector<Entry> entries;
    std::vector<MethodInfo> methods;
};
