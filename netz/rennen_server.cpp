/*
 * Takes players into a race room, sorts their messages by tag and moves the room between lobby,
 * race and results, for one race or a grand prix. A message counts only if its sender has a player
 * record in _autos; host, phase and track-build checks then decide whether settings, start and
 * continue act. Vehicle choices and unlock records only mark the room state as due, while joining,
 * leaving, new settings and the return to the lobby send it at once. That state is put together
 * afresh from the records, the settings and the grand prix for each sending, so a change has to be
 * stored before zustand_senden() runs.
 */
#include "netz/rennen_server.h"

#include "core/game/ai_driver_levels.h"
#include "core/game/ai_names.h"
#include "core/game/game.h"
#include "core/game/tuning.h"
#include "core/game/unlocks.h"
#include "core/roster/vehicles.h"
#include "engine/scene/scene_tree.h"
#include "items/item_row.h"
#include "models/model_templates.h"
#include "models/paint_jobs.h"
#include "netz/items_server.h"
#include "netz/ki_protokoll.h"
#include "netz/kern/raum.h"
#include "netz/kern/server.h"
#include "netz/kern/spiele.h"
#include "netz/spielarten.h"
#include "netz/strecken.h"
#include "race/course_line.h"
#include "race/followed_course.h"
#include "toolkit/asset_images.h"
#include "toolkit/surface.h"
#include "toolkit/world_textures.h"
#include "track/forest_trees.h"
#include "track/props.h"
#include "vehicle/ai_driver.h"
#include "vehicle/arcade_car.h"

#include <algorithm>

namespace {

// Puts a room's unlock state in force for one check only: the rooms of a server process share
// the unlock rules and must never see each other's state.
class RaumFreischaltungen {
public:
    explicit RaumFreischaltungen(Dictionary zustand) { Unlocks::online = std::move(zustand); }
    ~RaumFreischaltungen() { Unlocks::online.clear(); }
    RaumFreischaltungen(const RaumFreischaltungen&) = delete;
    RaumFreischaltungen& operator=(const RaumFreischaltungen&) = delete;
};

}  // namespace

// Defined here and not in the header, because FollowedCourse and AiDriver are only
// forward-declared there and unique_ptr needs the full types to destroy them.
RennenServer::Teilnehmer::Teilnehmer() = default;
RennenServer::Teilnehmer::~Teilnehmer() = default;
RennenServer::Teilnehmer::Teilnehmer(Teilnehmer&&) noexcept = default;
RennenServer::Teilnehmer& RennenServer::Teilnehmer::operator=(Teilnehmer&&) noexcept = default;

RennenServer::RennenServer() : SpielServer("Spiel") { _items_einrichten(); }

RennenServer::~RennenServer() {
    // The cars are freed after us, with the children: none may keep pointing at a driver or log.
    _protokoll.reset();
    // The drivers belong to the records in _autos, which die as members before the base class lets
    // go of the child nodes. Parked cars are in no record any more, so they need the second loop.
    for (auto& t : _autos)
        if (t->car) t->car->autopilot = nullptr;
    for (ArcadeCar* car : _beiseite) car->autopilot = nullptr;
}

void RennenServer::registrieren() {
    Spielarten::eintragen();
    // eintragen() has to run first: the loop only fills in the factory of an entry it finds and
    // adds none itself.
    for (auto& [key, typ] : Spiele::LISTE())
        if (key == "rennen") typ.server = [] { return std::make_unique<RennenServer>(); };
    // What the first race built for the whole process: with no room left the next one builds anew.
    Server::caches_leeren = [] {
        AssetImages::clear();
        ModelTemplates::clear();
        Props::clear_cache();
        ForestTrees::clear_cache();
        Surface::clear_cache();
        WorldTextures::clear_cache();
    };
}

void RennenServer::_ready() {
    // After the network poll (-100), before the cars (0): this tick's messages are in, and the
    // frozen flags and puppet poses set here hold when the cars move.
    set_physics_process_priority(-10);
    set_physics_process(true);
}

void RennenServer::_physics_process(double) { takt(); }

void RennenServer::_senden(const VariantArray& nachricht, bool zuverlaessig) {
    if (raum) raum->an_alle(nachricht, zuverlaessig);
}

void RennenServer::_senden_an(int64_t id, const VariantArray& nachricht, bool zuverlaessig) {
    if (raum) raum->senden(id, nachricht, zuverlaessig);
}

// Linear search over players and bots alike. The records sit behind unique_ptr, so the pointer
// survives insertions into _autos, but not the removal of its own record.
const RennenServer::Teilnehmer* RennenServer::teilnehmer(int64_t id) const {
    for (const auto& t : _autos)
        if (t->id == id) return t.get();
    return nullptr;
}

RennenServer::Teilnehmer* RennenServer::_finden(int64_t id) { return const_cast<Teilnehmer*>(teilnehmer(id)); }

int RennenServer::menschen() const {
    return int(std::count_if(_autos.begin(), _autos.end(), [](const auto& t) { return !t->bot; }));
}

bool RennenServer::_ist_host(int64_t id) const { return raum && raum->host_id == id; }

// The host's record decides for the whole room. With no room, no record for the host or a bot
// under that id, the result is the clean default.
Dictionary RennenServer::freischaltungen() const {
    if (raum)
        if (const Teilnehmer* host = teilnehmer(raum->host_id); host && !host->bot) return host->freischaltungen;
    return Unlocks::clean_state(Variant());
}

// An id of zero or below, or one already known, is ignored without a new state being sent. The
// default vehicle is only a placeholder: gewaehlt stays false until a choice has been accepted.
void RennenServer::spieler_dazu(int64_t id, int platz, const std::string& name) {
    if (id <= 0 || teilnehmer(id)) return;
    auto t = std::make_unique<Teilnehmer>();
    t->id = id;
    t->platz = platz;
    t->name = name;
    t->wahl = {Strecken::STANDARD_FAHRZEUG, "", {}, "standard"};
    t->freischaltungen = Unlocks::clean_state(Variant());
    // Players go before the bots of a running race, in joining order.
    auto erster_bot = std::find_if(_autos.begin(), _autos.end(), [](const auto& a) { return a->bot; });
    _autos.insert(erster_bot, std::move(t));
    zustand_senden();
}

// The car is taken down before its record is erased, as the record owns the driver and course that
// the car uses. When the last player leaves outside the lobby, the race is dropped even if bots
// are still driving.
void RennenServer::spieler_weg(int64_t id) {
    _items->spieler_weg(id);
    auto it = std::find_if(_autos.begin(), _autos.end(), [&](const auto& t) { return t->id == id && !t->bot; });
    if (it != _autos.end()) {
        _auto_abbauen(**it);
        _autos.erase(it);
        CarRefs alle;
        for (const auto& t : _autos)
            if (t->car) alle.emplace_back(t->car);
        // Each AI driver keeps its own list of cars, so each one gets the list without the
        // departed car.
        for (const auto& t : _autos)
            if (t->fahrer) t->fahrer->others = alle;
    }
    if (menschen() == 0 && _phase != LOBBY) {
        _zur_lobby();
        return;
    }
    zustand_senden();
}

// Dispatches by tag. Only the host may change settings, start or continue, and such a message in
// the wrong phase or during a build is dropped without an answer. Unknown tags are refused through
// the room.
void RennenServer::nachricht(int64_t id, const VariantArray& daten) {
    Teilnehmer* t = _finden(id);
    if (!t || t->bot) return;
    const std::string tag = Nachrichten::tag(daten);
    if (tag == "ein") {
        if (auto e = Nachrichten::lies_ein(daten)) {
            // The confirmation is taken before the inputs are looked at, so it counts even when
            // _eingaben_merken() then drops the rest as belonging to another race.
            t->snaps.bestaetigt(e->bestaetigt);
            _eingaben_merken(*t, *e);
        }
        else if (raum) raum->verweigern(id, "ein_unlesbar");
    } else if (_items_nachricht(*t, tag, daten)) {
    } else if (tag == "bereit") {
        if (auto b = Nachrichten::lies_bereit(daten)) {
            if (b->freischaltungen) t->freischaltungen = *b->freischaltungen;
            _zustand_faellig = true;
        }
    } else if (tag == "wahl") {
        if (auto w = Nachrichten::lies_wahl(daten)) {
            _wahl_merken(*t, *w);
            _zustand_faellig = true;
        }
    } else if (tag == "einstellungen") {
        // While a track is being built its race is already decided.
        if (!_ist_host(id) || _phase != LOBBY || _bau.bestellt()) return;
        if (auto e = Nachrichten::lies_einstellungen(daten)) {
            _einstellungen = *e;
            zustand_senden();
        }
    } else if (tag == "start") {
        if (!_ist_host(id) || _phase != LOBBY || _bau.bestellt() || !Nachrichten::lies_start(daten)) return;
        if (raum && !raum->rennen_erlaubt(id)) return;
        // The grand prix has to exist before preparation, because aktuelle_strecke() reads the
        // round's track from _gp once it is set.
        if (_einstellungen.art == "gp") _gp_starten();
        _rennen_vorbereiten();
    } else if (tag == "weiter") {
        if (!_ist_host(id) || _phase != ERGEBNIS || _bau.bestellt() || !Nachrichten::lies_weiter(daten)) return;
        _nach_ergebnis();
    } else if (raum) {
        raum->verweigern(id, "raum_unbekannt");
    }
}

// Takes over a vehicle choice, or leaves the old one in place. An unknown or locked vehicle drops
// the whole choice, while an unknown paint only falls back to "standard". The tuning list is
// stored as sent and cut to the permitted length in _auto_bauen().
void RennenServer::_wahl_merken(Teilnehmer& t, const Nachrichten::Wahl& w) {
    const VehicleRow& row = Vehicles::find(w.fahrzeug);
    // The lookup returns a row in any case, so a differing id is what tells that the requested
    // vehicle was not found.
    if (row.id != w.fahrzeug) return;
    std::string lack = w.lack;
    bool offen = false;
    {
        // The host's unlocks apply here, not those of the player choosing. The inner block ends
        // their validity right after the paint and vehicle checks.
        RaumFreischaltungen in_kraft(freischaltungen());
        const std::vector<std::string> lacke = PaintJobs::available();
        if (std::find(lacke.begin(), lacke.end(), lack) == lacke.end()) lack = "standard";
        offen = Unlocks::vehicle_open(row);
    }
    if (!offen) return;
    t.wahl = {w.fahrzeug, w.spezial, w.tuning, lack};
    t.gewaehlt = true;
}

const std::vector<RennenServer::Computer>& RennenServer::computer_liste() {
    const size_t anzahl = size_t(Game::MAX_DRIVERS - 1);
    // The list is redrawn only when its size or the difficulty no longer fits; otherwise names,
    // vehicles and paints stay as they are. A redraw changes the vector that earlier callers hold
    // a reference to.
    if (_computer.size() == anzahl && _computer_staerke == _einstellungen.staerke) return _computer;
    _computer_staerke = _einstellungen.staerke;
    _computer.clear();
    const std::vector<std::string> namen = AiNames::pick(int(anzahl), SceneTree::rng_of(this));
    Dictionary vergeben;  // vehicle-and-paint pairs already handed out
    for (size_t i = 0; i < anzahl; ++i) {
        // No room's unlocks are in force here: the server's own records decide what bots drive.
        const VehicleRow& row = AiDriverLevels::pick_vehicle(_computer_staerke, SceneTree::rng_of(this));
        Computer c;
        c.name = i < namen.size() ? namen[i] : std::string();
        // One vergeben dictionary goes through the whole loop, so each paint pick knows the pairs
        // handed out before it.
        c.wahl = {row.id, "", Tuning::ai_parts(row.id, _computer_staerke), PaintJobs::pick_for_ai(row.id, vergeben, SceneTree::rng_of(this))};
        _computer.push_back(std::move(c));
    }
    return _computer;
}

// --- Grand prix

void RennenServer::_gp_starten() {
    Gp gp;
    gp.welt = _einstellungen.welt;
    gp.strecken = Game::tracks_of_world(gp.welt);
    // A copy, so that the same computer drivers last through the grand prix even if
    // computer_liste() is drawn again.
    gp.bots = computer_liste();
    for (const auto& t : _autos)
        if (!t->bot) gp.menschen.push_back(t->id);
    _gp = std::move(gp);
}

int RennenServer::gp_punkte(int64_t id) const {
    if (!_gp) return 0;
    auto it = _gp->punkte.find(id);
    return it == _gp->punkte.end() ? 0 : it->second;
}

// Equal points are split by the last place: with 15 points each, last places 2 and 1 put the
// second id first. Ids equal in both keep their incoming order.
std::vector<int64_t> RennenServer::gp_wertung(const std::vector<int64_t>& ids) const {
    auto letzter = [this](int64_t id) {
        if (!_gp) return 99;
        auto it = _gp->letzter.find(id);
        return it == _gp->letzter.end() ? 99 : it->second;
    };
    std::vector<int64_t> out = ids;
    std::stable_sort(out.begin(), out.end(), [&](int64_t a, int64_t b) {
        const int pa = gp_punkte(a), pb = gp_punkte(b);
        if (pa != pb) return pa > pb;
        return letzter(a) < letzter(b);
    });
    return out;
}

// Goes on to the next round or back to the lobby. With four tracks runde goes from 0 to 3, and
// after round 3 the lobby follows.
void RennenServer::_nach_ergebnis() {
    if (_gp) {
        // Only players noted at the start of the grand prix count. Someone who joined later does
        // not keep it going alone.
        const bool noch_jemand = std::any_of(_gp->menschen.begin(), _gp->menschen.end(), [this](int64_t id) {
            const Teilnehmer* t = teilnehmer(id);
            return t && !t->bot;
        });
        if (noch_jemand && _gp->runde < int(_gp->strecken.size()) - 1) {
            ++_gp->runde;
            _rennen_vorbereiten();
            return;
        }
    }
    _zur_lobby();
}

// The cleanup comes first and the sending last, so the state shows no cars, no bots and no grand
// prix round.
void RennenServer::_zur_lobby() {
    _aufraeumen();
    _gp.reset();
    _phase = LOBBY;
    zustand_senden();
}

// --- Room state

int RennenServer::aktuelle_strecke() const {
    if (_gp) {
        // The empty list has to be caught before the clamp, whose upper bound would otherwise be
        // -1 and lie below the lower one.
        if (_gp->strecken.empty()) return _einstellungen.strecke;
        return _gp->strecken[size_t(std::clamp(_gp->runde, 0, int(_gp->strecken.size()) - 1))];
    }
    // Grand prix chosen but not yet started: the lobby already shows the first track of the chosen
    // world.
    if (_einstellungen.art == "gp") {
        const std::vector<int> welt = Game::tracks_of_world(_einstellungen.welt);
        if (!welt.empty()) return welt.front();
    }
    return _einstellungen.strecke;
}

std::vector<Nachrichten::Vorschau> RennenServer::_computer_vorschau() {
    std::vector<Nachrichten::Vorschau> out;
    for (const Computer& c : _gp ? _gp->bots : computer_liste()) out.push_back({c.name, c.wahl.fahrzeug, c.wahl.lack});
    return out;
}

Nachrichten::Zustand RennenServer::zustand() {
    Nachrichten::Zustand z;
    z.phase = _phase;
    z.start_tick = _start_tick;
    z.runden = _runden;
    // Assigns just the base part of the sent settings. The fields that exist only in the sent form
    // are filled in below.
    static_cast<Nachrichten::Einstellungen&>(z.einstellungen) = _einstellungen;
    // Without a grand prix the round is -1 and the number of races 0, which sets it apart from the
    // first round, index 0.
    z.einstellungen.gp_runde = _gp ? _gp->runde : -1;
    z.einstellungen.gp_rennen = _gp ? int(_gp->strecken.size()) : 0;
    z.einstellungen.aktuelle_strecke = aktuelle_strecke();
    z.einstellungen.battle_ende = _battle_ende_tick;
    std::vector<const Teilnehmer*> sitz;
    for (const auto& t : _autos) sitz.push_back(t.get());
    // Sorts pointers by seat and leaves _autos alone, since its order, players before bots, is
    // relied on when players join.
    std::stable_sort(sitz.begin(), sitz.end(), [](const Teilnehmer* a, const Teilnehmer* b) { return a->platz < b->platz; });
    for (const Teilnehmer* t : sitz)
        z.teilnehmer.push_back({int(t->id), t->name, t->wahl.fahrzeug, t->wahl.lack, t->wahl.tuning, t->bot,
                                t->car != nullptr, t->bot || t->gewaehlt});
    z.freischaltungen = freischaltungen();
    z.vorschau = _computer_vorschau();
    return z;
}

void RennenServer::zustand_senden() {
    // Cleared on every sending, so an immediate one also settles a state that was still due for
    // this tick.
    _zustand_faellig = false;
    _senden(Nachrichten::zustand(zustand()), true);
}
