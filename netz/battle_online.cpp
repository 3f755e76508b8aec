/*
 * Keeps the score of one battle on the server side and turns it into results. vorbereiten starts a
 * battle and makes it active; treffer and weg then change the field and report whether the battle
 * is over, and zeit_um reports the end by time. None of them closes it: the caller does that with
 * ende, after which hits and departures are ignored until the next vorbereiten. BattleRules works
 * on plain score lists in the same order as _kaempfer, so its indices fit both.
 */
#include "netz/battle_online.h"

#include "core/game/game.h"

#include <algorithm>
#include <cmath>

namespace {
// Five seconds at 60 ticks per second.
constexpr int64_t COUNTDOWN_TICKS = 300;
}

const std::vector<std::string> BattleOnline::TEAM_NAMEN = {BattleRules::TEAM_NAMES[0], BattleRules::TEAM_NAMES[1]};
const int64_t BattleOnline::DAUER_TICKS = COUNTDOWN_TICKS + int64_t(std::llround(Game::BATTLE_TIME * 60.0));

// A lone player without bots gets one. Three players get one only with teams, as the opposing
// team; without teams they fight each other. A full field gets none.
int BattleOnline::bots_dazu(int menschen, int bots, bool teams, int max_fahrer) {
    if (bots > 0 || menschen <= 0) return 0;
    if (menschen != 1 && !teams) return 0;
    return menschen + 1 <= max_fahrer ? 1 : 0;
}

int BattleOnline::team_von(int64_t id, bool bot, bool teams) {
    if (teams) return bot ? 1 : 0;
    return int(id);
}

void BattleOnline::vorbereiten(std::string art, bool teams, std::vector<Kaempfer> kaempfer, int64_t tick) {
    // Whatever is not "points" is played as balloons.
    _art = art == PUNKTE ? PUNKTE : BALLONS;
    _teams = teams;
    _kaempfer = std::move(kaempfer);
    // Fighters beyond the limit are cut from the end, so the record order decides who stays.
    if (_kaempfer.size() > size_t(Game::MAX_DRIVERS)) _kaempfer.resize(size_t(Game::MAX_DRIVERS));
    for (Kaempfer& k : _kaempfer) {
        k.stand = FighterScore{};
        k.stand.team = team_von(k.id, k.bot, teams);
        k.stand.balloons = ballons() ? Game::BALLOONS : 0;
    }
    _ende_tick = tick + DAUER_TICKS;
    _vorbereitet = true;
    _beendet = false;
}

int BattleOnline::_index(int64_t id) const {
    // Id 0 stands for no attacker and must not match a record; the -1 goes on to the hit rule as
    // the attacker.
    if (id == 0) return -1;
    for (size_t i = 0; i < _kaempfer.size(); ++i)
        if (_kaempfer[i].id == id) return int(i);
    return -1;
}

const BattleOnline::Kaempfer* BattleOnline::kaempfer(int64_t id) const {
    const int i = _index(id);
    return i < 0 ? nullptr : &_kaempfer[size_t(i)];
}

std::vector<FighterScore> BattleOnline::_staende() const {
    std::vector<FighterScore> s;
    for (const Kaempfer& k : _kaempfer) s.push_back(k.stand);
    return s;
}

BattleOnline::Folge BattleOnline::treffer(int64_t angreifer, int64_t ziel, bool laeuft) {
    Folge f;
    const int opfer = _index(ziel);
    if (!aktiv() || opfer < 0) return f;
    std::vector<FighterScore> s = _staende();
    const HitResult r = BattleRules::hit(s, _index(angreifer), opfer, ballons(), laeuft, Game::POINTS_TO_WIN);
    if (!r.counted) return f;
    // The rule works on a copy of all scores, and the copy is taken over only when the hit
    // counted.
    for (size_t i = 0; i < _kaempfer.size(); ++i) _kaempfer[i].stand = s[i];
    f.gezaehlt = true;
    f.raus = r.eliminated;
    f.ende = r.ends;
    return f;
}

BattleOnline::Folge BattleOnline::weg(int64_t id) {
    Folge f;
    const int i = _index(id);
    if (!aktiv() || i < 0) return f;
    // Erasing shifts the later fighters, so indices and pointers from kaempfer must not be kept
    // across this call.
    _kaempfer.erase(_kaempfer.begin() + i);
    f.ende = BattleRules::teams_in(_staende()) <= 1;
    return f;
}

// A fighter is not its own friend. Without teams every id is its own team, so distinct fighters
// are not friends.
bool BattleOnline::freunde(int64_t a, int64_t b) const {
    const Kaempfer* x = kaempfer(a);
    const Kaempfer* y = kaempfer(b);
    return x && y && x != y && x->stand.team == y->stand.team;
}

std::optional<Nachrichten::BattleStand> BattleOnline::stand(int64_t id) const {
    const Kaempfer* k = kaempfer(id);
    if (!k) return std::nullopt;
    return Nachrichten::BattleStand{k->stand.balloons, k->stand.points, k->stand.hits, k->stand.out, k->stand.team};
}

int BattleOnline::team_punkte(int team) const { return BattleRules::team_score(_staende(), team, ballons()); }

std::vector<int64_t> BattleOnline::rangliste() const {
    std::vector<int64_t> ids;
    for (int i : BattleRules::results_order(_staende(), ballons())) ids.push_back(_kaempfer[size_t(i)].id);
    return ids;
}

std::optional<BattleOnline::Ende> BattleOnline::ende() {
    if (!aktiv()) return std::nullopt;
    // Set before anything is gathered; from here aktiv is false and a second call returns nothing.
    _beendet = true;
    const std::vector<FighterScore> s = _staende();
    Ende e;
    e.info.art = _art;
    e.info.teams = _teams;
    std::vector<std::string> namen;
    for (const Kaempfer& k : _kaempfer) namen.push_back(k.name);
    const bool unentschieden = BattleRules::is_draw(s, ballons());
    e.info.titel = unentschieden ? "UNENTSCHIEDEN!" : BattleRules::title(s, ballons(), _teams, namen);
    if (e.info.titel.empty()) e.info.titel = "UNENTSCHIEDEN!";
    const std::vector<int> order = BattleRules::results_order(s, ballons());
    int sieger = order.empty() ? 0 : s[size_t(order.front())].team;
    if (_teams) sieger = std::clamp(sieger, 0, 1);
    // The winner is the team of the first in the ranking; a draw is sent as -1.
    e.info.sieger_team = unentschieden ? -1 : sieger;
    for (int i : order) {
        const Kaempfer& k = _kaempfer[size_t(i)];
        Nachrichten::BattleZeile z;
        z.id = int(k.id);
        z.name = k.name;
        z.platz = BattleRules::rank_of(s, i, ballons());
        z.wert = ballons() ? k.stand.balloons : k.stand.points;
        z.treffer = k.stand.hits;
        z.team = k.stand.team;
        z.bot = k.bot;
        z.fahrzeug = k.fahrzeug;
        e.info.eintraege.push_back(z);
        e.zeilen.push_back({int(k.id), k.name, -1.0, k.bot, 0, false});
    }
    return e;
}
