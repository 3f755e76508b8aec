/*
 * Builds the scene the lobby tests run in: a root node holding a Verbindung and a RennenClient
 * that points at it. A test calls starten first, since info and senden go through the client
 * pointer it sets. info hands over the room facts such as the host, and senden delivers a state
 * built by zustand and runs one frame. Nothing travels over a network, so the test decides the
 * order in which the client learns things.
 */
#pragma once
// A race room client in a tree of its own, with an unconnected client connection, fed room
// information and room states by hand.
#include "core/game/game.h"
#include "core/game/unlocks.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/h_box_container.h"
#include "engine/ui/label.h"
#include "menus/car_select.h"
#include "menus/track_select.h"
#include "netz/kern/verbindung.h"
#include "netz/nachrichten.h"
#include "items/item_row.h"
#include "netz/items_klient.h"
#include "netz/rennen_client.h"
#include "tests/menus/menu_scene_fixture.h"

#include <string>
#include <vector>

namespace N = Nachrichten;

class ClientTest : public MenuSceneTest {
protected:
    RennenClient* client = nullptr;
    Verbindung* verbindung = nullptr;

    void SetUp() override {
        MenuSceneTest::SetUp();
        CarSelect::register_scene();
        TrackSelect::register_scene();
    }
    void TearDown() override {
        // The client's tree is swapped for an empty node while the base fixture is still set up;
        // client and verbindung point to nothing from here on.
        tree->change_scene_to_node(std::make_unique<Node>("Leer"));
        tree->end_of_frame();
        MenuSceneTest::TearDown();
    }
    // The client of player `id`; by default it names its vehicle itself, so no select screen opens.
    void starten(int64_t id = 1, std::vector<std::string> argumente = {"--fahrzeug=racecar"}) {
        auto wurzel = std::make_unique<Node>("Online");
        verbindung = wurzel->create_child<Verbindung>();
        auto c = std::make_unique<RennenClient>();
        c->verbindung = verbindung;
        c->eigene_id = id;
        std::vector<std::string> a = {"quimo", "--"};
        a.insert(a.end(), argumente.begin(), argumente.end());
        // Added last in every case, so the list still holds an option when argumente is empty.
        a.push_back("--test");
        c->optionen = Optionen::aus_argumenten(a);
        // The tree owns the client; the member is a plain pointer for the tests and is valid until
        // the scene changes.
        client = wurzel->add_child(std::move(c));
        tree->change_scene_to_node(std::move(wurzel));
        tree->end_of_frame();
        frame();
    }
    void info(int64_t host, const std::string& code = "ABCD") {
        Dictionary d;
        d.set("code", code);
        d.set("spiel", "rennen");
        d.set("host", host);
        d.set("max", 8);
        client->raum_geaendert(d);
    }
    // A room state with these players (id, name, chosen) in seat order.
    struct Spieler {
        int id;
        std::string name;
        bool gewaehlt = true;
        std::string fahrzeug = "racecar";
        bool faehrt = false;
    };
    static N::Zustand zustand(const std::string& phase, const std::vector<Spieler>& spieler, int gegner = 0) {
        N::Zustand z;
        z.phase = phase;
        z.einstellungen.gegner = gegner;
        for (const Spieler& s : spieler)
            z.teilnehmer.push_back({s.id, s.name, s.fahrzeug, "standard", {}, false, s.faehrt, s.gewaehlt});
        // Seven previews cover the largest bot count, a single player in eight seats.
        for (int i = 0; i < 7; ++i) z.vorschau.push_back({"Bot " + std::to_string(i + 1), "racecar", "standard"});
        z.freischaltungen = Unlocks::clean_state(Variant());
        return z;
    }
    void senden(const N::Zustand& z) {
        // The qualifier picks the message builder of Nachrichten; a bare zustand would find the
        // fixture's own function.
        client->nachricht(N::zustand(z));
        frame();
    }
};
