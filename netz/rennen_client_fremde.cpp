/*
 * Turns buffered snapshots into targets for the other cars and works out how a local copy is drawn
 * towards them. weiterstellen() moves the render tick and paar() picks the records around it;
 * pose_von() and ziel_von() then blend or extrapolate a car from that pair and carry it forward by
 * a lead such as vorlauf() returns. kopie_zug() turns such a target into one tick's correction,
 * which the caller applies. A Paar points into the buffer, so it has to be fetched after
 * weiterstellen(), which may drop the records an older one refers to.
 */
#include "netz/rennen_client_fremde.h"

#include "battle/battle_rules.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Fremde {

namespace {

const Vec3 OBEN(0.0, 1.0, 0.0);

// farbe_von() indexes this with a remainder of 7, so the length and that divisor have to change
// together.
const std::array<Color, 7> KARTE_COMPUTER = {Color(0.35f, 0.6f, 1.0f),  Color(1.0f, 0.6f, 0.15f), Color(0.75f, 0.45f, 1.0f),
                                             Color(0.2f, 0.9f, 0.9f),   Color(1.0f, 0.9f, 0.2f),  Color(1.0f, 0.5f, 0.8f),
                                             Color(0.85f, 0.85f, 0.85f)};

const Nachrichten::AutoEintrag* finden(const Aufnahme* a, int id) {
    if (!a) return nullptr;
    auto it = a->autos.find(id);
    return it == a->autos.end() ? nullptr : &it->second;
}

}  // namespace

void SnapPuffer::aufnehmen(Aufnahme a) {
    snaps.push_back(std::move(a));
    while (snaps.size() > PUFFER_MAX) snaps.pop_front();
}

bool SnapPuffer::weiterstellen(int64_t neuester_tick, double seit_empfang, double delta) {
    if (neuester_tick < 0 || snaps.empty()) return false;
    // Newest tick 600, received 0.05 s ago, gives a target of 600 + 3 - 6 = 597.
    double ziel = double(neuester_tick) + seit_empfang * TAKTRATE - INTERP_TICKS;
    if (render_tick < 0.0 || std::abs(render_tick - ziel) > SPRUNG_TICKS) {
        render_tick = ziel;
    } else {
        render_tick += delta * TAKTRATE;
        // Closes a 2 * delta share of the remaining error, about 3% per frame at 60 fps, so uneven
        // arrivals bend the playback speed instead of making it jump.
        render_tick += (ziel - render_tick) * clampd(2.0 * delta, 0.0, 1.0);
    }
    while (snaps.size() > 2 && double(snaps[1].tick) <= render_tick) snaps.pop_front();
    return true;
}

Paar SnapPuffer::paar() const {
    Paar p;
    if (snaps.empty()) return p;
    // Relies on rising ticks: a ends as the last record at or before the render tick, b as the
    // first after it. b stays null once the newest record is passed.
    for (size_t i = 0; i < snaps.size(); ++i) {
        if (double(snaps[i].tick) > render_tick) {
            p.b = &snaps[i];
            break;
        }
        p.a = &snaps[i];
    }
    if (!p.a) {
        // Nothing at or before the render tick: the oldest is shown as it is.
        p.a = p.b = &snaps.front();
        return p;
    }
    if (p.b) p.t = clampd((render_tick - double(p.a->tick)) / double(p.b->tick - p.a->tick), 0.0, 1.0);
    return p;
}

double SnapPuffer::vorlauf(double verbindung_ping, double delta, bool ohne_glaettung, double uhr) {
    if (!ping_gesetzt) {
        ping_glatt = verbindung_ping;
        ping_gesetzt = true;
    } else {
        ping_glatt += (verbindung_ping - ping_glatt) * (1.0 - std::exp(-0.5 * delta));
    }
    // 0.03 is half a ping in milliseconds expressed in ticks (0.5 * 60 / 1000): a ping of 100
    // gives 6 + 3 = 9 ticks, a lead of 0.15 s.
    double ticks = ohne_glaettung ? uhr - render_tick : INTERP_TICKS + ping_glatt * 0.03;
    return clampd(ticks, 0.0, VORLAUF_MAX) / TAKTRATE;
}

Pose zwischenpose(const Nachrichten::AutoEintrag& a, int64_t tick_a, const Nachrichten::AutoEintrag* b, int64_t tick_b,
                  double render_tick) {
    Pose p;
    if (b && tick_b > tick_a) {
        double t = clampd((render_tick - double(tick_a)) / double(tick_b - tick_a), 0.0, 1.0);
        p.ort = glm::mix(a.position, b->position, t);
        p.tempo = glm::mix(a.geschwindigkeit, b->geschwindigkeit, t);
        p.drehung = glm::normalize(glm::slerp(a.drehung, b->drehung, t));
        Vec3 va = flat(a.geschwindigkeit), vb = flat(b->geschwindigkeit);
        // The direction of a slow car's velocity is mostly noise, so a turn rate is taken only
        // above 3 m/s at both ends. 0.1 rad over 3 ticks (0.05 s) gives 2 rad/s.
        if (length(va) > 3.0 && length(vb) > 3.0) {
            double spanne = std::max(double(tick_b - tick_a) / TAKTRATE, 0.001);
            p.drehrate = clampd(signed_angle_to(va, vb, OBEN) / spanne, -3.0, 3.0);
        }
        return p;
    }
    // Without b the car coasts straight on for at most 15 ticks (0.25 s), then stands still. A b
    // that is not newer than a yields a's pose as it is.
    double dt = b ? 0.0 : clampd(render_tick - double(tick_a), 0.0, EXTRAPOLATION_MAX) / TAKTRATE;
    p.ort = a.position + a.geschwindigkeit * dt;
    p.tempo = a.geschwindigkeit;
    p.drehung = a.drehung;
    return p;
}

void vorlauf_anwenden(Pose& p, double vorlauf_s) {
    if (!(vorlauf_s > 0.0)) return;
    Vec3 v = flat(p.tempo);
    const double schritt = vorlauf_s / 4.0;
    for (int i = 0; i < 4; ++i) {
        p.ort += v * schritt;
        if (p.drehrate != 0.0) v = rotated(v, OBEN, p.drehrate * schritt);
    }
    if (p.drehrate != 0.0) {
        // Turned on the world side: about the world vertical, not the car's own.
        p.drehung = glm::normalize(glm::angleAxis(p.drehrate * vorlauf_s, OBEN) * p.drehung);
        p.tempo = Vec3(v.x, p.tempo.y, v.z);
    }
}

std::optional<Pose> SnapPuffer::pose_von(int id, const Paar& p, double vorlauf_s) const {
    const Nachrichten::AutoEintrag* ea = finden(p.a, id);
    if (!ea) return std::nullopt;
    Pose pose;
    if (p.b == p.a) {
        pose = zwischenpose(*ea, p.a->tick, ea, p.a->tick, render_tick);  // unchanged, no turn
    } else {
        const Nachrichten::AutoEintrag* eb = finden(p.b, id);
        // A car missing from b, or a null b, leaves eb null, and zwischenpose() extrapolates from
        // a.
        pose = zwischenpose(*ea, p.a->tick, eb, eb ? p.b->tick : 0, render_tick);
    }
    vorlauf_anwenden(pose, vorlauf_s);
    return pose;
}

std::optional<Ziel> SnapPuffer::ziel_von(int id, const Paar& p, double vorlauf_s) const {
    std::optional<Pose> pose = pose_von(id, p, vorlauf_s);
    if (!pose) return std::nullopt;
    const Nachrichten::AutoEintrag* ea = finden(p.a, id);
    const Nachrichten::AutoEintrag* neu = snaps.empty() ? nullptr : finden(&snaps.back(), id);
    // Steering is input, so the latest is wanted; a car already gone from the newest record falls
    // back to record a.
    const Nachrichten::AutoEintrag* st = neu ? neu : ea;
    Ziel z;
    z.ort = pose->ort;
    z.tempo = pose->tempo;
    z.drehung = pose->drehung;
    z.beiseite = ea->beiseite;
    z.steuerung.assign(st->steuerung.begin(), st->steuerung.end());
    z.fertig = ea->zielzeit >= 0.0;
    return z;
}

void SnapPuffer::leeren() {
    snaps.clear();
    // A negative render tick makes the next weiterstellen() jump straight to its target. The
    // smoothed ping is kept.
    render_tick = -1.0;
}

double vertrauen(double news_ticks) { return clampd(2.0 - news_ticks / KOPIE_FREI_AB, 0.0, 1.0); }

Zug kopie_zug(const Vec3& kugel_ort, const Vec3& kugel_tempo, const Vec3& vorwaerts, const Ziel& ziel, double trust,
              double delta, const std::optional<Vec3>& boden_normale) {
    Zug z;
    z.tempo = kugel_tempo;
    Vec3 fehler = ziel.ort - kugel_ort;
    if (!is_finite(fehler)) return z;
    if (length(fehler) > KOPIE_SPRUNG) {
        z.sprung = true;
        z.tempo = ziel.tempo;
        return z;
    }
    // Height is never pulled: the copy's own physics keeps it on the ground.
    z.schritt = flat(fehler) * (1.0 - std::exp(-KOPIE_ZUG * trust * delta));
    if (boden_normale && length(*boden_normale) > 0.5) {
        Vec3 n = normalized(*boden_normale);
        // Removing the part along the normal keeps the step parallel to a slope, so the sphere is
        // not pushed into or off the ground.
        z.schritt -= n * glm::dot(z.schritt, n);
    }
    double f = 1.0 - std::exp(-KOPIE_TEMPO * trust * delta);
    Vec3 flach = flat(kugel_tempo) + (flat(ziel.tempo) - flat(kugel_tempo)) * f;
    z.tempo = Vec3(flach.x, kugel_tempo.y, flach.z);
    Vec3 ich = flat(vorwaerts), soll = flat(-basis_from_quat(ziel.drehung)[2]);
    if (length(ich) > 1e-6 && length(soll) > 1e-6) {
        double winkel = signed_angle_to(normalized(ich), normalized(soll), OBEN);
        if (std::abs(winkel) > 0.01) z.drehung = winkel * clampd(KOPIE_DREHUNG * trust * delta, 0.0, 1.0);
    }
    return z;
}

Color farbe_von(int id, int eigene_id, std::optional<int> team) {
    if (team) return BattleRules::TEAM_COLORS[size_t(std::clamp(*team, 0, 1))];
    if (id == eigene_id) return Color(1.0f, 0.35f, 0.3f);
    if (id > 0) return Color(0.4f, 0.9f, 0.4f);
    // Ids from -1 downwards map to 0, 1, 2 and so on; -8 wraps back to the first colour.
    return KARTE_COMPUTER[size_t(posmod(int64_t(-1 - id), 7))];
}

double verlauf_zaehlen(Verlauf& v, const Vec3& ort, double delta, double& zittern, int& bilder, int& rucke) {
    Vec3 tempo = v.bilder > 0 && delta > 0.0 ? (ort - v.ort) / delta : Vec3(0.0);
    double dv = 0.0;
    // The first speed is measured in the second frame; comparing it with the "0" of the first one
    // would count every new copy as a jerk.
    if (v.bilder >= 2) {
        dv = length(tempo - v.tempo);
        zittern += dv;
        ++bilder;
        if (dv > RUCK_AB) ++rucke;
    }
    v.bilder = std::min(v.bilder + 1, 2);
    v.ort = ort;
    v.tempo = tempo;
    return dv;
}

}  // namespace Fremde
