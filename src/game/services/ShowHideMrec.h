// ShowHideMrec: a medium rectangle at the top while this node is active (on screens that
// leave the top free for it).
#pragma once

#include "engine/core/Behaviour.h"

template <class T>
class Fields;

class ShowHideMrec final : public Behaviour {
public:
    static void Describe(Fields<ShowHideMrec>& f);
    void OnEnable() override;
    void OnDisable() override;
};
