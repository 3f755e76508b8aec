/*
 * Stores dynamically typed values and insertion-ordered dictionaries, compares and converts them,
 * and turns them into literal text and back. Dictionary keeps its entries in a vector, with a hash
 * index of positions beside it once the vector is large enough; lookups and changes go through the
 * same position search. Writing walks a value recursively and appends to one string. Reading runs
 * a parser with a single cursor over the text, where the first failure ends the whole parse and no
 * partial value is returned. What the writer emits and what the parser accepts must be changed
 * together.
 */
#include "engine/core/variant.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

// ---------------------------------------------------------------- Dictionary

namespace {
// The largest size_t cannot be a real position, as no vector holds that many entries.
constexpr size_t NOT_FOUND = size_t(-1);
}

size_t Dictionary::_position(const std::string& key) const {
    // An empty index means the dictionary is below INDEX_FROM entries and has to be scanned.
    // Otherwise the index covers every entry, so a miss there is final and needs no scan.
    if (!_index.empty()) {
        auto it = _index.find(key);
        return it == _index.end() ? NOT_FOUND : it->second;
    }
    for (size_t i = 0; i < _items.size(); ++i)
        if (_items[i].first == key) return i;
    return NOT_FOUND;
}

void Dictionary::_append(const std::string& key, Variant value) {
    _items.emplace_back(key, std::move(value));
    // The entry is already in the list, so its position is the new size minus one. With 15 entries
    // there is still no index; appending the 16th builds one for all of them, and later appends
    // add a single key.
    if (!_index.empty()) _index.emplace(key, _items.size() - 1);
    else if (_items.size() >= INDEX_FROM) _rebuild_index();
}

void Dictionary::_rebuild_index() {
    _index.clear();
    // Leaving the index empty below the threshold is what sends _position back to scanning.
    if (_items.size() < INDEX_FROM) return;
    _index.reserve(_items.size());
    for (size_t i = 0; i < _items.size(); ++i) _index.emplace(_items[i].first, i);
}

bool Dictionary::has(const std::string& key) const { return _position(key) != NOT_FOUND; }

// The pointer refers into the entry vector, so adding or erasing an entry can invalidate it.
const Variant* Dictionary::find(const std::string& key) const {
    size_t i = _position(key);
    return i == NOT_FOUND ? nullptr : &_items[i].second;
}

Variant* Dictionary::find(const std::string& key) {
    size_t i = _position(key);
    return i == NOT_FOUND ? nullptr : &_items[i].second;
}

Variant& Dictionary::operator[](const std::string& key) {
    if (Variant* v = find(key)) return *v;
    // _append puts the new entry last, which is why back() is the right one to return. The
    // reference holds only until entries are next added or erased.
    _append(key, Variant());
    return _items.back().second;
}

Variant Dictionary::get(const std::string& key, const Variant& fallback) const {
    const Variant* v = find(key);
    return v ? *v : fallback;
}

// Replacing a value leaves the key at its original place in the order; only a new key goes to the
// end.
void Dictionary::set(const std::string& key, Variant value) {
    if (Variant* v = find(key)) {
        *v = std::move(value);
        return;
    }
    _append(key, std::move(value));
}

bool Dictionary::erase(const std::string& key) {
    size_t i = _position(key);
    if (i == NOT_FOUND) return false;
    _items.erase(_items.begin() + std::ptrdiff_t(i));
    // Erasing shifts every later entry down by one, so their indexed positions are all stale and
    // removing one key from the index would not do. Going from 16 entries to 15 drops the index
    // altogether.
    if (!_index.empty()) _rebuild_index();
    return true;
}

// The keys are copies, so a caller can loop over them while changing the dictionary.
std::vector<std::string> Dictionary::keys() const {
    std::vector<std::string> out;
    out.reserve(_items.size());
    for (const auto& kv : _items) out.push_back(kv.first);
    return out;
}

// Equal when both hold the same keys with equal values; order does not matter.
bool Dictionary::operator==(const Dictionary& o) const {
    // Keys are unique within a dictionary, so with equal sizes it is enough to look up this side's
    // keys in the other: an extra key there would imply one missing here.
    if (_items.size() != o._items.size()) return false;
    for (const auto& kv : _items) {
        const Variant* other = o.find(kv.first);
        if (!other || *other != kv.second) return false;
    }
    return true;
}

// ---------------------------------------------------------------- conversions

bool Variant::as_bool(bool fallback) const {
    // Text is not interpreted: the string "false" gives the fallback. NaN differs from zero and so
    // reads as true.
    switch (type()) {
        case Type::BOOL: return std::get<bool>(_v);
        case Type::INT: return std::get<int64_t>(_v) != 0;
        case Type::REAL: return std::get<double>(_v) != 0.0;
        default: return fallback;
    }
}

int64_t Variant::as_int(int64_t fallback) const {
    switch (type()) {
        case Type::BOOL: return std::get<bool>(_v) ? 1 : 0;
        case Type::INT: return std::get<int64_t>(_v);
        case Type::REAL: {
            // Casting a real outside int64's range is undefined: such values read as the fallback.
            double d = std::get<double>(_v);
            // The upper bound is 2^63, one past the largest int64, hence >=. The lower bound is
            // -2^63, which int64 can hold, hence a strict <. Values that pass are truncated toward
            // zero: 3.9 gives 3 and -3.9 gives -3.
            if (!std::isfinite(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0) return fallback;
            return int64_t(d);
        }
        default: return fallback;
    }
}

double Variant::as_real(double fallback) const {
    switch (type()) {
        case Type::BOOL: return std::get<bool>(_v) ? 1.0 : 0.0;
        // Integers beyond 2^53 in magnitude may be rounded, as a double cannot hold each of them
        // exactly.
        case Type::INT: return double(std::get<int64_t>(_v));
        case Type::REAL: return std::get<double>(_v);
        default: return fallback;
    }
}

std::string Variant::as_string(const std::string& fallback) const {
    return is_string() ? std::get<std::string>(_v) : fallback;
}

// These four need the exact kind; a Vec3 is not cut down to a Vec2, for example.
Vec2 Variant::as_vec2(Vec2 fallback) const { return type() == Type::VEC2 ? std::get<Vec2>(_v) : fallback; }
Vec3 Variant::as_vec3(Vec3 fallback) const { return type() == Type::VEC3 ? std::get<Vec3>(_v) : fallback; }
Quat Variant::as_quat(Quat fallback) const { return type() == Type::QUAT ? std::get<Quat>(_v) : fallback; }
Color Variant::as_color(Color fallback) const { return type() == Type::COLOR ? std::get<Color>(_v) : fallback; }

const VariantArray& Variant::as_array() const {
    // The result is a reference, so the empty value must outlive the call. One static instance is
    // shared by all callers that ask a value of another kind.
    static const VariantArray EMPTY;
    return is_array() ? std::get<VariantBox<VariantArray>>(_v).get() : EMPTY;
}

const Dictionary& Variant::as_dictionary() const {
    static const Dictionary EMPTY;
    return is_dictionary() ? std::get<VariantBox<Dictionary>>(_v).get() : EMPTY;
}

// Unlike as_array, this tells a wrong kind (nullptr) from an empty array, and lets the caller edit
// the stored array in place. The pointer must not be used after the variant is assigned another
// value.
VariantArray* Variant::array_ptr() { return is_array() ? &std::get<VariantBox<VariantArray>>(_v).get() : nullptr; }

Dictionary* Variant::dictionary_ptr() {
    return is_dictionary() ? &std::get<VariantBox<Dictionary>>(_v).get() : nullptr;
}

const Callable* Variant::callable_ptr() const { return is_callable() ? &std::get<Callable>(_v) : nullptr; }

Variant Variant::call(const VariantArray& args) const {
    const Callable* c = callable_ptr();
    // Invoking an empty std::function would throw, so a callable without a target gives nil as
    // well. Exceptions thrown by the target itself do pass through.
    if (!c || !*c) return Variant();
    return (*c)(args);
}

// Same kind and same value. Callables cannot be compared and are never equal.
bool Variant::operator==(const Variant& o) const {
    // Numbers are not converted before comparing, so the integer 1 and the real 1.0 are different.
    // The check also makes every std::get on the other value below valid.
    if (type() != o.type()) return false;
    switch (type()) {
        case Type::NIL: return true;
        case Type::BOOL: return std::get<bool>(_v) == std::get<bool>(o._v);
        case Type::INT: return std::get<int64_t>(_v) == std::get<int64_t>(o._v);
        // Ordinary floating-point equality: 0.0 equals -0.0, and NaN is not equal even to itself.
        case Type::REAL: return std::get<double>(_v) == std::get<double>(o._v);
        case Type::STRING: return std::get<std::string>(_v) == std::get<std::string>(o._v);
        case Type::VEC2: return std::get<Vec2>(_v) == std::get<Vec2>(o._v);
        case Type::VEC3: return std::get<Vec3>(_v) == std::get<Vec3>(o._v);
        case Type::QUAT: return std::get<Quat>(_v) == std::get<Quat>(o._v);
        case Type::COLOR: return std::get<Color>(_v) == std::get<Color>(o._v);
        // Elements are compared with this same operator, so an array or dictionary that contains a
        // callable is not equal even to its own copy.
        case Type::ARRAY: return as_array() == o.as_array();
        case Type::DICTIONARY: return as_dictionary() == o.as_dictionary();
        case Type::CALLABLE: return false;
    }
    return false;
}

// ---------------------------------------------------------------- text form

namespace {

// Shortest text that reads back as the same double, always recognisable as a real.
// Infinities and NaN have no text form: read from a file they would poison every sum and
// comparison after them. A non-finite component is written as 0.0 (a lone value as null, below).
void append_real(std::string& out, double d) {
    if (!std::isfinite(d)) {
        out += "0.0";
        return;
    }
    char buf[64];
    // Without a precision argument to_chars writes the shortest form that restores the value, at
    // most 24 characters for a double, so the buffer cannot run out.
    auto res = std::to_chars(buf, buf + sizeof(buf), d);
    std::string_view s(buf, size_t(res.ptr - buf));
    out += s;
    // Without a point or exponent the parser would read an integer and the kind would change. So
    // 5.0, which to_chars writes as "5", becomes "5.0", while "1e+22" is left alone.
    if (s.find_first_of(".e") == std::string_view::npos) out += ".0";
}

// Colour channels are floats: their shortest float text reads back to the same float.
void append_channel(std::string& out, float f) {
    if (!std::isfinite(f)) {
        out += "0.0";
        return;
    }
    char buf[64];
    // The float overload matters: 0.1f comes out as "0.1", whereas widened to double it would be
    // "0.10000000149011612".
    auto res = std::to_chars(buf, buf + sizeof(buf), f);
    std::string_view s(buf, size_t(res.ptr - buf));
    out += s;
    if (s.find_first_of(".e") == std::string_view::npos) out += ".0";
}

void append_string(std::string& out, const std::string& s) {
    static const char* HEX = "0123456789abcdef";
    out += '"';
    // Reading bytes as unsigned keeps UTF-8 bytes from 0x80 up out of the control range; as
    // negative chars they would pass the c < 0x20 test and be escaped.
    for (unsigned char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    out += "\\u00";
                    out += HEX[c >> 4];
                    out += HEX[c & 15];
                } else {
                    out += char(c);  // UTF-8 bytes pass through as they are
                }
        }
    }
    out += '"';
}

void append_text(std::string& out, const Variant& v);

void append_reals(std::string& out, const char* name, std::initializer_list<double> values) {
    out += name;
    out += '(';
    bool first = true;
    for (double d : values) {
        if (!first) out += ", ";
        first = false;
        // Components go through append_real, so whole numbers keep their point: Vector2(1.0, 2.0).
        append_real(out, d);
    }
    out += ')';
}

void append_text(std::string& out, const Variant& v) {
    switch (v.type()) {
        case Variant::Type::NIL:
        case Variant::Type::CALLABLE:  // code has no text form
            out += "null";
            break;
        case Variant::Type::BOOL: out += v.as_bool() ? "true" : "false"; break;
        case Variant::Type::INT: out += std::to_string(v.as_int()); break;
        case Variant::Type::REAL:
            if (std::isfinite(v.as_real())) append_real(out, v.as_real());
            else out += "null";
            break;
        case Variant::Type::STRING: append_string(out, v.as_string()); break;
        case Variant::Type::VEC2: {
            Vec2 p = v.as_vec2();
            append_reals(out, "Vector2", {p.x, p.y});
            break;
        }
        case Variant::Type::VEC3: {
            Vec3 p = v.as_vec3();
            append_reals(out, "Vector3", {p.x, p.y, p.z});
            break;
        }
        case Variant::Type::QUAT: {
            Quat q = v.as_quat();
            // The text order is x, y, z, w; Parser::word relies on it when it moves w to the
            // front.
            append_reals(out, "Quaternion", {q.x, q.y, q.z, q.w});
            break;
        }
        case Variant::Type::COLOR: {
            Color c = v.as_color();
            out += "Color(";
            append_channel(out, c.r);
            out += ", ";
            append_channel(out, c.g);
            out += ", ";
            append_channel(out, c.b);
            out += ", ";
            append_channel(out, c.a);
            out += ')';
            break;
        }
        case Variant::Type::ARRAY: {
            out += '[';
            bool first = true;
            for (const Variant& e : v.as_array()) {
                if (!first) out += ", ";
                first = false;
                append_text(out, e);
            }
            out += ']';
            break;
        }
        case Variant::Type::DICTIONARY: {
            out += '{';
            bool first = true;
            // Entries are written in insertion order, so parsing the text restores the same order.
            for (const auto& kv : v.as_dictionary().items()) {
                if (!first) out += ", ";
                first = false;
                append_string(out, kv.first);
                out += ": ";
                append_text(out, kv.second);
            }
            out += '}';
            break;
        }
    }
}

// Recursive-descent reader over untrusted text. Every failure returns false; nothing throws.
class Parser {
public:
    // The outermost value has depth 0, so a number inside 64 nested arrays is accepted and one
    // inside 65 is refused. This bounds the recursion, and with it the stack that a long run of
    // '[' could use.
    static constexpr int MAX_DEPTH = 64;
    // Each value costs far more memory than its text: cap the count, not only the length.
    static constexpr size_t MAX_VALUES = size_t(1) << 20;

    // Only a view is kept, so the text has to outlive the parser.
    explicit Parser(std::string_view text) : _s(text) {}

    bool parse_all(Variant& out) {
        skip_space();
        if (!value(out, 0)) return false;
        skip_space();
        // Anything left after the first value makes the text malformed: "12 34" is refused.
        return _i == _s.size();
    }

private:
    std::string_view _s;
    size_t _i = 0;
    // Counts over the whole parse and is not reset for nested containers, so many small arrays
    // reach the cap just as one large array does.
    size_t _values = 0;

    bool at_end() const { return _i >= _s.size(); }
    // The '\0' at the end of the text matches none of the characters callers test for, so they
    // need no separate end check.
    char peek() const { return at_end() ? '\0' : _s[_i]; }

    void skip_space() {
        while (!at_end() && (_s[_i] == ' ' || _s[_i] == '\t' || _s[_i] == '\n' || _s[_i] == '\r')) ++_i;
    }

    // Skips blanks first, and moves past the character only when it matches.
    bool expect(char c) {
        skip_space();
        if (peek() != c) return false;
        ++_i;
        return true;
    }

    static bool is_ident(char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    }

    std::string_view ident() {
        size_t start = _i;
        while (!at_end() && is_ident(_s[_i])) ++_i;
        return _s.substr(start, _i - start);
    }

    bool value(Variant& out, int depth) {
        // Containers count as values along with their elements. Vector and colour components are
        // read by number() directly and are not counted.
        if (depth > MAX_DEPTH || ++_values > MAX_VALUES) return false;
        skip_space();
        if (at_end()) return false;
        char c = _s[_i];
        if (c == '"') {
            std::string s;
            if (!string(s)) return false;
            out = Variant(std::move(s));
            return true;
        }
        if (c == '[') return array(out, depth);
        if (c == '{') return dictionary(out, depth);
        if (c == '-' || c == '+' || c == '.' || (c >= '0' && c <= '9')) return number(out);
        // A word must start with a letter; digits and underscores are allowed only after it, as in
        // Vector2.
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return word(out);
        return false;
    }

    bool word(Variant& out) {
        std::string_view w = ident();
        if (w == "true") {
            out = Variant(true);
            return true;
        }
        if (w == "false") {
            out = Variant(false);
            return true;
        }
        if (w == "null") {
            out = Variant();
            return true;
        }
        size_t want = 0;
        if (w == "Vector2") want = 2;
        else if (w == "Vector3") want = 3;
        else if (w == "Quaternion") want = 4;
        else if (w == "Color") want = 4;
        else return false;
        double a[4] = {0, 0, 0, 1};
        size_t n = 0;
        if (!expect('(')) return false;
        skip_space();
        if (peek() != ')') {
            while (true) {
                // Checked before the store, which keeps n inside a[4]. Vector2(1, 2, 3) stops here
                // at the third component.
                if (n >= want) return false;
                skip_space();
                Variant num;
                // A comma must be followed by another number, so "(1, )" fails here.
                if (!number(num)) return false;
                // Components may be written as integers; as_real turns 3 into 3.0.
                a[n++] = num.as_real();
                skip_space();
                if (peek() == ',') {
                    ++_i;
                    continue;
                }
                break;
            }
        }
        if (!expect(')')) return false;
        if (w == "Color") {
            if (n != 3 && n != 4) return false;  // alpha may be left out
            out = Variant(Color(float(a[0]), float(a[1]), float(a[2]), n == 4 ? float(a[3]) : 1.0f));
            return true;
        }
        // Catches too few components, including an empty pair of parentheses.
        if (n != want) return false;
        if (want == 2) out = Variant(Vec2(a[0], a[1]));
        else if (w == "Vector3") out = Variant(Vec3(a[0], a[1], a[2]));
        else out = Variant(Quat(a[3], a[0], a[1], a[2]));  // glm takes w first
        return true;
    }

    // Accepts an optional sign, digits with an optional point, and an optional exponent. A point
    // or an exponent makes the result a real, so 12 is an integer while 12.0, .5 and 1e3 are
    // reals. The caller must have skipped blanks already.
    bool number(Variant& out) {
        size_t start = _i;
        bool negative = false;
        if (peek() == '+' || peek() == '-') {
            negative = peek() == '-';
            ++_i;
        }
        size_t digits_start = _i;
        size_t int_digits = 0, frac_digits = 0;
        bool real = false;
        while (!at_end() && _s[_i] >= '0' && _s[_i] <= '9') ++_i, ++int_digits;
        if (peek() == '.') {
            real = true;
            ++_i;
            while (!at_end() && _s[_i] >= '0' && _s[_i] <= '9') ++_i, ++frac_digits;
        }
        // At least one digit is needed on either side of the point; a lone "-" or "." is refused.
        if (int_digits + frac_digits == 0) return false;
        if (peek() == 'e' || peek() == 'E') {
            real = true;
            ++_i;
            if (peek() == '+' || peek() == '-') ++_i;
            size_t exp_digits = 0;
            while (!at_end() && _s[_i] >= '0' && _s[_i] <= '9') ++_i, ++exp_digits;
            if (exp_digits == 0) return false;
        }
        if (is_ident(peek())) return false;  // "12abc"
        // from_chars takes no '+'; keep the '-' in the span.
        const char* first = _s.data() + (negative ? digits_start - 1 : digits_start);
        const char* last = _s.data() + _i;
        (void)start;
        if (!real) {
            int64_t v = 0;
            auto res = std::from_chars(first, last, v);
            // Keeping the '-' in the span lets -9223372036854775808 parse, although its digits
            // alone would overflow. A larger integer is refused, not turned into a real.
            if (res.ec != std::errc() || res.ptr != last) return false;  // out of range is malformed
            out = Variant(v);
            return true;
        }
        double d = 0;
        auto res = std::from_chars(first, last, d, std::chars_format::general);
        // A real too large for a double, such as 1e999, is refused too, so parsing yields no
        // infinity.
        if (res.ec != std::errc() || res.ptr != last || !std::isfinite(d)) return false;
        out = Variant(d);
        return true;
    }

    static int hex_digit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    bool hex4(uint32_t& cp) {
        // The cursor never passes the end of the text, so the subtraction cannot wrap.
        if (_s.size() - _i < 4) return false;
        cp = 0;
        for (int k = 0; k < 4; ++k) {
            int h = hex_digit(_s[_i++]);
            if (h < 0) return false;
            cp = cp * 16 + uint32_t(h);
        }
        return true;
    }

    // The leading byte carries the length mark and the top bits, each following byte six more. For
    // 0xe9 that is 0xc0 | 3 = 0xc3, then 0x80 | 0x29 = 0xa9. The surrogate range is dealt with
    // before this is called.
    static void append_utf8(std::string& s, uint32_t cp) {
        if (cp < 0x80) {
            s += char(cp);
        } else if (cp < 0x800) {
            s += char(0xc0 | (cp >> 6));
            s += char(0x80 | (cp & 0x3f));
        } else if (cp < 0x10000) {
            s += char(0xe0 | (cp >> 12));
            s += char(0x80 | ((cp >> 6) & 0x3f));
            s += char(0x80 | (cp & 0x3f));
        } else {
            s += char(0xf0 | (cp >> 18));
            s += char(0x80 | ((cp >> 12) & 0x3f));
            s += char(0x80 | ((cp >> 6) & 0x3f));
            s += char(0x80 | (cp & 0x3f));
        }
    }

    // The cursor must be on the opening quote, which both callers check. Text is appended to s, so
    // s should be empty on entry.
    bool string(std::string& s) {
        ++_i;  // opening quote
        while (true) {
            if (at_end()) return false;  // unterminated
            unsigned char c = (unsigned char)_s[_i++];
            if (c == '"') return true;
            if (c == '\\') {
                if (at_end()) return false;
                char e = _s[_i++];
                switch (e) {
                    case '"': s += '"'; break;
                    case '\\': s += '\\'; break;
                    case '/': s += '/'; break;
                    case 'n': s += '\n'; break;
                    case 't': s += '\t'; break;
                    case 'r': s += '\r'; break;
                    case 'b': s += '\b'; break;
                    case 'f': s += '\f'; break;
                    case 'u': {
                        uint32_t cp;
                        if (!hex4(cp)) return false;
                        if (cp >= 0xdc00 && cp <= 0xdfff) return false;  // lone low surrogate
                        if (cp >= 0xd800 && cp <= 0xdbff) {
                            uint32_t lo;
                            if (_s.size() - _i < 2 || _s[_i] != '\\' || _s[_i + 1] != 'u') return false;
                            _i += 2;
                            if (!hex4(lo) || lo < 0xdc00 || lo > 0xdfff) return false;
                            cp = 0x10000 + ((cp - 0xd800) << 10) + (lo - 0xdc00);
                        }
                        append_utf8(s, cp);
                        break;
                    }
                    default: return false;
                }
                continue;
            }
            // A raw tab is accepted here although append_string writes it as \t.
            if (c < 0x20 && c != '\t') return false;  // raw line breaks and control bytes
            s += char(c);
        }
    }

    bool array(Variant& out, int depth) {
        ++_i;
        VariantArray items;
        skip_space();
        if (peek() == ']') {
            ++_i;
            out = Variant(std::move(items));
            return true;
        }
        while (true) {
            Variant e;
            // After a comma another value is required, so "[1, ]" fails here on the bracket.
            if (!value(e, depth + 1)) return false;
            items.push_back(std::move(e));
            skip_space();
            if (peek() == ',') {
                ++_i;
                continue;
            }
            if (peek() == ']') {
                ++_i;
                out = Variant(std::move(items));
                return true;
            }
            return false;
        }
    }

    bool dictionary(Variant& out, int depth) {
        ++_i;
        Dictionary d;
        skip_space();
        if (peek() == '}') {
            ++_i;
            out = Variant(std::move(d));
            return true;
        }
        while (true) {
            skip_space();
            // This also refuses a trailing comma, since '}' is not a quote.
            if (peek() != '"') return false;  // keys are strings
            std::string key;
            if (!string(key)) return false;
            if (!expect(':')) return false;
            Variant v;
            if (!value(v, depth + 1)) return false;
            // A repeated key is not an error: the last value wins and the key stays where it first
            // appeared.
            d.set(key, std::move(v));
            skip_space();
            if (peek() == ',') {
                ++_i;
                continue;
            }
            if (peek() == '}') {
                ++_i;
                out = Variant(std::move(d));
                return true;
            }
            return false;
        }
    }
};

constexpr size_t MAX_TEXT_BYTES = 16 * 1024 * 1024;

}  // namespace

// Not every value survives a round trip: callables and lone non-finite reals are written as null
// and read back as nil.
std::string Variant::to_text() const {
    std::string out;
    append_text(out, *this);
    return out;
}

std::optional<Variant> Variant::parse(const std::string& text) {
    // Tested before any parsing, so oversized text costs no further work.
    if (text.size() > MAX_TEXT_BYTES) return std::nullopt;
    try {
        Parser p(text);
        Variant v;
        // Whatever was built before a failure is discarded along with the parser's local values.
        if (!p.parse_all(v)) return std::nullopt;
        return v;
    } catch (...) {  // only allocation failure can get here
        return std::nullopt;
    }
}
