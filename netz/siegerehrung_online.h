#pragma once
// The room client's side of an online grand prix: the podium remembered from the final
// standings, the trophy ceremony every player sees with their own place, and the background
// preload of the next track scene (the only work of the program off the main thread).
#include "engine/io/background_load.h"
#include "netz/nachrichten.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class Node;

namespace Siegerehrung {

struct Platz {
    std::string fahrzeug;
    std::string lack;
    std::string name;
};

struct Podium {
    std::vector<Platz> plaetze;  // standings places 1..3
    int eigener_platz = 0;       // own place in the final standings, 0 when not in them
    bool leer() const { return plaetze.empty(); }
};

// From the final standings and the participants of the last room state; a standings entry that
// is no participant stands in a "kart" with the paint "standard".
Podium merken(const Nachrichten::GpInfo& gp, const std::map<int, Nachrichten::Teilnehmer>& teilnehmer, int64_t eigene_id);

struct Texte {
    std::string titel;
    std::string untertitel;
};
// `staerke` is the room's difficulty (settings position 3).
Texte texte(const Podium& p, int welt, int staerke);

// "SIEGEREHRUNG Platz %d, Podest %s"
std::string statistik_zeile(const Podium& p);

// Sets the ceremony fields of Game and builds the ceremony scene with the online texts; `fertig`
// is what its continue button calls. Null when the scene cannot be built.
std::unique_ptr<Node> bauen(const Podium& p, int welt, int staerke, std::function<void()> fertig);

}  // namespace Siegerehrung

// Track scenes loaded in the background while the players wait, taken at race set-up.
class StreckenVorlader {
public:
    ~StreckenVorlader();
    // Starts the load of a track's scene; an invalid index, and the path already requested, are
    // ignored. A request replaced by another is never used.
    void vorladen(int index);
    // The scene for the race set-up: the preloaded one when it was requested (waiting for it),
    // else loaded at once.
    std::unique_ptr<Node> szene(int index);
    const std::string& vorgeladen() const { return _vorgeladen; }
    // Replaced loads still running (for tests).
    size_t verworfen() const { return _verworfen.size(); }

private:
    std::string _vorgeladen;
    std::unique_ptr<BackgroundLoad> _laden;
    std::vector<std::unique_ptr<BackgroundLoad>> _verworfen;
    void _aufraeumen();
};
