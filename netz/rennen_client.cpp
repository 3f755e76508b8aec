/*
 * Turns the server's room messages into lobby, race and battle on the player's side. nachricht
 * tests a message, stores its content, and passes it on to _fahrt and the item side; a "zustand"
 * message also moves the phase, and that decides whether a race place is built or torn down. The
 * small helpers answer from the stored settings and participants, so these must be up to date
 * before a decision is taken. _process and _physics_process feed time to _fahrt, and _process also
 * fires the timed options. _enter_tree has to run first, because building a race uses the nodes it
 * creates.
 */
#include "netz/rennen_client.h"

#include "netz/rennen_client_fahrt.h"

#include "battle/arenas/battle_arena.h"
#include "battle/arenas/crater_arena.h"
#include "core/input/controls.h"
#include "core/game/game.h"
#include "core/audio/sfx.h"
#include "core/input/touch_controls.h"
#include "core/input/touch_input.h"
#include "core/game/unlocks.h"
#include "engine/audio/audio_stream_player.h"
#include "engine/input/key_codes.h"
#include "engine/physics/rigid_body_3d.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/control.h"
#include "items/item_row.h"
#include "menus/pause_menu.h"
#include "netz/battle_klient.h"
#include "netz/items_klient.h"
#include "netz/kern/verbindung.h"
#include "netz/online_hud.h"
#include "netz/strecken.h"
#include "race/cow_crossing.h"
#include "toolkit/speedometer.h"
#include "track/race_track.h"
#include "track/start_lights.h"
#include "vehicle/arcade_car.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <cstdio>

namespace N = Nachrichten;

namespace {

// An index past the end yields a shared empty Variant instead of reading out of range, so a type
// test on a short message simply fails. The reference otherwise points into the array and must not
// outlive it.
const Variant& feld(const VariantArray& d, size_t i) {
    static const Variant leer;
    return i < d.size() ? d[i] : leer;
}

bool ist_vektor(const Variant& v) { return v.type() == Variant::Type::VEC3; }

}  // namespace

// Start values until the first readable room state. _einstellungen_voll is still false then, so
// the helpers further down answer with their own defaults for everything beyond these four fields.
RennenClient::RennenClient() : SpielClient("Spiel") {
    _einstellungen.strecke = 0;
    _einstellungen.rueckwaerts = false;
    _einstellungen.gegner = 3;
    _einstellungen.staerke = 1;
}

RennenClient::~RennenClient() = default;

// Looks up with find, not with the index operator, so asking for a tag that never arrived gives 0
// and adds no entry to the map.
int RennenClient::angenommen(const std::string& tag) const {
    auto it = _zaehler.find(tag);
    return it == _zaehler.end() ? 0 : it->second;
}

// --- Start and end

void RennenClient::_enter_tree() {
    // The base class runs on every entry into the tree, the rest once: _gestartet stays set after
    // _exit_tree, so coming back does not create the nodes a second time.
    SpielClient::_enter_tree();
    if (_gestartet) return;
    _gestartet = true;
    // The input handed to the own car must be there before the cars step.
    set_physics_process_priority(-10);
    set_physics_process(true);
    set_process(true);
    set_process_unhandled_input(true);
    _autofahrt = optionen.has("autofahrt");
    _welt = create_child<Node3D>("Welt");
    _items_einrichten();

    auto menue = std::make_unique<PauseMenu>();
    menue->online = true;
    menue->leave_requested.connect(this, [this] { verlassen_gewuenscht.emit(); });
    _menue = add_child(std::move(menue));

    // The race HUD's root; the HUD parts hang their widgets here.
    _hud = create_child<CanvasLayer>("HUD", 0);
    _hud_wurzel = _hud->create_child<Control>("Wurzel");
    _hud_wurzel->set_anchors_preset(Control::PRESET_FULL_RECT);
    _hud_wurzel->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    _hud->hide();
    // Comes after _hud_wurzel, because hud_bauen hangs its widgets below that root.
    _fahrt = std::make_unique<RennenFahrt>(*this);
    _fahrt->hud_bauen();

    _lobby_bauen();
    _auswahl_ebene = create_child<CanvasLayer>("Auswahl", EBENE_AUSWAHL);
    // A refused start ("Der Server ist ausgelastet …") stands where the host looks.
    if (verbindung)
        verbindung->fehler.connect(this, [this](const std::string& text) {
            _lobby_fehler = text;
            _lobby_auffrischen();
        });

    // Sent last, when the lobby and the handler for refusals are in place for whatever the server
    // answers. It carries this player's own unlocks.
    if (verbindung) verbindung->spiel_senden(N::bereit(Unlocks::export_state()), true);
}

void RennenClient::_exit_tree() {
    Controls::instance().stop_all_rumble();
    // The local records count again.
    Unlocks::online.clear();
    _melodie_stoppen();
    SpielClient::_exit_tree();
}

// --- Room information and messages

void RennenClient::raum_geaendert(const Dictionary& info) {
    _info = info;
    if (_lobby_sichtbar()) _lobby_auffrischen();
}

// Accepts the id as integer or as real, so 7 and 7.0 both match id 7. A missing or non-numeric
// element counts as not own, and the message is then treated as somebody else's.
bool RennenClient::_von_mir(const VariantArray& daten, size_t i) const {
    if (i >= daten.size() || !daten[i].is_number()) return false;
    const Variant& v = daten[i];
    return (v.is_int() ? v.as_int() : int64_t(v.as_real())) == eigene_id;
}

// Each known tag goes through the same steps: length and type tests, then the parser, then
// counting and storing. A return on the way drops the message completely, so it is neither counted
// nor seen by the item side. A tag without a branch here is not counted but still reaches
// _items_nachricht.
void RennenClient::nachricht(const VariantArray& daten) {
    const std::string tag = N::tag(daten);
    const size_t n = daten.size();
    if (tag == "snap") {
        if (n < 3 || !feld(daten, 2).is_array()) return;
        // The reader works against snapshots it has kept, so it can fail on a well-formed message
        // too. Then nothing is confirmed and the previous _letzter_snap stays in force.
        auto s = _snap_empfang.lesen(daten);
        if (!s) return;
        _zaehlen(tag);
        if (_fahrt) _fahrt->bestaetigen(_snap_empfang.bestaetigung());
        // The own car and the copies read the snapshot from here.
        _letzter_snap = std::move(*s);
        // Stored first, then announced: _fahrt receives a reference to the member, which holds
        // until the next snapshot or a teardown replaces it.
        if (_fahrt) _fahrt->snap_empfangen(*_letzter_snap);
    } else if (tag == "wirkung") {
        // Element 4 names the sender. An effect this player caused comes back from the room and is
        // dropped here, so that it is not applied twice.
        if (n < 4 || !feld(daten, 3).is_array() || _von_mir(daten, 4)) return;
        auto w = N::lies_wirkung(daten);
        if (!w) return;
        _zaehlen(tag);  // the effect relay applies it
    } else if (tag == "kapseln") {
        if (n < 2 || !feld(daten, 1).is_array()) return;
        auto k = N::lies_kapseln(daten);
        if (!k) return;
        _zaehlen(tag);
        _kapsel_stand = std::move(*k);
    } else if (tag == "kapsel") {
        if (n < 5) return;
        auto k = N::lies_kapsel(daten);
        // The row number must fit the rows built for this race: with 6 rows, 0 to 5 pass and 6 is
        // dropped. Without weapons _reihen is empty and no number passes. The negative test stands
        // before the cast, which would turn -1 into a huge value.
        if (!k || k->reihe < 0 || size_t(k->reihe) >= _reihen.size()) return;
        _zaehlen(tag);
    } else if (tag == "knall") {
        if (n < 3 || !ist_vektor(feld(daten, 1)) || _von_mir(daten, 3)) return;
        if (!N::lies_knall(daten)) return;
        _zaehlen(tag);  // another client's explosion: the projectiles show it
    } else if (tag == "spezial") {
        if (n < 3 || _von_mir(daten, 1)) return;
        if (!N::lies_spezial(daten)) return;
        _zaehlen(tag);  // another car's special
    } else if (tag == "hindernis_weg") {
        if (n < 3 || !ist_vektor(feld(daten, 2)) || _von_mir(daten, 3)) return;
        if (!N::lies_hindernis_weg(daten)) return;
        _zaehlen(tag);
    } else if (tag == "zustand") {
        if (n < 6 || !feld(daten, 4).is_array() || !feld(daten, 5).is_array()) return;
        auto z = N::lies_zustand(daten);
        if (!z) return;
        _zaehlen(tag);
        _zustand_empfangen(*z);
    } else if (tag == "ausbruch") {
        if (n < 2) return;
        // An eruption means something in a crater arena alone; on a track or in another arena, or
        // with none loaded, the message ends here.
        if (!dynamic_cast<CraterArena*>(_arena.get())) return;
        auto a = N::lies_ausbruch(daten);
        if (!a) return;
        _zaehlen(tag);
    } else if (tag == "ergebnis") {
        if (n < 2 || !feld(daten, 1).is_array()) return;
        auto e = N::lies_ergebnis(daten);
        if (!e) return;
        _zaehlen(tag);
        _ergebnis_empfangen(*e);
    }
    _items_nachricht(tag, daten);
}

// --- Room state and phases

void RennenClient::_zustand_empfangen(const N::Zustand& z) {
    // Kept as a copy, because the next line overwrites _phase and the transitions below compare
    // old with new.
    const std::string alt = _phase;
    _phase = z.phase;
    const bool gewechselt = _phase != alt;
    // Outside the lobby an open ceremony closes first, before a race is set up over it.
    if (_phase != "lobby" && _fahrt) _fahrt->_siegerehrung_schliessen();
    // The server may repeat the state within a phase. Clock and request flags are reset on a real
    // change only; otherwise a repeat would restart the waiting time and let a second start
    // request through.
    if (gewechselt) {
        _phase_seit = 0.0;
        _start_angefragt = false;
        _weiter_angefragt = false;
    }
    _start_tick = z.start_tick;
    _runden = z.runden;
    // Every screen now offers what the host has unlocked.
    Unlocks::online = z.freischaltungen;
    // Unreadable settings leave the previous ones in force.
    if (z.einstellungen_gelesen) {
        _einstellungen = z.einstellungen;
        _einstellungen_voll = true;
    }
    // Must be stored before the branches below: _faehrt_selbst searches this list, and
    // _rennen_aufbauen reads the settings taken over above.
    _teilnehmer = z.teilnehmer;
    _computer = z.vorschau;

    // Builds on the step into the countdown. Someone who enters the room in the phase "rennen", or
    // who is not driving, has no race place and lands in the last branch, which shows the lobby
    // unless a select screen is open.
    if (_phase == "countdown" && alt != "countdown" && _faehrt_selbst()) {
        _rennen_aufbauen();
    } else if (_phase == "lobby" && alt != "lobby") {
        if (rennplatz()) _rennen_abbauen();
        // A finished grand prix's ceremony follows here.
    } else if (_phase != "lobby" && !rennplatz()) {
        // Waiting for the next race.
        if (!_auswahl.get()) _lobby_zeigen();
    }
    if (_lobby_sichtbar()) _lobby_auffrischen();
    if (optionen.has("statistik") && gewechselt) {
        std::printf("PHASE %s (Start-Takt %lld, Strecke %s, Fahrer %d)\n", _phase.c_str(), (long long)_start_tick,
                    Strecken::name_von(_strecke_jetzt()).c_str(), int(_teilnehmer.size()));
        std::fflush(stdout);
    }
    // In the lobby the current track's scene starts preloading here.
    if (_fahrt) _fahrt->zustand(alt);
    // Comes last, so the options act on the settings and participants of this very state.
    if (_phase == "lobby") _testoptionen();
}

void RennenClient::_ergebnis_empfangen(const N::Ergebnis& e) {
    _ergebnis = e;
    if (_fahrt) _fahrt->ergebnis(e);
    if (e.battle) return;  // the battle shows its own end
    // The next grand-prix track preloads, a finished grand prix's podium is remembered and the
    // results board fills again from here.
    if (rennplatz() && !_melodie.get()) {
        // Guarded by _melodie, so a repeated result does not start a second tune over the one
        // still playing. Without an Sfx instance there is simply no music.
        if (Sfx* sfx = Sfx::instance()) _melodie = NodeRef<AudioStreamPlayer>(sfx->play_victory());
    }
}

void RennenClient::_melodie_stoppen() {
    if (AudioStreamPlayer* m = _melodie.get()) m->queue_free();
    _melodie = NodeRef<AudioStreamPlayer>();
    // Lifts the mute even when no tune was running, so a teardown leaves the world audible either
    // way.
    if (Sfx* sfx = Sfx::instance()) sfx->world_muted = false;
}

// Runs through once per room, at the first lobby state; later returns to the lobby do nothing
// here.
void RennenClient::_testoptionen() {
    if (_test_gewaehlt) return;
    _test_gewaehlt = true;
    if (!optionen.has("fahrzeug")) {
        if (!_info.empty()) {
            // Without a preset vehicle the player starts on a select screen: the host picks the
            // track, the others their car.
            if (_bin_host()) _strecke_waehlen();
            else _auto_waehlen();
        }
    } else {
        verbindung->spiel_senden(N::wahl({optionen.get_text("fahrzeug", Strecken::STANDARD_FAHRZEUG), "", {}, "standard"}),
                                 true);
    }
    // Any one of these four options sends a complete set, with defaults for the rest. With
    // "strecke" alone at 2, the room gets track 2, no opponents, strength 1 and the kind "rennen".
    // "battle" wins over "gp" when both are given.
    if (_bin_host() && (optionen.has("strecke") || optionen.has("gegner") || optionen.has("gp") || optionen.has("battle"))) {
        N::Einstellungen e;
        e.strecke = int(optionen.get_int("strecke", 0));
        e.rueckwaerts = optionen.has("rueckwaerts");
        e.gegner = int(optionen.get_int("gegner", 0));
        e.staerke = int(optionen.get_int("staerke", 1));
        e.art = optionen.has("battle") ? "battle" : optionen.has("gp") ? "gp" : "rennen";
        e.welt = int(optionen.get_int("welt", 0));
        e.waffen = optionen.has("waffen");
        e.arena = int(optionen.get_int("arena", 0));
        e.battle_art = optionen.has("punkte") ? "points" : "balloons";
        e.teams = optionen.has("teams");
        _einstellungen_senden(e);
    }
}

void RennenClient::_einstellungen_senden(const N::Einstellungen& e) {
    if (verbindung) verbindung->spiel_senden(N::einstellungen(e), true);
}

// Starts from the stored settings and runs the later fields through the helpers, so that before a
// full room state defaults go out, and the arena index is already clamped.
N::Einstellungen RennenClient::_einstellungen_jetzt() const {
    N::Einstellungen e = _einstellungen;
    e.art = _ist_battle() ? "battle" : _ist_gp() ? "gp" : "rennen";
    e.welt = _einstellungen_voll ? _einstellungen.welt : 0;
    e.waffen = _waffen();
    e.arena = _arena_index();
    e.battle_art = _battle_art();
    e.teams = _battle_teams();
    return e;
}

// --- Helpers

const N::Teilnehmer* RennenClient::teilnehmer(int64_t id) const {
    // The pointer leads into _teilnehmer and becomes invalid when the next room state replaces the
    // list, so use it at once and do not keep it.
    for (const N::Teilnehmer& t : _teilnehmer)
        if (t.id == id) return &t;
    return nullptr;
}

// Before any room information has arrived nobody counts as host, whatever the own id is.
bool RennenClient::_bin_host() const { return !_info.empty() && _info.get("host", 0).as_int() == eigene_id; }

int RennenClient::_menschen() const {
    return int(std::count_if(_teilnehmer.begin(), _teilnehmer.end(), [](const N::Teilnehmer& t) { return !t.bot; }));
}

bool RennenClient::_faehrt_selbst() const {
    const N::Teilnehmer* t = teilnehmer(eigene_id);
    return t && t->faehrt;
}

int RennenClient::_fahrer_anzahl() const {
    return int(std::count_if(_teilnehmer.begin(), _teilnehmer.end(), [](const N::Teilnehmer& t) { return t.faehrt; }));
}

bool RennenClient::_ist_gp() const { return _einstellungen_voll && _einstellungen.art == "gp"; }
bool RennenClient::_ist_battle() const { return _einstellungen_voll && _einstellungen.art == "battle"; }
// A full room state names the track that is up now, which can differ from the chosen one; until
// then the chosen one has to do.
int RennenClient::_strecke_jetzt() const {
    return _einstellungen_voll ? _einstellungen.aktuelle_strecke : _einstellungen.strecke;
}
bool RennenClient::_waffen() const { return _einstellungen_voll && _einstellungen.waffen; }
int RennenClient::_arena_index() const {
    if (!_einstellungen_voll) return 0;
    // Makes the result usable as an index into ARENAS without another test: -1 becomes 0, and a
    // number past the end becomes the last arena.
    return std::clamp(_einstellungen.arena, 0, int(Game::ARENAS.size()) - 1);
}
std::string RennenClient::_battle_art() const {
    // Anything other than "points" reads as "balloons", so callers deal with just two values.
    return _einstellungen_voll && _einstellungen.battle_art == "points" ? "points" : "balloons";
}
bool RennenClient::_battle_teams() const { return _einstellungen_voll && _einstellungen.teams; }

// --- Race set-up and teardown

void RennenClient::_rennen_aufbauen() {
    if (_auswahl.get()) _auswahl_schliessen();
    // Also clears a race that is still standing, since the lists below are appended to and would
    // otherwise keep old entries. The teardown brings the lobby up again, which is why it is
    // hidden at the end of this method.
    _rennen_abbauen();
    if (_fahrt) _fahrt->rennen_aufbauen();
    ++_aufbauten;
    _ergebnis.reset();
    _letzter_snap.reset();
    Game& game = Game::instance();
    if (_ist_battle()) {
        _richtung = 1.0;
        const ArenaRow& row = Game::ARENAS[size_t(_arena_index())];
        std::unique_ptr<Node> szene = SceneRegistry::instantiate(row.scene);
        if (auto* a = dynamic_cast<BattleArena*>(szene.get())) {
            if (auto* krater = dynamic_cast<CraterArena*>(a)) {
                // It erupts only when the server says so, and only the own car feels it here.
                krater->net_passive = true;
                // Compared at the moment of the hit, because the own car is built later than the
                // arena. The test for null keeps a missing car from matching an own car that does
                // not exist yet.
                krater->hit_filter = [this](ArcadeCar* car) { return car && car == _items->eigenes_auto.get(); };
            }
            // Ownership moves from the Node pointer to one of the arena's type. If the cast fails,
            // szene keeps the scene and frees it at the end of the block.
            szene.release();
            _arena = NodeRef<BattleArena>(_welt->add_child(std::unique_ptr<BattleArena>(a)));
            _kapsel_plaetze = a->item_spots();
        } else {
            std::fprintf(stderr, "Arena %s lässt sich nicht laden\n", row.scene.c_str());
        }
    } else {
        const int index = _strecke_jetzt();
        // A grand prix is driven forwards even if the reverse setting is still on.
        _richtung = _einstellungen.rueckwaerts && !_ist_gp() ? -1.0 : 1.0;
        // Written before the scene is made, so code that asks Game while the track loads sees this
        // race and not the last one.
        game.reverse = _richtung < 0.0;
        game.track_index = index;
        _strecke_index = index;
        _letztes_rueckwaerts = game.reverse;
        // An invalid index gives no scene, the cast below then yields null, and the race goes on
        // without a track after the error line.
        std::unique_ptr<Node> szene = Strecken::gueltig(index) ? (_fahrt ? _fahrt->strecke_szene(index) : SceneRegistry::instantiate(Strecken::szene(index))) : nullptr;
        if (auto* t = dynamic_cast<RaceTrack*>(szene.get())) {
            szene.release();
            RaceTrack* track = _welt->add_child(std::unique_ptr<RaceTrack>(t));
            _strecke = NodeRef<RaceTrack>(track);
            // The snapshots move them.
            _teile = Strecken::bewegliche_teile(*track);
            for (RigidBody3D* b : _teile) {
                // Frozen, so the local simulation does not drag these bodies away from the
                // positions the server sends.
                b->set_freeze_mode(RigidBody3D::FREEZE_MODE_KINEMATIC);
                b->set_freeze_enabled(true);
            }
            for (double abstand : track->cow_crossings) {
                auto* k = _welt->create_child<CowCrossing>();
                // Distances count from the finish line, not from the start of the track's curve:
                // with the finish at 50, a crossing at 30 stands at 80. The direction turns it for
                // a reversed race.
                k->setup(track->transform_at(track->finish_offset() + abstand, _richtung), {}, track->crossing_model);
                _kreuzungen.push_back(k);
            }
            for (double offset : Strecken::kapsel_stellen(*track))
                _kapsel_plaetze.push_back(track->transform_at(track->finish_offset() + offset));
        } else {
            std::fprintf(stderr, "Strecke %d lässt sich nicht laden\n", index);
        }
    }
    // Searched through the tree, so this has to follow the adding of the track or arena. Places
    // without start lights leave _start_lights empty.
    if (SceneTree* tree = get_tree())
        if (auto* gantry = dynamic_cast<StartLights*>(tree->get_first_node_in_group(StartLights::GROUP))) {
            _start_lights = NodeRef<Node3D>(gantry);
            gantry->configure(_richtung);
        }
    if (_waffen()) {
        // Row i belongs to place i, and the same number identifies the row in "kapsel" messages.
        // The order of _kapsel_plaetze must therefore agree with the server's.
        for (size_t i = 0; i < _kapsel_plaetze.size(); ++i) {
            auto* reihe = _welt->create_child<ItemRow>();
            reihe->passive = true;
            reihe->setup(_kapsel_plaetze[i]);
            // Captured by value, so each row's handler keeps its own number after the loop has
            // moved on.
            const int index = int(i);
            reihe->touched.connect(this, [this, index](int box, bool falle) { _items->kapsel_beruehrt(box, falle, index); });
            _reihen.push_back(reihe);
        }
    }
    _items_aufbauen();
    if (TouchInput::instance().available()) {
        auto touch = std::make_unique<TouchControls>();
        touch->menu_requested.connect(this, [this] { _menue->open(); });
        // The speedometer moves beside the touch pad.
        if (OnlineHud* hud = _fahrt ? _fahrt->hud() : nullptr) touch->make_room(hud->_tacho, TACHO_OBEN_TOUCH);
        _touch = NodeRef<Node>(add_child(std::move(touch)));
    }
    _lobby->hide();
    _hud->show();
}

void RennenClient::_rennen_abbauen() {
    // The item side and _fahrt let go first, while the rows, the track and the arena still exist.
    _items_abbauen();
    if (_fahrt) _fahrt->rennen_abbauen();
    if (_menue && _menue->is_open()) _menue->close();
    if (Node* t = _touch.get()) t->queue_free();
    _touch = NodeRef<Node>();
    // These are bare pointers into the track, so the list is emptied before the track goes.
    _teile.clear();
    for (CowCrossing* k : _kreuzungen) k->queue_free();
    _kreuzungen.clear();
    for (ItemRow* r : _reihen) r->queue_free();
    _reihen.clear();
    _kapsel_plaetze.clear();
    // Taken out at once instead of queued: a race built directly afterwards would otherwise still
    // find start lights belonging to the old place in the tree.
    if (RaceTrack* t = _strecke.get()) _welt->remove_child(t);
    if (BattleArena* a = _arena.get()) _welt->remove_child(a);
    _strecke = NodeRef<RaceTrack>();
    _arena = NodeRef<BattleArena>();
    _start_lights = NodeRef<Node3D>();
    _letzter_snap.reset();
    if (_hud) _hud->hide();
    // An open select screen stays in front, and the lobby is not pulled up over the player's
    // choice.
    if (!_auswahl.get()) _lobby_zeigen();
    Controls::instance().stop_all_rumble();
    _melodie_stoppen();
    _lobby_fokus();
}

// --- Frames and input

void RennenClient::_process(double delta) {
    _items_frame();
    _phase_seit += delta;
    _im_raum_seit += delta;
    if (_phase == "lobby" && verbindung && _fahrt) _fahrt->_uhr.lobby_ping(verbindung->ping_ms);
    // With "starten_nach" at 5, the host asks for the start in the first frame at or after 5
    // seconds in the lobby. The flag limits this to one request until the phase changes.
    if (_phase == "lobby" && _bin_host() && !_start_angefragt && optionen.has("starten_nach") &&
        _phase_seit >= optionen.get_real("starten_nach", 0.0)) {
        _start_angefragt = true;
        _starten();
    }
    if (_phase == "ergebnis" && _bin_host() && !_weiter_angefragt && optionen.has("weiter_nach") &&
        _phase_seit >= optionen.get_real("weiter_nach", 0.0)) {
        _weiter_angefragt = true;
        if (verbindung) verbindung->spiel_senden(N::weiter(), true);
    }
    if (_phase == "rennen" && optionen.has("haenger")) {
        // A stalled machine, as the others see it.
        _haenger_uhr += delta;
        // After 15 seconds of racing time the sleep blocks this whole thread for 1.2 seconds, so
        // no frame or tick runs meanwhile. Then the count begins again.
        if (_haenger_uhr >= 15.0) {
            _haenger_uhr = 0.0;
            std::printf("HAENGER\n");
            std::fflush(stdout);
            std::this_thread::sleep_for(std::chrono::milliseconds(1200));
        }
    }
    if (_fahrt) {
        if (optionen.has("weiter_nach") && _phase_seit >= optionen.get_real("weiter_nach", 0.0)) _fahrt->_siegerehrung_schliessen();
        _fahrt->bild(delta);
    }
}

void RennenClient::_physics_process(double delta) {
    if (_fahrt) _fahrt->tick(delta);
}

void RennenClient::_unhandled_input(const InputEvent& event) {
    // While a select screen is open its own controls deal with the input, so Escape there neither
    // opens the pause menu nor leaves the room.
    if (_auswahl.get()) return;
    SceneTree* tree = get_tree();
    // F1 + 3 is F4. The echo test keeps a held key from switching the automatic driving back and
    // forth.
    if (event.is_key() && event.pressed && !event.echo && event.key == KEY_F1 + 3) {
        _autofahrt = !_autofahrt;
        return;
    }
    const bool menue_taste = (event.is_key() && event.pressed && !event.echo && event.key == KEY_ESCAPE) ||
                             (event.is_pad_button() && event.pressed && event.button == PAD_BUTTON_START);
    if (rennplatz() && _hud->is_visible()) {
        if (menue_taste) {
            _menue->open();
            if (tree) tree->set_input_as_handled();
        }
        // During a race every other event ends here, so a back button does not throw the player
        // out; leaving goes through the pause menu.
        return;
    }
    if (Controls::is_back(event)) {
        // Marked as handled before the signal goes out, because whoever receives it may take this
        // node out of the tree.
        if (tree) tree->set_input_as_handled();
        verlassen_gewuenscht.emit();
    }
}
