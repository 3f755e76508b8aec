#pragma once
// Small stable pad numbers. A pad keeps its number while connected; when it comes back after a
// disconnect it gets its old number again when that is still free (recognised by its GUID, the
// identity SDL gives a model of pad). New pads take the lowest number that no remembered pad
// holds; only when all low numbers are remembered is the oldest memory of an absent pad reused.
#include <cstdint>
#include <string>
#include <vector>

class PadRegistry {
public:
    // Numbers below this are handed out before a remembered absent pad's number is given away.
    static constexpr int REMEMBERED = 8;

    struct Slot {
        int number = -1;
        std::string guid;
        std::string name;
        int32_t instance = -1;  // SDL joystick instance id while connected, -1 when absent
        uint64_t order = 0;     // when the pad last connected or disconnected
    };

    // A pad appeared; returns its number. Connecting an instance twice returns its number again.
    int connect(int32_t instance, const std::string& guid, const std::string& name);
    // A pad went away; returns the number it had, -1 when the instance was not known.
    int disconnect(int32_t instance);
    void clear();

    int number_of(int32_t instance) const;  // -1 when unknown or absent
    int32_t instance_of(int number) const;  // -1 when that number has no connected pad
    bool is_connected(int number) const { return instance_of(number) >= 0; }
    std::string name_of(int number) const;
    std::string guid_of(int number) const;
    std::vector<int> connected() const;  // ascending numbers

private:
    Slot* slot(int number);
    std::vector<Slot> _slots;
    uint64_t _clock = 0;
};
