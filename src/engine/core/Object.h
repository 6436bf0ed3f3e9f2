// Object and Handle: every node and behaviour is an Object with a slot in one table.
//
// Other objects keep Handle<T> (slot index + generation), never a raw pointer that can
// dangle: once the target is destroyed its slot's generation moves on and every handle to it
// reads as null. Resolving a handle is one array read and one compare.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

struct ObjectId {
    std::uint32_t index = 0;  // 0 is never a live slot
    std::uint32_t generation = 0;
    bool operator==(const ObjectId&) const = default;
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId Id() const { return id; }
    // True once Destroy has been asked for; the object lives on until the end of the frame.
    bool IsDestroying() const { return destroying; }

    // Looks an id up; null when the object is gone.
    static Object* Resolve(ObjectId id);
    static std::size_t LiveCount();

private:
    friend class Engine;
    ObjectId id;
    bool destroying = false;
};

template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target) {  // NOLINT: handles stand in for pointers
        if (target) id = static_cast<const Object*>(target)->Id();
    }
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Handle(const Handle<U>& other) : Handle(other.Get()) {}  // NOLINT

    T* Get() const {
        if (id.index == 0) return nullptr;
        return static_cast<T*>(Object::Resolve(id));
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Handle& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }
    ObjectId Id() const { return id; }
    void Reset() { id = {}; }

private:
    ObjectId id;
};
