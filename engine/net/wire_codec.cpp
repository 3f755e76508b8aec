/*
 * Turns a Variant tree into the bytes of one message and back. encode() writes the header and
 * hands the tree to a Writer, which recurses into containers and appends to the caller's vector;
 * decode() checks the header and lets a Reader walk the bytes with a pointer pair. Both count
 * values and depth by the same rules, so a bound or type changed on one side has to change on the
 * other. Either side gives up at the first violation, and the public functions then discard
 * whatever was built so far.
 */
#include "engine/net/wire_codec.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace WireCodec {
namespace {

// These numbers travel between machines, so renumbering one breaks the exchange with peers that
// use the old numbers. A bool is its tag alone, and T_REAL32 is only a shorter form of T_REAL:
// both read back as a real.
enum Tag : uint8_t {
    T_NULL = 0x00,
    T_FALSE = 0x01,
    T_TRUE = 0x02,
    T_INT = 0x03,
    T_REAL = 0x04,
    T_TEXT = 0x05,
    T_VEC2 = 0x06,
    T_VEC3 = 0x07,
    T_QUAT = 0x08,
    T_COLOR = 0x09,
    T_ARRAY = 0x0A,
    T_DICT = 0x0B,
    T_REAL32 = 0x0C,
};

bool valid_utf8(const uint8_t* s, size_t n) {
    size_t i = 0;
    while (i < n) {
        uint8_t c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t len;
        uint32_t cp;
        // C3 A9 gives len 2 and cp 3 from the first byte, then (3 << 6) | 0x29 = 0xE9. A stray
        // continuation byte matches no pattern and is refused.
        if ((c & 0xE0) == 0xC0) len = 2, cp = c & 0x1F;
        else if ((c & 0xF0) == 0xE0) len = 3, cp = c & 0x0F;
        else if ((c & 0xF8) == 0xF0) len = 4, cp = c & 0x07;
        else return false;
        // Checked before the continuation bytes are read, so a sequence cut off at the end does
        // not read past n.
        if (i + len > n) return false;
        for (size_t k = 1; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and code points past U+10FFFF are not text.
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

class Writer {
public:
    explicit Writer(std::vector<uint8_t>& out) : _out(out) {}

    // A container counts as a value too: an array of 4096 nulls passes MAX_ELEMENTS but is refused
    // at its 4097th value. Depth starts at 0, so 17 levels fit. A false return can leave partial
    // bytes in _out, which encode() clears.
    bool value(const Variant& v, int depth) {
        if (depth > MAX_DEPTH || ++_values > MAX_VALUES) return false;
        switch (v.type()) {
            case Variant::Type::NIL: byte(T_NULL); return true;
            case Variant::Type::BOOL: byte(v.as_bool() ? T_TRUE : T_FALSE); return true;
            case Variant::Type::INT: {
                byte(T_INT);
                int64_t i = v.as_int();
                // Zigzag folds the sign into bit 0 so small negatives stay short: 3 becomes 6, -3
                // becomes 5. The left shift is done unsigned to avoid signed overflow.
                varint((uint64_t(i) << 1) ^ uint64_t(i >> 63));
                return true;
            }
            case Variant::Type::REAL: {
                double d = v.as_real();
                if (!std::isfinite(d)) return false;
                // Most reals come from float maths: those travel in half the bytes, still exact.
                float f = float(d);
                // 0.5 passes and costs 5 bytes with its tag; 0.1 has no exact float and costs 9.
                if (double(f) == d) {
                    byte(T_REAL32);
                    raw(&f, 4);
                } else {
                    byte(T_REAL);
                    raw(&d, 8);
                }
                return true;
            }
            case Variant::Type::STRING: {
                byte(T_TEXT);
                return text(v.as_string(), MAX_TEXT);
            }
            case Variant::Type::VEC2: {
                Vec2 x = v.as_vec2();
                return floats(T_VEC2, {float(x.x), float(x.y)}, 2);
            }
            case Variant::Type::VEC3: {
                Vec3 x = v.as_vec3();
                return floats(T_VEC3, {float(x.x), float(x.y), float(x.z)}, 3);
            }
            case Variant::Type::QUAT: {
                Quat q = v.as_quat();
                return floats(T_QUAT, {float(q.x), float(q.y), float(q.z), float(q.w)}, 4);
            }
            case Variant::Type::COLOR: {
                Color c = v.as_color();
                return floats(T_COLOR, {float(c.r), float(c.g), float(c.b), float(c.a)}, 4);
            }
            case Variant::Type::ARRAY: {
                const VariantArray& a = v.as_array();
                if (a.size() > MAX_ELEMENTS) return false;
                byte(T_ARRAY);
                varint(a.size());
                for (const Variant& e : a)
                    if (!value(e, depth + 1)) return false;
                return true;
            }
            case Variant::Type::DICTIONARY: {
                const Dictionary& d = v.as_dictionary();
                if (d.size() > MAX_ELEMENTS) return false;
                byte(T_DICT);
                varint(d.size());
                for (const auto& kv : d.items()) {
                    // Keys have their own limit and do not count as values; the value behind each
                    // does.
                    if (!text(kv.first, MAX_KEY) || !value(kv.second, depth + 1)) return false;
                }
                return true;
            }
            // No tag exists for a callable, so one anywhere in the tree fails the whole message.
            case Variant::Type::CALLABLE: return false;
        }
        return false;
    }

private:
    void byte(uint8_t b) { _out.push_back(b); }
    // Copies memory as it lies, so the little-endian layout relies on a little-endian machine; the
    // reader's raw() does the same.
    void raw(const void* p, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        _out.insert(_out.end(), b, b + n);
    }
    // Seven bits a byte, lowest first, the top bit set while more follow: 300 goes out as AC 02.
    void varint(uint64_t u) {
        while (u >= 0x80) {
            byte(uint8_t(u) | 0x80);
            u >>= 7;
        }
        byte(uint8_t(u));
    }
    bool text(const std::string& s, size_t limit) {
        if (s.size() > limit || !valid_utf8(reinterpret_cast<const uint8_t*>(s.data()), s.size())) return false;
        varint(s.size());
        raw(s.data(), s.size());
        return true;
    }
    bool floats(uint8_t tag, std::initializer_list<float> f, size_t n) {
        (void)n;
        for (float x : f)
            if (!std::isfinite(x)) return false;
        byte(tag);
        for (float x : f) raw(&x, 4);
        return true;
    }

    std::vector<uint8_t>& _out;
    size_t _values = 0;
};

// Borrows the buffer, which must outlive it. Reads check the bytes left first, so _p never passes
// _end, and value() assigns out only once the payload has been accepted.
class Reader {
public:
    Reader(const uint8_t* p, size_t n) : _p(p), _end(p + n) {}

    bool at_end() const { return _p == _end; }

    bool value(Variant& out, int depth) {
        if (depth > MAX_DEPTH || _p == _end || ++_values > MAX_VALUES) return false;
        uint8_t tag = *_p++;
        switch (tag) {
            case T_NULL: out = Variant(); return true;
            case T_FALSE: out = false; return true;
            case T_TRUE: out = true; return true;
            case T_INT: {
                uint64_t u;
                if (!varint(u)) return false;
                // Undoes zigzag: for u = 5 the parts are 2 and an all-ones mask, and their xor is
                // -3; an even u has a mask of 0.
                out = int64_t((u >> 1) ^ (~(u & 1) + 1));
                return true;
            }
            case T_REAL: {
                double d;
                if (!raw(&d, 8) || !std::isfinite(d)) return false;
                out = d;
                return true;
            }
            case T_REAL32: {
                float f;
                if (!raw(&f, 4) || !std::isfinite(f)) return false;
                out = double(f);
                return true;
            }
            case T_TEXT: {
                std::string s;
                if (!text(s, MAX_TEXT)) return false;
                out = std::move(s);
                return true;
            }
            case T_VEC2: {
                float f[2];
                if (!floats(f, 2)) return false;
                out = Vec2(f[0], f[1]);
                return true;
            }
            case T_VEC3: {
                float f[3];
                if (!floats(f, 3)) return false;
                out = Vec3(f[0], f[1], f[2]);
                return true;
            }
            case T_QUAT: {
                float f[4];
                if (!floats(f, 4)) return false;
                out = Quat(f[3], f[0], f[1], f[2]);  // glm's constructor takes w first
                return true;
            }
            case T_COLOR: {
                float f[4];
                if (!floats(f, 4)) return false;
                out = Color(f[0], f[1], f[2], f[3]);
                return true;
            }
            case T_ARRAY: {
                size_t n;
                if (!count(n)) return false;
                // Grown as elements really arrive: a lying count must not reserve memory up front.
                VariantArray a;
                a.reserve(std::min<size_t>(n, 16));
                for (size_t i = 0; i < n; ++i) {
                    // Decoded in place: nested reads never touch a, so the reference to its last
                    // element holds.
                    a.emplace_back();
                    if (!value(a.back(), depth + 1)) return false;
                }
                out = std::move(a);
                return true;
            }
            case T_DICT: {
                size_t n;
                if (!count(n)) return false;
                Dictionary d;
                for (size_t i = 0; i < n; ++i) {
                    std::string key;
                    Variant v;
                    // Order matters: the key has to be read before has() can refuse a duplicate,
                    // and a duplicate is refused before its value is decoded.
                    if (!text(key, MAX_KEY) || d.has(key) || !value(v, depth + 1)) return false;
                    d.set(key, std::move(v));
                }
                out = std::move(d);
                return true;
            }
            default: return false;
        }
    }

private:
    bool raw(void* dst, size_t n) {
        // Compares sizes rather than forming _p + n, which could point beyond the buffer. memcpy
        // also copes with unaligned numbers.
        if (size_t(_end - _p) < n) return false;
        std::memcpy(dst, _p, n);
        _p += n;
        return true;
    }
    bool varint(uint64_t& u) {
        u = 0;
        for (int shift = 0; shift < 70; shift += 7) {
            if (_p == _end) return false;
            uint8_t b = *_p++;
            // The tenth byte may only carry the 64th bit.
            if (shift == 63 && b > 1) return false;
            u |= uint64_t(b & 0x7F) << shift;
            if (!(b & 0x80)) return true;
        }
        return false;
    }
    // Every element takes at least one byte, so a count beyond the bytes left is a lie.
    bool count(size_t& n) {
        uint64_t u;
        // Compared as 64-bit before narrowing, so a huge count cannot wrap into a small one.
        if (!varint(u) || u > MAX_ELEMENTS || u > uint64_t(_end - _p)) return false;
        n = size_t(u);
        return true;
    }
    bool text(std::string& s, size_t limit) {
        uint64_t n;
        if (!varint(n) || n > limit || n > uint64_t(_end - _p)) return false;
        if (!valid_utf8(_p, size_t(n))) return false;
        s.assign(reinterpret_cast<const char*>(_p), size_t(n));
        _p += n;
        return true;
    }
    bool floats(float* f, size_t n) {
        for (size_t i = 0; i < n; ++i)
            if (!raw(&f[i], 4) || !std::isfinite(f[i])) return false;
        return true;
    }

    const uint8_t* _p;
    const uint8_t* _end;
    size_t _values = 0;
};

}  // namespace

bool encode(const Variant& value, std::vector<uint8_t>& out) {
    out.clear();
    out.push_back('Q');
    out.push_back('V');
    out.push_back(LAYOUT_VERSION);
    out.push_back(0);
    Writer w(out);
    // MAX_BYTES is tested on the finished message, header included, so exactly 32768 bytes pass.
    if (!w.value(value, 0) || out.size() > MAX_BYTES) {
        out.clear();
        return false;
    }
    return true;
}

// An empty result means failure; a message that worked has at least 5 bytes.
std::vector<uint8_t> encode(const Variant& value) {
    std::vector<uint8_t> out;
    encode(value, out);
    return out;
}

std::optional<Variant> decode(const uint8_t* data, size_t size) {
    // The smallest message is the header and one tag, such as a lone null.
    if (!data || size < HEADER_BYTES + 1 || size > MAX_BYTES) return std::nullopt;
    if (data[0] != 'Q' || data[1] != 'V' || data[2] != LAYOUT_VERSION || data[3] != 0) return std::nullopt;
    Reader r(data + HEADER_BYTES, size - HEADER_BYTES);
    Variant v;
    if (!r.value(v, 0) || !r.at_end()) return std::nullopt;
    return v;
}

}  // namespace WireCodec
