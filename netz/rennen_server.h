#pragma once
// The server half of the race game type: who takes part, their vehicle choices, the room's
// settings and the phase, and the room state every client mirrors.
#include "netz/kern/spiel_server.h"
#include "netz/nachrichten.h"

#include <map>
#include <string>
#include <vector>

class RennenServer : public SpielServer {
public:
    static constexpr int SNAP_ALLE_TICKS = 2;
    static constexpr double LAGE_TEMPO_MAX = 90.0;
    static constexpr int COUNTDOWN_TICKS = 300;
    static constexpr int NACHLAUF_TICKS = 1800;
    static inline const std::string LOBBY = "lobby", COUNTDOWN = "countdown", RENNEN = "rennen",
                                     ERGEBNIS = "ergebnis";

    struct Teilnehmer {
        int64_t id = 0;
        int platz = 0;
        std::string name;
        bool bot = false;
        Nachrichten::Wahl wahl;
        bool gewaehlt = false;
        Dictionary freischaltungen;
    };

    RennenServer();

    void spieler_dazu(int64_t id, int platz, const std::string& name) override;
    void spieler_weg(int64_t id) override;
    void nachricht(int64_t id, const VariantArray& daten) override;

    const std::string& phase() const { return _phase; }
    const Nachrichten::Einstellungen& einstellungen() const { return _einstellungen; }
    const Teilnehmer* teilnehmer(int64_t id) const;
    int menschen() const;
    // The host's unlock state, or the clean default when the host has no record.
    Dictionary freischaltungen() const;
    struct Computer {
        std::string name;
        Nachrichten::Wahl wahl;  // never a special of its own choosing
    };
    // The seven computer drivers, the same race after race until the difficulty changes.
    const std::vector<Computer>& computer_liste();
    // The room state as it is sent.
    Nachrichten::Zustand zustand();
    void zustand_senden();

private:
    bool _ist_host(int64_t id) const;
    void _wahl_merken(Teilnehmer& t, const Nachrichten::Wahl& w);

    std::string _phase = LOBBY;
    int64_t _start_tick = 0;
    int _runden = 3;
    Nachrichten::Einstellungen _einstellungen;
    std::vector<Teilnehmer> _teilnehmer;  // in join order
    std::vector<Computer> _computer;
    int _computer_staerke = -1;
};
