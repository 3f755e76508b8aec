#include "netz/kern/protokoll.h"

#include "engine/net/wire_codec.h"

#ifndef QUIMO_SPIELVERSION
#define QUIMO_SPIELVERSION ""
#endif

std::vector<uint8_t> Protokoll::kodieren(const VariantArray& nachricht) {
    std::vector<uint8_t> out;
    kodieren(nachricht, out);
    return out;
}

bool Protokoll::kodieren(const VariantArray& nachricht, std::vector<uint8_t>& out) {
    // Variant would copy the array; the codec takes the value, so wrap once.
    return WireCodec::encode(Variant(nachricht), out);
}

VariantArray Protokoll::dekodieren(const uint8_t* daten, size_t groesse) {
    if (!daten || groesse < 4) return {};
    std::optional<Variant> wert = WireCodec::decode(daten, groesse);
    if (!wert || !wert->is_array()) return {};
    const VariantArray& a = wert->as_array();
    if (a.empty() || !a[0].is_string()) return {};
    VariantArray* p = wert->array_ptr();
    return std::move(*p);
}

std::string Protokoll::spielversion() { return QUIMO_SPIELVERSION; }

std::string Protokoll::text(const Variant& wert) {
    if (wert.is_string()) return wert.as_string();
    if (wert.is_nil()) return "";
    return wert.to_text();
}

const Variant& Protokoll::feld(const VariantArray& nachricht, size_t i) {
    static const Variant leer;
    return i < nachricht.size() ? nachricht[i] : leer;
}

std::string Protokoll::code_saeubern(const std::string& code) {
    size_t a = 0, b = code.size();
    while (a < b && uint8_t(code[a]) <= 32) ++a;
    while (b > a && uint8_t(code[b - 1]) <= 32) --b;
    std::string out = code.substr(a, b - a);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return out;
}
