#include "netz/rennen_server.h"

#include "core/ai_driver_levels.h"
#include "core/ai_names.h"
#include "core/game.h"
#include "core/tuning.h"
#include "core/unlocks.h"
#include "core/vehicles.h"
#include "models/paint_jobs.h"
#include "netz/kern/raum.h"
#include "netz/strecken.h"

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

RennenServer::RennenServer() : SpielServer("Spiel") {}

const RennenServer::Teilnehmer* RennenServer::teilnehmer(int64_t id) const {
    for (const Teilnehmer& t : _teilnehmer)
        if (t.id == id) return &t;
    return nullptr;
}

int RennenServer::menschen() const {
    return int(std::count_if(_teilnehmer.begin(), _teilnehmer.end(), [](const Teilnehmer& t) { return !t.bot; }));
}

bool RennenServer::_ist_host(int64_t id) const { return raum && raum->host_id == id; }

Dictionary RennenServer::freischaltungen() const {
    if (raum)
        if (const Teilnehmer* host = teilnehmer(raum->host_id)) return host->freischaltungen;
    return Unlocks::clean_state(Variant());
}

void RennenServer::spieler_dazu(int64_t id, int platz, const std::string& name) {
    if (teilnehmer(id)) return;
    Teilnehmer t;
    t.id = id;
    t.platz = platz;
    t.name = name;
    t.wahl = {Strecken::STANDARD_FAHRZEUG, "", {}, "standard"};
    t.freischaltungen = Unlocks::clean_state(Variant());
    _teilnehmer.push_back(std::move(t));
    zustand_senden();
}

void RennenServer::spieler_weg(int64_t id) {
    auto it = std::find_if(_teilnehmer.begin(), _teilnehmer.end(), [&](const Teilnehmer& t) { return t.id == id; });
    if (it == _teilnehmer.end()) return;
    _teilnehmer.erase(it);
    zustand_senden();
}

void RennenServer::nachricht(int64_t id, const VariantArray& daten) {
    auto it = std::find_if(_teilnehmer.begin(), _teilnehmer.end(), [&](const Teilnehmer& t) { return t.id == id; });
    if (it == _teilnehmer.end()) return;
    const std::string tag = Nachrichten::tag(daten);
    if (tag == "bereit") {
        if (auto b = Nachrichten::lies_bereit(daten)) {
            if (b->freischaltungen) it->freischaltungen = *b->freischaltungen;
            zustand_senden();
        }
    } else if (tag == "wahl") {
        if (auto w = Nachrichten::lies_wahl(daten)) {
            _wahl_merken(*it, *w);
            zustand_senden();
        }
    } else if (tag == "einstellungen") {
        if (!_ist_host(id) || _phase != LOBBY) return;
        if (auto e = Nachrichten::lies_einstellungen(daten)) {
            _einstellungen = *e;
            zustand_senden();
        }
    }
}

void RennenServer::_wahl_merken(Teilnehmer& t, const Nachrichten::Wahl& w) {
    const VehicleRow& row = Vehicles::find(w.fahrzeug);
    if (row.id != w.fahrzeug) return;
    std::string lack = w.lack;
    bool offen = false;
    {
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
    if (_computer.size() == anzahl && _computer_staerke == _einstellungen.staerke) return _computer;
    _computer_staerke = _einstellungen.staerke;
    _computer.clear();
    const std::vector<std::string> namen = AiNames::pick(int(anzahl));
    Dictionary vergeben;  // vehicle-and-paint pairs already handed out
    for (size_t i = 0; i < anzahl; ++i) {
        // No room's unlocks are in force here: the server's own records decide what bots drive.
        const VehicleRow& row = AiDriverLevels::pick_vehicle(_computer_staerke);
        Computer c;
        c.name = i < namen.size() ? namen[i] : std::string();
        c.wahl = {row.id, "", Tuning::ai_parts(row.id, _computer_staerke), PaintJobs::pick_for_ai(row.id, vergeben)};
        _computer.push_back(std::move(c));
    }
    return _computer;
}

Nachrichten::Zustand RennenServer::zustand() {
    Nachrichten::Zustand z;
    z.phase = _phase;
    z.start_tick = _start_tick;
    z.runden = _runden;
    static_cast<Nachrichten::Einstellungen&>(z.einstellungen) = _einstellungen;
    z.einstellungen.aktuelle_strecke = _einstellungen.strecke;
    std::vector<const Teilnehmer*> sitz;
    for (const Teilnehmer& t : _teilnehmer) sitz.push_back(&t);
    std::stable_sort(sitz.begin(), sitz.end(), [](const Teilnehmer* a, const Teilnehmer* b) { return a->platz < b->platz; });
    for (const Teilnehmer* t : sitz)
        z.teilnehmer.push_back({int(t->id), t->name, t->wahl.fahrzeug, t->wahl.lack, t->wahl.tuning, t->bot, false,
                                t->bot || t->gewaehlt});
    z.freischaltungen = freischaltungen();
    for (const Computer& c : computer_liste()) z.vorschau.push_back({c.name, c.wahl.fahrzeug, c.wahl.lack});
    return z;
}

void RennenServer::zustand_senden() {
    if (raum) raum->an_alle(Nachrichten::zustand(zustand()), true);
}
