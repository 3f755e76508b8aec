/*
 * Runs the own car's items in the local world, reports what they cause through `senden`, and
 * replays what the server relays about other cars. Cars cross the network as ids: id_lokal() turns
 * a pointer into an id on the way out, and auto_von() finds the local car again on the way in.
 * Reports go out only while the phase is "rennen". Explosions take a detour: welt_kind_dazu()
 * collects them as they enter the world and frame_ende() sends them, so both have to be called for
 * them to be reported.
 */
#include "netz/items_klient.h"

#include "battle/arenas/crater_arena.h"
#include "core/audio/sfx.h"
#include "engine/core/clock.h"
#include "items/bomb.h"
#include "items/drone.h"
#include "items/item_bar.h"
#include "items/item_row.h"
#include "engine/ui/label.h"
#include "items/rocket.h"
#include "items/special_hazard.h"
#include "items/special_use.h"
#include "netz/wirkung_online.h"
#include "track/race_track.h"
#include "vehicle/arcade_car.h"
#include "vehicle/explosion.h"
#include "vehicle/specials.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

// Meta key that knall() puts on relayed explosions. frame_ende() skips nodes that carry it;
// without it a relayed explosion would be reported to the server again as an own one.
constexpr const char* FREMD = "fremd";

void spielen(const std::string& klang, const Vec3& wo, double db = 0.0) {
    if (Sfx* sfx = Sfx::instance()) sfx->play_at(klang, wo, db);
}

}  // namespace

// kapsel_beruehrt() and takt() both read this clock, so touches and due times share one scale. The
// fallback turns microseconds into seconds: 2500000 gives 2.5.
double ItemsKlient::_jetzt() const { return uhr ? uhr() : double(Clock::us()) / 1e6; }

std::vector<ArcadeCar*> ItemsKlient::alle_lokal() const {
    std::vector<ArcadeCar*> out;
    if (ArcadeCar* c = eigenes_auto.get()) out.push_back(c);
    for (const auto& [id, ref] : fremde)
        if (ArcadeCar* c = ref.get()) out.push_back(c);
    return out;
}

// 0 stands for "no car" or a car not known here; auto_von() maps 0 back to null.
int ItemsKlient::id_lokal(ArcadeCar* car) const {
    if (!car) return 0;
    if (car == eigenes_auto.get()) return int(eigene_id);
    for (const auto& [id, ref] : fremde)
        if (ref.get() == car) return int(id);
    return 0;
}

ArcadeCar* ItemsKlient::auto_von(int64_t id) const {
    // Has to come before the comparison with eigene_id, which itself starts at 0: a "no car" id
    // would otherwise find the own car while no id is set.
    if (id == 0) return nullptr;
    if (id == eigene_id) return eigenes_auto.get();
    for (const auto& [i, ref] : fremde)
        if (i == id) return ref.get();
    return nullptr;
}

// --- Effects

void ItemsKlient::wirkung_melden(const std::string& methode, const VariantArray& args, int64_t ziel) {
    if (!_im_rennen() || !senden) return;
    if (statistik)
        std::printf("MELDE %s auf %s\n", methode.c_str(), ziel == eigene_id ? "mich" : std::to_string(ziel).c_str());
    Nachrichten::Wirk w{int(ziel), methode, WirkungOnline::melden(methode, args, [this](ArcadeCar* c) { return id_lokal(c); })};
    senden(Nachrichten::wirk(w), true);
}

void ItemsKlient::wirkung(const Nachrichten::Wirkung& w) {
    const bool mich = w.ziel == eigene_id;
    if (statistik && (mich || w.methode == "take_hit"))
        std::printf("WIRKUNG %s auf %s\n", w.methode.c_str(), mich ? "mich" : std::to_string(w.ziel).c_str());
    ArcadeCar* car = auto_von(w.ziel);
    if (!car) return;
    if (w.methode == "give_item" && !mich) return;  // copies carry no inventory of their own
    WirkungOnline::anwenden(*car, w.methode, w.argumente, [this](int id) { return auto_von(id); });
}

void ItemsKlient::auto_verbinden(ArcadeCar* car, int64_t id) {
    if (!car) return;
    car->net_forward = true;
    // The handler lives on the car, so it holds only a weak reference and checks it before it
    // touches this object. The id is bound here, which makes an effect on a copy go out with the
    // copy's id as its target.
    std::weak_ptr<bool> lebt = _lebt;
    car->net_request.connect(car, [this, id, lebt](const std::string& m, const VariantArray& a) {
        if (!lebt.expired()) wirkung_melden(m, a, id);
    });
}

// --- Boxes

void ItemsKlient::kapsel_beruehrt(int box, bool falle, int reihe) {
    // Told before the early returns, so a touch that sends no request (race not running, own car
    // finished) is still on the watch's list and takt() can show the box again.
    wache.beruehrt(reihe, box, falle, _jetzt());
    ArcadeCar* car = eigenes_auto.get();
    if (!_im_rennen() || !car || !car->ball || im_ziel) return;
    spielen(falle ? "crash" : "pickup", car->ball->get_global_position());
    // The hit does not wait for the server, which leaves trap hits on players' cars to this
    // client. A car that is already spinning is not hit a second time.
    if (falle && !car->is_spinning()) car->take_hit(nullptr);
    if (senden) senden(Nachrichten::kapsel_hol({reihe, box}), true);
}

void ItemsKlient::kapseln(const std::vector<Nachrichten::KapselReihe>& stand) {
    // Kept even when the rows are not built yet; kapseln_anwenden() can then be called again once
    // they are.
    _kapsel_zustand = stand;
    wache.alle_gehoert();
    kapseln_anwenden();
}

void ItemsKlient::kapseln_anwenden() {
    // State and rows are paired by index, so a list for 8 rows is not applied at all while only 6
    // exist.
    if (reihen.empty() || _kapsel_zustand.size() != reihen.size()) return;
    for (size_t r = 0; r < reihen.size(); ++r) {
        if (!reihen[r]) continue;
        for (int b = 0; b < Nachrichten::BOXEN_PRO_REIHE; ++b)
            reihen[r]->set_box(b, _kapsel_zustand[r][size_t(b)].sichtbar, _kapsel_zustand[r][size_t(b)].falle);
    }
}

void ItemsKlient::kapsel(const Nachrichten::Kapsel& k) {
    if (k.reihe < 0 || k.reihe >= int(reihen.size()) || !reihen[size_t(k.reihe)]) return;
    wache.gehoert(k.reihe, k.box);
    reihen[size_t(k.reihe)]->set_box(k.box, k.stand.sichtbar, k.stand.falle);
    // Keeps the stored list in step, or a later kapseln_anwenden() would bring back the box's
    // older state.
    if (size_t(k.reihe) < _kapsel_zustand.size()) _kapsel_zustand[size_t(k.reihe)][size_t(k.box)] = k.stand;
}

void ItemsKlient::takt() {
    // The box returns as the kind it was when touched, trap or not. Row numbers are checked again
    // because the rows may have changed since the touch.
    for (const KapselWache::Zurueck& z : wache.faellig(_jetzt()))
        if (z.reihe >= 0 && z.reihe < int(reihen.size()) && reihen[size_t(z.reihe)])
            reihen[size_t(z.reihe)]->set_box(z.box, true, z.falle);
}

// --- Own projectiles and specials

void ItemsKlient::geschoss_anmelden(Node3D* node, const std::string& art) {
    // The counter moves before it is used, so the first projectile gets 1, and 99 is followed by
    // (99 + 101) % 100 = 0. abbauen() does not reset it.
    _geschoss_nummer = GeschosseOnline::naechste_nummer(_geschoss_nummer);
    _eigene_geschosse.push_back({_geschoss_nummer, art, NodeRef<Node3D>(node)});
}

std::vector<Nachrichten::Projektil> ItemsKlient::geschosse_zustand() {
    // Has to run first: the loop below uses every remaining node without a null check.
    std::erase_if(_eigene_geschosse, [](const Eigenes& e) {
        Node3D* n = e.node.get();
        return !n || !n->is_inside_tree() || n->is_queued_for_deletion();
    });
    std::vector<Nachrichten::Projektil> out;
    for (const Eigenes& e : _eigene_geschosse) {
        Node3D* n = e.node.get();
        out.push_back({e.nummer, e.art, n->get_global_position(), quat_from_basis(n->get_global_basis())});
    }
    return out;
}

void ItemsKlient::rakete_los() {
    ArcadeCar* car = eigenes_auto.get();
    if (!welt || !car) return;
    auto* r = welt->add_child(std::make_unique<Rocket>());
    if (freunde)
        for (ArcadeCar* f : freunde()) r->friends.emplace_back(f);
    r->launch(car, alle_lokal(), strecke, richtung);
    spielen("launch", r->get_global_position());
    // The handler captures nothing of this object, so it needs no `_lebt` check.
    r->exploded.connect(r, [](Vec3 wo) { spielen("explosion", wo, 4.0); });
    geschoss_anmelden(r, "rocket");
}

void ItemsKlient::bombe_los(bool rueckwaerts) {
    ArcadeCar* car = eigenes_auto.get();
    if (!welt || !car) return;
    auto* b = welt->add_child(std::make_unique<Bomb>());
    if (freunde)
        for (ArcadeCar* f : freunde()) b->friends.emplace_back(f);
    b->launch(car, alle_lokal(), rueckwaerts);
    geschoss_anmelden(b, "bomb");
}

void ItemsKlient::drohne_los() {
    ArcadeCar* car = eigenes_auto.get();
    if (!welt || !car) return;
    auto* d = welt->add_child(std::make_unique<Drone>());
    d->leader = [this]() -> ArcadeCar* {
        ArcadeCar* bester = nullptr;
        int platz = std::numeric_limits<int>::max();
        // A negative finish time means still racing, and a place of 0 or less is ignored. With
        // place 1 finished at 83.2 and places 2 and 3 at -1, the car in place 2 is chosen. It can
        // be the own car.
        for (const auto& [id, eintrag] : raenge) {
            ArcadeCar* c = auto_von(id);
            if (c && eintrag.first > 0 && eintrag.second < 0.0 && eintrag.first < platz) {
                platz = eintrag.first;
                bester = c;
            }
        }
        return bester;
    };
    d->launch(car, alle_lokal(), strecke, richtung);
    d->exploded.connect(d, [](Vec3 wo) { spielen("explosion", wo, 4.0); });
    geschoss_anmelden(d, "drone");
}

void ItemsKlient::spezial_los(const std::string& art) {
    ArcadeCar* car = eigenes_auto.get();
    if (!welt || !car) return;
    // The server hears of the special before the effects it causes, so it can tell they have a cause.
    if (senden && _im_rennen()) senden(Nachrichten::spezial_an_server(art), true);
    SpecialUse::use(art, car, alle_lokal(), freunde ? freunde() : std::vector<ArcadeCar*>{}, welt, strecke);
}

// --- Shown from other machines

void ItemsKlient::knall(const Vec3& ort, double staerke) {
    if (!welt) return;
    auto e = std::make_unique<Explosion>();
    e->intensity = staerke;
    e->set_meta(FREMD, true);
    Explosion* x = welt->add_child(std::move(e));
    if (!x) return;
    x->set_global_position(ort);
    spielen("explosion", ort, 4.0);
    // The shake has one fixed strength whatever `staerke` is, and only the distance decides: 11.9
    // shakes, 12.0 does not.
    ArcadeCar* car = eigenes_auto.get();
    if (car && car->ball && wackeln && glm::length(car->ball->get_global_position() - ort) < KNALL_WACKELN_NAH)
        wackeln(KNALL_WACKELN);
}

void ItemsKlient::spezial(int64_t id, const std::string& art) {
    if (statistik)
        std::printf("SPEZIAL %s von %s\n", art.c_str(), id == eigene_id ? "mir" : std::to_string(id).c_str());
    // These four kinds are not replayed for other cars, and a kind missing from Specials::INFO
    // never reaches SpecialUse::use().
    if (!welt || art == "turbo" || art == "wheelie" || art == "sprungfeder" || art == "haken" ||
        !Specials::INFO.count(art))
        return;
    ArcadeCar* car = auto_von(id);
    if (!car) return;
    // Only qualm and sandfontaene get the own car as a target here; for the other kinds the list
    // stays empty.
    std::vector<ArcadeCar*> ziele;
    if ((art == "qualm" || art == "sandfontaene") && eigenes_auto.get()) ziele.push_back(eigenes_auto.get());
    SpecialUse::use(art, car, ziele, {}, welt, strecke);
}

void ItemsKlient::hindernis_weg(const std::string& art, const Vec3& ort) {
    if (!welt) return;
    // The message carries no id for the hazard, so the nearest one of the same kind is taken. With
    // candidates 2.5 and 4.0 away the first goes; at 6.0 or more nothing is removed. Those already
    // queued for deletion are passed over, so two messages for neighbouring hazards remove two
    // different ones.
    SpecialHazard* naechstes = nullptr;
    double bester = HINDERNIS_SUCHE;
    for (Node* n : welt->get_children()) {
        auto* h = dynamic_cast<SpecialHazard*>(n);
        if (!h || h->kind != art || h->is_queued_for_deletion()) continue;
        const double d = glm::length(h->get_global_position() - ort);
        if (d < bester) {
            bester = d;
            naechstes = h;
        }
    }
    if (!naechstes) return;
    if (art == "probierboxen" || art == "heuballen") naechstes->_burst();
    naechstes->queue_free();
}

bool ItemsKlient::ausbruch(const Variant& seed) {
    // The cast gives null for no arena as well as for one without a crater, and both return false.
    auto* krater = dynamic_cast<CraterArena*>(arena);
    return krater && krater->erupt_seeded(seed);
}

void ItemsKlient::welt_kind_dazu(Node* node) {
    if (auto* e = dynamic_cast<Explosion*>(node)) {
        // Not sent at once because the node may not be finished yet: knall(), for one, sets the
        // position only after add_child().
        _neue_knalle.emplace_back(e);
        return;
    }
    auto* h = dynamic_cast<SpecialHazard*>(node);
    if (!h) return;
    NodeRef<SpecialHazard> ref(h);
    // Reported only by the owner's client, and only when it goes before its time.
    std::weak_ptr<bool> lebt = _lebt;
    h->tree_exiting.connect(h, [this, ref, lebt] {
        if (lebt.expired()) return;
        SpecialHazard* x = ref.get();
        ArcadeCar* car = eigenes_auto.get();
        // With a `_life` of 10, a hazard leaving at `_age` 4 is reported, while one leaving at 10
        // has simply run out and stays silent.
        if (!x || !car || !welt || !_im_rennen() || !senden || x->owner_car.get() != car || x->_age >= x->_life) return;
        senden(Nachrichten::hindernis_weg({x->kind, x->get_global_position(), {}}), true);
    });
}

void ItemsKlient::frame_ende() {
    std::vector<NodeRef<Node3D>> knalle;
    // Swapped out before sending, so an explosion that enters meanwhile waits for the next call.
    // The list empties even when no race is running, which keeps old explosions from being
    // reported later.
    knalle.swap(_neue_knalle);
    for (const NodeRef<Node3D>& ref : knalle) {
        auto* e = dynamic_cast<Explosion*>(ref.get());
        if (!e || !e->is_inside_tree() || e->is_queued_for_deletion() || e->has_meta(FREMD)) continue;
        if (!_im_rennen() || !senden) continue;
        senden(Nachrichten::knall({e->get_global_position(), e->intensity, {}}), true);
    }
}

void ItemsKlient::item_leiste_bauen(Control* hud_wurzel) {
    // The old bar goes before the checks below, so without a HUD or a car there is no bar
    // afterwards.
    if (Control* alt = _item_leiste.get()) alt->queue_free();
    _item_leiste.reset();
    ArcadeCar* car = eigenes_auto.get();
    if (!hud_wurzel || !car) return;
    auto* platzhalter = hud_wurzel->create_child<Label>("ItemPlatz");
    platzhalter->set_offset(Control::SIDE_LEFT, 20);
    platzhalter->set_offset(Control::SIDE_TOP, 62);
    _item_leiste = ItemBar::replace(platzhalter, car);
}

void ItemsKlient::abbauen() {
    wache.leeren();
    spiegel.leeren();
    // `false` leaves explosions alone, so they can play out after the teardown.
    GeschosseOnline::items_freigeben(welt, reihen, false);
    _eigene_geschosse.clear();
    _neue_knalle.clear();
    raenge.clear();
    if (Control* leiste = _item_leiste.get()) leiste->queue_free();
    _item_leiste.reset();
}
