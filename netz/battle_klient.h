#pragma once
// The online battle on the room client: the standings the snapshots carry, balloons on the cars
// that pop as the standing says, the short messages in the middle of the screen, the fighter
// that is out vanishing with a blast, the battle line of the HUD and the battle's end.
#include "engine/core/math.h"
#include "engine/scene/node_3d.h"
#include "engine/scene/node_ref.h"
#include "netz/nachrichten.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class ArcadeCar;
class Balloons;
class BattleArena;

class BattleKlient {
public:
    static const std::array<Color, 2> TEAM_FARBEN;
    static const std::array<std::string, 2> TEAM_NAMEN;
    static inline const std::string AUSGESCHIEDEN = "AUSGESCHIEDEN – du schaust zu";

    // --- Kept current by the owner
    int64_t eigene_id = 0;
    Node3D* welt = nullptr;
    std::string art = "balloons";  // or "points"
    bool teams = false;
    int64_t ende_tick = 0;         // settings position 13
    std::function<ArcadeCar*(int64_t)> auto_von;
    std::function<double()> uhr;   // seconds; the platform's monotonic clock by default
    bool statistik = false;

    // A snapshot's standing of a car.
    void anwenden(int64_t id, const Nachrichten::BattleStand& s);
    bool bin_raus() const;
    int team_von_id(int64_t id) const;
    // The colour of a car on the minimap and of its balloons.
    Color farbe_von(int64_t id, bool bot) const;
    int team_punkte(int team) const;
    // The HUD's top line: balloons or points, the place, the time left, with teams the score.
    std::string kampf_zeile(int platz, double raum_tick) const;

    void zeige_meldung(const std::string& text, double sekunden = 1.2);
    // The message to show now, empty when none.
    std::string meldung() const;
    void ballon_platzt(const Vec3& wo, const Color& farbe);

    // The results carry battle information: whether the own team won, and the statistics lines.
    bool gewonnen(const Nachrichten::BattleInfo& info) const;
    std::vector<std::string> ende_zeilen(const Nachrichten::BattleInfo& info) const;

    // The test driver in an arena: heads for the nearest visible car of another team (or the
    // arena's centre) along the arena's route, turns away from its edge, and fires now and then.
    // `zaehler` is the uplink's message counter.
    Nachrichten::Eingabe testkaempfer(ArcadeCar* car, const BattleArena* arena,
                                      const std::vector<std::pair<int64_t, ArcadeCar*>>& andere, int64_t zaehler) const;

    // A race is set up or torn down.
    void leeren();

    const std::map<int64_t, Nachrichten::BattleStand>& kampf() const { return _kampf; }
    Balloons* ballons_von(int64_t id) const;

private:
    double _jetzt() const;
    bool _ballon_modus() const { return art != "points"; }

    std::map<int64_t, Nachrichten::BattleStand> _kampf;
    std::map<int64_t, NodeRef<Balloons>> _ballons;
    std::string _meldung;
    double _meldung_bis = 0.0;
};
