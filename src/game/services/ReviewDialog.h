// ReviewDialog: "Enjoying Carhop?" with five stars and a "Not now"; any answer closes it.
#pragma once

#include "engine/core/Behaviour.h"

template <class T>
class Fields;

class ReviewDialog final : public Behaviour {
public:
    Handle<Node> dialog;
    int stars = 0;  // the last answer, 0 for not now (kept on screen only)

    static void Describe(Fields<ReviewDialog>& f);
    void Awake() override;
    void OnDestroy() override;

    void Open();
    void StarPressed(int count);
    void NotNowPressed();

private:
    void Close();
};
