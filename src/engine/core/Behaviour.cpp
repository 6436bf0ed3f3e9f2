/*
 * Keeps a behaviour's own enabled flag apart from whether it is live. SetEnabled records the flag,
 * then has the Engine enlist or delist the behaviour when its node is active. Routines start only
 * while it is live, and RoutineScheduler does the work on them.
 */
#include "engine/core/Behaviour.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/RoutineScheduler.h"

bool BehaviourGone(const Behaviour* b) {
    return b->IsDestroying();
}

Behaviour::~Behaviour() {
    // Normally the engine has delisted us already; this covers teardown paths.
    RoutineScheduler::CancelAll(routines);
    // Current is tested because Get aborts when no engine is running, and a behaviour may outlive
    // its engine.
    if (updateSlot != -1 && Engine::Current()) Engine::Current()->Unlist(this);
}

std::string_view Behaviour::TypeName() const {
    return type ? std::string_view(type->name) : std::string_view("Behaviour");
}

void Behaviour::SetEnabled(bool value) {
    if (enabledSelf == value) return;
    enabledSelf = value;
    // The new flag is already stored, so a change made under an inactive node is kept without any
    // callback.
    if (!owner || !owner->activeInHierarchy() || IsDestroying()) return;
    if (value && !live)
        Engine::Get().Enlist(this);
    else if (!value && live)
        Engine::Get().Delist(this);
}

RoutineRef Behaviour::StartRoutine(Routine routine) {
    if (!live) {
        Log::Error("StartRoutine refused: " + std::string(TypeName()) + " on '" +
                   (owner ? owner->name : std::string("?")) + "' is not active");
        return {};
    }
    return RoutineScheduler::Start(this, std::move(routine));
}

void Behaviour::StopRoutine(RoutineRef ref) {
    RoutineScheduler::Stop(routines, ref);
}

void Behaviour::StopAllRoutines() {
    RoutineScheduler::CancelAll(routines);
}
