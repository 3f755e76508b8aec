#include "netz/strecken_bau.h"

#include "battle/arenas/battle_arena.h"
#include "engine/core/features.h"
#include "engine/core/log.h"
#include "engine/render/draw_data.h"
#include "engine/scene/scene_tree.h"
#include "track/race_track.h"
#include "track/track_scene_loader.h"

#include <chrono>
#include <exception>

Node* StreckenBau::Ergebnis::einsetzen(Node* eltern) {
    if (!szene || !eltern) return nullptr;
    Node* n = eltern->add_child(std::move(szene));
    if (SceneTree* tree = n ? n->get_tree() : nullptr) tree->adopt_tweens(std::move(tweens));
    tweens.clear();
    return n;
}

StreckenBau::~StreckenBau() {
    if (_auftrag.valid()) _auftrag.wait();
    for (std::future<Ergebnis>& f : _verworfen) f.wait();
}

void StreckenBau::_aufraeumen() {
    std::erase_if(_verworfen, [](const std::future<Ergebnis>& f) {
        return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
}

void StreckenBau::verwerfen() {
    _aufraeumen();
    if (_auftrag.valid()) _verworfen.push_back(std::move(_auftrag));
}

StreckenBau::Ergebnis StreckenBau::bauen(const std::string& pfad, bool figuren_anhalten) {
    Ergebnis e;
    std::unique_ptr<Node> szene = TrackSceneLoader::load(pfad);
    // Tracks and arenas build themselves as they enter a tree; anything else goes as it is.
    if (!dynamic_cast<RaceTrack*>(szene.get()) && !dynamic_cast<BattleArena*>(szene.get())) {
        e.szene = std::move(szene);
        return e;
    }
    SceneTree baum;
    Node* ort = baum.get_root()->add_child(std::move(szene));
    if (figuren_anhalten) RaceTrack::freeze_figures_under(ort);
    for (int i = 0; i < FERTIG_BILDER; ++i) {
        baum.process_pass(SceneTree::PHYSICS_STEP);
        baum.physics_pass();
        baum.end_of_frame();
    }
    e.tweens = baum.take_tweens_of(ort);
    e.szene = baum.get_root()->remove_child(ort);
    // What leaving the tree queued runs here, before anyone else sees the scene.
    baum.end_of_frame();
    return e;
}

void StreckenBau::bestellen(const std::string& pfad, bool figuren_anhalten) {
    verwerfen();
    try {
        _auftrag = std::async(std::launch::async, [pfad, figuren_anhalten] {
            try {
                return bauen(pfad, figuren_anhalten);
            } catch (const std::exception& ex) {
                log_error("%s: Bau im Hintergrund gescheitert: %s", pfad.c_str(), ex.what());
                return Ergebnis{};
            }
        });
    } catch (const std::exception& ex) {
        // No thread to be had: built here, the room stalls once.
        log_error("%s: kein Bau im Hintergrund möglich (%s)", pfad.c_str(), ex.what());
        std::promise<Ergebnis> sofort;
        sofort.set_value(bauen(pfad, figuren_anhalten));
        _auftrag = sofort.get_future();
    }
}

bool StreckenBau::fertig() const {
    return _auftrag.valid() && _auftrag.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

StreckenBau::Ergebnis StreckenBau::abholen() {
    _aufraeumen();
    if (!_auftrag.valid()) return {};
    Ergebnis e = _auftrag.get();
    // Nobody draws on the server (nor in a run without a renderer): the meshes only this track holds let their arrays go. Here,
    // once the loading thread and its caches have ended, those still held elsewhere (the model
    // cache, shapes kept for good) are the ones later builds copy from, and they stay whole.
    if (Features::never_draws()) drop_draw_data_under(e.szene.get());
    return e;
}
