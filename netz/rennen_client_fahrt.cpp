/*
 * Runs the own car and the copies of the others during an online race. snap_empfangen sorts an
 * accepted snapshot: the own entry goes to _eigener_snap, the others into the delayed buffer. tick
 * works per physics step: it builds the own car once an own entry exists, pulls the copies towards
 * their targets, reads the input and sends it with the pose. bild works per frame: it advances the
 * playback, which builds missing copies and writes the targets in _ziel that later ticks steer by.
 * Cars, camera and map are node references whose get() can come back empty.
 */
#include "netz/rennen_client_fahrt.h"

#include "battle/arenas/battle_arena.h"
#include "core/input/controls.h"
#include "core/audio/sfx.h"
#include "core/game/game.h"
#include "core/input/touch_input.h"
#include "engine/core/clock.h"
#include "engine/physics/ray_cast_3d.h"
#include "engine/physics/rigid_body_3d.h"
#include "engine/render/label_3d.h"
#include "engine/render/physics_interpolation.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/control.h"
#include "hud/minimap.h"
#include "items/item_row.h"
#include "vehicle/explosion.h"
#include "netz/geschosse_online.h"
#include "items/special_hazard.h"
#include "netz/battle_klient.h"
#include "netz/items_klient.h"
#include "menus/pause_menu.h"
#include "models/paint_jobs.h"
#include "netz/kern/verbindung.h"
#include "netz/online_hud.h"
#include "netz/rennen_client.h"
#include "netz/strecken.h"
#include "race/cow_crossing.h"
#include "track/race_track.h"
#include "track/start_lights.h"
#include "vehicle/ai_driver.h"
#include "vehicle/arcade_car.h"
#include "vehicle/chase_camera.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace N = Nachrichten;

namespace {

const Vec3 OBEN(0, 1, 0);

// The first pad, else touch when there is a touchscreen, else the keyboard.
std::string haupt_geraet() {
    for (const std::string& d : Controls::instance().available_devices())
        if (Controls::pad_id(d) >= 0) return d;
    return TouchInput::instance().available() ? Controls::TOUCH : Controls::KEYBOARD;
}

// Used where a copy is placed outright: when it is built and when it jumps to its target. The
// third value is zero in both cases.
VariantArray zustand_von(const Vec3& ort, const Vec3& tempo, const Quat& drehung) {
    return {Variant(ort), Variant(tempo), Variant(Vec3(0.0)), Variant(drehung)};
}

}  // namespace

RennenFahrt::RennenFahrt(RennenClient& client) : _c(client) {}

RennenFahrt::~RennenFahrt() = default;

bool RennenFahrt::_ort() const { return _c.rennplatz(); }

// Without a connection the ping counts as 0, and the clock then adds no lead for the way.
double RennenFahrt::_ping() const { return _c.verbindung ? _c.verbindung->ping_ms : 0.0; }

double RennenFahrt::_server_tick_jetzt() const { return _uhr.server_tick_jetzt(Eigen::jetzt(), _ping()); }

// --- Hooks

void RennenFahrt::hud_bauen() {
    // If the layer or its node "Wurzel" is missing, _hud is not set. That is why the other methods
    // test it, and why bild tests it before calling _rennanzeige.
    CanvasLayer* ebene = _c.hud();
    if (!ebene) return;
    auto* wurzel = dynamic_cast<Control*>(ebene->get_node_or_null("Wurzel"));
    if (!wurzel) return;
    _hud = ebene->create_child<OnlineHud>();
    _hud->_hud_bauen(wurzel);
    _hud->verlassen_gewuenscht.connect([this] { _c.verlassen_gewuenscht.emit(); });
    _hud->weiter_gewuenscht.connect([this] {
        // Host and phase are asked when the button is pressed, not when the HUD is built, since
        // both can change while the HUD stays.
        if (_c.verbindung && _c._bin_host() && _c.phase() == "ergebnis") _c.verbindung->spiel_senden(N::weiter(), true);
    });
    _hud->klang = [](const std::string& k) {
        if (Sfx* sfx = Sfx::instance()) sfx->play(k);
    };
    _hud->ampel = [this](int rot, bool gruen) {
        if (SceneTree* tree = _c.get_tree())
            if (auto* g = dynamic_cast<StartLights*>(tree->get_first_node_in_group(StartLights::GROUP))) g->show_count(rot, gruen);
    };
    // The callback looks up _auto when it runs. A captured car pointer would dangle once the race
    // is torn down and the next car is built.
    _hud->motor_aus = [this] {
        if (ArcadeCar* a = _auto.get()) a->silence_sounds();
    };
}

// Clears the last race and the state that rennen_abbauen leaves standing, such as ranks, results,
// clock and release. _gp_info and _podium are kept. No car is built here: its start place comes
// with the first own entry, so tick builds it.
void RennenFahrt::rennen_aufbauen() {
    rennen_abbauen();
    _freigabe.zuruecksetzen();
    _uhr.zuruecksetzen();
    _uplink.zuruecksetzen();
    _puffer.leeren();
    _eigener_snap.reset();
    _raenge.clear();
    _abseits_zeit = 0.0;
    _ergebnis.clear();
    _battle_info.reset();
    if (_hud) _hud->zuruecksetzen();
}

void RennenFahrt::rennen_abbauen() {
    for (auto& [id, k] : _fremde)
        if (ArcadeCar* a = k.get()) {
            // queue_free only marks the car, which lives on for a while, but its driver dies when
            // _piloten is cleared below. Without cutting the pointer first the car could still
            // call a driver that is gone.
            a->autopilot = nullptr;
            a->queue_free();
        }
    _fremde.clear();
    _ziel.clear();
    _piloten.clear();
    _zittern_v.clear();
    _puffer.leeren();
    if (ArcadeCar* a = _auto.get()) a->queue_free();
    _auto.reset();
    if (ChaseCamera* k = _kamera.get()) k->queue_free();
    _kamera.reset();
    if (Minimap* m = _karte.get()) m->queue_free();
    _karte.reset();
    // Without an own entry tick returns at once, so no new car appears until another snapshot has
    // been accepted.
    _eigener_snap.reset();
    _ki.reset();
    if (_hud) _hud->zuruecksetzen();
}

void RennenFahrt::snap_empfangen(const N::Snap& s) {
    const double jetzt = Eigen::jetzt();
    // annehmen moves the clock as it accepts, so it runs once per snapshot: a second call with the
    // same tick would answer VERALTET. A refused snapshot changes nothing below, not even the
    // counter.
    if (_uhr.annehmen(s.tick, _c.start_tick(), _ort(), jetzt) != Eigen::RaumUhr::Annahme::ANGENOMMEN) return;
    ++_zaehler.snaps;
    Fremde::Aufnahme a;
    a.tick = s.tick;
    for (const N::AutoEintrag& e : s.autos) {
        _raenge[e.id] = {e.platz, e.zielzeit};
        // The own entry stays out of the records. The playback builds a copy for any id it finds
        // there and would otherwise put a second own car on the track.
        if (e.id == _c.eigene_id) _eigener_snap = e;
        else a.autos[e.id] = e;
    }
    // A car that left the race, or whose driver left the room, disappears at once.
    for (auto it = _fremde.begin(); it != _fremde.end();) {
        if (a.autos.count(it->first)) {
            ++it;
            continue;
        }
        if (ArcadeCar* k = it->second.get()) {
            k->autopilot = nullptr;
            k->queue_free();
        }
        _ziel.erase(it->first);
        _piloten.erase(it->first);
        // Gone from the delayed records too, or the playback would build it again.
        for (Fremde::Aufnahme& alt : _puffer.snaps) alt.autos.erase(it->first);
        _zittern_v.erase(it->first);
        // erase returns the next entry, which is why the loop header has no increment. It also
        // destroys the reference, so the car had to be released before.
        it = _fremde.erase(it);
    }
    a.teile = s.teile;
    a.objekte = s.objekte;
    _puffer.aufnehmen(std::move(a));
    const auto& kreuzungen = _c.kreuzungen();
    // Crossings are paired by index alone. If the counts differ the lists do not match, and the
    // local crossings run on uncorrected.
    if (s.kreuzungen.size() == kreuzungen.size()) {
        // The snapshot's age in seconds, for net_apply to work with. With the clock at tick 1012,
        // a snapshot of tick 1000 is 12 / 60 = 0.2 s old; the limit of 0.5 s bounds the step after
        // a gap.
        const double alter = clampd((_server_tick_jetzt() - double(s.tick)) / Eigen::TAKTRATE, 0.0, 0.5);
        // Has to come before net_apply, or the printed local state would already be the corrected
        // one.
        if (_c.optionen.has("kreuzdebug") && !kreuzungen.empty() && s.tick % 30 == 0) {
            const N::Kreuzung& k = s.kreuzungen[0];
            VariantArray lokal = kreuzungen[0]->net_state();
            auto zahl = [&](size_t i) { return i < lokal.size() ? lokal[i].as_real() : 0.0; };
            std::printf("KREUZ tick=%lld server=[%.2f, %.0f, %.2f] lokal=[%.2f, %.0f, %.2f] alter=%.3f\n", (long long)s.tick,
                        k.quer, k.richtung, k.rest, zahl(0), zahl(1), zahl(2), alter);
            std::fflush(stdout);
        }
        for (size_t i = 0; i < kreuzungen.size(); ++i) {
            const N::Kreuzung& k = s.kreuzungen[i];
            kreuzungen[i]->net_apply(VariantArray{k.quer, k.richtung, k.rest}, alter);
        }
    }
}

void RennenFahrt::zustand(const std::string& alt) {
    const std::string& phase = _c.phase();
    if (phase == "lobby") {
        // The ceremony belongs to the step from "ergebnis" back to "lobby" after a finished
        // series. ergebnis() has stored the podium before; an empty one means there is nothing to
        // show, or that it was shown and closed.
        if (alt == "ergebnis" && _gp_info && _gp_info->fertig && !_podium.leer()) _siegerehrung_zeigen();
        _vorlader.vorladen(_c._strecke_jetzt());
    }
}

void RennenFahrt::ergebnis(const N::Ergebnis& e) {
    _ergebnis = e.zeilen;
    _gp_info = e.gp;
    _battle_info = e.battle;
    if (e.gp && !e.gp->fertig) {
        std::vector<int> strecken = Game::tracks_of_world(e.gp->welt);
        // With four tracks, round 1 preloads index 2, while round 3 gives index 4 and loads
        // nothing. The test for runde >= 0 stops a round of -1 from turning into index 0.
        size_t naechste = size_t(e.gp->runde + 1);
        if (e.gp->runde >= 0 && naechste < strecken.size()) _vorlader.vorladen(strecken[naechste]);
    }
    if (e.gp && e.gp->fertig) {
        std::map<int, N::Teilnehmer> teilnehmer;
        for (const N::Teilnehmer& t : _c.teilnehmer()) teilnehmer[t.id] = t;
        // Worked out with the participants as they stand at the result. zustand shows it later,
        // when the list in the room may have changed.
        _podium = Siegerehrung::merken(*e.gp, teilnehmer, _c.eigene_id);
    }
    // Only refreshes a table that is already on screen. One opened later gets the stored results
    // through _rennanzeige, which passes them along with the frame's other data.
    if (_hud && _hud->tafel_sichtbar()) {
        TafelDaten t{_ergebnis, _gp_info, _battle_info, _c.eigene_id, _c._bin_host(), Strecken::name_von(_c.strecke_index())};
        _hud->_ergebnis_tafel_fuellen(t);
    }
    if (_c.optionen.has("statistik")) {
        for (const std::string& z : ergebnis_zeilen(_ergebnis)) std::printf("%s\n", z.c_str());
        std::fflush(stdout);
    }
}

void RennenFahrt::_weiter() {
    _siegerehrung_schliessen();
    if (_hud) _hud->_weiter();
}

// --- Ceremony

void RennenFahrt::_siegerehrung_zeigen() {
    // A ceremony still standing is released first, as _zeremonie can hold only one and the old
    // node would otherwise stay in the scene.
    if (Node* z = _zeremonie.get()) z->queue_free();
    _zeremonie.reset();
    const int welt = _gp_info ? _gp_info->welt : 0;
    std::unique_ptr<Node> szene =
        Siegerehrung::bauen(_podium, welt, _c.einstellungen().staerke, [this] { _siegerehrung_schliessen(); });
    // When nothing could be built, this returns before the lobby is hidden, so the player is not
    // left without a screen.
    if (!szene) return;
    if (_c.optionen.has("statistik")) {
        std::printf("%s\n", Siegerehrung::statistik_zeile(_podium).c_str());
        std::fflush(stdout);
    }
    _zeremonie = NodeRef<Node>(_c.add_child(std::move(szene)));
    _zeremonie_offen = true;
    if (CanvasLayer* l = _c.lobby()) l->hide();
}

void RennenFahrt::_siegerehrung_schliessen() {
    // Reached from the ceremony's own callback and from _weiter. The flag makes a second call do
    // nothing; otherwise it would refresh the lobby and take the focus again.
    if (!_zeremonie_offen) return;
    _zeremonie_offen = false;
    // Released through the queue because this call can come out of the ceremony itself, which must
    // outlive its own callback.
    if (Node* z = _zeremonie.get()) z->queue_free();
    _zeremonie.reset();
    // An emptied podium keeps zustand from showing the same ceremony again.
    _podium = {};
    // The phase may have moved on while the ceremony was open. Showing the lobby then would lay it
    // over the race.
    if (_c.phase() == "lobby" && !_c.auswahl()) {
        if (CanvasLayer* l = _c.lobby()) l->show();
        _c._lobby_auffrischen();
        _c._lobby_fokus();
    }
}

// --- The physics tick

void RennenFahrt::tick(double delta) {
    // Both are needed to build the car: the place it is put into and the entry with its start
    // place.
    if (!_eigener_snap || !_ort()) return;
    if (!_auto.get()) _auto_erstellen(*_eigener_snap);
    ArcadeCar* car = _auto.get();
    if (!car) return;
    _neben_der_strecke(delta);
    _kopien_steuern(delta);
    // Counted before the test driver and the message, which both read this number. Counted later,
    // the message would carry the number of the tick before.
    _uplink.weiterzaehlen();
    const double uhr = _server_tick_jetzt();
    const bool raus = _c.arena() && _c.kampf().bin_raus();
    // pruefen compares with its own previous call, so it runs exactly once in a tick that gets
    // this far; a second call would swallow the release edge. A zielzeit of 0 or more means the
    // own car has finished.
    const bool gesperrt = _freigabe.pruefen(_eigener_snap->zielzeit >= 0.0, _c.phase(), raus, uhr, _c.start_tick());
    if (_freigabe.gerade_frei && _c.optionen.has("statistik")) {
        std::printf("FREIGABE bei geschätztem Server-Takt %.1f, Server-Start %lld (Ping %.0f ms)\n", uhr,
                    (long long)_c.start_tick(), _ping());
        std::fflush(stdout);
    }
    // Only the car stands still. Input is still read and sent while locked, which also uses up
    // taps made during the countdown, so they do not go off at the start.
    car->frozen = gesperrt;
    N::Eingabe e = _c.autofahrt() ? _testfahrer() : _eingabe_lesen();
    // The computer driver takes over only on a track and only after the release. Until then the
    // input read above stands.
    if (_c.optionen.has("ki_fahrer") && _c.strecke() && !gesperrt) e = _ki_eingabe(delta);
    // Emptied after reading, not skipped. The taps are used up, so a fire press made in the menu
    // does not go off when it closes, and the message still goes out under its number.
    if (PauseMenu* m = _c.menue(); m && m->is_open()) e = {};
    car->set_net_input(e.gas, e.lenkung, e.flags);
    // The pose as it stands before this tick's car step.
    _pose_fuellen(_uplink.pose());
    VariantArray ein = _uplink.nachricht(e.gas, e.lenkung, e.flags);
    // An input rides in up to five messages in a row, so a few lost ones cost nothing as long as
    // one of the five arrives.
    if (_c.verbindung) _c.verbindung->spiel_senden(ein, false);
}

void RennenFahrt::_pose_fuellen(N::Pose& p) const {
    ArcadeCar* car = _auto.get();
    // An early return leaves the values of the last tick in the pose, which is kept between ticks;
    // only its sequence number has moved on.
    if (!car || !car->ball || !car->car_mesh) return;
    p.position = car->ball->get_global_position();
    p.geschwindigkeit = car->ball->get_linear_velocity();
    // Place and speed come from the ball, the heading from the mesh, whose minus z axis is
    // forward. Normalizing removes rounding errors before the rotation is sent.
    p.drehung = glm::normalize(quat_from_basis(car->car_mesh->get_global_basis()));
    VariantArray blick = car->net_look();
    for (size_t i = 0; i < 3 && i < blick.size(); ++i) p.blick[i] = blick[i].as_real();
    p.beiseite = car->is_benched();
    p.ping = _ping();
    // The pose is reused, so the lists must be emptied here or they would grow by a whole
    // inventory with each tick. clear keeps the memory.
    p.inventar.items.clear();
    p.inventar.nutzungen.clear();
    p.inventar.gewaehlt = 0;
    VariantArray inv = car->net_inventory();
    // Fewer than three parts are sent as an empty inventory with slot 0 chosen.
    if (inv.size() >= 3) {
        for (const Variant& v : inv[0].as_array()) p.inventar.items.push_back(v.as_string());
        for (const Variant& v : inv[1].as_array()) p.inventar.nutzungen.push_back(int(v.as_int()));
        p.inventar.gewaehlt = int(inv[2].as_int());
    }
    p.projektile = _c.items().geschosse_zustand();
    p.start_tick = _c.start_tick();
}

N::Eingabe RennenFahrt::_eingabe_lesen() {
    Controls& c = Controls::instance();
    std::vector<Eigen::GeraeteEingabe> geraete;
    for (const std::string& d : c.available_devices()) {
        // Held now, or pressed since the last tick (a tap that came and went in between).
        const std::array<uint32_t, 3> neu{c.press_count(d, "reset"), c.press_count(d, "fire"),
                                          c.press_count(d, "switch")};
        // A device seen for the first time enters with its present counts, so presses made before
        // the race do not count. After that a count of 7 against a remembered 6 is a press even if
        // the button is up again. Comparing for inequality also holds when the counter wraps
        // round.
        std::array<uint32_t, 3>& gesehen = _gesehene_druecke.try_emplace(d, neu).first->second;
        Eigen::GeraeteEingabe g;
        g.gas = c.throttle(d);
        g.lenkung = c.steer(d);
        g.drift = c.is_pressed(d, "drift");
        g.reset = c.is_pressed(d, "reset") || neu[0] != gesehen[0];
        g.feuer = c.is_pressed(d, "fire") || neu[1] != gesehen[1];
        g.rueckwaerts_zielen = c.aims_back(d);
        g.wechsel = c.is_pressed(d, "switch") || neu[2] != gesehen[2];
        // gesehen refers into the map, so this stores the counts for the next tick. It must follow
        // the three comparisons, which would otherwise find no difference.
        gesehen = neu;
        geraete.push_back(g);
    }
    return Eigen::eingaben_vereinen(geraete);
}

N::Eingabe RennenFahrt::_testfahrer() const {
    N::Eingabe e;
    ArcadeCar* car = _auto.get();
    if (_c.arena()) {
        std::vector<std::pair<int64_t, ArcadeCar*>> andere;
        for (const auto& [id, ref] : _fremde) andere.emplace_back(id, ref.get());
        // In an arena there is no line to follow; the battle side chooses the whole input. The
        // sequence number serves as its clock.
        return _c.kampf().testkaempfer(car, _c.arena(), andere, _uplink.seq());
    }
    RaceTrack* t = _c.strecke();
    if (!car || !car->ball || !car->car_mesh || !t || t->length() <= 0.0) return e;
    const Vec3 ort = car->ball->get_global_position();
    const double richtung = _c.richtung();
    // Aims at a point 14 ahead on the track in driving direction. On a track of length 500, offset
    // 495 gives 509, which wraps to 9; driven backwards, offset 5 gives -9 and wraps to 491.
    const double ziel_offset = t->wrap(t->closest_offset(ort) + 14.0 * richtung);
    const Vec3 ziel = t->transform_at(ziel_offset, richtung).origin;
    const Vec3 vorne = flat(-car->car_mesh->get_global_basis()[2]);
    const Vec3 hin = flat(ziel - ort);
    double winkel = 0.0;
    // Vectors of almost no length have no direction and normalizing them would divide by nearly
    // zero. The angle then stays 0, which means straight on at full throttle.
    if (length(vorne) > 1e-6 && length(hin) > 1e-6) winkel = signed_angle_to(normalized(vorne), normalized(hin), OBEN);
    Eigen::Pedale p = Eigen::testfahrer_pedale(winkel, false);
    e.gas = p.gas;
    e.lenkung = p.lenkung;
    const bool huepfen = _c.optionen.has("huepfen");
    e.flags = Eigen::testfahrer_flags(_uplink.seq(), false, huepfen, _c.optionen.has("feuern"));
    // Prints once per 120 ticks, shortly after the drift button went down, and only if no fire
    // flag is set with it.
    if (huepfen && _uplink.seq() % 120 == 2 && e.flags == N::FLAG_DRIFT) {
        std::printf("HUEPFER? hop_time=%.2f y_tempo=%.2f boden=%s frozen=%s\n", car->drift().hop_time,
                    car->ball->get_linear_velocity().y, car->drive().on_ground ? "true" : "false", car->frozen ? "true" : "false");
        std::fflush(stdout);
    }
    return e;
}

N::Eingabe RennenFahrt::_ki_eingabe(double delta) {
    ArcadeCar* car = _auto.get();
    RaceTrack* t = _c.strecke();
    if (!car || !t) return {};
    // The driver is kept from tick to tick because it has state of its own. It is built again only
    // when there is none or when the track is another one.
    if (!_ki || _ki->track != t) {
        _ki = std::make_unique<AiDriver>(SceneTree::rng_of(t));
        _ki->track = t;
        _ki->direction = _c.richtung();
        _ki->difficulty = std::clamp(_c.einstellungen().staerke, 0, 2);
        _ki->lane = 0.0;
        _ki->base_max_speed = car->max_speed;
        for (CowCrossing* k : _c.kreuzungen()) _ki->cows.push_back(k);
    }
    // Filled anew in each tick, as copies come and go between snapshots. The own car stands first
    // in the list.
    _ki->others.clear();
    _ki->others.push_back(NodeRef<ArcadeCar>(car));
    for (const auto& [id, ref] : _fremde)
        if (ref.get()) _ki->others.push_back(ref);
    _ki->rows.assign(_c.reihen().begin(), _c.reihen().end());
    // drive leaves its choice in the car. It is read back from there and then goes the same way as
    // a player's input: through set_net_input and up to the server.
    _ki->drive(*car, delta);
    N::Eingabe e;
    e.gas = car->drive().throttle;
    e.lenkung = car->drive().steer;
    e.flags = car->drive().drift_held ? N::FLAG_DRIFT : 0;
    return e;
}

// Vehicle, device and start transform are set before add_child, so the car enters the scene at its
// place. Tuning, paint, sound and the signal handlers follow on the node in the scene. The camera
// comes after the car it follows, and the map after _auto is set, since _karte_bauen reads it.
void RennenFahrt::_auto_erstellen(const N::AutoEintrag& s) {
    Node3D* welt = _c.welt();
    RaceTrack* t = _c.strecke();
    if (!welt) return;
    const N::Teilnehmer* zeile = _c.teilnehmer(_c.eigene_id);
    std::unique_ptr<ArcadeCar> car = ArcadeCar::instantiate_scene();
    // A missing participant row or an empty vehicle name falls back to the standard vehicle, so
    // the car can be built before the list is complete.
    car->vehicle_id = zeile && !zeile->fahrzeug.empty() ? zeile->fahrzeug : Strecken::STANDARD_FAHRZEUG;
    car->net_driven = true;
    car->device = haupt_geraet();
    if (t) {
        Strecken::auto_einrichten(*car, *t);
        car->set_transform(Strecken::startplatz(*t, s.startplatz, _c.richtung(), Strecken::NEUE_AUTOS_HOEHE));
    } else if (BattleArena* arena = _c.arena()) {
        // The server's spot for this start place, raised like its own cars: the snapshot's position
        // is the sphere's, and a car set by it lands half in the floor.
        int anzahl = 0;
        // Only participants who drive are counted. The lower limit of 1 below covers a list with
        // no driver in it, so that spawn_transform is never asked to spread over zero places.
        for (const N::Teilnehmer& z : _c.teilnehmer()) anzahl += z.faehrt ? 1 : 0;
        Transform3D ort = arena->spawn_transform(s.startplatz, std::max(anzahl, 1));
        ort.origin.y += Strecken::NEUE_AUTOS_HOEHE;
        car->set_transform(ort);
    }
    car->net_items = true;
    car->net_forward = true;
    ArcadeCar* a = welt->add_child(std::move(car));
    if (zeile) a->apply_tuning(zeile->tuning);
    if (a->body && !a->body->get_children().empty())
        if (auto* modell = dynamic_cast<Node3D*>(a->body->get_children().front()))
            PaintJobs::apply(modell, a->vehicle_id, zeile && !zeile->lack.empty() ? zeile->lack : "standard");
    a->setup_engine_sound(false);
    if (t && t->night) a->add_headlights(true);
    // The own car answers a reset request by really going back to the track; copies get an empty
    // handler instead.
    a->respawn_requested.connect([this] { _zuruecksetzen(); });
    // A fall into lava or water costs a balloon; the server only learns it from us.
    if (_c.arena())
        a->fell_out.connect([this] {
            if (_c.verbindung && _c.phase() == "rennen") _c.verbindung->spiel_senden(N::rausgefallen(), true);
        });
    _auto = NodeRef<ArcadeCar>(a);
    for (CowCrossing* k : _c.kreuzungen()) k->cars = {a};
    // Gives the first reset a place on the road even if the car leaves it before
    // _neben_der_strecke has measured one.
    if (t && a->ball) _road_offset = t->closest_offset(a->ball->get_global_position());
    auto* kamera = _c.create_child<ChaseCamera>();
    kamera->set_car(a);
    kamera->make_current();
    _kamera = NodeRef<ChaseCamera>(kamera);
    a->hit_taken.connect([this] {
        if (ChaseCamera* k = _kamera.get()) k->shake(0.9);
    });
    // A blast from another machine close by.
    _c.items().wackeln = [this](double staerke) {
        if (ChaseCamera* k = _kamera.get()) k->shake(staerke);
    };
    a->landed.connect([this](double staerke) {
        if (ChaseCamera* k = _kamera.get()) k->shake(staerke * 0.5);
    });
    _karte_bauen();
    // Put off until the present call is through. _vorwaermen fetches car and world afresh, because
    // the race may have been torn down by then.
    _c.call_deferred([this] { _vorwaermen(); });
}

void RennenFahrt::_vorwaermen() {
    ArcadeCar* car = _auto.get();
    Node3D* welt = _c.welt();
    if (!car || !car->car_mesh || !welt || !_c._waffen()) return;
    // Every effect another machine can show, once, tiny and for a moment: its first real use
    // then finds its shaders, textures and meshes ready instead of building them mid-race.
    std::vector<std::unique_ptr<Node3D>> dinge;
    for (const char* art : {"probierboxen", "heuballen", "oelspur", "qualm", "sandfontaene"}) {
        auto h = std::make_unique<SpecialHazard>();
        h->kind = art;
        h->set_life(VORWAERMEN_DAUER);
        if (h->kind == "sandfontaene") h->set_radius(5.5);
        dinge.push_back(std::move(h));
    }
    // A kind for which no mirror can be built is simply left out; the row below is spaced by the
    // number that remains.
    for (const std::string& art : {"rocket", "bomb", "drone"})
        if (std::unique_ptr<Node3D> s = GeschosseOnline::spiegel_bauen(art)) dinge.push_back(std::move(s));
    auto knall = std::make_unique<Explosion>();
    knall->intensity = 0.05;
    knall->set_meta("fremd", true);
    dinge.push_back(std::move(knall));

    const Transform3D rahmen = car->car_mesh->get_global_transform();
    const Vec3 rechts = normalized(rahmen.basis[0]);
    // Seven units ahead of the car and 1.2 up. The things have to be drawn for the warm-up to
    // work, so they stand in front of the car and not under the world.
    const Vec3 punkt = rahmen.origin - normalized(rahmen.basis[2]) * 7.0 + Vec3(0, 1.2, 0);
    const double n = double(dinge.size());
    std::vector<NodeRef<Node3D>> gezeigt;
    for (size_t i = 0; i < dinge.size(); ++i) {
        Node3D* d = welt->add_child(std::move(dinge[i]));
        // Spreads the row around that point in steps of 0.15. With nine things the offsets run
        // from -0.675 to 0.525.
        d->set_global_position(punkt + rechts * ((double(i) - n / 2.0) * 0.15));
        d->set_scale(Vec3(0.03));
        // The shapes are built by direct call, after add_child, so the work falls here and not in
        // the race. The last branch is "sandfontaene", the one kind left from the list above.
        if (auto* h = dynamic_cast<SpecialHazard*>(d)) {
            if (h->kind == "probierboxen") h->_build_box();
            else if (h->kind == "heuballen") h->_build_bale();
            else if (h->kind == "oelspur") h->_build_oil();
            else if (h->kind == "qualm") h->_build_smoke();
            else h->_build_sand();
        }
        gezeigt.emplace_back(d);
    }
    if (SceneTree* tree = _c.get_tree())
        tree->create_timer(VORWAERMEN_DAUER, false)->timeout.connect(&_c, [gezeigt] {
            // The timer's callback holds references, not pointers: the hazards have the same
            // lifetime as the timer and may have gone by themselves, and a teardown may have taken
            // the rest.
            for (const NodeRef<Node3D>& r : gezeigt)
                if (Node3D* d = r.get(); d && !d->is_queued_for_deletion()) d->queue_free();
        });
}

void RennenFahrt::_zuruecksetzen() {
    ArcadeCar* car = _auto.get();
    RaceTrack* t = _c.strecke();
    // A car already on the bench is left to finish its wait, and one past the finish is not moved
    // any more.
    if (!car || car->is_benched() || (_eigener_snap && _eigener_snap->zielzeit >= 0.0)) return;
    if (BattleArena* arena = _c.arena()) {
        if (!_c.kampf().bin_raus()) car->bench(_freier_platz(*arena));
        return;
    }
    if (!t) return;
    // Starts from the last place measured on the road, not from where the car is now: off the
    // track the nearest piece of road can belong to quite another section.
    const double offset = t->safe_offset(_road_offset, _c.richtung());
    Transform3D ziel = t->transform_at(offset, _c.richtung());
    ziel.origin.y += 0.1;
    car->bench(ziel);
    // Another reset before the car has touched the road again then starts from the place it was
    // just put to.
    _road_offset = offset;
}

Transform3D RennenFahrt::_freier_platz(const BattleArena& arena) const {
    // Of the eight spots the one farthest from the nearest visible copy; the first wins a tie.
    constexpr int SPOTS = 8;
    Transform3D bester = arena.spawn_transform(0, SPOTS);
    double weiteste = -1.0;
    for (int i = 0; i < SPOTS; ++i) {
        const Transform3D ort = arena.spawn_transform(i, SPOTS);
        // With no visible copy this value stays for all spots, and spot 0 wins. If the nearest
        // copies are 4, 9 and 9 away, the second spot wins, as a later one must be strictly
        // farther.
        double naechste = 1e9;
        for (const auto& [id, ref] : _fremde)
            if (ArcadeCar* k = ref.get(); k && k->ball && k->is_visible())
                naechste = std::min(naechste, length(k->ball->get_global_position() - ort.origin));
        if (naechste > weiteste) {
            weiteste = naechste;
            bester = ort;
        }
    }
    bester.origin.y += 0.1;
    return bester;
}

void RennenFahrt::_neben_der_strecke(double delta) {
    ArcadeCar* car = _auto.get();
    RaceTrack* t = _c.strecke();
    if (!car || !car->ball) return;
    // The wait on the bench must not count as time off the track, or the car would be reset again
    // right after it.
    if (car->is_benched()) {
        _abseits_zeit = 0.0;
        return;
    }
    if (!t) {
        // An arena has no road to leave, so only the height counts, and it acts at once without
        // the delay used on a track.
        if (car->ball->get_global_position().y < Strecken::ARENA_FALL_HOEHE) _zuruecksetzen();
        return;
    }
    // Taken before _road_offset is updated below, so the judgement rests on the last measured
    // place and not on the one just found.
    const bool abseits = Strecken::abseits(*t, *car);
    if (!car->drive().off_road && car->ground_ray && car->ground_ray->is_colliding())
        _road_offset = t->closest_offset(car->ball->get_global_position());
    // Only unbroken time counts: 1 s off the track, one tick back on it and another 1 s make 1 s,
    // not 2.
    _abseits_zeit = abseits ? _abseits_zeit + delta : 0.0;
    if (_abseits_zeit > Strecken::OFF_TRACK_DELAY) {
        _abseits_zeit = 0.0;
        _zuruecksetzen();
    }
}

// --- Copies

ArcadeCar* RennenFahrt::_kopie_bauen(int id, const Fremde::Pose& pose, const N::AutoEintrag& e) {
    Node3D* welt = _c.welt();
    const N::Teilnehmer* zeile = _c.teilnehmer(id);
    // Without a participant row neither vehicle nor name is known. The caller drops the id and
    // tries again in a later frame.
    if (!welt || !zeile) return nullptr;
    std::unique_ptr<ArcadeCar> car = ArcadeCar::instantiate_scene();
    car->set_name("Fremd_" + std::to_string(id));
    car->vehicle_id = zeile->fahrzeug.empty() ? Strecken::STANDARD_FAHRZEUG : zeile->fahrzeug;
    if (RaceTrack* tr = _c.strecke()) Strecken::auto_einrichten(*car, *tr);
    car->quiet = true;
    car->device.clear();
    RaceTrack* t = _c.strecke();
    AiDriver* pilot = nullptr;
    if (zeile->bot && t) {
        // A computer driver's copy weaves like the server's: same track, lane, clock and phase.
        auto ki = std::make_unique<AiDriver>(SceneTree::rng_of(t));
        ki->track = t;
        ki->direction = _c.richtung();
        ki->difficulty = std::clamp(_c.einstellungen().staerke, 0, 2);
        for (CowCrossing* k : _c.kreuzungen()) ki->cows.push_back(k);
        // Shorter lists leave the driver with its own starting values for lane, time and phase.
        if (e.steuerung.size() >= 7) {
            ki->lane = e.steuerung[4];
            ki->_time = e.steuerung[5];
            ki->_phase = e.steuerung[6];
        }
        // The plain pointer stays valid after the move: only ownership passes to _piloten, the
        // driver itself does not change its address. The entry there has to last as long as the
        // car uses autopilot.
        pilot = ki.get();
        _piloten[id] = std::move(ki);
        car->autopilot = pilot;
    } else {
        // Driven by the reported inputs and pulled towards the snapshots.
        car->net_driven = true;
    }
    // The records hold the ball's position, so the car's own origin is found by adding
    // SPHERE_OFFSET. net_set further down gets the ball's position as it is.
    car->set_transform(Transform3D(basis_from_quat(pose.drehung), pose.ort + ArcadeCar::SPHERE_OFFSET));
    ArcadeCar* a = welt->add_child(std::move(car));
    a->apply_tuning(zeile->tuning);
    // Read only after apply_tuning, so the driver reckons with the tuned top speed.
    if (pilot) pilot->base_max_speed = a->max_speed;
    a->net_set(zustand_von(pose.ort, pose.tempo, pose.drehung));
    // A copy never puts itself back on the track: only its target benches it.
    a->respawn_requested.connect([] {});
    a->net_forward = true;
    if (a->body && !a->body->get_children().empty())
        if (auto* modell = dynamic_cast<Node3D*>(a->body->get_children().front()))
            PaintJobs::apply(modell, a->vehicle_id, zeile->lack.empty() ? "standard" : zeile->lack);
    a->setup_engine_sound(true);
    if (t && t->night) a->add_headlights(false);
    // Only people get a name plate. bild finds it again under the node name "Name" to hide it
    // close up.
    if (!zeile->bot && a->car_mesh) {
        auto* name = a->car_mesh->create_child<Label3D>("Name");
        name->set_text(zeile->name);
        name->set_font_size(48);
        name->set_outline_size(14);
        name->set_no_depth_test(true);
        name->set_billboard_mode(Label3D::Billboard::ENABLED);
        name->set_position(Vec3(0, 2.6, 0));
    }
    return a;
}

void RennenFahrt::_kopien_steuern(double delta) {
    const double uhr = _server_tick_jetzt();
    const bool gestartet = uhr >= double(_c.start_tick());
    // Age of the newest snapshot in ticks, half a ping included: clock 1009 and snapshot 1000 give
    // 9. One value serves all copies, since they come from the same snapshot.
    const double news = uhr - double(_uhr.neuester_tick);
    const double trust = Fremde::vertrauen(news);
    for (auto& [id, ref] : _fremde) {
        ArcadeCar* k = ref.get();
        auto zi = _ziel.find(id);
        // A copy without a target is left to its own physics for this tick; _fremde_bewegen writes
        // the target.
        if (!k || zi == _ziel.end() || !k->ball || !k->car_mesh) continue;
        const Fremde::Ziel& z = zi->second;
        k->frozen = !gestartet || z.fertig || (_c.arena() && _c.phase() == "ergebnis");
        if (z.beiseite) {
            // bench is called only on the change. Called again in each tick it would start the
            // bench over and over.
            if (!k->is_benched())
                k->bench(Transform3D(basis_from_quat(z.drehung), z.ort + ArcadeCar::SPHERE_OFFSET));
            continue;
        }
        // Still on the bench here although the target is already driving: no pulling until the
        // copy has come off it by itself.
        if (k->is_benched()) continue;
        if (z.steuerung.size() >= 7) {
            if (k->autopilot) {
                // The server's rubber band.
                if (z.steuerung[3] > 0.0) k->max_speed = z.steuerung[3];
            } else {
                // Only the drift bit: a copy never resets itself or uses items from the reported input.
                k->set_net_input(z.steuerung[0], z.steuerung[1], int(z.steuerung[2]) & 1);
            }
        }
        // Counts the steps in which the news is too old to pull at all and a copy runs free.
        if (trust <= 0.0) ++_zaehler.frei;
        const Vec3 kugel = k->ball->get_global_position();
        std::optional<Vec3> normale;
        if (k->ground_ray && k->ground_ray->is_colliding()) normale = k->ground_ray->get_collision_normal();
        Fremde::Zug zug =
            Fremde::kopie_zug(kugel, k->ball->get_linear_velocity(), -k->car_mesh->get_global_basis()[2], z, trust, delta, normale);
        // Too far off for a gentle pull: the whole state is set at once, and the small step below
        // must not be added on top.
        if (zug.sprung) {
            k->net_set(zustand_von(z.ort, z.tempo, z.drehung));
            ++_zaehler.spruenge;
            continue;
        }
        Transform3D kt = k->ball->get_global_transform();
        // Ball and mesh get the same step. Moving the ball alone would pull the body away from its
        // sphere.
        kt.origin += zug.schritt;
        k->ball->set_global_transform(kt);
        Transform3D mt = k->car_mesh->get_global_transform();
        mt.origin += zug.schritt;
        // Multiplied from the left, so the turn is about the world's up axis and not the tilted
        // car's. Only the basis is changed; the mesh keeps its place.
        if (zug.drehung != 0.0) mt.basis = basis_from_axis_angle(OBEN, zug.drehung) * mt.basis;
        k->car_mesh->set_global_transform(mt);
        k->ball->set_linear_velocity(zug.tempo);
    }
}

void RennenFahrt::_fremde_bewegen(double delta) {
    if (_uhr.neuester_tick < 0 || _puffer.snaps.empty() || !_ort()) return;
    // Gets the newest tick and the time since it arrived, the same two values the clock
    // extrapolates from. A false answer leaves the targets of the last frame in force.
    if (!_puffer.weiterstellen(_uhr.neuester_tick, Eigen::jetzt() - _uhr.empfang_zeit, delta)) return;
    const Fremde::Paar paar = _puffer.paar();
    if (!paar.a) return;
    const double vorlauf = _puffer.vorlauf(_ping(), delta, _c.optionen.has("ohne_glaettung"), _server_tick_jetzt());
    // Parts, projectiles and cars are all drawn from this one pair, so they show the same moment.
    _teile_bewegen(paar);
    _geschosse_bewegen(paar, vorlauf);
    for (const auto& [id, eintrag] : paar.a->autos) {
        std::optional<Fremde::Ziel> ziel = _puffer.ziel_von(id, paar, vorlauf);
        if (!ziel) continue;
        // The square brackets create an empty entry for an unknown id. Both ways out below erase
        // it again, or it would be counted as a car in the statistics line.
        if (!_fremde[id].get()) {
            if (!_c.teilnehmer(id)) {
                _fremde.erase(id);
                continue;
            }
            Fremde::Pose pose{ziel->ort, ziel->tempo, ziel->drehung, 0.0};
            ArcadeCar* k = _kopie_bauen(id, pose, eintrag);
            if (!k) {
                _fremde.erase(id);
                continue;
            }
            _fremde[id] = NodeRef<ArcadeCar>(k);
        }
        // Moved out last, because the pose for a new copy is read from it above.
        _ziel[id] = std::move(*ziel);
    }
}

void RennenFahrt::_teile_bewegen(const Fremde::Paar& p) {
    const auto& teile = _c.teile();
    // Parts are matched by index. With differing counts they stay where they are.
    if (!p.a || p.a->teile.size() != teile.size()) return;
    // Falls back to the earlier record when there is no later one or its parts do not match. Both
    // ends are then the same and t is 0, so the parts stand still at that record.
    const Fremde::Aufnahme* b = p.b && p.b != p.a && p.b->teile.size() == teile.size() ? p.b : p.a;
    const double t = b == p.a ? 0.0 : p.t;
    for (size_t i = 0; i < teile.size(); ++i) {
        const N::TeilZustand& x = p.a->teile[i];
        const N::TeilZustand& y = b->teile[i];
        Transform3D tr(basis_from_quat(glm::normalize(glm::slerp(x.drehung, y.drehung, t))), glm::mix(x.position, y.position, t));
        teile[i]->set_global_transform(tr);
    }
}

// Other machines' projectiles ride the same pair of records and the same lead as their cars.
void RennenFahrt::_geschosse_bewegen(const Fremde::Paar& p, double vorlauf) {
    if (!_c.rennplatz()) return;
    // Without a later record the mirrors get an empty second picture and no lead, so nothing is
    // carried on beyond the last known state.
    const bool weiter = p.b && p.b != p.a;
    const SpiegelTabelle::Bild a{p.a->tick, &p.a->objekte};
    const SpiegelTabelle::Bild b = weiter ? SpiegelTabelle::Bild{p.b->tick, &p.b->objekte} : SpiegelTabelle::Bild{};
    _c.items().spiegel.bewegen(a, b, _puffer.render_tick, weiter ? vorlauf : 0.0, _c.eigene_id, _c.welt());
}

// --- Minimap

void RennenFahrt::_karte_bauen() {
    if (Minimap* alt = _karte.get()) alt->queue_free();
    _karte.reset();
    CanvasLayer* ebene = _c.hud();
    auto* wurzel = ebene ? dynamic_cast<Control*>(ebene->get_node_or_null("Wurzel")) : nullptr;
    ArcadeCar* car = _auto.get();
    if (!wurzel || !car) return;
    auto* karte = wurzel->create_child<Minimap>("Minimap");
    karte->set_anchors_preset(Control::PRESET_TOP_RIGHT);
    karte->set_offset(Control::SIDE_RIGHT, -20);
    // Offsets count from the top right corner: -240 to -20 across and 92 to 312 down, a square of
    // 220.
    karte->set_offset(Control::SIDE_LEFT, -20 - 220);
    karte->set_offset(Control::SIDE_TOP, 92);
    karte->set_offset(Control::SIDE_BOTTOM, 92 + 220);
    karte->set_grow_direction(Control::GROW_DIRECTION_BEGIN, Control::GROW_DIRECTION_END);
    karte->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    // Cars and colours start empty because _karte_auffrischen fills both lists anew while the HUD
    // is visible.
    if (RaceTrack* t = _c.strecke()) karte->setup(t, {}, {}, car);
    else if (BattleArena* a = _c.arena()) karte->setup_arena(a, {}, {}, car);
    _karte = NodeRef<Minimap>(karte);
}

void RennenFahrt::_karte_auffrischen() {
    Minimap* karte = _karte.get();
    ArcadeCar* car = _auto.get();
    if (!karte || !car) return;
    karte->cars.clear();
    karte->colors.clear();
    // In a team battle every dot shows its team.
    auto team = [this](int64_t id) -> std::optional<int> {
        if (_c.arena() && _c.kampf().teams) return _c.kampf().team_von_id(id);
        return std::nullopt;
    };
    // The two lists are read as pairs, so a car and its colour must be added together and in the
    // same order. The own car comes first.
    karte->cars.push_back(car);
    karte->colors.push_back(Fremde::farbe_von(int(_c.eigene_id), int(_c.eigene_id), team(_c.eigene_id)));
    for (const auto& [id, ref] : _fremde)
        if (ArcadeCar* k = ref.get()) {
            karte->cars.push_back(k);
            karte->colors.push_back(Fremde::farbe_von(id, int(_c.eigene_id), team(id)));
        }
}

// --- Every frame

void RennenFahrt::_zuschauen() {
    // Out of the battle: the camera watches a car that still fights.
    ChaseCamera* kamera = _kamera.get();
    if (!kamera || !_c.arena() || !_c.kampf().bin_raus()) return;
    // Stays with the car being watched as long as it is visible. Without this the camera would go
    // back to the first visible one in each frame. If none is visible, it keeps the car it has.
    if (ArcadeCar* jetzt = kamera->get_car(); jetzt && jetzt->is_visible()) return;
    for (const auto& [id, ref] : _fremde)
        if (ArcadeCar* k = ref.get(); k && k->is_visible()) {
            kamera->set_car(k);
            return;
        }
}

bool RennenFahrt::_beruehrt_auto(const ArcadeCar& k) const {
    if (!k.ball) return false;
    // A touch on another car shows up as its ball, so the body must be named "Ball" and have a car
    // as its parent; walls and road do not count.
    for (Node* n : k.ball->get_colliding_bodies())
        if (n && n->get_name() == "Ball" && dynamic_cast<ArcadeCar*>(n->get_parent())) return true;
    return false;
}

double RennenFahrt::_seitlich(const Vec3& ort) const {
    RaceTrack* t = _c.strecke();
    if (!t) return 0.0;
    // Distance from the nearest point of the track's line with the height left out, so a jump does
    // not count as drifting sideways.
    return length(flat(ort - t->transform_at(t->closest_offset(ort)).origin));
}

void RennenFahrt::bild(double delta) {
    // Comes first, so that the spectator camera, the statistics and the map below work with this
    // frame's targets and copies.
    _fremde_bewegen(delta);
    _zuschauen();
    if (_c.optionen.has("statistik")) {
        for (const auto& [id, ref] : _fremde) {
            ArcadeCar* k = ref.get();
            auto zi = _ziel.find(id);
            if (!k || !k->car_mesh || zi == _ziel.end()) continue;
            // As drawn: interpolated between physics ticks.
            const Vec3 gezeigt = PhysicsInterpolation::get_global_transform(k->car_mesh).origin - ArcadeCar::SPHERE_OFFSET;
            const double dv = Fremde::verlauf_zaehlen(_zittern_v[id], gezeigt, delta, _zaehler.zittern, _zaehler.bilder,
                                                      _zaehler.rucke);
            _zaehler.abweichung += length(gezeigt - zi->second.ort);
            ++_zaehler.abweichung_n;
            // For negative ids only: compares how far the target and the drawn car are from the
            // track's line.
            if (id < 0) {
                _zaehler.seite_server += _seitlich(zi->second.ort);
                _zaehler.seite_anzeige += _seitlich(gezeigt);
                ++_zaehler.seite_n;
            }
            // The printed values tell a push from a network jump: whether the car touched another
            // one, and how far the physics ball is from its target.
            if (dv > Fremde::RUCK_AB && _c.optionen.has("ruckdebug"))
                std::printf("RUCK id=%d dv=%.1f dv_flach=%.1f v=%.1f fehler=%.2f auto=%s dt=%.4f\n", id, dv,
                            length(flat(_zittern_v[id].tempo)), length(_zittern_v[id].tempo),
                            k->ball ? length(k->ball->get_global_position() - zi->second.ort) : 0.0,
                            _beruehrt_auto(*k) ? "true" : "false", delta);
        }
        if (ArcadeCar* car = _auto.get(); car && car->car_mesh)
            Fremde::verlauf_zaehlen(_zittern_ich, PhysicsInterpolation::get_global_transform(car->car_mesh).origin, delta, _zaehler.zittern_ich,
                                    _zaehler.bilder_ich, _zaehler.rucke_ich);
    }
    // Names of other players show only from 7 m away.
    if (ChaseCamera* kamera = _kamera.get())
        for (const auto& [id, ref] : _fremde)
            if (ArcadeCar* k = ref.get(); k && k->car_mesh)
                if (auto* name = dynamic_cast<Node3D*>(k->car_mesh->get_node_or_null("Name")))
                    name->set_visible(length(name->get_global_position() - kamera->get_global_position()) >= 7.0);
    _statistik(delta);
    if (_hud && _ort() && _c.hud() && _c.hud()->is_visible()) {
        _rennanzeige();
        _karte_auffrischen();
    }
}

void RennenFahrt::_rennanzeige() {
    HudDaten d;
    d.phase = _c.phase();
    d.start_tick = _c.start_tick();
    d.uhr = _server_tick_jetzt();
    d.eigener = _eigener_snap;
    d.runden = _c.runden();
    d.fahrer = _c._fahrer_anzahl();
    d.gp = _c._ist_gp();
    d.gp_runde = _c.einstellungen().gp_runde;
    d.gp_rennen = _c.einstellungen().gp_rennen;
    d.arena = _c.arena() != nullptr;
    if (d.arena) {
        // Before the first own entry the place is given as 0.
        d.battle_zeile = _c.kampf().kampf_zeile(_eigener_snap ? _eigener_snap->platz : 0, d.uhr);
        d.battle_meldung = _c.kampf().meldung();
    }
    d.ping = _ping();
    if (ArcadeCar* car = _auto.get()) {
        d.kmh = car->speed_kmh();
        // Full scale of the speed gauge: metres per second into km/h with a tenth to spare. A top
        // speed of 25 gives 99.
        d.max_kmh = car->max_speed * 3.6 * 1.1;
    }
    TafelDaten t{_ergebnis, _gp_info, _battle_info, _c.eigene_id, _c._bin_host(), Strecken::name_von(_c.strecke_index())};
    _hud->_rennanzeige(d, t);
}

void RennenFahrt::_statistik(double delta) {
    _stat_zeit += delta;
    ++_bilder;
    // Collects for at least a second. A window ends with a frame, so it is usually a little
    // longer.
    if (_stat_zeit < 1.0) return;
    // Divided by the real length of the window: 21 snapshots in 1.05 s give 20.
    _snaps_pro_s = int(std::lround(double(_zaehler.snaps) / _stat_zeit));
    if (_c.optionen.has("statistik") && _ort()) {
        StatZeile s;
        s.id = _c.eigene_id;
        s.phase = _c.phase();
        if (_eigener_snap) {
            s.runde = _eigener_snap->runden;
            s.rang = _eigener_snap->platz;
        }
        s.ping = _ping();
        s.snaps = _snaps_pro_s;
        ArcadeCar* car = _auto.get();
        // How far the own car is from where the newest snapshot has it; some distance is normal at
        // speed, since that snapshot is already old on arrival.
        if (car && car->ball && _eigener_snap) s.server_versatz = length(car->ball->get_global_position() - _eigener_snap->position);
        s.fremde = int(_fremde.size());
        s.kmh = car ? car->speed_kmh() : 0.0;
        s.fps = int(std::lround(double(_bilder) / _stat_zeit));
        std::printf("%s\n", stat_zeile(s, _zaehler).c_str());
        std::fflush(stdout);
    }
    // Cleared even when nothing was printed, so that the next window starts from zero and the
    // averages do not mix two windows.
    _zaehler = Fremde::Zaehler{};
    _stat_zeit = 0.0;
    _bilder = 0;
}
