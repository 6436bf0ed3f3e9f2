/*
 * Gives each Object a slot and generation in one shared table and resolves such ids back to
 * pointers. Construction claims a slot, reusing freed ones first; destruction empties it and
 * raises its generation.
 */
#include "engine/core/Object.h"

#include <vector>

namespace {
struct Slot {
    Object* object = nullptr;
    std::uint32_t generation = 1;
};
struct Table {
    std::vector<Slot> slots = std::vector<Slot>(1);  // slot 0 stays empty
    std::vector<std::uint32_t> freeList;
    std::size_t live = 0;
};
Table& table() {
    static Table t;
    return t;
}
}  // namespace

Object::Object() {
    Table& t = table();
    std::uint32_t index;
    if (!t.freeList.empty()) {
        index = t.freeList.back();
        t.freeList.pop_back();
    } else {
        index = static_cast<std::uint32_t>(t.slots.size());
        t.slots.emplace_back();
    }
    t.slots[index].object = this;
    id = {index, t.slots[index].generation};
    ++t.live;
}

Object::~Object() {
    Table& t = table();
    Slot& s = t.slots[id.index];
    s.object = nullptr;
    // Outdates existing ids: after {5, 1} dies, slot 5 is at generation 2, so Resolve returns null
    // for the old id even once the slot is reused.
    ++s.generation;
    t.freeList.push_back(id.index);
    --t.live;
}

Object* Object::Resolve(ObjectId id) {
    const Table& t = table();
    if (id.index >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[id.index];
    return s.generation == id.generation ? s.object : nullptr;
}

std::size_t Object::LiveCount() {
    return table().live;
}
