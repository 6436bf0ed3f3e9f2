// AppstoreHandler: opens the game's store page (the address the loading scene stored).
#pragma once

#include "engine/core/Behaviour.h"

template <class T>
class Fields;

class AppstoreHandler final : public Behaviour {
public:
    static void Describe(Fields<AppstoreHandler>& f);
    void OpenAppInStore();
};
