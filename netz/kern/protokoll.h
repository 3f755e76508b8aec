#pragma once
// What client and dedicated server share: the protocol version, the default port, the two
// channels, the encoding of a message (an array whose element 0 is its text tag) into one
// datagram and back, and the game's version text compared in the handshake.
#include "engine/core/variant.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class Protokoll {
public:
    // "hallo" as the server reads it.
    struct Hallo {
        int64_t version = 0;
        std::string name;
        std::string spielversion;
    };

    static constexpr int VERSION = 1;
    static constexpr int PORT = 7777;
    static constexpr int KANAL_ZUVERLAESSIG = 0;
    static constexpr int KANAL_SCHNELL = 1;
    static constexpr int KANAELE = 2;

    // The bytes of one datagram; empty when the message cannot travel (too large, a value the
    // wire does not carry).
    static std::vector<uint8_t> kodieren(const VariantArray& nachricht);
    static bool kodieren(const VariantArray& nachricht, std::vector<uint8_t>& out);
    // A message, or the empty array for anything that is not one: receivers ignore it.
    static VariantArray dekodieren(const uint8_t* daten, size_t groesse);
    static VariantArray dekodieren(const std::vector<uint8_t>& daten) { return dekodieren(daten.data(), daten.size()); }

    static std::string spielversion();
    // A received field as text: a number or truth value in its text form, a list or record (like
    // null) as the empty text.
    static std::string text(const Variant& wert);
    // A room code as typed: blanks at both ends stripped, upper-cased.
    static std::string code_saeubern(const std::string& code);
    // Element `i` of a message, null when it is missing.
    static const Variant& feld(const VariantArray& nachricht, size_t i);

    // None when the message is short or its version field is not a whole number.
    static std::optional<Hallo> lies_hallo(const VariantArray& nachricht);
    // The room info record of a "raum" ("code", "spiel", "spieler", "host", "max"); empty for the
    // bare form (fewer than 6 elements).
    static Dictionary lies_raum(const VariantArray& nachricht);
};
