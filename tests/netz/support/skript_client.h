#pragma once
// A scripted room client of the race type: opens a room on a real server, starts the race and
// drives it with a SkriptFahrer to the results, counting what the server sent it.
#include "netz/nachrichten.h"
#include "server_prozess.h"
#include "skript_fahrer.h"

#include "engine/scene/scene_tree.h"

#include <memory>
#include <optional>

class RaceTrack;

class SkriptClient {
public:
    Client client;
    std::optional<Nachrichten::Zustand> zustand;  // the last room state
    std::optional<Nachrichten::Ergebnis> ergebnis;
    std::vector<std::string> phasen;             // every phase change seen, in order
    size_t snaps = 0;
    size_t snap_bytes = 0;    // encoded size of the last snapshot
    size_t bytes_empfangen = 0;  // encoded sizes of all room messages
    double erste_snap_sekunde = -1.0, letzte_snap_sekunde = -1.0;

    SkriptClient();
    ~SkriptClient();

    // Connects, opens a room of the race type and waits for its first room state.
    bool raum_oeffnen(int port, const std::string& name = "Skript", int ms = 5000);
    void senden(const VariantArray& nachricht, bool zuverlaessig = true);
    // Sends the settings and "start", then drives at `tempo` m/s until the results arrive or
    // `ms` have passed. True with the results.
    bool rennen(const Nachrichten::Einstellungen& e, double tempo, int ms);
    // Runs the connection for a while, taking in what arrives.
    void laufen(int ms);

private:
    SceneTree _baum;
    RaceTrack* _strecke = nullptr;
    std::unique_ptr<SkriptFahrer> _fahrer;
    size_t _gelesen = 0;
    Nachrichten::SnapEmpfang _empfang;
    int64_t _snap_tick = -1;
    int _startplatz = -1;
    double _snap_zeit = 0.0;

    double _jetzt() const;
    void _einlesen();
    bool _strecke_laden(int index);
};
