#pragma once
// The own car's side of the room client that needs no scene: the room clock (the client's guess of
// the server's present tick), the intake rules of snapshots, the start release, the merge of all
// input devices, the test driver's steering and the uplink message "ein" built every tick.
#include "netz/nachrichten.h"

#include <cstdint>
#include <string>
#include <vector>

class Optionen;
class Verbindung;

namespace Eigen {

constexpr double TAKTRATE = 60.0;
constexpr int64_t COUNTDOWN_TICKS = 300;
constexpr size_t SENDE_ANZAHL = Nachrichten::MAX_EINGABEN;

// Seconds of the monotonic clock.
double jetzt();

class RaumUhr {
public:
    int64_t neuester_tick = -1;
    double empfang_zeit = 0.0;
    // The ping last seen in the lobby; caps the ping the clock trusts during the race.
    double ping_lobby = 100.0;

    // The smaller of the connection's ping and 1.5 x the lobby's ping + 30 ms: a lag spike in the
    // race moves the clock forward only by a bounded amount.
    double ping_ms(double verbindung_ping) const;
    // The newest snapshot's tick advanced by the time since it arrived and by half a ping.
    double server_tick_jetzt(double jetzt_s, double verbindung_ping) const;
    void lobby_ping(double verbindung_ping) {
        if (verbindung_ping > 0.0) ping_lobby = verbindung_ping;
    }

    enum class Annahme { ANGENOMMEN, VERALTET, FRUEHERES_RENNEN, KEIN_ORT };
    // The intake rules of a snapshot; an accepted one becomes the newest.
    Annahme annehmen(int64_t tick, int64_t start_tick, bool ort_geladen, double jetzt_s);
    void zuruecksetzen() {
        neuester_tick = -1;
        empfang_zeit = 0.0;
    }
};

// The lock of the own car before the start and after the finish.
class Freigabe {
public:
    bool freigegeben = false;
    bool war_gesperrt = true;

    // Locked when finished, out of a battle, or outside the phases "countdown" and "rennen";
    // otherwise until the room clock first reaches the start tick, and never again after that
    // until the next race set-up.
    bool gesperrt(bool fertig, const std::string& phase, bool ausgeschieden, double uhr, int64_t start_tick);
    // The last call released a car that was locked in the tick before.
    bool gerade_frei = false;
    // Evaluates the rule, remembers it for the next tick and reports the release edge.
    bool pruefen(bool fertig, const std::string& phase, bool ausgeschieden, double uhr, int64_t start_tick);
    void zuruecksetzen() {
        freigegeben = false;
        war_gesperrt = true;
        gerade_frei = false;
    }
};

// One device's reading.
struct GeraeteEingabe {
    double gas = 0.0;
    double lenkung = 0.0;
    bool drift = false, reset = false, feuer = false, rueckwaerts_zielen = false, wechsel = false;
};
// Throttle and steering from the device of the largest magnitude (an earlier device wins a tie),
// buttons from all of them.
Nachrichten::Eingabe eingaben_vereinen(const std::vector<GeraeteEingabe>& geraete);

// The test driver's pedals from the signed angle to its aim point.
struct Pedale {
    double gas = 0.0;
    double lenkung = 0.0;
};
Pedale testfahrer_pedale(double winkel, bool arena);
// The test driver's buttons in the tick with this sequence number.
int testfahrer_flags(int64_t seq, bool arena, bool huepfen, bool feuern);

// The uplink: sequence numbers, the last five inputs and the pose. The input list and the pose are
// kept between ticks, so a tick allocates nothing but the message itself.
class Uplink {
public:
    Uplink();
    int64_t seq() const { return _ein.pose.sequenz; }
    const std::vector<Nachrichten::Eingabe>& gesendet() const { return _ein.eingaben; }
    // The pose of this tick, to be filled in place before `nachricht`.
    Nachrichten::Pose& pose() { return _ein.pose; }
    // Counts the tick: the first message of a race carries 1.
    int64_t weiterzaehlen() { return ++_ein.pose.sequenz; }
    // Appends [seq, throttle, steering, flags], keeps the last five and builds "ein".
    VariantArray nachricht(double gas, double lenkung, int flags);
    // The snapshot tick every following message confirms.
    void bestaetigen(int64_t tick) { _ein.bestaetigt = tick; }
    void zuruecksetzen();

private:
    Nachrichten::Ein _ein;
};

// The delay and loss simulation of the options `verzoegerung` (ms, both ways together) and
// `verlust` (percent); values outside 0..10000 ms and 0..100 % are clamped.
void netzsimulation_einstellen(Verbindung& v, const Optionen& optionen);

}  // namespace Eigen
