#pragma once
// The field tests and the nested parts that the message builders and readers of nachrichten.h
// share (nachrichten.cpp: to the server, nachrichten_vom_server.cpp: to the clients,
// nachrichten_snap.cpp: the snapshot).
#include "netz/nachrichten.h"

#include "vehicle/car_constants.h"

#include <algorithm>
#include <cmath>

namespace Nachrichten::felder {

inline const std::vector<std::string> PROJEKTIL_ARTEN = {"rocket", "bomb", "drone"};
// Hazard kinds and special keys are short words; anything longer is not one of ours.
inline constexpr size_t MAX_SCHLUESSEL = 32;

inline bool enthalten(const std::vector<std::string>& liste, const std::string& s) {
    return std::find(liste.begin(), liste.end(), s) != liste.end();
}

// --- Field tests: each fills `out` only when the value has the kind asked for.
inline bool ganz(const Variant& v, int64_t& out) {
    if (!v.is_int()) return false;
    out = v.as_int();
    return true;
}
inline bool ganz(const Variant& v, int& out, int64_t lo = INT32_MIN, int64_t hi = INT32_MAX) {
    int64_t x;
    if (!ganz(v, x) || x < lo || x > hi) return false;
    out = int(x);
    return true;
}
inline bool reell(const Variant& v, double& out) {
    if (!v.is_number()) return false;
    double x = v.as_real();
    if (!std::isfinite(x)) return false;
    out = x;
    return true;
}
inline bool wahr(const Variant& v, bool& out) {
    if (!v.is_bool()) return false;
    out = v.as_bool();
    return true;
}
inline bool text(const Variant& v, std::string& out) {
    if (!v.is_string()) return false;
    out = v.as_string();
    return true;
}
inline bool vektor(const Variant& v, Vec3& out) {
    if (v.type() != Variant::Type::VEC3) return false;
    Vec3 x = v.as_vec3();
    if (!std::isfinite(x.x) || !std::isfinite(x.y) || !std::isfinite(x.z)) return false;
    out = x;
    return true;
}
// A rotation: finite and not degenerate; handed on normalised.
inline bool drehung(const Variant& v, Quat& out) {
    if (v.type() != Variant::Type::QUAT) return false;
    Quat q = v.as_quat();
    if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w)) return false;
    double l = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (!(l > 1e-6)) return false;
    out = q / l;
    return true;
}
inline const VariantArray* liste(const Variant& v, size_t min_laenge = 0) {
    if (!v.is_array() || v.as_array().size() < min_laenge) return nullptr;
    return &v.as_array();
}
inline bool texte(const Variant& v, std::vector<std::string>& out) {
    const VariantArray* l = liste(v);
    if (!l) return false;
    out.clear();
    for (const Variant& e : *l) {
        if (!e.is_string()) return false;
        out.push_back(e.as_string());
    }
    return true;
}
template <size_t N>
bool reelle(const Variant& v, std::array<double, N>& out) {
    const VariantArray* l = liste(v, N);
    if (!l) return false;
    for (size_t i = 0; i < N; ++i)
        if (!reell((*l)[i], out[i])) return false;
    return true;
}

inline bool hat_tag(const VariantArray& n, const char* t, size_t min_laenge) {
    return n.size() >= min_laenge && n[0].is_string() && n[0].as_string() == t;
}

inline VariantArray text_liste(const std::vector<std::string>& s) { return VariantArray(s.begin(), s.end()); }
// A real that is a whole number travels as one: a byte or two instead of nine; any other keeps a
// float's precision, which the wire carries in five. Readers of reals take either, so eight cars'
// snapshot stays in one datagram.
inline Variant kompakt(double x) {
    if (std::isfinite(x) && x == std::trunc(x) && std::abs(x) < 1e9) return int64_t(x);
    if (std::isfinite(x) && std::abs(x) < 1e30) return double(float(x));
    return x;
}
template <size_t N>
VariantArray reell_liste(const std::array<double, N>& a) {
    VariantArray out;
    out.reserve(N);
    for (double x : a) out.push_back(kompakt(x));
    return out;
}

// --- Nested parts shared by several messages
inline VariantArray inventar_bauen(const Inventar& i) {
    VariantArray nutz(i.nutzungen.begin(), i.nutzungen.end());
    return {text_liste(i.items), nutz, i.gewaehlt};
}
inline bool inventar_lesen(const Variant& v, Inventar& out) {
    const VariantArray* l = liste(v, 3);
    if (!l || !texte((*l)[0], out.items) || out.items.size() > size_t(CarConstants::MAX_ITEMS)) return false;
    const VariantArray* nutz = liste((*l)[1]);
    if (!nutz || nutz->size() != out.items.size()) return false;
    out.nutzungen.clear();
    for (const Variant& e : *nutz) {
        int x;
        if (!ganz(e, x, 0, 1000)) return false;
        out.nutzungen.push_back(x);
    }
    return ganz((*l)[2], out.gewaehlt, 0, CarConstants::MAX_ITEMS);
}

inline Variant argument_bauen(const Argument& a) {
    if (a.ist_auto) return VariantArray{"auto", a.auto_id};
    return a.wert;
}
// Plain values and car references only; a record or any other list refuses the whole message.
inline bool argument_lesen(const Variant& v, Argument& out) {
    switch (v.type()) {
    case Variant::Type::BOOL:
    case Variant::Type::INT:
    case Variant::Type::STRING:
        out.wert = v;
        return true;
    case Variant::Type::REAL: {
        double x;
        if (!reell(v, x)) return false;
        out.wert = x;
        return true;
    }
    case Variant::Type::VEC3: {
        Vec3 x;
        if (!vektor(v, x)) return false;
        out.wert = x;
        return true;
    }
    case Variant::Type::ARRAY: {
        const VariantArray& l = v.as_array();
        if (l.size() != 2 || !l[0].is_string() || l[0].as_string() != "auto") return false;
        out.ist_auto = true;
        return ganz(l[1], out.auto_id);
    }
    default:
        return false;
    }
}
inline VariantArray argumente_bauen(const std::vector<Argument>& args) {
    VariantArray out;
    for (const Argument& a : args) out.push_back(argument_bauen(a));
    return out;
}
inline bool argumente_lesen(const Variant& v, std::vector<Argument>& out, size_t max) {
    const VariantArray* l = liste(v);
    if (!l || l->size() > max) return false;
    out.assign(l->size(), Argument{});
    for (size_t i = 0; i < l->size(); ++i)
        if (!argument_lesen((*l)[i], out[i])) return false;
    return true;
}

inline bool schluessel(const Variant& v, std::string& out) { return text(v, out) && !out.empty() && out.size() <= MAX_SCHLUESSEL; }

}  // namespace Nachrichten::felder
