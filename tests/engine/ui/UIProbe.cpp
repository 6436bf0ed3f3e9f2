/*
 * Registers the probe component and binds its methods to the names authored events use.
 */
#include "UIProbe.h"

#include "engine/content/FieldsImpl.h"

void UIProbe::Describe(Fields<UIProbe>& f) {
    f.Method("Ping", &UIProbe::Ping)
        .Method("SetFlag", &UIProbe::SetFlag)
        .Method("Say", &UIProbe::Say);
}
CARHOP_REGISTER_COMPONENT(UIProbe);
