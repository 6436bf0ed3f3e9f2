/*
 * Runs authored calls by looking up a method on the target node's behaviours, then runs the added
 * listeners.
 */
#include "engine/core/EventList.h"

#include "engine/core/Behaviour.h"
#include "engine/core/Node.h"
#include "engine/core/Registry.h"

void EventList::Invoke() const {
    // Calls and listeners may change this list (a listener removing all); iterate copies.
    const std::size_t callCount = calls.size();
    // The double bound leaves out calls appended meanwhile and stops early if the list shrinks.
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
                // Only the first matching behaviour on the node receives the call.
                break;
            }
        }
    }
    if (listeners.empty()) return;
    auto copy = listeners;
    for (auto& l : copy) l();
}
