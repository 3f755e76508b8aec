#pragma once
// The fuzz targets of the online code: the byte form of a message, the connection messages as the
// server and the client read them, and every room message reader. Each target takes the bytes of
// one datagram as it would arrive. A broken promise throws: a decoded value that cannot be encoded
// again or comes back different, a message a reader let through whose rebuilt form it refuses (a
// non-finite or out-of-range value slipped past it), an answer larger than its question.
#include "engine/core/variant.h"
#include "tools/fuzz/mutator.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace NetzZiele {

struct Ziel {
    const char* name;
    void (*pruefen)(const uint8_t* daten, size_t groesse);
};

const std::vector<Ziel>& alle();
const Ziel* finden(const std::string& name);

// Messages honest peers send, as seeds of the target `name`: built with the message builders, the
// same on every run.
std::vector<VariantArray> saat(const std::string& name);

// Structure-aware damage of one message: hostile numbers, wrong kinds, cut, long and copied lists.
// Element 0 (the tag) is left alone most of the time, so the damage reaches the reader.
void verderben(VariantArray& nachricht, Mutator& m, int runden);

}  // namespace NetzZiele
