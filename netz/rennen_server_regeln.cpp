// The race on the server: preparing track, bots and grid, the room tick, progress with the
// offline race's line and checkpoint rules, the catch-up, the end rule and the results.
#include "netz/rennen_server.h"

#include "battle/arenas/battle_arena.h"
#include "core/game/game.h"
#include "core/game/unlocks.h"
#include "engine/core/features.h"
#include "items/item_row.h"
#include "netz/items_server.h"
#include "netz/ki_protokoll.h"
#include "netz/kern/optionen.h"
#include "netz/strecken.h"
#include "netz/strecken_bau.h"
#include "race/course_line.h"
#include "race/cow_crossing.h"
#include "race/followed_course.h"
#include "track/race_track.h"
#include "track/track_scene_loader.h"
#include "vehicle/ai_driver.h"
#include "vehicle/arcade_car.h"

#include <algorithm>
#include <cstdio>

// A Grand Prix ignores the wish and fills the field. With a limit of 8, 3 players and a wish of 6
// give min(6, 5) = 5 bots; in a Grand Prix min(8, 5) = 5 as well, even with a wish of 0.
int RennenServer::bot_anzahl(int gewuenscht, int spieler, bool battle, bool teams, bool gp) {
    const int frei = std::max(Game::MAX_DRIVERS - spieler, 0);
    int n = std::min(gp ? Game::MAX_DRIVERS : std::max(gewuenscht, 0), frei);
    // A lone fighter or a team battle needs an opponent, but the field never grows past its limit.
    if (battle && n == 0 && (spieler <= 1 || teams)) n = std::min(1, frei);
    return n;
}

// The returned pointers refer to objects owned by _autos. They survive its growth, since only the
// unique_ptrs move, but not the removal of a participant. Fewer bots than asked for come back when
// the list is shorter.
std::vector<RennenServer::Teilnehmer*> RennenServer::_bots_dazu(int anzahl) {
    const std::vector<Computer> liste = _gp ? _gp->bots : computer_liste();
    std::vector<Teilnehmer*> neu;
    for (int i = 0; i < anzahl && i < int(liste.size()); ++i) {
        auto bot = std::make_unique<Teilnehmer>();
        // Gives -1, -2, -3 and so on, distinct within one call. The Grand Prix grid looks bots up
        // again by these ids.
        bot->id = bot->platz = -1 - i;
        bot->bot = true;
        bot->nummer = i;
        bot->gewaehlt = true;
        bot->name = liste[size_t(i)].name;
        bot->wahl = liste[size_t(i)].wahl;
        // The raw pointer must be taken before the move empties bot.
        neu.push_back(bot.get());
        _autos.push_back(std::move(bot));
    }
    return neu;
}

// Clears the previous race first, then either builds at once or places an order that takt()
// collects later. A running Grand Prix overrides both the battle and the reverse setting.
void RennenServer::_rennen_vorbereiten() {
    _aufraeumen();
    const bool battle = _einstellungen.art == "battle" && !_gp;
    if (battle) {
        _battle_vorbereiten();
        return;
    }
    const int index = aktuelle_strecke();
    _richtung = (_einstellungen.rueckwaerts && !_gp) ? -1.0 : 1.0;
    if (strecke_im_hintergrund) {
        _bau_arena = false;
        _bau_index = index;
        _bau.bestellen(Strecken::szene(index), Features::headless());
        return;
    }
    std::unique_ptr<Node> szene = TrackSceneLoader::load(Strecken::szene(index));
    if (!szene || !dynamic_cast<RaceTrack*>(szene.get())) {
        std::fprintf(stderr, "Raum: Strecke %d nicht ladbar\n", index);
        return;
    }
    _strecke = static_cast<RaceTrack*>(add_child(std::move(szene)));
    // Nobody watches the server's figures.
    if (Features::headless()) _strecke->freeze_figures();
    _rennen_aufstellen(index);
}

void RennenServer::_strecke_abholen() {
    // takt() asks again each tick while an order is open, so an unfinished build simply waits.
    if (!_bau.fertig()) return;
    StreckenBau::Ergebnis e = _bau.abholen();
    if (_bau_arena) {
        // dynamic_cast on a null pointer gives null, so a missing scene and one of the wrong type
        // end in the same branch, with no race started.
        if (!dynamic_cast<BattleArena*>(e.szene.get())) {
            std::fprintf(stderr, "Raum: Arena '%s' nicht ladbar\n", _bau_pfad.c_str());
            return;
        }
        _arena = static_cast<Node3D*>(e.einsetzen(this));
        _battle_aufstellen();
        return;
    }
    if (!dynamic_cast<RaceTrack*>(e.szene.get())) {
        std::fprintf(stderr, "Raum: Strecke %d nicht ladbar\n", _bau_index);
        return;
    }
    _strecke = static_cast<RaceTrack*>(e.einsetzen(this));
    _rennen_aufstellen(_bau_index);
}

// Shared by the direct and the background path, and expects _strecke to be set. The order matters:
// track values first, then cars, then items, then the drivers' view of both; the countdown starts
// last.
void RennenServer::_rennen_aufstellen(int index) {
    _teile = Strecken::bewegliche_teile(*_strecke);
    _laenge = std::max(_strecke->length(), 1.0);
    _ziel_offset = _strecke->finish_offset();
    _runden = Strecken::runden(index);
    _linie = std::make_unique<CourseLine>(CourseLine::of(*_strecke));

    std::vector<Teilnehmer*> spieler;
    for (auto& t : _autos) {
        if (t->bot) continue;
        // Players who are not part of the Grand Prix get no car, which is why later loops test
        // t->car.
        if (_gp && std::find(_gp->menschen.begin(), _gp->menschen.end(), t->id) == _gp->menschen.end()) continue;
        spieler.push_back(t.get());
    }
    std::stable_sort(spieler.begin(), spieler.end(), [](const Teilnehmer* a, const Teilnehmer* b) { return a->platz < b->platz; });
    const int n = bot_anzahl(_einstellungen.gegner, int(spieler.size()), false, false, _gp.has_value());
    std::vector<Teilnehmer*> startreihe = _bots_dazu(n);
    startreihe.insert(startreihe.end(), spieler.begin(), spieler.end());
    if (_gp) {
        // The leader of the standing starts last.
        std::vector<int64_t> ids;
        for (const Teilnehmer* t : startreihe) ids.push_back(t->id);
        // gp_wertung puts the leader first, so a standing of 4, -1, 2 becomes the grid 2, -1, 4.
        // The loop below relies on getting back no more ids than it passed in.
        ids = gp_wertung(ids);
        std::reverse(ids.begin(), ids.end());
        for (size_t i = 0; i < ids.size(); ++i) startreihe[i] = _finden(ids[i]);
    }
    // Unlocks::online is shared state outside the room, so it is filled just for building the cars
    // and emptied right after.
    Unlocks::online = freischaltungen();
    for (size_t i = 0; i < startreihe.size(); ++i) _auto_bauen(*startreihe[i], int(i), int(startreihe.size()));
    Unlocks::online.clear();

    if (Optionen::hat_benutzer_schalter("ki_protokoll")) {
        _protokoll = std::make_unique<KiProtokoll>();
        for (const Teilnehmer* t : startreihe)
            if (t->bot && t->car) _protokoll->beobachten(t->name, t->car);
    }
    // Must precede the loop below, which copies _reihen and the crossings into the drivers.
    _items_aufstellen();
    CarRefs alle;
    for (const Teilnehmer* t : startreihe) alle.emplace_back(t->car);
    for (Teilnehmer* t : startreihe) {
        // Players have no driver object here and need none of this.
        if (!t->fahrer) continue;
        t->fahrer->others = alle;
        t->fahrer->rows.assign(_reihen.begin(), _reihen.end());
        t->fahrer->cows.clear();
        for (const CowCrossing* k : _items->kreuzungen()) t->fahrer->cows.push_back(k);
        // Bots and puppets meet through net_touch, never through the physics.
        for (const Teilnehmer* s : spieler)
            if (t->car->ball && s->car && s->car->ball) t->car->ball->add_collision_exception_with(s->car->ball);
    }
    _phase = COUNTDOWN;
    _start_tick = _tick + COUNTDOWN_TICKS;
    _erster_im_ziel = -1;
    zustand_senden();
}

// --- The room tick

void RennenServer::takt() {
    // Raised first, so the whole tick, items included, works with the same number.
    ++_tick;
    // A finished build is set up before the items tick, so items and snapshot already see the new
    // race in this tick.
    if (_bau.bestellt()) _strecke_abholen();
    _items->takt();
    if (_tick % SNAP_ALLE_TICKS == 0 && (_strecke || _arena)) {
        Nachrichten::Snap s = snapshot();
        // Each player's own copy, told against the snapshot that player last confirmed.
        if (!s.autos.empty())
            for (auto& t : _autos)
                if (!t->bot) _senden_an(t->id, t->snaps.bauen(s), false);
    }
    if (_strecke) {
        if (_phase == COUNTDOWN && _tick >= _start_tick) {
            _phase = RENNEN;
            zustand_senden();
        } else if (_phase == RENNEN) {
            if (_protokoll) {
                std::vector<const ArcadeCar*> reihe;
                for (int64_t id : rangliste()) reihe.push_back(teilnehmer(id)->car);
                _protokoll->takt(1.0 / 60.0, reihe);
            }
            _rennen_pruefen();
            // _rennen_pruefen may just have ended the race, so the phase is tested again.
            if (_phase == RENNEN) _gummiband();
        }
        for (auto& tp : _autos) {
            Teilnehmer& t = *tp;
            if (!t.car) continue;
            _fortschritt(t);
            // Tested again because _fortschritt can put a bot back through _zuruecksetzen.
            if (!t.car) continue;
            // Finished cars stop at once, while unfinished ones keep driving in the results phase.
            const bool halt = _phase == COUNTDOWN || t.ziel_tick >= 0;
            t.car->frozen = halt;
            if (!halt) t.car->on_grid = false;
            if (!t.bot) _spieler_bewegen(t);
        }
        // A separate pass, so contacts are worked out after all cars have had their update.
        for (auto& b : _autos) {
            if (!b->bot || !b->car) continue;
            for (auto& s : _autos)
                if (!s->bot && s->car) b->car->net_touch(s->car);
        }
    }
    if (_arena) _arena_takt();
    if (_zustand_faellig) zustand_senden();
}

double RennenServer::_centre_offset(const ArcadeCar& car) const {
    // Needs both _linie and the car's ball; _fortschritt checks the ball beforehand.
    return _linie->closest_offset(car.ball->get_global_position());
}

void RennenServer::_fortschritt(Teilnehmer& t) {
    ArcadeCar& car = *t.car;
    if (!car.ball || !_strecke) return;
    const Vec3 p = car.ball->get_global_position();
    // A participant's own course takes precedence over the centre line.
    const double kurve = t.kurs ? t.kurs->closest_offset(p) : _centre_offset(car);
    // road_offset follows the car just while it is on the road, on the ground and not benched;
    // otherwise the last good value stays.
    if (!car.drive().off_road && car.ground_ray && car.ground_ray->is_colliding() && !car.is_benched())
        t.road_offset = kurve;
    if (t.bot) {
        const bool weg = !car.is_benched() && Strecken::abseits(*_strecke, car);
        if (RaceRules::run_timer(t.off_time, weg, 1.0 / 60.0, Strecken::OFF_TRACK_DELAY)) _zuruecksetzen(t);
    }
    // Progress stands still outside the race and after the finish, so the ranking no longer shifts
    // for finishers.
    if (_phase != RENNEN || t.ziel_tick >= 0) return;
    const double seit = RaceRules::since_line(kurve, _ziel_offset, _richtung, _laenge);
    _ueber_linie(t, RaceRules::advance(t.runde, seit, _laenge));
}

void RennenServer::_ueber_linie(Teilnehmer& t, LineCrossing crossing) {
    // With 3 laps, the crossings that bring laps_done to 1 and 2 return here, and the one that
    // brings it to 3 sets the finish tick.
    if (crossing != LineCrossing::LAP || t.runde.laps_done < _runden) return;
    t.ziel_tick = _tick;
    // A finishing bot does not start the run-out period; that takes the first player.
    if (!t.bot && _erster_im_ziel < 0) _erster_im_ziel = _tick;
}

// Ties the bots' top speed to the leading player's progress. The factor is applied to
// base_max_speed, not to the current max_speed, so it cannot pile up: base 30 and factor 1.1 give
// 33 in every tick.
void RennenServer::_gummiband() {
    double fuehrung = 0.0;
    bool spieler = false;
    for (const auto& t : _autos)
        if (!t->bot && t->car) {
            // The first player's value is taken as it is, so a negative progress is not hidden by
            // the starting 0.
            fuehrung = spieler ? std::max(fuehrung, t->runde.progress) : t->runde.progress;
            spieler = true;
        }
    if (!spieler) return;
    for (const auto& t : _autos) {
        if (!t->bot || !t->car || !t->fahrer || t->ziel_tick >= 0) continue;
        const double f = RaceRules::rubber_factor(t->runde.progress, fuehrung, _laenge, _einstellungen.staerke,
                                                  t->fahrer->jumping_lava);
        t->car->max_speed = t->fahrer->base_max_speed * f;
    }
}

// --- End and results

std::vector<int64_t> RennenServer::rangliste() const {
    // An arena ranks by the battle's standing.
    if (_arena) return _items->battle().rangliste();
    std::vector<const Teilnehmer*> mit;
    for (const auto& t : _autos)
        if (t->car) mit.push_back(t.get());
    // Finishers come before the rest, ordered by finish tick; the others follow by progress. Ties
    // keep their order from _autos.
    std::stable_sort(mit.begin(), mit.end(), [](const Teilnehmer* a, const Teilnehmer* b) {
        const bool fa = a->ziel_tick >= 0, fb = b->ziel_tick >= 0;
        if (fa != fb) return fa;
        if (fa) return a->ziel_tick < b->ziel_tick;
        return a->runde.progress > b->runde.progress;
    });
    std::vector<int64_t> ids;
    for (const Teilnehmer* t : mit) ids.push_back(t->id);
    return ids;
}

double RennenServer::zielzeit(const Teilnehmer& t) const {
    // At 60 ticks a second, a start at tick 600 and a finish at 4200 give 60.0 seconds; -1 means
    // not finished.
    return t.ziel_tick < 0 ? -1.0 : double(t.ziel_tick - _start_tick) / 60.0;
}

double RennenServer::geschaetzte_zeit(const Teilnehmer& t) const {
    const double vergangen = double(_tick - _start_tick) / 60.0;
    const double strecke = t.runde.progress;
    // Too little time or distance gives no usable average, and the test also keeps the division
    // below away from zero.
    if (vergangen <= 1.0 || strecke <= 10.0) return -1.0;
    // Assumes the average speed so far holds. With 3 laps of 1000, 2400 covered in 80 s is 30 per
    // second; the remaining 600 take 20 s, giving 100 s.
    return vergangen + std::max(_runden * _laenge - strecke, 0.0) / (strecke / vergangen);
}

// Gives a distance, not a time. The reference is the first player's finish, or the current tick
// while no player has finished.
double RennenServer::rueckstand(const ArcadeCar* car) const {
    int64_t bezug = -1;
    for (const auto& t : _autos)
        if (!t->bot && t->car && t->ziel_tick >= 0) bezug = bezug < 0 ? t->ziel_tick : std::min(bezug, t->ziel_tick);
    if (bezug < 0) bezug = _tick;
    const double ziel = _runden * _laenge;
    const double tempo = ziel / std::max(double(bezug - _start_tick) / 60.0, 1.0);
    for (const auto& t : _autos) {
        if (!car || t->car != car) continue;
        // The time gap is converted at the reference's average speed: 3000 in 100 s is 30 per
        // second, so finishing 2 s earlier gives -60 and 2 s later gives 60.
        if (t->ziel_tick >= 0) return -double(bezug - t->ziel_tick) / 60.0 * tempo;
        // An unfinished car reports the distance it still has to the finish.
        return ziel - t->runde.progress;
    }
    return 0.0;
}

void RennenServer::_rennen_pruefen() {
    bool jemand = false, alle = true;
    for (const auto& t : _autos) {
        if (t->bot || !t->car) continue;
        jemand = true;
        if (t->ziel_tick < 0) alle = false;
    }
    const bool nachlauf_um = _erster_im_ziel >= 0 && _tick - _erster_im_ziel > NACHLAUF_TICKS;
    // Ends when no player has a car, when all players with a car have finished, or when the
    // run-out after the first of them is over. Bots still driving do not hold it up.
    if (jemand && !alle && !nachlauf_um) return;
    _phase = ERGEBNIS;
    if (_protokoll) {
        std::printf("%s\n", _protokoll->bericht("online", [this](const ArcadeCar* c) { return rueckstand(c); }).c_str());
        std::fflush(stdout);
        // Dropped after the report, so takt() has nothing more to record.
        _protokoll.reset();
    }
    _ergebnis_senden();
    zustand_senden();
}

void RennenServer::_ergebnis_senden() {
    Nachrichten::Ergebnis e;
    const std::vector<int64_t> reihe = rangliste();
    // Last time entered in the table; it keeps estimates from undercutting the row above.
    double vorher = 0.0;
    for (size_t i = 0; i < reihe.size(); ++i) {
        const Teilnehmer& t = *teilnehmer(reihe[i]);
        const int platz = int(i) + 1;
        int plus = 0;
        if (_gp) {
            // Points are booked before gp_wertung is asked below, so the standing already includes
            // this race.
            plus = Game::gp_points_for(platz);
            _gp->punkte[t.id] += plus;
            _gp->letzter[t.id] = platz;
        }
        double zeit = zielzeit(t);
        bool geschaetzt = false;
        if (zeit < 0.0) {
            zeit = geschaetzte_zeit(t);
            if (zeit >= 0.0) {
                // If the row above has 92.4 and the estimate says 91.0, the table shows 92.5.
                zeit = std::max(zeit, vorher + 0.1);
                geschaetzt = true;
            }
        }
        if (zeit >= 0.0) vorher = zeit;
        e.zeilen.push_back({int(t.id), t.name, zeit < 0.0 ? -1.0 : zeit, t.bot, plus, geschaetzt});
    }
    if (_gp) {
        Nachrichten::GpInfo gp;
        gp.runde = _gp->runde;
        gp.rennen = int(_gp->strecken.size());
        gp.welt = _gp->welt;
        // runde counts from 0: with 4 tracks, the race with runde 3 is the last.
        gp.fertig = _gp->runde >= int(_gp->strecken.size()) - 1;
        for (int64_t id : gp_wertung(reihe)) {
            const Teilnehmer& t = *teilnehmer(id);
            gp.wertung.push_back({int(id), t.name, gp_punkte(id), t.bot});
        }
        e.gp = std::move(gp);
    }
    _senden(Nachrichten::ergebnis(e), true);
}
