/*
 * Turns the battle standings a client receives into what the player sees and reads. anwenden is
 * the entry: it stores a fighter's standing, compares it with the one before and derives popped
 * balloons, messages and the blast of a fighter that is out. The stored standings then feed the
 * colours, the team sums and the HUD line. The owner must set the public fields first, above all
 * auto_von, since without a car a standing is only stored. leeren drops the standings, balloons
 * and message but leaves those fields alone.
 */
#include "netz/battle_klient.h"

#include "battle/arenas/battle_arena.h"
#include "battle/balloons.h"
#include "battle/battle_bursts.h"
#include "battle/battle_rules.h"
#include "core/game/game.h"
#include "core/audio/sfx.h"
#include "engine/core/clock.h"
#include "engine/render/cpu_particles_3d.h"
#include "engine/scene/scene_tree.h"
#include "vehicle/arcade_car.h"
#include "vehicle/explosion.h"

#include <algorithm>
#include <cstdio>

const std::array<Color, 2> BattleKlient::TEAM_FARBEN = BattleRules::TEAM_COLORS;
const std::array<std::string, 2> BattleKlient::TEAM_NAMEN = {BattleRules::TEAM_NAMES[0], BattleRules::TEAM_NAMES[1]};

double BattleKlient::_jetzt() const { return uhr ? uhr() : double(Clock::us()) / 1e6; }

Balloons* BattleKlient::ballons_von(int64_t id) const {
    auto it = _ballons.find(id);
    return it == _ballons.end() ? nullptr : it->second.get();
}

bool BattleKlient::bin_raus() const {
    auto it = _kampf.find(eigene_id);
    return it != _kampf.end() && it->second.raus;
}

// An id without a standing is its own team, the same rule BattleOnline::team_von uses without
// teams.
int BattleKlient::team_von_id(int64_t id) const {
    auto it = _kampf.find(id);
    return it != _kampf.end() ? it->second.team : int(id);
}

Color BattleKlient::farbe_von(int64_t id, bool bot) const {
    // The clamp is needed because an id without a standing comes back as its team and may lie
    // outside 0..1.
    if (teams) return TEAM_FARBEN[size_t(std::clamp(team_von_id(id), 0, 1))];
    if (id == eigene_id) return BattleRules::PLAYER_COLORS[0];
    if (!bot) return BattleRules::PLAYER_COLORS[1];
    // Bots have negative ids: -1 takes colour 0, -2 colour 1, and the list starts over when it
    // runs out.
    const size_t n = size_t(std::max<int64_t>(0, -id - 1)) % BattleRules::AI_COLORS.size();
    return BattleRules::AI_COLORS[n];
}

// Sums balloons left or points, depending on the mode. Without teams the sum covers the one
// fighter whose id is the team.
int BattleKlient::team_punkte(int team) const {
    int summe = 0;
    for (const auto& [id, s] : _kampf)
        if (s.team == team) summe += _ballon_modus() ? s.ballons : s.punkte;
    return summe;
}

void BattleKlient::zeige_meldung(const std::string& text, double sekunden) {
    _meldung = text;
    // The message is not cleared when its time is up; meldung compares the clock with this moment.
    // A newer message replaces the current one at once.
    _meldung_bis = _jetzt() + sekunden;
}

std::string BattleKlient::meldung() const { return _jetzt() < _meldung_bis ? _meldung : std::string(); }

void BattleKlient::ballon_platzt(const Vec3& wo, const Color& farbe) {
    if (Sfx* sfx = Sfx::instance()) sfx->play_at("pop", wo, 2.0);
    if (!welt) return;
    CpuParticles3D* fetzen = welt->add_child(BattleBursts::pop(farbe));
    if (!fetzen) return;
    fetzen->set_global_position(wo);
    fetzen->restart();
    if (SceneTree* tree = welt->get_tree())
        tree->create_timer(BattleBursts::POP_SECONDS, false)->timeout.connect(fetzen, [fetzen] { fetzen->queue_free(); });
}

void BattleKlient::anwenden(int64_t id, const Nachrichten::BattleStand& s) {
    std::optional<Nachrichten::BattleStand> vorher;
    // The old standing is copied before it is overwritten, since the messages and the blast below
    // come from the difference. It stays empty on a fighter's first standing.
    if (auto it = _kampf.find(id); it != _kampf.end()) vorher = it->second;
    _kampf[id] = s;
    ArcadeCar* car = auto_von ? auto_von(id) : nullptr;
    if (!car) return;
    // Asked after the standing is stored, so the team in it already decides the colour.
    const Color farbe = farbe_von(id, id < 0);
    if (_ballon_modus()) {
        Balloons* b = ballons_von(id);
        // Balloons appear with the first standing that has some, at the count it names, so a
        // client that comes in late sees no pops for earlier losses.
        if (!b && !s.raus && s.ballons > 0) {
            if ((b = Balloons::create(car, farbe, std::min(s.ballons, Game::BALLOONS)))) _ballons[id] = b;
        } else if (b) {
            while (b->count() > std::max(s.ballons, 0)) ballon_platzt(b->pop(), farbe);
        }
    }
    if (id == eigene_id && vorher) {
        if (s.treffer > vorher->treffer) zeige_meldung("TREFFER!");
        if (_ballon_modus() && s.ballons < vorher->ballons && !s.raus) zeige_meldung("GETROFFEN!");
    }
    // Visibility is the latch: the car is hidden below, so later standings with raus set do not
    // run this again. The blast also needs a previous standing that was still in the battle; a
    // fighter already out at first sight just vanishes.
    if (s.raus && car->is_visible()) {
        if (vorher && !vorher->raus && welt && car->ball) {
            const Vec3 wo = car->ball->get_global_position();
            auto e = std::make_unique<Explosion>();
            e->set_meta("fremd", true);
            if (Explosion* x = welt->add_child(std::move(e))) x->set_global_position(wo);
            if (Sfx* sfx = Sfx::instance()) sfx->play_at("explosion", wo, 4.0);
        }
        car->set_visible(false);
        car->frozen = true;
        car->set_process(false);
        car->set_physics_process(false);
        if (id == eigene_id) zeige_meldung(AUSGESCHIEDEN, 3.0);
    }
}

std::string BattleKlient::kampf_zeile(int platz, double raum_tick) const {
    Nachrichten::BattleStand mein{0, 0, 0, false, int(eigene_id)};
    if (auto it = _kampf.find(eigene_id); it != _kampf.end()) mein = it->second;
    // Ticks run at 60 per second: 3900 ticks left are 65 s, shown as 1:05. The server's end tick
    // includes the countdown, so the upper limit holds the clock at the full battle time until the
    // countdown is over.
    const double rest = std::clamp((double(ende_tick) - raum_tick) / 60.0, 0.0, Game::BATTLE_TIME);
    const std::string stand = _ballon_modus() ? BattleRules::balloon_line(std::clamp(mein.ballons, 0, Game::BALLOONS), Game::BALLOONS)
                                              : BattleRules::points_line(team_punkte(mein.team), Game::POINTS_TO_WIN);
    const int sekunden = int(rest);
    char buf[256];
    std::snprintf(buf, sizeof buf, "%s    Platz %d    %d:%02d", stand.c_str(), platz, sekunden / 60, sekunden % 60);
    std::string zeile = buf;
    if (teams) {
        std::snprintf(buf, sizeof buf, "    %s %d : %d %s", TEAM_NAMEN[0].c_str(), team_punkte(0), team_punkte(1),
                      TEAM_NAMEN[1].c_str());
        zeile += buf;
    }
    return zeile;
}

bool BattleKlient::gewonnen(const Nachrichten::BattleInfo& info) const {
    // A draw carries sieger_team -1 and so counts as a win for nobody.
    return info.sieger_team >= 0 && info.sieger_team == team_von_id(eigene_id);
}

std::vector<std::string> BattleKlient::ende_zeilen(const Nachrichten::BattleInfo& info) const {
    std::vector<std::string> out = {"BATTLE " + info.titel};
    char buf[256];
    for (const Nachrichten::BattleZeile& z : info.eintraege) {
        std::snprintf(buf, sizeof buf, "BATTLE %d. %s wert=%d treffer=%d team=%d", z.platz, z.name.c_str(), z.wert,
                      z.treffer, z.team);
        out.push_back(buf);
    }
    return out;
}

// Every early return gives the default input. Cars of the own team are skipped, which also drops
// the own car should it be in the list; with no target left the arena's position is the goal.
Nachrichten::Eingabe BattleKlient::testkaempfer(ArcadeCar* car, const BattleArena* arena,
                                                const std::vector<std::pair<int64_t, ArcadeCar*>>& andere,
                                                int64_t zaehler) const {
    Nachrichten::Eingabe e;
    if (!car || !car->ball || !car->car_mesh || !arena) return e;
    const Vec3 ort = car->ball->get_global_position();
    Vec3 ziel = arena->get_global_position();
    double naechstes = INFINITY;
    const int mein = team_von_id(eigene_id);
    for (const auto& [id, anderer] : andere) {
        if (!anderer || !anderer->ball || !anderer->is_visible() || team_von_id(id) == mein) continue;
        const double d = glm::length(anderer->ball->get_global_position() - ort);
        if (d < naechstes) {
            naechstes = d;
            ziel = anderer->ball->get_global_position();
        }
    }
    const Vec3 vorne = flat(-car->car_mesh->get_global_basis()[2]);
    if (length(vorne) < 1e-6) return e;
    Vec3 hin = arena->route(ort, ziel) - ort;
    const Vec3 weg = arena->edge_turn(ort, normalized(vorne));
    // A turn away from the edge takes precedence over the route to the target.
    if (length(weg) > 1e-9) hin = weg;
    hin = flat(hin);
    const double winkel = length(hin) > 1e-6 ? signed_angle_to(normalized(vorne), normalized(hin), Vec3(0, 1, 0)) : 0.0;
    e.gas = std::abs(winkel) < 0.8 ? 1.0 : 0.5;
    // Full lock is reached at 0.4 rad; an angle of 0.2 gives 0.5. Full throttle holds up to 0.8
    // rad, then half.
    e.lenkung = std::clamp(winkel * 2.5, -1.0, 1.0);
    // The fire flag is set for 5 of every 120 counter values.
    e.flags = zaehler % 120 < 5 ? Nachrichten::FLAG_FEUER : 0;
    return e;
}

void BattleKlient::leeren() {
    for (auto& [id, ref] : _ballons)
        if (Balloons* b = ref.get()) b->queue_free();
    _ballons.clear();
    // With the old standings gone, the first one of the next race triggers no message or blast.
    _kampf.clear();
    _meldung.clear();
    _meldung_bis = 0.0;
}
