// RegistrationList: the components a system knows about (enabled animators, canvases,
// cameras, the engine's live behaviours), kept in the order they registered.
//
// Components register and unregister from inside the very calls a system is walking them
// for (an animation event disables an animator, a Start enables another), so the list is
// safe to change during a walk:
//   - an item added during a walk is not visited by that walk (nor by any walk already
//     running when it was added); the next walk sees it;
//   - an item removed during a walk is never visited again, by this walk or any other;
//   - walks may nest (a callback may walk the same list); the slots removed items leave
//     behind are closed when the outermost walk ends, or by the next Add outside a walk.
// Adding an item already listed does nothing, so enable/disable pairs need no bookkeeping.
//
// Slot, when given, is a pointer to an int member of T that the list keeps equal to the
// item's index (-1 when not listed), making Contains and Remove O(1) for long lists.
// Nothing allocates once the storage has grown to its largest size (Reserve helps).
#pragma once

#include <algorithm>
#include <cstddef>
#include <type_traits>
#include <vector>

template <class T, auto Slot = nullptr>
class RegistrationList {
public:
    void Reserve(std::size_t n) { items.reserve(n); }

    // Appends x unless it is listed already; returns whether it was added.
    bool Add(T* x) {
        if (!x || Contains(x)) return false;
        if (walking == 0) Compact();
        if constexpr (kHasSlot) x->*Slot = static_cast<int>(items.size());
        items.push_back(x);
        ++live;
        return true;
    }

    // Drops x; returns whether it was listed. Its slot is blanked now and closed later.
    bool Remove(T* x) {
        const std::size_t i = IndexOf(x);
        if (i == kNone) return false;
        items[i] = nullptr;
        holes = true;
        if constexpr (kHasSlot) x->*Slot = -1;
        --live;
        if (walking == 0 && i + 1 == items.size()) {
            // The common teardown order (last enabled, first disabled) costs nothing.
            while (!items.empty() && !items.back()) items.pop_back();
        }
        return true;
    }

    bool Contains(const T* x) const { return x && IndexOf(x) != kNone; }
    std::size_t Count() const { return live; }
    bool Empty() const { return live == 0; }

    // The first listed item, or null.
    T* First() const {
        for (T* x : items)
            if (x) return x;
        return nullptr;
    }

    // Calls visit(T*) for every item listed when the walk began and still listed when its
    // turn comes.
    template <class Visit>
    void ForEach(Visit&& visit) const {
        Walk([&visit](T* x) {
            visit(x);
            return false;
        });
    }

    // The first item for which pred(T*) holds, walking as ForEach does; null when none.
    template <class Pred>
    T* FindIf(Pred&& pred) const {
        return Walk(pred);
    }

    bool Walking() const { return walking > 0; }

private:
    static constexpr bool kHasSlot = !std::is_same_v<decltype(Slot), std::nullptr_t>;
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    std::size_t IndexOf(const T* x) const {
        if (!x) return kNone;
        if constexpr (kHasSlot) {
            const int s = x->*Slot;
            if (s >= 0 && static_cast<std::size_t>(s) < items.size() &&
                items[static_cast<std::size_t>(s)] == x)
                return static_cast<std::size_t>(s);
            return kNone;
        } else {
            auto it = std::find(items.begin(), items.end(), x);
            return it == items.end() ? kNone : static_cast<std::size_t>(it - items.begin());
        }
    }

    // Visits until stop(T*) returns true; returns that item.
    template <class Stop>
    T* Walk(Stop&& stop) const {
        const std::size_t n = items.size();
        ++walking;
        struct Done {
            const RegistrationList& list;
            ~Done() {
                if (--list.walking == 0) list.Compact();
            }
        } done{*this};
        for (std::size_t i = 0; i < n; ++i)
            if (T* x = items[i]; x && stop(x)) return x;
        return nullptr;
    }

    // Closes the blanked slots, keeping the order. Only outside every walk: a walk holds
    // indices into the storage.
    void Compact() const {
        if (!holes || walking > 0) return;
        std::erase(items, nullptr);
        if constexpr (kHasSlot)
            for (std::size_t i = 0; i < items.size(); ++i) items[i]->*Slot = static_cast<int>(i);
        holes = false;
    }

    // Mutable so that a const walk can still close slots when it ends.
    mutable std::vector<T*> items;
    mutable int walking = 0;
    mutable bool holes = false;
    std::size_t live = 0;
};
