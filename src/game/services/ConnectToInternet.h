// ConnectToInternet: a panel that stops the game while the network is unreachable. It stays
// up after the network returns until its button is pressed, so the player is never thrown
// back into a running level unawares.
#pragma once

#include "engine/core/Behaviour.h"

template <class T>
class Fields;

class ConnectToInternet final : public Behaviour {
public:
    Handle<Node> NoInternetPanel;

    static void Describe(Fields<ConnectToInternet>& f);
    void Update() override;
    // The panel's button.
    void IsConnect();
};
