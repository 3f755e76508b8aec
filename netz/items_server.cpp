/*
 * Runs the items of a room on the server: it launches those of the cars it drives, judges what
 * players report and sends the results out through _senden(). Reported effects, explosions,
 * specials and removed hazards have to pass `_relais` before they are applied or passed on. An
 * applied effect comes back through the car's net_effect signal to _wirkung(), which sends it with
 * the origin held in `_ursprung`. Cars are looked up through the `fahrer` callback, with 0 as the
 * id for "no car". In a battle, hits, falls, departures and the clock all lead to battle_ende().
 */
#include "netz/items_server.h"

#include "battle/arenas/crater_arena.h"
#include "battle/battle_rules.h"
#include "engine/scene/scene_tree.h"
#include "items/bomb.h"
#include "items/drone.h"
#include "items/item_row.h"
#include "items/rocket.h"
#include "items/special_hazard.h"
#include "items/special_use.h"
#include "netz/kisten_online.h"
#include "netz/strecken.h"
#include "netz/wirkung_online.h"
#include "race/cow_crossing.h"
#include "track/race_track.h"
#include "vehicle/arcade_car.h"
#include "vehicle/explosion.h"

#include <algorithm>
#include <map>

namespace {

// Wraps a signal handler so that it does nothing once the owner of `lebt` is gone. It holds only a
// weak reference, so a connection that is still in place does not keep the token alive. The
// handler's result is dropped, so this suits only handlers that return nothing.
template <class F>
auto lebend(const std::shared_ptr<bool>& lebt, F f) {
    return [w = std::weak_ptr<bool>(lebt), f](auto&&... a) {
        if (!w.expired()) f(std::forward<decltype(a)>(a)...);
    };
}

}  // namespace

ItemsServer::ItemsServer() = default;
ItemsServer::~ItemsServer() = default;

// --- Cars

std::vector<ArcadeCar*> ItemsServer::alle_autos() const {
    std::vector<ArcadeCar*> out;
    if (fahrer)
        for (const Fahrer& f : fahrer())
            if (f.car) out.push_back(f.car);
    return out;
}

int ItemsServer::id_von(ArcadeCar* car) const {
    if (!car || !fahrer) return 0;
    for (const Fahrer& f : fahrer())
        if (f.car == car) return int(f.id);
    return 0;
}

ArcadeCar* ItemsServer::auto_von(int64_t id) const {
    if (id == 0 || !fahrer) return nullptr;
    for (const Fahrer& f : fahrer())
        if (f.id == id) return f.car;
    return nullptr;
}

// Gives a copy of the entry, so the caller can keep using it after the list from fahrer() is gone.
std::optional<ItemsServer::Fahrer> ItemsServer::_fahrer_von(int64_t id) const {
    if (id == 0 || !fahrer) return std::nullopt;
    for (const Fahrer& f : fahrer())
        if (f.id == id) return f;
    return std::nullopt;
}

std::vector<ArcadeCar*> ItemsServer::freunde(ArcadeCar* car) const {
    std::vector<ArcadeCar*> out;
    // Outside a battle nobody has friends, so rockets and bombs launched in a race get an empty
    // friends list.
    if (!ist_battle()) return out;
    const int64_t mein = id_von(car);
    if (fahrer)
        for (const Fahrer& f : fahrer())
            if (f.car && f.car != car && _battle.freunde(mein, f.id)) out.push_back(f.car);
    return out;
}

// Handlers take the id where the event is reported or scored and the car where something is
// launched from it. They can be connected for races too, since _treffer() ignores everything
// outside a battle.
void ItemsServer::auto_verbinden(int64_t id, ArcadeCar* car) {
    if (!car) return;
    car->net_server = true;
    car->net_items = false;
    car->net_effect.connect(car, lebend(_lebt, [this, id](const std::string& m, const VariantArray& a) { _wirkung(id, m, a); }));
    car->fired.connect(car, lebend(_lebt, [this, car] { _rakete(car); }));
    car->bomb_thrown.connect(car, lebend(_lebt, [this, car](bool r) { _bombe(r, car); }));
    car->drone_launched.connect(car, lebend(_lebt, [this, car] { _drohne_los(car); }));
    car->special_used.connect(car, lebend(_lebt, [this, car](const std::string& art) { _spezial_benutzt(car, art); }));
    car->hit_by.connect(car, lebend(_lebt, [this, id](ArcadeCar* angreifer) { _treffer(angreifer, id); }));
    // A player's falls come as "rausgefallen"; a bot's are seen here.
    if (id < 0) car->fell_out.connect(car, lebend(_lebt, [this, id] { _treffer(nullptr, id); }));
}

void ItemsServer::_wirkung(int64_t id, const std::string& methode, const VariantArray& args) {
    Nachrichten::Wirkung w;
    w.ziel = int(id);
    w.methode = methode;
    w.argumente = WirkungOnline::melden(methode, args, [this](ArcadeCar* c) { return id_von(c); });
    // 0 unless wirk() is applying a player's message at this moment. When player 5 reports an
    // effect on car 7, it goes out with ziel 7 and herkunft 5.
    w.herkunft = int(_ursprung);
    _senden(Nachrichten::wirkung(w));
}

// --- Messages from players

void ItemsServer::wirk(int64_t von, const VariantArray& daten) {
    if (!_im_rennen()) return;
    const auto w = Nachrichten::lies_wirk(daten);
    if (!w) return;
    ArcadeCar* ziel = auto_von(w->ziel);
    if (!ziel || !auto_von(von)) return;
    // Lets `_relais` ask for the server's own idea of where a car is; a missing car or ball gives
    // no place.
    const Relais::Ort ort = [this](int64_t id) -> std::optional<Vec3> {
        ArcadeCar* c = auto_von(id);
        if (!c || !c->ball) return std::nullopt;
        return c->ball->get_global_position();
    };
    if (_relais.wirk(von, *w, ort, _sekunden()) != Relais::Urteil::ok) return;
    // Set only around anwenden(), because the net_effect signals raised in that call read it. If
    // it were not put back to 0, later effects of the server itself would go out as this player's.
    _ursprung = von;
    WirkungOnline::anwenden(*ziel, w->methode, w->argumente, [this](int id) { return auto_von(id); });
    _ursprung = 0;
}

void ItemsServer::knall(int64_t von, const VariantArray& daten) {
    if (!_im_rennen()) return;
    auto k = Nachrichten::lies_knall(daten);
    if (!k || !_relais.knall(von, *k, _sekunden())) return;
    // The sender's id replaces whatever the message held, so a player cannot report in another's
    // name. hindernis_weg() does the same.
    k->von = int(von);
    _senden(Nachrichten::knall(*k));
}

void ItemsServer::spezial(int64_t von, const VariantArray& daten) {
    if (!_im_rennen()) return;
    const auto art = Nachrichten::lies_spezial_an_server(daten);
    ArcadeCar* car = auto_von(von);
    if (!art || !car) return;
    std::optional<Vec3> ort;
    if (car->ball) ort = car->ball->get_global_position();
    // The relay also gets the special that the server's copy of the car holds, to compare with the
    // one reported. Nothing is applied here: what the special does to cars arrives in separate
    // "wirk" messages.
    if (!_relais.spezial(von, *art, car->special_id(), ort, _sekunden())) return;
    _senden(Nachrichten::spezial({int(von), *art}));
}

void ItemsServer::hindernis_weg(int64_t von, const VariantArray& daten) {
    if (!_im_rennen()) return;
    auto h = Nachrichten::lies_hindernis_weg(daten);
    if (!h || !_relais.hindernis_weg(von, *h, _sekunden())) return;
    h->von = int(von);
    _senden(Nachrichten::hindernis_weg(*h));
}

void ItemsServer::kapsel_hol(int64_t von, const VariantArray& daten) {
    if (!_im_rennen()) return;
    const auto k = Nachrichten::lies_kapsel_hol(daten);
    ArcadeCar* car = auto_von(von);
    if (!k || !car || !car->ball || k->reihe >= int(_reihen.size())) return;
    ItemRow* reihe = _reihen[size_t(k->reihe)];
    if (!reihe) return;
    // Measured from the row's own position to the ball, not from the single box. A request that is
    // too far away gets no answer, and the client's watch shows the box again by itself.
    if (glm::length(reihe->get_global_position() - car->ball->get_global_position()) >= KistenOnline::HOL_REICHWEITE)
        return;
    reihe->take_box(k->box, car);
}

void ItemsServer::rausgefallen(int64_t von) {
    // Falls count only in a battle. They go in as a hit without an attacker.
    if (!ist_battle() || !auto_von(von)) return;
    _treffer(nullptr, von);
}

void ItemsServer::pose(int64_t von, const Nachrichten::Pose& p) {
    _relais.pose_gemeldet(von, !p.projektile.empty(), p.inventar, _sekunden());
}

void ItemsServer::spieler_weg(int64_t id) {
    _relais.vergessen(id);
    // weg() runs before the phase is tested, so a departure is entered in an active battle even
    // when the race phase is not running; only the ending depends on the phase.
    if (ist_battle() && _battle.aktiv() && _battle.weg(id).ende && _im_rennen()) battle_ende();
}

// --- Boxes and the draw

std::vector<Transform3D> ItemsServer::reihen_orte() const {
    // An arena brings its own places. On a track they are distances counted from the finish line,
    // and with neither the list is empty.
    if (auto* a = dynamic_cast<BattleArena*>(arena)) return a->item_spots();
    std::vector<Transform3D> orte;
    if (strecke)
        for (double offset : Strecken::kapsel_stellen(*strecke))
            orte.push_back(strecke->transform_at(strecke->finish_offset() + offset));
    return orte;
}

void ItemsServer::reihen_aufstellen(const std::vector<Transform3D>& orte) {
    if (!wurzel) return;
    for (const Transform3D& ort : orte) {
        // Taken before push_back(), so it equals the row's index in `_reihen`. This is the row
        // number in the messages, and kapsel_hol() uses it to find the row again; the order of
        // `_reihen` must therefore not change while rows are in use.
        const int nummer = int(_reihen.size());
        auto* reihe = wurzel->create_child<ItemRow>();
        reihe->setup(ort);
        reihe->picked.connect(reihe, lebend(_lebt, [this](ArcadeCar* car, bool falle, Vec3) { _kapsel_genommen(car, falle); }));
        reihe->box_changed.connect(reihe, lebend(_lebt, [this, nummer](int box, bool sichtbar, bool falle) {
            _senden(Nachrichten::kapsel({nummer, box, {sichtbar, falle}}));
        }));
        _reihen.push_back(reihe);
    }
    // Sent once after all rows stand, so clients get the complete list in the same order.
    _senden(Nachrichten::kapseln(kapsel_stand()));
}

std::vector<Nachrichten::KapselReihe> ItemsServer::kapsel_stand() const {
    std::vector<Nachrichten::KapselReihe> out;
    for (ItemRow* r : _reihen) {
        Nachrichten::KapselReihe z{};
        const auto s = r->states();
        // Bounded by both sizes: boxes without a state keep the default values, and surplus states
        // are left out.
        for (size_t i = 0; i < z.size() && i < s.size(); ++i) z[i] = {s[i].first, s[i].second};
        out.push_back(z);
    }
    return out;
}

void ItemsServer::_kapsel_genommen(ArcadeCar* car, bool falle) {
    const int64_t id = id_von(car);
    const std::optional<Fahrer> f = _fahrer_von(id);
    // Finished and eliminated cars get nothing, and in a battle neither does anyone before the
    // start or after the end.
    if (!f || f->im_ziel || raus(id) || (ist_battle() && !_im_rennen())) return;
    if (falle) {
        // A player's client has hit its own car already.
        if (f->bot) car->take_hit(nullptr);
        return;
    }
    ItemWeights gewichte;
    if (ist_battle()) {
        gewichte = KistenOnline::battle_gewichte(car->special_id(), car->vehicle_trait);
    } else {
        // The progress of every car still racing, the picker's own included, from which its place
        // in the field is worked out.
        std::vector<double> feld;
        for (const Fahrer& x : fahrer())
            if (x.car && !x.im_ziel && !raus(x.id)) feld.push_back(x.fortschritt);
        const KistenOnline::Platz p = KistenOnline::platz_im_feld(feld, f->fortschritt);
        const Drone* d = _drohne.get();
        // Ticks become seconds at 60 per second, so 900 ticks since the last drone count as 15.0.
        // A drone that is still flying is passed on separately.
        const bool frei = KistenOnline::drohne_frei(d && !d->is_done(), double(tick() - _letzte_drohne) / 60.0,
                                                    p.vorsprung, stufe);
        gewichte = KistenOnline::renn_gewichte(car->special_id(), car->vehicle_trait, p, frei, stufe);
    }
    // The draw can give several items. Only those the car accepted are noted with the relay, and
    // only for players, since bots send no reports to compare them with.
    for (const std::string& item : KistenOnline::ziehen(gewichte, car->vehicle_trait, SceneTree::rng_of(car)))
        if (car->give_item(item) && !f->bot) _relais.item_gegeben(id, item);
}

// --- The server's own projectiles and specials

void ItemsServer::_rakete(ArcadeCar* car) {
    if (!wurzel || !car) return;
    auto* r = wurzel->add_child(std::make_unique<Rocket>());
    for (ArcadeCar* f : freunde(car)) r->friends.emplace_back(f);
    r->launch(car, alle_autos(), strecke, richtung);
    // No message announces the launch: the other machines learn of the rocket from the snapshot's
    // object list, so without this line it would fly unseen. Bombs and drones work the same way.
    _objekte.anmelden(r, "rocket");
}

void ItemsServer::_bombe(bool rueckwaerts, ArcadeCar* car) {
    if (!wurzel || !car) return;
    auto* b = wurzel->add_child(std::make_unique<Bomb>());
    for (ArcadeCar* f : freunde(car)) b->friends.emplace_back(f);
    b->launch(car, alle_autos(), rueckwaerts);
    _objekte.anmelden(b, "bomb");
}

void ItemsServer::_drohne_los(ArcadeCar* car) {
    if (!wurzel || !car) return;
    auto* d = wurzel->add_child(std::make_unique<Drone>());
    d->leader = [this]() -> ArcadeCar* {
        if (!rangliste) return nullptr;
        // The first car in the ranking that has not finished. With the order 4, -2, 7 and car 4
        // already finished, the drone goes for -2.
        for (int64_t id : rangliste()) {
            const std::optional<Fahrer> f = _fahrer_von(id);
            if (f && f->car && !f->im_ziel) return f->car;
        }
        return nullptr;
    };
    d->launch(car, alle_autos(), strecke, richtung);
    // The drone and its launch tick are what _kapsel_genommen() looks at when it decides whether
    // another drone may be drawn.
    _drohne = d;
    if (tick) _letzte_drohne = tick();
    _objekte.anmelden(d, "drone");
}

void ItemsServer::_spezial_benutzt(ArcadeCar* car, const std::string& art) {
    if (!wurzel || !car) return;
    SpecialUse::use(art, car, alle_autos(), freunde(car), wurzel, strecke);
    _senden(Nachrichten::spezial({id_von(car), art}));
}

void ItemsServer::kreuzungen_aufstellen() {
    _kreuzungen.clear();
    if (!wurzel || !strecke) return;
    std::vector<ArcadeCar*> bots;
    // Only the bots' cars are handed to the crossings.
    if (fahrer)
        for (const Fahrer& f : fahrer())
            if (f.bot && f.car) bots.push_back(f.car);
    for (double abstand : strecke->cow_crossings) {
        auto* k = wurzel->create_child<CowCrossing>();
        k->setup(strecke->transform_at(strecke->finish_offset() + abstand, richtung), bots, strecke->crossing_model);
        _kreuzungen.push_back(k);
    }
}

std::vector<Nachrichten::Kreuzung> ItemsServer::kreuzungen_zustand() const {
    std::vector<Nachrichten::Kreuzung> out;
    for (CowCrossing* k : _kreuzungen) {
        const VariantArray z = k->net_state();
        if (z.size() < 3) continue;
        out.push_back({z[0].as_real(), z[1].as_real(), z[2].as_real()});
    }
    return out;
}

void ItemsServer::kind_dazu(Node* node) {
    if (auto* e = dynamic_cast<Explosion*>(node)) {
        // Only collected here; takt() reads place and strength later, when the code that created
        // the explosion has had time to set them.
        _knalle.emplace_back(e);
        return;
    }
    auto* h = dynamic_cast<SpecialHazard*>(node);
    if (!h) return;
    NodeRef<SpecialHazard> ref(h);
    h->tree_exiting.connect(h, lebend(_lebt, [this, ref] {
        SpecialHazard* x = ref.get();
        // Sent only on a track, and only for a hazard that leaves before its time: `_age` 4 of a
        // `_life` of 10 is reported, 10 of 10 is not.
        if (!x || !strecke || x->_age >= x->_life) return;
        _senden(Nachrichten::hindernis_weg({x->kind, x->get_global_position(), {}}));
    }));
}

std::vector<Nachrichten::Objekt> ItemsServer::objekte_zustand(const std::vector<GeschossRegister::Gemeldet>& spieler) {
    return _objekte.zustand(spieler);
}

void ItemsServer::takt() {
    std::vector<NodeRef<Node3D>> knalle;
    // Emptied before the phase check below, so explosions are still sent when the race is not
    // running. Those entering during the loop wait for the next tick.
    knalle.swap(_knalle);
    for (const NodeRef<Node3D>& ref : knalle) {
        auto* e = dynamic_cast<Explosion*>(ref.get());
        if (e && e->is_inside_tree() && !e->is_queued_for_deletion())
            _senden(Nachrichten::knall({e->get_global_position(), e->intensity, {}}));
    }
    if (!_im_rennen()) return;
    std::vector<ArcadeCar*> autos;
    std::map<ArcadeCar*, int64_t> ids;  // looked up once per tick: the check runs every tick
    if (fahrer)
        for (const Fahrer& f : fahrer())
            if (f.car) {
                autos.push_back(f.car);
                ids[f.car] = f.id;
            }
    // Teammates in a battle are spared each other's flames; in a race the friend test is false for
    // every pair.
    WirkungOnline::flammen_pruefen(
        autos, [&](ArcadeCar* a, ArcadeCar* b) { return ist_battle() && _battle.freunde(ids[a], ids[b]); },
        [](ArcadeCar* brennt, ArcadeCar* opfer) { opfer->take_hit(brennt); });
    if (ist_battle() && tick && _battle.zeit_um(tick())) battle_ende();
}

void ItemsServer::aufraeumen(bool freigeben) {
    _knalle.clear();
    _relais.zuruecksetzen();
    // Without `freigeben` the nodes are only forgotten, not freed. The new registry goes on from
    // the old counter: if the next id was 17, the next projectile gets 17 and no earlier id comes
    // back.
    if (!freigeben) {
        _objekte = GeschossRegister::weiter_ab(_objekte.naechstes());
        _reihen.clear();
        _kreuzungen.clear();
        return;
    }
    for (CowCrossing* k : _kreuzungen) {
        // queue_free() removes the node only later, so processing is switched off first to keep
        // the crossing from acting once more.
        k->set_process(false);
        k->set_physics_process(false);
        k->queue_free();
    }
    _kreuzungen.clear();
    _objekte.aufraeumen();
    GeschosseOnline::items_freigeben(wurzel, _reihen, true);
}

// --- Battle

void ItemsServer::battle_vorbereiten(const std::string& art, bool teams) {
    // Only drivers who have a car at this moment are entered as fighters.
    std::vector<BattleOnline::Kaempfer> k;
    if (fahrer)
        for (const Fahrer& f : fahrer())
            if (f.car) k.push_back({f.id, f.name, f.bot, f.car->vehicle_id, {}});
    _battle.vorbereiten(art, teams, std::move(k), tick ? tick() : 0);
    if (auto* krater = dynamic_cast<CraterArena*>(arena)) {
        // The rocks of the server's crater hit only the cars it drives; players are hit on their own screens.
        krater->hit_filter = [](ArcadeCar* c) { return !c->puppet; };
        // The seed is passed on so that the clients' arenas can erupt from the same one; eruptions
        // outside the race phase are not sent.
        krater->erupted.connect(krater, lebend(_lebt, [this](int64_t seed) {
            if (_im_rennen()) _senden(Nachrichten::ausbruch({seed}));
        }));
    }
}

Transform3D ItemsServer::freier_platz(ArcadeCar* car) const {
    auto* a = dynamic_cast<BattleArena*>(arena);
    if (!a) return Transform3D();
    // `plaetze` and `posen` are filled in the same order, because the slot chosen from the first
    // is used as an index into the second.
    std::vector<Vec3> plaetze, andere;
    std::vector<Transform3D> posen;
    for (int i = 0; i < BattleRules::SPAWN_SLOTS; ++i) {
        posen.push_back(a->spawn_transform(i, BattleRules::SPAWN_SLOTS));
        plaetze.push_back(posen.back().origin);
    }
    // Eliminated cars are left out: they still have a ball, but _ausscheiden() has put it far
    // below the arena.
    if (fahrer)
        for (const Fahrer& f : fahrer())
            if (f.car && f.car != car && f.car->ball && !raus(f.id)) andere.push_back(f.car->ball->get_global_position());
    Transform3D t = posen[size_t(BattleRules::respawn_slot(plaetze, andere))];
    t.origin.y += BattleRules::RESPAWN_LIFT;
    return t;
}

std::optional<Nachrichten::BattleStand> ItemsServer::battle_stand(int64_t id) const {
    if (!ist_battle()) return std::nullopt;
    return _battle.stand(id);
}

bool ItemsServer::raus(int64_t id) const {
    if (!ist_battle()) return false;
    // Someone who is not among the fighters counts as not out.
    const BattleOnline::Kaempfer* k = _battle.kaempfer(id);
    return k && k->stand.out;
}

void ItemsServer::_treffer(ArcadeCar* angreifer, int64_t ziel) {
    if (!ist_battle() || !_battle.aktiv()) return;
    // A missing attacker becomes id 0, as with a fall or a trap. The loser is taken out before the
    // battle is ended, so the end already finds that car gone from the arena.
    const BattleOnline::Folge f = _battle.treffer(id_von(angreifer), ziel, _im_rennen());
    if (f.raus) _ausscheiden(ziel);
    if (f.ende) battle_ende();
}

// The car is not freed, so its id can still be looked up. It is hidden and stopped, and its ball
// is moved to y = -500, out of reach of the cars still fighting.
void ItemsServer::_ausscheiden(int64_t id) {
    ArcadeCar* car = auto_von(id);
    if (!car) return;
    car->set_visible(false);
    car->set_process(false);
    car->set_physics_process(false);
    if (car->ball) {
        Transform3D t = car->ball->get_global_transform();
        t.origin = Vec3(0.0, -500.0, 0.0);
        car->ball->set_global_transform(t);
    }
}

void ItemsServer::battle_ende() {
    // Departures, hits and the clock can all end up here; outside the race phase the call does
    // nothing, and without a result from ende() nobody is told.
    if (!_im_rennen()) return;
    std::optional<BattleOnline::Ende> e = _battle.ende();
    if (e && battle_beendet) battle_beendet(*e);
}
