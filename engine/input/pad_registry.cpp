/*
 * Hands out small pad numbers and remembers which model held which. A slot outlives a disconnect:
 * instance -1 marks its pad as absent, and the slot stays until connect gives it to the same or
 * another pad. The clock stamps each connect and disconnect, which is how connect finds the pad
 * that has been away longest.
 */
#include "engine/input/pad_registry.h"

#include <algorithm>

int PadRegistry::connect(int32_t instance, const std::string& guid, const std::string& name) {
    if (int n = number_of(instance); n >= 0) return n;
    Slot* chosen = nullptr;
    // 1. The number this model of pad had before (the lowest when several alike are away).
    for (Slot& s : _slots)
        if (s.instance < 0 && s.guid == guid && (!chosen || s.number < chosen->number)) chosen = &s;
    // 2. The lowest number nobody holds or remembers.
    if (!chosen) {
        int free_number = 0;
        while (slot(free_number)) ++free_number;
        if (free_number < REMEMBERED) {
            // The slot starts out absent and is filled in by the shared lines at the end. chosen
            // points into _slots, so nothing may be pushed after it is set.
            _slots.push_back({free_number, guid, name, -1, 0});
            chosen = &_slots.back();
        }
    }
    // 3. Forget the pad that has been away longest.
    if (!chosen)
        for (Slot& s : _slots)
            if (s.instance < 0 && (!chosen || s.order < chosen->order)) chosen = &s;
    // 4. Everything is connected: a new number above them all.
    if (!chosen) {
        // Reached only when no slot is absent: with 0 to 7 all connected, the next pad gets 8.
        int top = 0;
        for (const Slot& s : _slots) top = std::max(top, s.number + 1);
        _slots.push_back({top, guid, name, -1, 0});
        chosen = &_slots.back();
    }
    chosen->guid = guid;
    chosen->name = name;
    chosen->instance = instance;
    chosen->order = ++_clock;
    return chosen->number;
}

int PadRegistry::disconnect(int32_t instance) {
    for (Slot& s : _slots)
        if (s.instance == instance && instance >= 0) {
            s.instance = -1;
            // Stamped again so that age counts from the moment the pad left, not from when it
            // arrived.
            s.order = ++_clock;
            return s.number;
        }
    return -1;
}

void PadRegistry::clear() {
    _slots.clear();
    _clock = 0;
}

int PadRegistry::number_of(int32_t instance) const {
    if (instance < 0) return -1;
    for (const Slot& s : _slots)
        if (s.instance == instance) return s.number;
    return -1;
}

int32_t PadRegistry::instance_of(int number) const {
    for (const Slot& s : _slots)
        if (s.number == number) return s.instance;
    return -1;
}

std::string PadRegistry::name_of(int number) const {
    for (const Slot& s : _slots)
        if (s.number == number && s.instance >= 0) return s.name;
    return "";
}

// Unlike name_of, this also answers for a remembered pad that is absent.
std::string PadRegistry::guid_of(int number) const {
    for (const Slot& s : _slots)
        if (s.number == number) return s.guid;
    return "";
}

std::vector<int> PadRegistry::connected() const {
    std::vector<int> out;
    for (const Slot& s : _slots)
        if (s.instance >= 0) out.push_back(s.number);
    std::sort(out.begin(), out.end());
    return out;
}

PadRegistry::Slot* PadRegistry::slot(int number) {
    for (Slot& s : _slots)
        if (s.number == number) return &s;
    return nullptr;
}
