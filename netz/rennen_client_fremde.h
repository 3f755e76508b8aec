#pragma once
// The other cars as the room client sees them, without the scene: the buffer of snapshots played
// back a few ticks late, the render tick, interpolation, extrapolation and the lead that carries a
// pose to the server's present, the pull of a copy towards its target, the minimap colours and the
// smoothness counters of the statistics line.
#include "engine/core/math.h"
#include "netz/nachrichten.h"

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <vector>


namespace Fremde {

constexpr double TAKTRATE = 60.0;
constexpr double INTERP_TICKS = 6.0;
constexpr double EXTRAPOLATION_MAX = 15.0;
constexpr double VORLAUF_MAX = 24.0;
constexpr double KOPIE_ZUG = 3.0;
constexpr double KOPIE_TEMPO = 1.5;
constexpr double KOPIE_DREHUNG = 4.0;
constexpr double KOPIE_SPRUNG = 12.0;
constexpr double KOPIE_FREI_AB = 10.0;
constexpr size_t PUFFER_MAX = 60;
// A render tick further than this from its target jumps instead of catching up.
constexpr double SPRUNG_TICKS = 30.0;

// One buffered snapshot: every car but the own one, by id.
struct Aufnahme {
    int64_t tick = 0;
    std::map<int, Nachrichten::AutoEintrag> autos;
    std::vector<Nachrichten::TeilZustand> teile;
    std::vector<Nachrichten::Objekt> objekte;
};

struct Pose {
    Vec3 ort{0.0};
    Vec3 tempo{0.0};
    Quat drehung{1, 0, 0, 0};
    double drehrate = 0.0;  // rad/s about the vertical
};

// Where a copy should be: [position, velocity, rotation, benched, steering, finished].
struct Ziel {
    Vec3 ort{0.0};
    Vec3 tempo{0.0};
    Quat drehung{1, 0, 0, 0};
    bool beiseite = false;
    std::vector<double> steuerung;
    bool fertig = false;
};

// The pair of records around the render tick; b equals a when nothing is at or before it.
struct Paar {
    const Aufnahme* a = nullptr;
    const Aufnahme* b = nullptr;
    // Interpolation fraction for the moving parts (0 without a distinct b).
    double t = 0.0;
};

class SnapPuffer {
public:
    std::deque<Aufnahme> snaps;
    double render_tick = -1.0;
    double ping_glatt = 0.0;
    bool ping_gesetzt = false;

    // Appends a record and drops the oldest beyond PUFFER_MAX.
    void aufnehmen(Aufnahme a);
    // The frame's render tick from the newest snapshot's tick and the seconds since it arrived;
    // drops records the render tick has passed. False when there is nothing to show.
    bool weiterstellen(int64_t neuester_tick, double seit_empfang, double delta);
    Paar paar() const;
    // The lead in seconds: the render delay plus half the smoothed ping, at most VORLAUF_MAX ticks.
    // `ohne_glaettung` takes the room clock's distance to the render tick instead.
    double vorlauf(double verbindung_ping, double delta, bool ohne_glaettung, double uhr);
    // The pose of car `id` at the render tick carried forward by `vorlauf` seconds; none when the
    // car is not in record a.
    std::optional<Pose> pose_von(int id, const Paar& p, double vorlauf_s) const;
    // Target of a car from its pose: benched and finished from record a, steering from the newest.
    std::optional<Ziel> ziel_von(int id, const Paar& p, double vorlauf_s) const;
    void leeren();
};

// Interpolation between two entries (b null: extrapolation of a, at most EXTRAPOLATION_MAX ticks).
Pose zwischenpose(const Nachrichten::AutoEintrag& a, int64_t tick_a, const Nachrichten::AutoEintrag* b, int64_t tick_b,
                  double render_tick);
// Carries a pose forward by the lead in four sub-steps along its turn.
void vorlauf_anwenden(Pose& p, double vorlauf_s);

// 1 while the newest news is at most KOPIE_FREI_AB ticks old, falling to 0 at twice that.
double vertrauen(double news_ticks);

// One physics tick of a copy's pull towards its target.
struct Zug {
    bool sprung = false;        // set onto the target instead
    Vec3 schritt{0.0};          // added to the sphere and the body frame
    Vec3 tempo{0.0};            // the sphere's new velocity
    double drehung = 0.0;       // turn of the body frame about the world vertical
};
// `boden_normale` is the ground ray's normal when it hits.
Zug kopie_zug(const Vec3& kugel_ort, const Vec3& kugel_tempo, const Vec3& vorwaerts, const Ziel& ziel, double trust,
              double delta, const std::optional<Vec3>& boden_normale);

// Minimap colour of a car: team colours in a team battle, else own / player / computer driver.
Color farbe_von(int id, int eigene_id, std::optional<int> team);

// Smoothness counters of the shown copies and the own car.
struct Zaehler {
    int snaps = 0;
    double zittern = 0.0;
    int bilder = 0;
    int rucke = 0;
    double seite_server = 0.0, seite_anzeige = 0.0;
    int seite_n = 0;
    double abweichung = 0.0;
    int abweichung_n = 0;
    int spruenge = 0;
    int frei = 0;
    double zittern_ich = 0.0;
    int bilder_ich = 0;
    int rucke_ich = 0;
};
// The per-car memory of the counters: last shown position and velocity.
struct Verlauf {
    int bilder = 0;  // frames seen, up to 2
    Vec3 ort{0.0};
    Vec3 tempo{0.0};
};
constexpr double RUCK_AB = 3.0;  // m/s of velocity change in one frame that count as a jerk
// Counts one frame of a shown position; returns |dv| (0 in the first frame).
double verlauf_zaehlen(Verlauf& v, const Vec3& ort, double delta, double& zittern, int& bilder, int& rucke);

}  // namespace Fremde
