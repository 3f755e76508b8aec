#pragma once
// A room server in a world of its own inside a test tree, with every message it sends written
// down and its protected steps open to the test.
#include "netz/rennen_server.h"
#include "netz/items_server.h"

#include "engine/render/sub_viewport.h"
#include "engine/scene/scene_tree.h"
#include "netz/kern/raum.h"
#include "track/track_scene_loader.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct Mithoerer : RennenServer {
    std::vector<VariantArray> gesendet;
    void _senden(const VariantArray& n, bool) override { gesendet.push_back(n); }
    void _senden_an(int64_t, const VariantArray& n, bool) override { gesendet.push_back(n); }

    using RennenServer::_lage_merken;
    using RennenServer::_rueckhol_ort;
    using RennenServer::_zuruecksetzen;
    Teilnehmer& t(int64_t id) { return *_finden(id); }
    size_t anzahl(const std::string& tag) const {
        size_t n = 0;
        for (const VariantArray& m : gesendet)
            if (Nachrichten::tag(m) == tag) ++n;
        return n;
    }
    const VariantArray* letzte(const std::string& tag) const {
        for (auto it = gesendet.rbegin(); it != gesendet.rend(); ++it)
            if (Nachrichten::tag(*it) == tag) return &*it;
        return nullptr;
    }
};

struct TestRaum {
    SceneTree tree;
    Raum raum;
    Mithoerer* server = nullptr;

    TestRaum() {
        TrackSceneLoader::install();
        auto welt = std::make_unique<SubViewport>("Welt");
        welt->set_size({2, 2});
        welt->set_use_own_world_3d(true);
        welt->set_update_mode(SubViewport::UpdateMode::DISABLED);
        auto s = std::make_unique<Mithoerer>();
        server = s.get();
        server->raum = &raum;
        welt->add_child(std::move(s));
        tree.get_root()->add_child(std::move(welt));
        raum.host_id = 1;
    }

    // Anna, the host, starts a single race on `strecke` with `gegner` bots.
    void starten(int strecke, int gegner) {
        Nachrichten::Einstellungen e;
        e.strecke = strecke;
        e.gegner = gegner;
        starten(e);
    }
    // Anna starts whatever the settings say.
    void starten(const Nachrichten::Einstellungen& e) {
        if (!server->teilnehmer(1)) server->spieler_dazu(1, 0, "Anna");
        server->nachricht(1, Nachrichten::einstellungen(e));
        server->nachricht(1, Nachrichten::start());
    }

    // Physics ticks as the server runs them; `vorher` runs before each, where the network poll would.
    void takte(int n, const std::function<void()>& vorher = {}) {
        for (int i = 0; i < n; ++i) {
            if (vorher) vorher();
            tree.process_pass(SceneTree::PHYSICS_STEP);
            tree.physics_pass();
            tree.end_of_frame();
        }
    }
    // Ticks until `fertig` holds or `max` ticks have passed.
    bool bis(const std::function<bool()>& fertig, int max, const std::function<void()>& vorher = {}) {
        for (int i = 0; i < max && !fertig(); ++i) takte(1, vorher);
        return fertig();
    }
};
