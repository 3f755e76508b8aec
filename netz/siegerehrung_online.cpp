/*
 * Turns the final standings of an online grand prix into a podium, its texts and a ready ceremony
 * scene, and hands out track scenes read ahead of time. merken takes the podium from the
 * standings, texte words it for the viewer's own place, and bauen passes both on through the
 * shared Game fields and the scene's overrides. StreckenVorlader holds one current request, which
 * szene uses up; replaced requests wait in a list until they are done.
 */
#include "netz/siegerehrung_online.h"

#include "core/game/ai_driver_levels.h"
#include "core/ui/awards.h"
#include "core/game/game.h"
#include "engine/scene/scene_registry.h"
#include "netz/strecken.h"
#include "race/trophy_ceremony.h"
#include "track/track_scene_loader.h"

#include <algorithm>
#include <cstdio>

namespace Siegerehrung {

namespace {

// The arguments go through C varargs, so strings must be passed as c_str(). Output beyond 511
// characters is cut.
std::string fmt(const char* f, auto... a) {
    char buf[512];
    std::snprintf(buf, sizeof buf, f, a...);
    return buf;
}

int welt_index(int welt) { return std::clamp(welt, 0, int(Game::WORLDS.size()) - 1); }

}  // namespace

// The loop runs past the third entry because the own place may lie further back: an own id at
// index 4 gives eigener_platz 5, while plaetze still ends at three.
Podium merken(const Nachrichten::GpInfo& gp, const std::map<int, Nachrichten::Teilnehmer>& teilnehmer, int64_t eigene_id) {
    Podium p;
    for (size_t i = 0; i < gp.wertung.size(); ++i) {
        const Nachrichten::GpWertung& w = gp.wertung[i];
        if (i < 3) {
            auto it = teilnehmer.find(w.id);
            Platz platz{"kart", "standard", w.name};
            if (it != teilnehmer.end()) {
                // An empty vehicle or paint keeps its default, as for an entry without a
                // participant.
                if (!it->second.fahrzeug.empty()) platz.fahrzeug = it->second.fahrzeug;
                if (!it->second.lack.empty()) platz.lack = it->second.lack;
            }
            p.plaetze.push_back(std::move(platz));
        }
        if (w.id == eigene_id) p.eigener_platz = int(i) + 1;
    }
    return p;
}

// Places 1 to 3 get the cup title with the difficulty; others get the podium names, and their own
// place only if it is above 0. World index 0 reads as "Welt 1".
Texte texte(const Podium& p, int welt, int staerke) {
    const int w = welt_index(welt);
    const std::string& welt_name = Game::WORLDS[size_t(w)];
    const std::string& schwierigkeit = AiDriverLevels::difficulty_name(staerke);
    Texte t;
    if (p.eigener_platz >= 1 && p.eigener_platz <= 3) {
        t.titel = Awards::RANK_NAMES[size_t(p.eigener_platz)] + "-POKAL!";
        t.untertitel = fmt("Grand Prix Welt %d: %s  ·  %s  ·  %d. Platz in der Gesamtwertung", w + 1, welt_name.c_str(),
                           schwierigkeit.c_str(), p.eigener_platz);
        return t;
    }
    std::string namen;
    for (size_t i = 0; i < p.plaetze.size(); ++i) {
        if (i) namen += "   ·   ";
        namen += fmt("%d. %s", int(i) + 1, p.plaetze[i].name.c_str());
    }
    std::string du = p.eigener_platz > 0 ? fmt("  ·  du: %d. Platz", p.eigener_platz) : std::string();
    t.titel = "SIEGEREHRUNG";
    t.untertitel = fmt("Grand Prix Welt %d: %s  ·  %s%s", w + 1, welt_name.c_str(), namen.c_str(), du.c_str());
    return t;
}

std::string statistik_zeile(const Podium& p) {
    std::string liste = "[";
    for (size_t i = 0; i < p.plaetze.size(); ++i) {
        if (i) liste += ", ";
        liste += "[" + p.plaetze[i].fahrzeug + ", " + p.plaetze[i].lack + ", " + p.plaetze[i].name + "]";
    }
    liste += "]";
    return fmt("SIEGEREHRUNG Platz %d, Podest %s", p.eigener_platz, liste.c_str());
}

std::unique_ptr<Node> bauen(const Podium& p, int welt, int staerke, std::function<void()> fertig) {
    Game& g = Game::instance();
    g.ceremony_world = welt_index(welt);
    g.ceremony_podium.clear();
    g.ceremony_paints.clear();
    for (const Platz& platz : p.plaetze) {
        g.ceremony_podium.push_back(platz.fahrzeug);
        g.ceremony_paints.push_back(platz.lack);
    }
    // The ceremony gets a rank from 1 to 3 in any case: own place 5 or 0 becomes 1, while the
    // texts still tell the real place.
    g.ceremony_rank = p.eigener_platz >= 1 && p.eigener_platz <= 3 ? p.eigener_platz : 1;
    g.ceremony_unlocks.clear();  // the online ceremony announces no unlocks
    std::unique_ptr<Node> szene = SceneRegistry::instantiate(TrophyCeremony::SCENE);
    auto* zeremonie = dynamic_cast<TrophyCeremony*>(szene.get());
    if (!zeremonie) return nullptr;
    Texte t = texte(p, welt, staerke);
    zeremonie->title_override = t.titel;
    zeremonie->subtitle_override = t.untertitel;
    zeremonie->on_done = std::move(fertig);
    return szene;
}

}  // namespace Siegerehrung

StreckenVorlader::~StreckenVorlader() = default;

void StreckenVorlader::_aufraeumen() {
    std::erase_if(_verworfen, [](const std::unique_ptr<BackgroundLoad>& l) { return l->done(); });
}

void StreckenVorlader::vorladen(int index) {
    _aufraeumen();
    // The path check below also stops a valid track whose table row has no scene.
    if (!Strecken::gueltig(index)) return;
    std::string pfad = Strecken::szene(index);
    if (pfad.empty() || pfad == _vorgeladen) return;
    // A replaced request finishes on its own and is dropped unread.
    if (_laden) _verworfen.push_back(std::move(_laden));
    _vorgeladen = pfad;
    // The path is captured by value, since the load can outlive this call.
    _laden = std::make_unique<BackgroundLoad>(pfad, [pfad]() -> std::shared_ptr<const void> {
        return TrackSceneLoader::read(pfad);
    });
}

std::unique_ptr<Node> StreckenVorlader::szene(int index) {
    _aufraeumen();
    std::string pfad = Strecken::szene(index);
    if (pfad.empty()) return nullptr;
    if (_laden && pfad == _vorgeladen) {
        // Taking the request out and clearing its path makes it good for one use, and lets the
        // same track be preloaded again. A request for another track stays untouched.
        std::unique_ptr<BackgroundLoad> laden = std::move(_laden);
        _vorgeladen.clear();
        auto doc = std::static_pointer_cast<const TrackSceneLoader::Document>(laden->take());
        if (doc)
            if (std::unique_ptr<Node> n = TrackSceneLoader::build(*doc)) return n;
    }
    // Also reached when the preload gave no document or the build gave no node.
    return SceneRegistry::instantiate(pfad);
}
