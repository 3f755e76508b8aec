/*
 * Pairs a raw pointer with the object's instance id and checks the id on each access, so the
 * pointer is handed out only while the object lives.
 */
#pragma once
// A weak, generation-checked handle to a node (or any Object): reads as null once the object is
// freed, never dangles.
#include "engine/core/object.h"

#include <type_traits>

template <class T>
class NodeRef {
public:
    NodeRef() = default;
    NodeRef(std::nullptr_t) {}
    NodeRef(T* object) : _ptr(object), _id(object ? object->get_instance_id() : ObjectId{}) {}
    // Goes through o.get(), so a stale source gives an empty reference rather than a copied dead
    // pointer.
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    NodeRef(const NodeRef<U>& o) : _ptr(o.get()), _id(o.get() ? o.id() : ObjectId{}) {}

    T* get() const { return _ptr && Object::is_valid(_id) ? _ptr : nullptr; }
    T* operator->() const { return get(); }
    // Callers must test the reference first, since get() may return null.
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool is_valid() const { return get() != nullptr; }
    void reset() {
        _ptr = nullptr;
        _id = ObjectId{};
    }
    ObjectId id() const { return _id; }
    // Two references whose objects are both gone compare equal, as both read as null.
    bool operator==(const NodeRef& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }

private:
    T* _ptr = nullptr;
    ObjectId _id;
};
