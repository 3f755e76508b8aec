#pragma once
// A dynamically typed value: metas, settings values, network messages, scene data.
// Conversions never throw: a value of the wrong kind reads as the caller's default.
#include "engine/core/math.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

class Variant;
using VariantArray = std::vector<Variant>;
using Callable = std::function<Variant(const VariantArray&)>;

// A string-keyed dictionary that keeps insertion order.
class Dictionary {
public:
    bool has(const std::string& key) const;
    const Variant* find(const std::string& key) const;
    Variant* find(const std::string& key);
    Variant& operator[](const std::string& key);  // inserts null when missing
    Variant get(const std::string& key, const Variant& fallback) const;
    void set(const std::string& key, Variant value);
    bool erase(const std::string& key);
    // Defined after Variant: clang needs the element type complete to use the list.
    size_t size() const;
    bool empty() const;
    void clear();
    const std::vector<std::pair<std::string, Variant>>& items() const { return _items; }
    std::vector<std::string> keys() const;
    bool operator==(const Dictionary& o) const;
    bool operator!=(const Dictionary& o) const { return !(*this == o); }

private:
    // Large dictionaries (settings files, parsed data) keep a key index so that lookups stay cheap;
    // small ones are searched in order. The index is kept up to date by every change.
    static constexpr size_t INDEX_FROM = 16;
    size_t _position(const std::string& key) const;
    void _append(const std::string& key, Variant value);
    void _rebuild_index();

    std::vector<std::pair<std::string, Variant>> _items;
    std::unordered_map<std::string, size_t> _index;
};

// Deep-copying box so that Variant can hold its own recursive types by value.
template <class T>
class VariantBox {
public:
    VariantBox() : _p(std::make_unique<T>()) {}
    explicit VariantBox(T v) : _p(std::make_unique<T>(std::move(v))) {}
    VariantBox(const VariantBox& o) : _p(std::make_unique<T>(*o._p)) {}
    VariantBox(VariantBox&&) noexcept = default;
    VariantBox& operator=(const VariantBox& o) {
        if (this != &o) _p = std::make_unique<T>(*o._p);
        return *this;
    }
    VariantBox& operator=(VariantBox&&) noexcept = default;
    T& get() { return *_p; }
    const T& get() const { return *_p; }

private:
    std::unique_ptr<T> _p;
};

class Variant {
public:
    enum class Type { NIL, BOOL, INT, REAL, STRING, VEC2, VEC3, QUAT, COLOR, ARRAY, DICTIONARY, CALLABLE };

    Variant() = default;
    Variant(std::nullptr_t) {}
    Variant(bool v) : _v(v) {}
    Variant(int v) : _v(int64_t(v)) {}
    Variant(unsigned v) : _v(int64_t(v)) {}
    Variant(long v) : _v(int64_t(v)) {}
    Variant(long long v) : _v(int64_t(v)) {}
    Variant(unsigned long v) : _v(int64_t(v)) {}
    Variant(float v) : _v(double(v)) {}
    Variant(double v) : _v(v) {}
    Variant(const char* v) : _v(std::string(v)) {}
    Variant(std::string v) : _v(std::move(v)) {}
    Variant(const Vec2& v) : _v(v) {}
    Variant(const Vec3& v) : _v(v) {}
    Variant(const Quat& v) : _v(v) {}
    Variant(const Color& v) : _v(v) {}
    Variant(VariantArray v) : _v(VariantBox<VariantArray>(std::move(v))) {}
    Variant(Dictionary v) : _v(VariantBox<Dictionary>(std::move(v))) {}
    Variant(Callable v) : _v(std::move(v)) {}

    Type type() const { return Type(_v.index()); }
    bool is_nil() const { return type() == Type::NIL; }
    bool is_bool() const { return type() == Type::BOOL; }
    bool is_int() const { return type() == Type::INT; }
    bool is_real() const { return type() == Type::REAL; }
    bool is_number() const { return is_int() || is_real(); }
    bool is_string() const { return type() == Type::STRING; }
    bool is_array() const { return type() == Type::ARRAY; }
    bool is_dictionary() const { return type() == Type::DICTIONARY; }
    bool is_callable() const { return type() == Type::CALLABLE; }

    // Reads that fall back instead of failing. Numbers convert between int and real; bools count as 0/1.
    bool as_bool(bool fallback = false) const;
    int64_t as_int(int64_t fallback = 0) const;
    double as_real(double fallback = 0.0) const;
    std::string as_string(const std::string& fallback = "") const;  // only a string reads as itself
    Vec2 as_vec2(Vec2 fallback = Vec2(0.0)) const;
    Vec3 as_vec3(Vec3 fallback = Vec3(0.0)) const;
    Quat as_quat(Quat fallback = Quat(1, 0, 0, 0)) const;
    Color as_color(Color fallback = Color()) const;
    // Array and dictionary access: an empty value when the kind is wrong.
    const VariantArray& as_array() const;
    const Dictionary& as_dictionary() const;
    VariantArray* array_ptr();
    Dictionary* dictionary_ptr();
    const Callable* callable_ptr() const;
    // Calls a callable value; nil when it is not one.
    Variant call(const VariantArray& args = {}) const;

    // Literal text form of the settings files: "text" with escapes, 12, -3.5, true, false, null,
    // [a, b], {"key": value}, Vector2(x, y), Vector3(x, y, z), Quaternion(x, y, z, w), Color(r, g, b, a).
    // Finite reals read back exactly; infinities and NaN are never written (null alone, 0.0 inside
    // a vector or colour) and never read.
    std::string to_text() const;
    // Parses one literal; nullopt on any malformed input (never throws, bounded depth).
    static std::optional<Variant> parse(const std::string& text);

    bool operator==(const Variant& o) const;
    bool operator!=(const Variant& o) const { return !(*this == o); }

private:
    std::variant<std::monostate, bool, int64_t, double, std::string, Vec2, Vec3, Quat, Color,
                 VariantBox<VariantArray>, VariantBox<Dictionary>, Callable>
        _v;
};

inline size_t Dictionary::size() const { return _items.size(); }
inline bool Dictionary::empty() const { return _items.empty(); }
inline void Dictionary::clear() {
    _items.clear();
    _index.clear();
}
