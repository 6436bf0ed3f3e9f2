// Names for an enumeration used in content, so scene files can say "Menu" instead of 2:
//   CARHOP_ENUM_NAMES(CamPos, {{"Play", CamPos::Play}, {"Menu", CamPos::Menu}});
// Put it in the header that declares the enumeration: every file that reads the enumeration
// from content must see the same names. Content may give the name or the number.
#pragma once

#include <utility>
#include <vector>

template <class E>
struct EnumNames {
    static constexpr bool defined = false;
};

#define CARHOP_ENUM_NAMES(E, ...)                                                    \
    template <>                                                                      \
    struct EnumNames<E> {                                                            \
        static constexpr bool defined = true;                                        \
        static const std::vector<std::pair<const char*, E>>& Get() {                 \
            static const std::vector<std::pair<const char*, E>> names = __VA_ARGS__; \
            return names;                                                            \
        }                                                                            \
    }
