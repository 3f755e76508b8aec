/*
 * Packs messages into datagram bytes through WireCodec and unpacks them again, then reads typed
 * records out of the received lists. dekodieren settles only the outer shape, a non-empty list
 * that begins with a string; lies_hallo and lies_raum check the length themselves before they
 * index, and pass text fields through text().
 */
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
    // Refers into wert, so it must not be used once the list has been moved out below.
    const VariantArray& a = wert->as_array();
    if (a.empty() || !a[0].is_string()) return {};
    VariantArray* p = wert->array_ptr();
    return std::move(*p);
}

std::string Protokoll::spielversion() { return QUIMO_SPIELVERSION; }

std::string Protokoll::text(const Variant& wert) {
    if (wert.is_string()) return wert.as_string();
    // A list or record is no text: writing out a whole datagram of them would cost a receiver
    // more than the message is worth.
    if (wert.is_nil() || wert.is_array() || wert.is_dictionary()) return "";
    return wert.to_text();
}

const Variant& Protokoll::feld(const VariantArray& nachricht, size_t i) {
    // Static because a reference is returned: the null must outlive the call. A reference to a
    // found element lasts only as long as the message.
    static const Variant leer;
    return i < nachricht.size() ? nachricht[i] : leer;
}

std::string Protokoll::code_saeubern(const std::string& code) {
    // The bytes are compared unsigned, since with a signed char the bytes of non-ASCII letters
    // would be negative and be stripped as blanks. Only a to z are raised, so " ab1 " becomes
    // "AB1" whatever the locale.
    size_t a = 0, b = code.size();
    while (a < b && uint8_t(code[a]) <= 32) ++a;
    while (b > a && uint8_t(code[b - 1]) <= 32) --b;
    std::string out = code.substr(a, b - a);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return out;
}

std::optional<Protokoll::Hallo> Protokoll::lies_hallo(const VariantArray& m) {
    if (m.size() < 4 || !m[1].is_int()) return std::nullopt;
    return Hallo{m[1].as_int(), text(m[2]), text(m[3])};
}

Dictionary Protokoll::lies_raum(const VariantArray& m) {
    Dictionary info;
    // Covers the direct accesses up to m[5]. The player entries have no such check, which is why
    // their fields go through feld.
    if (m.size() < 6) return info;
    info.set("code", text(m[1]));
    info.set("spiel", text(m[2]));
    VariantArray spieler;
    for (const Variant& e : m[3].as_array()) {
        const VariantArray& f = e.as_array();
        Dictionary s;
        s.set("id", feld(f, 0).as_int());
        s.set("name", text(feld(f, 1)));
        s.set("platz", feld(f, 2).as_int());
        spieler.push_back(std::move(s));
    }
    info.set("spieler", std::move(spieler));
    info.set("host", m[4].as_int());
    info.set("max", m[5].as_int());
    return info;
}
