// The engine's side of routines: starting, cancelling and resuming them each frame.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/Routine.h"

namespace RoutineScheduler {
RoutineRef Start(Behaviour* owner, Routine routine);
void Cancel(RoutineState* state);
void CancelAll(std::vector<RoutineState*>& owned);
void Stop(std::vector<RoutineState*>& owned, RoutineRef ref);
// Resumes every routine whose wait is over; endOfFrame selects the EndOfFrame waiters.
void RunPhase(bool endOfFrame);
std::size_t Count();
}  // namespace RoutineScheduler
