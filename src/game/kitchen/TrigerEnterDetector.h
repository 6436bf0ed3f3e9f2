// TrigerEnterDetector: the drop volume of a dish being assembled. It tells the ingredient
// piece inside it that it may be dropped on the dish, and while something is held it keeps
// the dish's tap collider off so a drag that ends over the dish is no serve tap.
//
// The volume is a trigger; pieces carry a body, so entering and leaving arrive through the
// physics step's trigger contacts. It holds at most one piece, the last one that entered.
#pragma once

#include "engine/core/Behaviour.h"

class Collider;
class DishVariantConfig;
class IngPrefabConfig;
template <class T>
class Fields;

class TrigerEnterDetector final : public Behaviour {
public:
    static inline TrigerEnterDetector* instance = nullptr;

    Handle<Collider> col;
    Handle<DishVariantConfig> dvc;  // authored: the dish this volume belongs to
    Handle<IngPrefabConfig> ipc;
    bool orgColState = false;

    static void Describe(Fields<TrigerEnterDetector>& f);
    void Awake() override;
    void OnDestroy() override;
    void OnTriggerEnter(Collider* other) override;
    void OnTriggerExit(Collider* other) override;

    void SetDetector(bool enable);
};

// A marker some scenes carry; nothing looks for it.
class ObjectDetector final : public Behaviour {
public:
    static void Describe(Fields<ObjectDetector>& f);
};
