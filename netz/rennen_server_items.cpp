// The room server's items and battles: the item side wired to the records, its messages, the
// rows and crossings of a track race, and the battle in an arena from preparation to results.
#include "netz/rennen_server.h"

#include "battle/arenas/battle_arena.h"
#include "core/game/game.h"
#include "core/game/unlocks.h"
#include "engine/core/features.h"
#include "engine/physics/rigid_body_3d.h"
#include "engine/scene/scene_tree.h"
#include "items/item_row.h"
#include "netz/items_server.h"
#include "netz/strecken.h"
#include "track/race_track.h"
#include "track/track_scene_loader.h"
#include "vehicle/arcade_car.h"
#include "vehicle/battle_ai.h"

#include <algorithm>
#include <cstdio>

// Connects the item side to the room by callbacks instead of copies, so phase, tick, drivers and
// ranking are read fresh at the moment ItemsServer asks. All of them capture this. takt()
// dereferences _items without a check, so this has to run before the first room tick.
void RennenServer::_items_einrichten() {
    _items = std::make_unique<ItemsServer>();
    ItemsServer& s = *_items;
    s.wurzel = this;
    s.phase = [this] { return _phase; };
    s.tick = [this] { return _tick; };
    s.fahrer = [this] {
        std::vector<ItemsServer::Fahrer> out;
        // Participants without a car are left out; the last field tells whether the driver has
        // already finished.
        for (const auto& t : _autos)
            if (t->car) out.push_back({t->id, t->name, t->bot, t->car, t->runde.progress, t->ziel_tick >= 0});
        return out;
    };
    s.rangliste = [this] { return rangliste(); };
    s.senden = [this](const VariantArray& n, bool zuverlaessig) { _senden(n, zuverlaessig); };
    s.battle_beendet = [this](const BattleOnline::Ende& e) { _battle_beendet(e); };
    // Nodes that enter the tree directly under the room are reported to the item side, which
    // includes a track or arena added later.
    child_entered_tree.connect(this, [this](Node* n) { _items->kind_dazu(n); });
}

// The return value says whether the tag belongs to the item side, not whether the message had an
// effect. Any known tag gives true, so a rejected message still counts as handled.
bool RennenServer::_items_nachricht(Teilnehmer& t, const std::string& tag, const VariantArray& daten) {
    ItemsServer& s = *_items;
    if (tag == "wirk") s.wirk(t.id, daten);
    else if (tag == "kapsel_hol") s.kapsel_hol(t.id, daten);
    else if (tag == "knall") s.knall(t.id, daten);
    else if (tag == "spezial") s.spezial(t.id, daten);
    else if (tag == "hindernis_weg") s.hindernis_weg(t.id, daten);
    else if (tag == "rausgefallen") {
        // Three conditions must hold: the data parse, an arena is standing and the sender has a
        // car. Otherwise the message is dropped, yet still reported as handled.
        if (Nachrichten::lies_rausgefallen(daten) && _arena && t.car) s.rausgefallen(t.id);
    } else return false;
    return true;
}

// Counterpart of the item block in _battle_aufstellen: here the track is set and the arena
// cleared, there the reverse. Track, direction and level are set before the row places are asked
// for.
void RennenServer::_items_aufstellen() {
    ItemsServer& s = *_items;
    s.strecke = _strecke;
    s.arena = nullptr;
    s.richtung = _richtung;
    s.stufe = std::clamp(_einstellungen.staerke, 0, 2);
    if (_einstellungen.waffen) s.reihen_aufstellen(s.reihen_orte());
    _reihen = s.reihen();
    s.kreuzungen_aufstellen();
}

// --- Battle

Transform3D RennenServer::_kampfplatz(int startplatz, int anzahl) const {
    auto* arena = dynamic_cast<BattleArena*>(_arena);
    if (!arena) return Transform3D();
    Transform3D ort = arena->spawn_transform(startplatz, anzahl);
    ort.origin.y += 1.1;
    return ort;
}

// Ownership is split: t.fahrer owns the driver while the car holds a raw pointer to it. Moving the
// unique_ptr does not move the object, so the pointer stays valid until t.fahrer is replaced or
// reset.
void RennenServer::_kaempfer_einrichten(Teilnehmer& t) {
    auto* arena = dynamic_cast<BattleArena*>(_arena);
    if (!t.bot || !arena || !t.car) return;
    auto fahrer = std::make_unique<BattleAi>(SceneTree::rng_of(this));
    fahrer->arena = arena;
    fahrer->difficulty = std::clamp(_einstellungen.staerke, 0, 2);
    fahrer->base_max_speed = t.car->max_speed;
    t.car->autopilot = fahrer.get();
    t.fahrer = std::move(fahrer);
}

void RennenServer::_battle_vorbereiten() {
    // A setting out of range is pulled to the nearest arena: with 4 arenas, 9 becomes index 3 and
    // -2 becomes 0.
    const size_t index = size_t(std::clamp(_einstellungen.arena, 0, int(Game::ARENAS.size()) - 1));
    const ArenaRow& row = Game::ARENAS[index];
    if (strecke_im_hintergrund) {
        // The build finishes in a later tick, so what was ordered is noted here; _strecke_abholen
        // reads it to pick the right type check and error text.
        _bau_arena = true;
        _bau_pfad = row.scene;
        _bau.bestellen(row.scene, Features::headless());
        return;
    }
    std::unique_ptr<Node> szene = TrackSceneLoader::load(row.scene);
    if (!szene || !dynamic_cast<BattleArena*>(szene.get())) {
        std::fprintf(stderr, "Raum: Arena '%s' nicht ladbar\n", row.scene.c_str());
        return;
    }
    // The type was checked above, which is what makes the static_cast valid. Setup follows once
    // the arena is in the tree.
    _arena = static_cast<BattleArena*>(add_child(std::move(szene)));
    if (Features::headless()) RaceTrack::freeze_figures_under(_arena);
    _battle_aufstellen();
}

void RennenServer::_battle_aufstellen() {
    _richtung = 1.0;
    _runden = 0;
    _laenge = 1.0;

    std::vector<Teilnehmer*> spieler;
    for (auto& t : _autos)
        if (!t->bot) spieler.push_back(t.get());
    // Equal places keep their order from _autos.
    std::stable_sort(spieler.begin(), spieler.end(), [](const Teilnehmer* a, const Teilnehmer* b) { return a->platz < b->platz; });
    const int n = bot_anzahl(_einstellungen.gegner, int(spieler.size()), true, _einstellungen.teams, false);
    std::vector<Teilnehmer*> startreihe = _bots_dazu(n);
    startreihe.insert(startreihe.end(), spieler.begin(), spieler.end());
    // Bots stand in front, so the cut would hit players at the back. bot_anzahl fills free seats
    // at most, so it takes effect just when the players alone exceed the limit.
    if (startreihe.size() > size_t(Game::MAX_DRIVERS)) startreihe.resize(size_t(Game::MAX_DRIVERS));
    Unlocks::online = freischaltungen();
    for (size_t i = 0; i < startreihe.size(); ++i) _auto_bauen(*startreihe[i], int(i), int(startreihe.size()));
    Unlocks::online.clear();

    ItemsServer& s = *_items;
    s.strecke = nullptr;
    s.arena = _arena;
    s.richtung = 1.0;
    s.stufe = std::clamp(_einstellungen.staerke, 0, 2);
    // Comes after the cars are built, because the fahrer callback lists participants with a car.
    // The end tick and the freunde() queries below depend on this battle.
    s.battle_vorbereiten(_einstellungen.battle_art, _einstellungen.teams);
    _battle_ende_tick = s.battle().ende_tick();
    s.reihen_aufstellen(s.reihen_orte());
    _reihen = s.reihen();

    CarRefs alle;
    for (const Teilnehmer* t : startreihe) alle.emplace_back(t->car);
    for (Teilnehmer* t : startreihe) {
        auto* ki = dynamic_cast<BattleAi*>(t->fahrer.get());
        if (!ki) continue;
        ki->others = alle;
        ki->rows.assign(_reihen.begin(), _reihen.end());
        // others holds the whole field including the bot itself; enemies leaves out the bot and
        // its friends.
        ki->enemies.clear();
        for (const Teilnehmer* o : startreihe)
            if (o != t && o->car && !s.battle().freunde(t->id, o->id)) ki->enemies.emplace_back(o->car);
        for (const Teilnehmer* p : spieler)
            if (t->car->ball && p->car && p->car->ball) t->car->ball->add_collision_exception_with(p->car->ball);
    }
    _phase = COUNTDOWN;
    _start_tick = _tick + COUNTDOWN_TICKS;
    _erster_im_ziel = -1;
    zustand_senden();
}

void RennenServer::_arena_takt() {
    if (_phase == COUNTDOWN && _tick >= _start_tick) {
        _phase = RENNEN;
        zustand_senden();
    }
    // Computed after the phase switch above, so the cars are released in the same tick in which
    // the countdown ends.
    const bool halt = _phase != RENNEN;
    for (auto& tp : _autos) {
        Teilnehmer& t = *tp;
        if (!t.car || _items->raus(t.id)) continue;
        // Water and pits below the floor: the bot is put back on a free spot.
        if (t.bot && t.car->ball && t.car->ball->get_global_position().y < Strecken::ARENA_FALL_HOEHE) _zuruecksetzen(t);
        t.car->frozen = halt;
        if (!halt) t.car->on_grid = false;
        if (!t.bot) _spieler_bewegen(t);
    }
    for (auto& b : _autos) {
        if (!b->bot || !b->car || _items->raus(b->id)) continue;
        for (auto& s : _autos)
            if (!s->bot && s->car && !_items->raus(s->id)) b->car->net_touch(s->car);
    }
}

void RennenServer::_battle_beendet(const BattleOnline::Ende& e) {
    // A repeated call finds the phase already at ERGEBNIS and sends no second result.
    if (_phase != RENNEN) return;
    _phase = ERGEBNIS;
    Nachrichten::Ergebnis erg;
    erg.zeilen = e.zeilen;
    erg.battle = e.info;
    _senden(Nachrichten::ergebnis(erg), true);
    // Cars that are out are frozen here too; _arena_takt skips them and would leave their flag as
    // it was.
    for (auto& t : _autos)
        if (t->car) t->car->frozen = true;
    zustand_senden();
}
