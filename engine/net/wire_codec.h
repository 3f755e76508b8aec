#pragma once
// The byte form of one network message (one datagram). Both ends share it; the decoder trusts
// nothing: anything malformed or oversized decodes to no value.
//
// Layout (all multi-byte numbers little-endian):
//   header   4 bytes: 'Q' 'V' <layout version = 1> <flags = 0>
//   value    exactly one, then the datagram ends (trailing bytes are refused)
//
// A value is one tag byte followed by its payload:
//   0x00 null
//   0x01 false                0x02 true
//   0x03 whole number         zigzag varint (LEB128, at most 10 bytes, 64-bit signed)
//   0x04 real                 8 bytes IEEE 754 double
//   0x05 text                 varint byte length, then that many bytes of valid UTF-8
//   0x06 2-vector             2 x float32 (x, y)
//   0x07 3-vector             3 x float32 (x, y, z)
//   0x08 quaternion           4 x float32 (x, y, z, w)
//   0x09 colour               4 x float32 (r, g, b, a)
//   0x0A array                varint element count, then the elements
//   0x0B dictionary           varint entry count, then per entry: varint key length, key bytes
//                             (UTF-8), the value; keys are unique
//   0x0C real                 4 bytes IEEE 754 float; written for every real a float holds
//                             exactly, so a real never changes on the way
// Any other tag is refused. Reals and vector components must be finite: NaN and infinities are
// neither written nor read, so no received number can poison a simulation.
//
// Bounds (decoding refuses beyond them; encoding refuses what the decoder would refuse):
//   datagram MAX_BYTES, nesting MAX_DEPTH, elements or entries per container MAX_ELEMENTS,
//   values in the whole message MAX_VALUES, text MAX_TEXT bytes, dictionary key MAX_KEY bytes.
// MAX_VALUES bounds the work of reading one datagram: every value is an allocation or two, and a
// datagram of one-byte values would otherwise cost a receiver about a millisecond. The largest
// honest message (a snapshot of eight cars) holds well under a thousand.
#include "engine/core/variant.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace WireCodec {

constexpr uint8_t LAYOUT_VERSION = 1;
constexpr size_t HEADER_BYTES = 4;
constexpr size_t MAX_BYTES = 32 * 1024;
constexpr int MAX_DEPTH = 16;
constexpr size_t MAX_ELEMENTS = 4096;
constexpr size_t MAX_VALUES = 4096;
constexpr size_t MAX_TEXT = 4096;
constexpr size_t MAX_KEY = 64;

// Appends the encoded message to `out` (which is cleared first). False (and `out` empty) when
// the value holds something the wire does not carry (a callable, a non-finite real) or breaks a
// bound.
bool encode(const Variant& value, std::vector<uint8_t>& out);
std::vector<uint8_t> encode(const Variant& value);

// The value, or none for anything malformed or out of bounds.
std::optional<Variant> decode(const uint8_t* data, size_t size);
inline std::optional<Variant> decode(const std::vector<uint8_t>& bytes) { return decode(bytes.data(), bytes.size()); }

}  // namespace WireCodec
