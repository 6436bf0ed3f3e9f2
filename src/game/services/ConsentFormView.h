// ConsentFormView: the house consent form: may we show cards about our own recipes? Two
// buttons answer it; the form closes either way.
#pragma once

#include "engine/core/Behaviour.h"

template <class T>
class Fields;

class ConsentFormView final : public Behaviour {
public:
    Handle<Node> form;

    static void Describe(Fields<ConsentFormView>& f);
    void Awake() override;
    void OnDestroy() override;

    void Open();
    void AcceptBtnPressed();
    void DeclineBtnPressed();

private:
    void Answer(bool yes);
};
