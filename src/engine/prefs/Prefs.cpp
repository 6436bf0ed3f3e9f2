/*
 * Holds the one process-wide store in a slot filled on first use and never left null.
 */
#include "engine/prefs/Prefs.h"

#include "engine/prefs/MemoryPrefs.h"

namespace {
std::unique_ptr<Prefs>& SharedSlot() {
    static std::unique_ptr<Prefs> shared = std::make_unique<MemoryPrefs>();
    return shared;
}
}  // namespace

Prefs& Prefs::Shared() {
    return *SharedSlot();
}

std::unique_ptr<Prefs> Prefs::SetShared(std::unique_ptr<Prefs> next) {
    if (!next) next = std::make_unique<MemoryPrefs>();
    // The caller receives the old store; references Shared() gave out earlier die with it.
    SharedSlot().swap(next);
    return next;
}
