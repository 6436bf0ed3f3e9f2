/*
 * Checks the network every frame and, while it is unreachable, shows the panel and sets the time
 * scale to zero. Update never undoes this; IsConnect does, and only if the network is reachable
 * when it is called.
 */
#include "game/services/ConnectToInternet.h"

#include "engine/content/FieldsImpl.h"
#include "engine/core/Time.h"
#include "platform/Services.h"

void ConnectToInternet::Describe(Fields<ConnectToInternet>& f) {
    f.Field("NoInternetPanel", &ConnectToInternet::NoInternetPanel, Required)
        .Method("IsConnect", &ConnectToInternet::IsConnect);
}
CARHOP_REGISTER_COMPONENT(ConnectToInternet);

void ConnectToInternet::Update() {
    if (Services::Net().Reachable()) return;
    if (Node* p = NoInternetPanel.Get()) p->SetActive(true);
    Time::timeScale = 0.0f;
}

void ConnectToInternet::IsConnect() {
    if (!Services::Net().Reachable()) return;
    Time::timeScale = 1.0f;
    if (Node* p = NoInternetPanel.Get()) p->SetActive(false);
}
