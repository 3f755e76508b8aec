/*
 * Packs what the server tells its clients (room state, results, effects, box states, a seed) into
 * flat arrays and reads them back. A builder puts its tag at index 0 and its fields at fixed
 * positions. The matching reader tests tag and length first, then the kind of the fields it takes,
 * and returns nullopt for a message it refuses. Positions are the whole contract, so a builder and
 * its reader have to change together. lies_zustand tolerates bad settings and single bad entries;
 * the other readers refuse the message as a whole.
 */
#include "netz/nachrichten.h"

#include "core/game/game.h"
#include "core/game/unlocks.h"
#include "netz/nachrichten_felder.h"
#include "vehicle/car_constants.h"

namespace Nachrichten {

using namespace felder;

// lies_zustand refuses a state whose phase is not in this list, while zustand sends the phase
// unchecked, so a new phase has to be added here too.
const std::vector<std::string> PHASEN = {"lobby", "countdown", "rennen", "ergebnis"};

// ---------------------------------------------------------------- server to clients

VariantArray zustand(const Zustand& z) {
    const RaumEinstellungen& e = z.einstellungen;
    // The reader takes these 14 values by index, from strecke at 0 to battle_ende at 13. A value
    // inserted in between shifts those behind it; one appended at the end leaves the existing
    // indices valid, since the reader asks for at least 14.
    VariantArray einst = {e.strecke, e.rueckwaerts,      e.gegner, e.staerke, e.art,        e.welt,  e.gp_runde,
                          e.gp_rennen, e.aktuelle_strecke, e.waffen, e.arena,   e.battle_art, e.teams, e.battle_ende};
    VariantArray teilnehmer;
    for (const Teilnehmer& t : z.teilnehmer)
        teilnehmer.push_back(
            VariantArray{t.id, t.name, t.fahrzeug, t.lack, text_liste(t.tuning), t.bot, t.faehrt, t.gewaehlt});
    VariantArray vorschau;
    for (const Vorschau& v : z.vorschau) vorschau.push_back(VariantArray{v.name, v.fahrzeug, v.lack});
    return {"zustand", z.phase, z.start_tick, z.runden, einst, teilnehmer, z.freischaltungen, vorschau};
}

std::optional<Zustand> lies_zustand(const VariantArray& n) {
    if (!hat_tag(n, "zustand", 8)) return std::nullopt;
    Zustand z;
    // Indexing n is fine from here on because hat_tag has already required eight elements. A value
    // that is no list gives nullptr, which the large test below refuses.
    const VariantArray* teilnehmer = liste(n[5]);
    const VariantArray* vorschau = liste(n[7]);
    // An unlock state that is no record is dropped with the message: cleaned, it would lock what
    // the host has unlocked.
    if (!text(n[1], z.phase) || !enthalten(PHASEN, z.phase) || !ganz(n[2], z.start_tick) ||
        !ganz(n[3], z.runden, 0, 1000) || !teilnehmer || !vorschau ||
        teilnehmer->size() > size_t(Game::MAX_DRIVERS) * 2 || vorschau->size() > size_t(Game::MAX_DRIVERS - 1) ||
        !n[6].is_dictionary())
        return std::nullopt;
    // The settings replace the receiver's only when every position reads: a list cut short would
    // put defaults in place of the host's choices (weapons, arena) in the middle of a race. The
    // phase and the players still count, so a reliable state never goes missing for one field.
    const VariantArray* einst = liste(n[4], 14);
    RaumEinstellungen& e = z.einstellungen;
    // The chain stops at the first value of the wrong kind, but e refers into z, so the values
    // before it are already written. With an integer at index 9, for example, indices 0 to 8 have
    // landed in z and waffen has not. That is why a failed read resets the settings to their
    // defaults, and why receivers must look at einstellungen_gelesen before using them.
    z.einstellungen_gelesen =
        einst && ganz((*einst)[0], e.strecke) && wahr((*einst)[1], e.rueckwaerts) && ganz((*einst)[2], e.gegner) &&
        ganz((*einst)[3], e.staerke) && text((*einst)[4], e.art) && ganz((*einst)[5], e.welt) &&
        ganz((*einst)[6], e.gp_runde) && ganz((*einst)[7], e.gp_rennen) && ganz((*einst)[8], e.aktuelle_strecke) &&
        wahr((*einst)[9], e.waffen) && ganz((*einst)[10], e.arena) && text((*einst)[11], e.battle_art) &&
        wahr((*einst)[12], e.teams) && ganz((*einst)[13], e.battle_ende);
    if (!z.einstellungen_gelesen) e = RaumEinstellungen{};
    // An unreadable entry is left out; the others stand.
    for (const Variant& v : *teilnehmer) {
        const VariantArray* l = liste(v, 8);
        // A fresh entry per pass, so fields read before a failure never leak into the next
        // participant.
        Teilnehmer t;
        if (!l || !ganz((*l)[0], t.id) || !text((*l)[1], t.name) || !text((*l)[2], t.fahrzeug) ||
            !text((*l)[3], t.lack) || !texte((*l)[4], t.tuning) || !wahr((*l)[5], t.bot) || !wahr((*l)[6], t.faehrt) ||
            !wahr((*l)[7], t.gewaehlt))
            continue;
        z.teilnehmer.push_back(std::move(t));
    }
    for (const Variant& v : *vorschau) {
        const VariantArray* l = liste(v, 3);
        Vorschau p;
        if (!l || !text((*l)[0], p.name) || !text((*l)[1], p.fahrzeug) || !text((*l)[2], p.lack)) continue;
        z.vorschau.push_back(std::move(p));
    }
    z.freischaltungen = Unlocks::clean_state(n[6]);
    return z;
}

// The second position holds a record even without a grand prix, then an empty one, so a battle
// record keeps its place at index 3. The battle record is appended only when there is one: the
// length, 3 or 4, tells the reader which case it has.
VariantArray ergebnis(const Ergebnis& e) {
    VariantArray zeilen;
    for (const ErgebnisZeile& z : e.zeilen) zeilen.push_back(VariantArray{z.id, z.name, z.zeit, z.bot, z.punkte, z.geschaetzt});
    Dictionary gp;
    if (e.gp) {
        VariantArray wertung;
        for (const GpWertung& w : e.gp->wertung) wertung.push_back(VariantArray{w.id, w.name, w.punkte, w.bot});
        gp.set("runde", e.gp->runde);
        gp.set("rennen", e.gp->rennen);
        gp.set("welt", e.gp->welt);
        gp.set("wertung", wertung);
        gp.set("fertig", e.gp->fertig);
    }
    VariantArray n = {"ergebnis", zeilen, gp};
    if (e.battle) {
        const BattleInfo& b = *e.battle;
        VariantArray eintraege;
        for (const BattleZeile& z : b.eintraege)
            eintraege.push_back(VariantArray{z.id, z.name, z.platz, z.wert, z.treffer, z.team, z.bot, z.fahrzeug});
        Dictionary d;
        d.set("art", b.art);
        d.set("teams", b.teams);
        d.set("titel", b.titel);
        d.set("eintraege", eintraege);
        d.set("sieger_team", b.sieger_team);
        n.push_back(d);
    }
    return n;
}

namespace {

// A missing key yields one shared default Variant instead of a null pointer, so callers can hand
// the result straight to the field tests.
const Variant& eintrag(const Dictionary& d, const char* key) {
    static const Variant leer;
    const Variant* v = d.find(key);
    return v ? *v : leer;
}

// Fills g as it goes, so after false it may be half filled; lies_ergebnis then drops it with the
// message. Round and race count must not be negative, whereas welt has no such bound.
bool gp_lesen(const Dictionary& d, GpInfo& g) {
    const VariantArray* wertung = liste(eintrag(d, "wertung"));
    if (!ganz(eintrag(d, "runde"), g.runde, 0) || !ganz(eintrag(d, "rennen"), g.rennen, 0) ||
        !ganz(eintrag(d, "welt"), g.welt) || !wahr(eintrag(d, "fertig"), g.fertig) || !wertung)
        return false;
    for (const Variant& v : *wertung) {
        const VariantArray* l = liste(v, 4);
        GpWertung w;
        if (!l || !ganz((*l)[0], w.id) || !text((*l)[1], w.name) || !ganz((*l)[2], w.punkte) || !wahr((*l)[3], w.bot))
            return false;
        g.wertung.push_back(std::move(w));
    }
    return true;
}

// Works like gp_lesen: one unreadable row fails the whole record, and b is not to be used after
// false.
bool battle_lesen(const Dictionary& d, BattleInfo& b) {
    const VariantArray* eintraege = liste(eintrag(d, "eintraege"));
    if (!text(eintrag(d, "art"), b.art) || !wahr(eintrag(d, "teams"), b.teams) || !text(eintrag(d, "titel"), b.titel) ||
        !ganz(eintrag(d, "sieger_team"), b.sieger_team) || !eintraege)
        return false;
    for (const Variant& v : *eintraege) {
        const VariantArray* l = liste(v, 8);
        BattleZeile z;
        if (!l || !ganz((*l)[0], z.id) || !text((*l)[1], z.name) || !ganz((*l)[2], z.platz) ||
            !ganz((*l)[3], z.wert) || !ganz((*l)[4], z.treffer) || !ganz((*l)[5], z.team) || !wahr((*l)[6], z.bot) ||
            !text((*l)[7], z.fahrzeug))
            return false;
        b.eintraege.push_back(std::move(z));
    }
    return true;
}

}  // namespace

std::optional<Ergebnis> lies_ergebnis(const VariantArray& n) {
    if (!hat_tag(n, "ergebnis", 3)) return std::nullopt;
    const VariantArray* zeilen = liste(n[1]);
    if (!zeilen || !n[2].is_dictionary()) return std::nullopt;
    Ergebnis e;
    for (const Variant& v : *zeilen) {
        const VariantArray* l = liste(v, 6);
        ErgebnisZeile z;
        // Unlike the participants in lies_zustand, a bad row is not skipped, so a result never
        // arrives with drivers silently left out. reell also refuses infinity and NaN as a time.
        if (!l || !ganz((*l)[0], z.id) || !text((*l)[1], z.name) || !reell((*l)[2], z.zeit) || !wahr((*l)[3], z.bot) ||
            !ganz((*l)[4], z.punkte) || !wahr((*l)[5], z.geschaetzt))
            return std::nullopt;
        e.zeilen.push_back(std::move(z));
    }
    const Dictionary& gp = n[2].as_dictionary();
    // Empty means no grand prix, and e.gp stays unset. Anything else must carry the full set of
    // keys that gp_lesen asks for.
    if (!gp.empty()) {
        GpInfo g;
        if (!gp_lesen(gp, g)) return std::nullopt;
        e.gp = std::move(g);
    }
    // Three elements mean no battle. A fourth that cannot be read refuses the message instead of
    // passing as a result without one.
    if (n.size() >= 4) {
        BattleInfo b;
        if (!n[3].is_dictionary() || !battle_lesen(n[3].as_dictionary(), b)) return std::nullopt;
        e.battle = std::move(b);
    }
    return e;
}

// argumente_bauen turns a car reference into a nested list: the car with id 3 travels as ["auto",
// 3], and the reader makes a reference of it again. Other arguments travel as their plain value.
VariantArray wirkung(const Wirkung& w) {
    return {"wirkung", w.ziel, w.methode, argumente_bauen(w.argumente), w.herkunft};
}

std::optional<Wirkung> lies_wirkung(const VariantArray& n) {
    if (!hat_tag(n, "wirkung", 5)) return std::nullopt;
    Wirkung w;
    // Only method names listed in CarConstants::NET_EFFECTS get through. The builder does not
    // check this, so an effect missing from that list is sent but refused on arrival.
    if (!ganz(n[1], w.ziel) || !text(n[2], w.methode) || !enthalten(CarConstants::NET_EFFECTS, w.methode) ||
        !argumente_lesen(n[3], w.argumente, MAX_ARGUMENTE) || !ganz(n[4], w.herkunft))
        return std::nullopt;
    return w;
}

// Rows and boxes carry no number of their own; their place in the nested lists is their index, so
// the order must be kept.
VariantArray kapseln(const std::vector<KapselReihe>& reihen) {
    VariantArray out;
    for (const KapselReihe& r : reihen) {
        VariantArray boxen;
        for (const KapselStand& k : r) boxen.push_back(VariantArray{k.sichtbar, k.falle});
        out.push_back(boxen);
    }
    return {"kapseln", out};
}

std::optional<std::vector<KapselReihe>> lies_kapseln(const VariantArray& n) {
    if (!hat_tag(n, "kapseln", 2)) return std::nullopt;
    const VariantArray* reihen = liste(n[1]);
    if (!reihen) return std::nullopt;
    std::vector<KapselReihe> out;
    for (const Variant& v : *reihen) {
        const VariantArray* boxen = liste(v, BOXEN_PRO_REIHE);
        // liste checks only the minimum length, so this second test refuses longer rows. An empty
        // list of rows is accepted and gives an empty vector.
        if (!boxen || boxen->size() != size_t(BOXEN_PRO_REIHE)) return std::nullopt;
        KapselReihe r;
        for (int i = 0; i < BOXEN_PRO_REIHE; ++i) {
            const VariantArray* l = liste((*boxen)[i], 2);
            if (!l || !wahr((*l)[0], r[i].sichtbar) || !wahr((*l)[1], r[i].falle)) return std::nullopt;
        }
        out.push_back(r);
    }
    return out;
}

VariantArray kapsel(const Kapsel& k) { return {"kapsel", k.reihe, k.box, k.stand.sichtbar, k.stand.falle}; }

std::optional<Kapsel> lies_kapsel(const VariantArray& n) {
    if (!hat_tag(n, "kapsel", 5)) return std::nullopt;
    Kapsel k;
    // The box is bounded on both sides, the row only from below, because the message does not say
    // how many rows there are. Compare reihe with the actual row count before using it as an
    // index.
    if (!ganz(n[1], k.reihe, 0) || !ganz(n[2], k.box, 0, BOXEN_PRO_REIHE - 1) || !wahr(n[3], k.stand.sichtbar) ||
        !wahr(n[4], k.stand.falle))
        return std::nullopt;
    return k;
}

VariantArray ausbruch(const Ausbruch& a) { return {"ausbruch", a.seed}; }

std::optional<Ausbruch> lies_ausbruch(const VariantArray& n) {
    Ausbruch a;
    // The tag test has to come first: it guarantees that n[1] exists.
    if (!hat_tag(n, "ausbruch", 2) || !ganz(n[1], a.seed)) return std::nullopt;
    return a;
}

}  // namespace Nachrichten
