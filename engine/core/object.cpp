/*
 * Keeps a process-wide table that leads from an object's id back to its address. Construction
 * takes a slot under the mutex, raises its generation and packs both into the id; invalidation
 * clears the pointer and hands the slot back for reuse. Lookups split the id again and compare
 * generations without locking.
 */
#include "engine/core/object.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

// Slots live in fixed chunks that never move, so lookups need no lock even while another thread
// (the background scene loader) creates objects.
constexpr uint32_t CHUNK_BITS = 12;
constexpr uint32_t CHUNK_SIZE = 1u << CHUNK_BITS;
// Together with CHUNK_SIZE this allows 67,108,864 slots; running past that aborts the program.
constexpr uint32_t MAX_CHUNKS = 1u << 14;

struct Slot {
    std::atomic<Object*> object{nullptr};
    std::atomic<uint32_t> generation{0};
};

struct ObjectTable {
    std::atomic<Slot*> chunks[MAX_CHUNKS] = {};
    std::mutex mutex;
    uint32_t used = 0;
    std::vector<uint32_t> free_slots;
};

ObjectTable& table() {
    // Never destroyed: objects may outlive static destruction order.
    static ObjectTable* t = new ObjectTable();
    return *t;
}

// Index 5000 means chunk 1, entry 904. Null means the chunk was never allocated or the index is
// out of range.
Slot* slot_at(uint32_t index) {
    uint32_t chunk = index >> CHUNK_BITS;
    if (chunk >= MAX_CHUNKS) return nullptr;
    Slot* c = table().chunks[chunk].load(std::memory_order_acquire);
    return c ? &c[index & (CHUNK_SIZE - 1)] : nullptr;
}

}  // namespace

Object::Object() {
    ObjectTable& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    uint32_t index;
    if (!t.free_slots.empty()) {
        index = t.free_slots.back();
        t.free_slots.pop_back();
    } else {
        index = t.used++;
        uint32_t chunk = index >> CHUNK_BITS;
        if (chunk >= MAX_CHUNKS) {
            std::fprintf(stderr, "Object: zu viele Objekte\n");
            std::abort();
        }
        // The release store pairs with the acquire load in slot_at, so a reader that sees the
        // chunk also sees its initialised slots.
        if (!t.chunks[chunk].load(std::memory_order_relaxed)) t.chunks[chunk].store(new Slot[CHUNK_SIZE], std::memory_order_release);
    }
    Slot* s = slot_at(index);
    uint32_t gen = s->generation.load(std::memory_order_relaxed) + 1;
    // Generation 0 is skipped on wrap-around, since with slot 0 it would form the null id.
    if (gen == 0) gen = 1;
    s->generation.store(gen, std::memory_order_relaxed);
    s->object.store(this, std::memory_order_release);
    _id.value = (uint64_t(gen) << 32) | index;
}

Object::~Object() { _invalidate_id(); }

void Object::_invalidate_id() {
    // Without this return, the destructor following an earlier call would free the slot twice, and
    // two objects could share it.
    if (_id.is_null()) return;
    ObjectTable& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    uint32_t index = uint32_t(_id.value & 0xffffffffu);
    Slot* s = slot_at(index);
    s->object.store(nullptr, std::memory_order_release);
    // The next object in this slot gets a new generation, so old ids stay dead.
    t.free_slots.push_back(index);
    _id = ObjectId{};
}

Object* Object::from_id(ObjectId id) {
    if (id.is_null()) return nullptr;
    Slot* s = slot_at(uint32_t(id.value & 0xffffffffu));
    if (!s) return nullptr;
    if (s->generation.load(std::memory_order_acquire) != uint32_t(id.value >> 32)) return nullptr;
    // Null when the object is gone but its slot has not been reused, as the generation still
    // matches then.
    return s->object.load(std::memory_order_acquire);
}

bool Object::is_valid(ObjectId id) { return from_id(id) != nullptr; }
