// Names for an enumeration used in content, so scene files can say "Menu" instead of 2:
//   CARHOP_ENUM_NAMES(CamPos, {{"Play", CamPos::Play}, {"Menu", CamPos::Menu}});
// Put it in the header that declares the enumeration: every file that reads the enumeration
// from content must see the same names. Content may give the name or the number, and only a
// named value: a number without a name would be a state nothing in the game handles.
// Flag sets use CARHOP_FLAG_NAMES instead, which also takes a number that is several of the
// named flags or'ed together.
#pragma once

#include <utility>
#include <vector>

template <class E>
struct EnumNames {
    static constexpr bool defined = false;
};

#define CARHOP_ENUM_NAMES_OF(E, isFlags, ...)                                        \
    template <>                                                                      \
    struct EnumNames<E> {                                                            \
        static constexpr bool defined = true;                                        \
        static constexpr bool flags = isFlags;                                       \
        static const std::vector<std::pair<const char*, E>>& Get() {                 \
            static const std::vector<std::pair<const char*, E>> names = __VA_ARGS__; \
            return names;                                                            \
        }                                                                            \
    }

#define CARHOP_ENUM_NAMES(E, ...) CARHOP_ENUM_NAMES_OF(E, false, __VA_ARGS__)
#define CARHOP_FLAG_NAMES(E, ...) CARHOP_ENUM_NAMES_OF(E, true, __VA_ARGS__)
