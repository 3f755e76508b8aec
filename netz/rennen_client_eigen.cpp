/*
 * Holds the scene-free arithmetic behind the own car: an estimate of the server's tick, the start
 * lock, one merged input and the message sent up. RaumUhr stores an accepted snapshot's tick and
 * arrival time and extrapolates from them; Freigabe compares that estimate with the start tick;
 * Uplink files the input under the current sequence number. These three carry state from tick to
 * tick, the remaining functions carry none.
 */
#include "netz/rennen_client_eigen.h"

#include "engine/core/clock.h"
#include "engine/core/math.h"
#include "netz/kern/optionen.h"
#include "netz/kern/verbindung.h"

#include <algorithm>
#include <cmath>

namespace Eigen {

double jetzt() { return double(Clock::ms()) / 1000.0; }

// With a lobby ping of 40 the cap is 90 ms, so a spike to 400 adds 2.7 ticks to the clock instead
// of 12.
double RaumUhr::ping_ms(double verbindung_ping) const { return std::min(verbindung_ping, ping_lobby * 1.5 + 30.0); }

double RaumUhr::server_tick_jetzt(double jetzt_s, double verbindung_ping) const {
    // 0.03 = half a ping in ticks (1/1000 * 60 / 2): the snapshot left the server half a ping ago.
    return double(neuester_tick) + (jetzt_s - empfang_zeit) * TAKTRATE + ping_ms(verbindung_ping) * 0.03;
}

RaumUhr::Annahme RaumUhr::annehmen(int64_t tick, int64_t start_tick, bool ort_geladen, double jetzt_s) {
    if (!ort_geladen) return Annahme::KEIN_ORT;
    // An equal tick counts as stale too, so a duplicate cannot renew the arrival time and set the
    // clock back.
    if (tick <= neuester_tick) return Annahme::VERALTET;
    if (tick < start_tick - COUNTDOWN_TICKS) return Annahme::FRUEHERES_RENNEN;
    neuester_tick = tick;
    empfang_zeit = jetzt_s;
    return Annahme::ANGENOMMEN;
}

bool Freigabe::gesperrt(bool fertig, const std::string& phase, bool ausgeschieden, double uhr, int64_t start_tick) {
    if (fertig || ausgeschieden || (phase != "countdown" && phase != "rennen")) return true;
    // A latch: the estimate can drop again when a snapshot or a new ping corrects it, and the car
    // must not lock a second time.
    if (!freigegeben && uhr >= double(start_tick)) freigegeben = true;
    return !freigegeben;
}

bool Freigabe::pruefen(bool fertig, const std::string& phase, bool ausgeschieden, double uhr, int64_t start_tick) {
    bool jetzt_gesperrt = gesperrt(fertig, phase, ausgeschieden, uhr, start_tick);
    gerade_frei = war_gesperrt && !jetzt_gesperrt;
    war_gesperrt = jetzt_gesperrt;
    return jetzt_gesperrt;
}

Nachrichten::Eingabe eingaben_vereinen(const std::vector<GeraeteEingabe>& geraete) {
    Nachrichten::Eingabe e;
    for (const GeraeteEingabe& g : geraete) {
        // Readings of 0.4 and -0.7 give -0.7. A NaN never compares greater, so it is passed over.
        if (std::abs(g.gas) > std::abs(e.gas)) e.gas = g.gas;
        if (std::abs(g.lenkung) > std::abs(e.lenkung)) e.lenkung = g.lenkung;
        if (g.drift) e.flags |= Nachrichten::FLAG_DRIFT;
        if (g.reset) e.flags |= Nachrichten::FLAG_RESET;
        if (g.feuer) e.flags |= Nachrichten::FLAG_FEUER | (g.rueckwaerts_zielen ? Nachrichten::FLAG_RUECKWAERTS : 0);
        if (g.wechsel) e.flags |= Nachrichten::FLAG_WECHSEL;
    }
    e.gas = clampd(e.gas, -1.0, 1.0);
    e.lenkung = clampd(e.lenkung, -1.0, 1.0);
    return e;
}

Pedale testfahrer_pedale(double winkel, bool arena) {
    if (!std::isfinite(winkel)) return {};
    Pedale p;
    if (arena) p.gas = std::abs(winkel) < 0.8 ? 1.0 : 0.5;
    else p.gas = std::abs(winkel) < 0.6 ? 1.0 : 0.4;
    // Full lock is reached at an angle of 0.4.
    p.lenkung = clampd(winkel * 2.5, -1.0, 1.0);
    return p;
}

int testfahrer_flags(int64_t seq, bool arena, bool huepfen, bool feuern) {
    // The pattern repeats after 120 ticks, two seconds; posmod keeps the phase in 0..119.
    int64_t phase = posmod(seq, 120);
    int flags = 0;
    if (arena) return phase < 5 ? Nachrichten::FLAG_FEUER : 0;
    if (huepfen && phase < 30) flags |= Nachrichten::FLAG_DRIFT;
    if (feuern && phase < 5) flags |= Nachrichten::FLAG_FEUER;
    return flags;
}

Uplink::Uplink() { _ein.eingaben.reserve(SENDE_ANZAHL + 1); }

VariantArray Uplink::nachricht(double gas, double lenkung, int flags) {
    auto& liste = _ein.eingaben;
    if (liste.size() >= SENDE_ANZAHL) liste.erase(liste.begin());  // no reallocation: capacity stays
    // Takes the number as it stands, so weiterzaehlen must run first.
    liste.push_back({_ein.pose.sequenz, clampd(gas, -1.0, 1.0), clampd(lenkung, -1.0, 1.0), flags});
    return Nachrichten::ein(_ein);
}

void Uplink::zuruecksetzen() {
    // The confirmed snapshot stays: the server's bases outlive a race.
    _ein.eingaben.clear();
    _ein.pose = Nachrichten::Pose{};
}

void netzsimulation_einstellen(Verbindung& v, const Optionen& optionen) {
    v.verzoegerung_ms = int(std::clamp<int64_t>(optionen.get_int("verzoegerung", 0), 0, 10000));
    double verlust = optionen.get_real("verlust", 0.0);
    // clamp would let a NaN through, hence the test before it.
    v.verlust_prozent = std::isfinite(verlust) ? std::clamp(verlust, 0.0, 100.0) : 0.0;
}

}  // namespace Eigen
