#include "game/progression/TutorialManager.h"

#include <fmt/format.h>

#include "engine/content/FieldsImpl.h"
#include "engine/core/Log.h"

void TutorialManager::Describe(Fields<TutorialManager>& f) {
    f.Method("ShowTutorial", &TutorialManager::ShowTutorial)
        .Method("DisableTut", &TutorialManager::DisableTut);
}
CARHOP_REGISTER_COMPONENT(TutorialManager);

void TutorialManager::ShowTutorial() {
    ++showRequests;
    Log::Info(fmt::format("Tutorial asked for at '{}' (tutorial {}, {})", node()->name, tutId,
                          canShowTut ? "due" : "not due"));
}

void TutorialManager::DisableTut() {
    ++disableRequests;
    Log::Info(fmt::format("Tutorial hidden at '{}'", node()->name));
}
