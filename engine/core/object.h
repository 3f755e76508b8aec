#pragma once
// Base of everything that signals and weak handles refer to. Each object gets an id made of a
// slot and a generation; a freed object's id never matches again, so a connection or a NodeRef
// can tell a freed object without touching its memory.
#include <cstdint>
#include <functional>

struct ObjectId {
    uint64_t value = 0;
    bool is_null() const { return value == 0; }
    explicit operator bool() const { return value != 0; }
    bool operator==(const ObjectId&) const = default;
};

template <>
struct std::hash<ObjectId> {
    size_t operator()(const ObjectId& id) const noexcept { return std::hash<uint64_t>()(id.value); }
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId get_instance_id() const { return _id; }
    // The live object behind an id, or null once it is freed (or being freed).
    static Object* from_id(ObjectId id);
    static bool is_valid(ObjectId id);

protected:
    // Ends the identity before the destructors run: the tree calls it on a subtree it is about to
    // delete, so no signal reaches a half-destroyed receiver. Idempotent.
    void _invalidate_id();

private:
    ObjectId _id;
};

inline bool is_instance_valid(ObjectId id) { return Object::is_valid(id); }
inline bool is_instance_valid(const Object* o) { return o != nullptr && Object::is_valid(o->get_instance_id()); }
