/*
 * Plays a scripted race against a server, from opening the room to the result. Incoming messages
 * gather in client.nachrichten; _einlesen takes in the new ones and refreshes the state, snapshot
 * clock and start place that the other methods wait for. raum_oeffnen comes before rennen, which
 * loads the track in the countdown and then sends the driver's input, while laufen only keeps
 * receiving.
 */
#include "skript_client.h"

#include "engine/net/wire_codec.h"
#include "netz/strecken.h"
#include "track/race_track.h"
#include "track/track_scene_loader.h"

#include <chrono>
#include <thread>

SkriptClient::SkriptClient() { TrackSceneLoader::install(); }

SkriptClient::~SkriptClient() = default;

double SkriptClient::_jetzt() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Both waits get the full ms, so a call can take about twice that. The first room state received
// is the sign that the room is open.
bool SkriptClient::raum_oeffnen(int port, const std::string& name, int ms) {
    client.verbinden(port, name);
    if (!pumpen({&client}, [&] { return client.verbunden && client.v.ist_verbunden(); }, ms)) return false;
    client.v.raum_erstellen("rennen");
    return pumpen({&client}, [&] {
        _einlesen();
        return zustand.has_value();
    }, ms);
}

void SkriptClient::senden(const VariantArray& nachricht, bool zuverlaessig) { client.v.spiel_senden(nachricht, zuverlaessig); }

void SkriptClient::_einlesen() {
    for (; _gelesen < client.nachrichten.size(); ++_gelesen) {
        const VariantArray& n = client.nachrichten[_gelesen];
        // The message is already decoded, so its size is found by encoding it again inside its "s"
        // envelope.
        const size_t bytes = WireCodec::encode(Variant(VariantArray{"s", n})).size();
        bytes_empfangen += bytes;
        const std::string tag = Nachrichten::tag(n);
        if (tag == "zustand") {
            if (auto z = Nachrichten::lies_zustand(n)) {
                // Compared before the move below replaces the old state; lobby, lobby, countdown
                // leaves two entries.
                if (!zustand || zustand->phase != z->phase) phasen.push_back(z->phase);
                zustand = std::move(z);
            }
        } else if (tag == "snap") {
            if (auto s = _empfang.lesen(n)) {
                ++snaps;
                snap_bytes = bytes;
                // Tick and arrival time belong together: rennen carries the room clock forward
                // from this pair.
                _snap_tick = s->tick;
                _snap_zeit = _jetzt();
                if (erste_snap_sekunde < 0.0) erste_snap_sekunde = _snap_zeit;
                letzte_snap_sekunde = _snap_zeit;
                for (const auto& a : s->autos)
                    if (a.id == client.v.eigene_id) _startplatz = a.startplatz;
            }
        } else if (tag == "ergebnis") {
            ergebnis = Nachrichten::lies_ergebnis(n);
        }
    }
}

bool SkriptClient::_strecke_laden(int index) {
    std::unique_ptr<Node> szene = TrackSceneLoader::load(Strecken::szene(index));
    if (!szene || !dynamic_cast<RaceTrack*>(szene.get())) return false;
    // The tree owns the scene from here on; _strecke only points into it.
    _strecke = static_cast<RaceTrack*>(_baum.get_root()->add_child(std::move(szene)));
    return true;
}

bool SkriptClient::rennen(const Nachrichten::Einstellungen& e, double tempo, int ms) {
    senden(Nachrichten::einstellungen(e));
    senden(Nachrichten::start());
    const auto ende = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    double naechste = _jetzt();
    while (std::chrono::steady_clock::now() < ende && !ergebnis) {
        client.v.aktualisieren(1.0 / 60.0);
        _einlesen();
        if (!_strecke && zustand && zustand->phase == "countdown") {
            if (!_strecke_laden(zustand->einstellungen.aktuelle_strecke)) return false;
            _einlesen();
        }
        // The driver needs both the track and the start place, which comes from a snapshot.
        if (!_fahrer && _strecke && _startplatz >= 0) _fahrer = std::make_unique<SkriptFahrer>(*_strecke, _startplatz, 1.0, tempo);
        if (_fahrer && zustand && _jetzt() >= naechste) {
            // The room clock: the last snapshot's tick carried forward.
            const int64_t uhr = _snap_tick + int64_t((_jetzt() - _snap_zeit) * 60.0);
            const bool los = zustand->phase != "lobby" && zustand->phase != "countdown" && uhr >= zustand->start_tick;
            senden(_fahrer->ein(zustand->start_tick, los, _empfang.bestaetigung()), false);
            // Advancing by a fixed step, not from the current time, lets late passes catch up, one
            // input per pass.
            naechste += 1.0 / 60.0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return ergebnis.has_value();
}

void SkriptClient::laufen(int ms) {
    const auto ende = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < ende) {
        client.v.aktualisieren(1.0 / 60.0);
        _einlesen();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}
