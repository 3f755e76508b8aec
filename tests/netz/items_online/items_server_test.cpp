// The room server's item side with real cars: checked requests applied and relayed with their
// origin, forged ones dropped, boxes taken and drawn, flame contacts, specials and explosions
// relayed, a battle scored to its end, and the clean-up.
#include "netz/items_server.h"

#include "behaviour_world.h"
#include "battle/arenas/crater_arena.h"
#include "items/item_row.h"
#include "netz/items_klient.h"
#include "vehicle/arcade_car.h"
#include "vehicle/explosion.h"

#include <gtest/gtest.h>

namespace {

// A server with one player and one bot, wired to the test instead of to a room. The phase and tick
// callbacks read the members at each call, so assigning to phase takes effect at once. Sent
// messages collect in gesendet and the result of a battle in ende. The callbacks hold this, so a
// Raum must stay where it was built.
struct Raum {
    BehaviourWorld world;
    Node3D* wurzel = nullptr;
    ArcadeCar* spieler = nullptr;  // participant 1, a puppet
    ArcadeCar* bot = nullptr;      // participant -1
    ItemsServer s;
    std::string phase = "rennen";
    int64_t tick = 1000;
    std::vector<VariantArray> gesendet;
    std::optional<BattleOnline::Ende> ende;
    Node arena_knoten{"Arena"};

    Raum() {
        wurzel = world.tree.get_root()->create_child<Node3D>("Spiel");
        spieler = world.add_free_car();
        bot = world.add_free_car("racecar", Vec3(6, 0, 0));
        world.seconds(0.3);
        spieler->make_puppet();
        s.wurzel = wurzel;
        s.phase = [this] { return phase; };
        s.tick = [this] { return tick; };
        s.fahrer = [this] {
            return std::vector<ItemsServer::Fahrer>{{1, "Anna", false, spieler, 100.0, false},
                                                    {-1, "Bot", true, bot, 300.0, false}};
        };
        s.senden = [this](const VariantArray& n, bool) { gesendet.push_back(n); };
        s.battle_beendet = [this](const BattleOnline::Ende& e) { ende = e; };
        // The server learns of new nodes under wurzel only through this connection, so it has to
        // stand before a test adds an explosion there.
        wurzel->child_entered_tree.connect([this](Node* n) { s.kind_dazu(n); });
        s.auto_verbinden(1, spieler);
        s.auto_verbinden(-1, bot);
    }
    std::vector<Nachrichten::Wirkung> wirkungen() const {
        std::vector<Nachrichten::Wirkung> out;
        // Messages of another kind give an empty optional and are skipped, so the indices in the
        // tests count effects, not messages.
        for (const VariantArray& n : gesendet)
            if (auto w = Nachrichten::lies_wirkung(n)) out.push_back(*w);
        return out;
    }
    int anzahl(const std::string& tag) const {
        int n = 0;
        for (const VariantArray& m : gesendet) n += Nachrichten::tag(m) == tag;
        return n;
    }
    // The request is encoded as a client would send it, so the server's decoding is tested
    // together with its checks.
    void wirk(int64_t von, int ziel, const std::string& m, std::vector<Nachrichten::Argument> a) {
        s.wirk(von, Nachrichten::wirk({ziel, m, std::move(a)}));
    }
};

Nachrichten::Argument autoref(int id) { return {true, id, Variant()}; }
Nachrichten::Argument wahr(bool b) { return {false, 0, Variant(b)}; }

}  // namespace

TEST(ItemsServer, ACheckedHitLandsOnTheBotAndIsRelayedWithItsOrigin) {
    Raum r;
    Nachrichten::Pose p;
    // The pose reports a rocket of player 1 in flight, which gives the hit below a known cause.
    p.projektile.push_back({1, "rocket", Vec3(3, 1, 0), Quat(1, 0, 0, 0)});
    r.s.pose(1, p);
    r.wirk(1, -1, "take_hit", {autoref(1), wahr(true)});
    EXPECT_TRUE(r.bot->is_exploding() || r.bot->is_spinning());
    const auto w = r.wirkungen();
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].ziel, -1);
    EXPECT_EQ(w[0].herkunft, 1);
    EXPECT_EQ(w[0].argumente[0].auto_id, 1);
    // The same outside the race, with a method the clients may not ask for, or from nobody.
    r.gesendet.clear();
    r.phase = "ergebnis";
    r.wirk(1, -1, "take_hit", {autoref(1), wahr(true)});
    // The phase goes back to the race so that the next two requests fail for their own reasons: a
    // method clients may not ask for, and a sender 9 who is not among the drivers.
    r.phase = "rennen";
    r.wirk(1, -1, "give_item", {{false, 0, Variant("rocket")}});
    r.wirk(9, -1, "slip", {{false, 0, Variant(0.5)}});
    EXPECT_TRUE(r.gesendet.empty());
}

TEST(ItemsServer, ForgedPowersAndHitsAreDropped) {
    Raum r;
    r.wirk(1, 1, "give_shield", {});
    r.wirk(1, -1, "take_hit", {autoref(-1), wahr(true)});  // the bot hit by itself, says player 1
    // Both the cars and the messages are checked, since a dropped request may neither act on the
    // server nor reach the other clients.
    EXPECT_FALSE(r.spieler->has_shield());
    EXPECT_FALSE(r.bot->is_spinning());
    EXPECT_TRUE(r.gesendet.empty());
}

TEST(ItemsServer, BoxesAreTakenNearbyAndDrawAnItemTheShieldItGivesCounts) {
    Raum r;
    r.s.reihen_aufstellen({Transform3D(Basis(1.0), Vec3(0, 0, -10))});
    EXPECT_EQ(r.anzahl("kapseln"), 1);
    ItemRow* reihe = r.s.reihen()[0];
    // The search skips traps because the test expects an item from the box. It relies on the row
    // having at least one box that is no trap.
    int box = 0;
    while (reihe->is_trap(box)) ++box;
    r.s.kapsel_hol(1, Nachrichten::kapsel_hol({0, box}));
    EXPECT_FALSE(reihe->is_shown(box));
    EXPECT_EQ(r.anzahl("kapsel"), 1);
    const auto w = r.wirkungen();
    ASSERT_FALSE(w.empty());
    EXPECT_EQ(w[0].methode, "give_item");
    EXPECT_EQ(w[0].ziel, 1);
    // Already taken, or the wrong row: nothing more.
    r.s.kapsel_hol(1, Nachrichten::kapsel_hol({0, box}));
    // Only row 0 was set up, so row 5 must be refused before it is used as an index.
    r.s.kapsel_hol(1, Nachrichten::kapsel_hol({5, 0}));
    EXPECT_EQ(r.anzahl("kapsel"), 1);
    // A shield handed out may be asked for once.
    r.gesendet.clear();
    // The shield is entered as handed out directly, so the test does not depend on what the box
    // happened to draw.
    r.s.relais().item_gegeben(1, "shield");
    r.wirk(1, 1, "give_shield", {});
    EXPECT_TRUE(r.spieler->has_shield());
    EXPECT_EQ(r.wirkungen().size(), 1u);
}

TEST(ItemsServer, AFarRowGivesNothing) {
    Raum r;
    // The row stands at z -60 instead of the -10 of the test before, and the distance alone must
    // make the server refuse the box.
    r.s.reihen_aufstellen({Transform3D(Basis(1.0), Vec3(0, 0, -60))});
    r.s.kapsel_hol(1, Nachrichten::kapsel_hol({0, 0}));
    EXPECT_TRUE(r.s.reihen()[0]->is_shown(0));
}

TEST(ItemsServer, FlameCoatsHitOnTheServerAndTheHitIsRelayed) {
    Raum r;
    r.bot->give_flames();
    // Messages caused by handing out the flames are thrown away, so the single effect expected
    // below can only be the contact.
    r.gesendet.clear();
    // The cars start 6 m apart; the bot's ball is put 2 m from the player's. The world is not
    // stepped afterwards, so the contact has to be found in takt.
    r.bot->ball->set_global_position(r.spieler->ball->get_global_position() + Vec3(2, 0, 0));
    r.s.takt();
    const auto w = r.wirkungen();
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].methode, "take_hit");
    EXPECT_EQ(w[0].ziel, 1);
    EXPECT_EQ(w[0].argumente[0].auto_id, -1);
    // Origin 0 marks an effect that arose on the server itself, unlike the 1 on a hit reported by
    // player 1.
    EXPECT_EQ(w[0].herkunft, 0);
}

TEST(ItemsServer, RelaysOfExplosionsSpecialsAndHazards) {
    Raum r;
    // The strength of 50 must come out as 3, and the sender, left empty here, is filled in by the
    // server.
    r.s.knall(1, Nachrichten::knall({Vec3(1, 2, 3), 50.0, {}}));
    ASSERT_EQ(r.gesendet.size(), 1u);
    auto k = Nachrichten::lies_knall(r.gesendet[0]);
    ASSERT_TRUE(k && k->von);
    EXPECT_EQ(*k->von, 1);
    EXPECT_DOUBLE_EQ(k->staerke, 3.0);
    const std::string eigenes = r.spieler->special_id();
    // The own special comes from the car, so the foreign one is chosen to differ from it:
    // hupkonzert if the car has blitzer, otherwise blitzer.
    const std::string fremdes = eigenes == "blitzer" ? "hupkonzert" : "blitzer";
    // The foreign special is handed out first, so the refusal comes from its not being the car's
    // own and not from a missing item.
    r.s.relais().item_gegeben(1, fremdes);
    r.s.spezial(1, Nachrichten::spezial_an_server(fremdes));
    EXPECT_EQ(r.anzahl("spezial"), 0) << "not the sender's own special";
    r.s.relais().item_gegeben(1, eigenes);
    r.s.spezial(1, Nachrichten::spezial_an_server(eigenes));
    EXPECT_EQ(r.anzahl("spezial"), 1);
    r.s.hindernis_weg(1, Nachrichten::hindernis_weg({"oelspur", Vec3(0), {}}));
    EXPECT_EQ(r.anzahl("hindernis_weg"), 1);
    // The server's own explosion goes out with the next tick.
    r.gesendet.clear();
    auto* e = r.wurzel->add_child(std::make_unique<Explosion>());
    // The node is already in the tree when it gets its position, so the server hears of it before
    // the place is known. Reporting has to wait for takt.
    e->set_global_position(Vec3(4, 0, 4));
    r.s.takt();
    EXPECT_EQ(r.anzahl("knall"), 1);
}

TEST(ItemsServer, BalloonBattleToItsEnd) {
    Raum r;
    r.s.arena = &r.arena_knoten;
    r.s.battle_vorbereiten("balloons", false);
    EXPECT_EQ(r.s.battle_stand(1)->ballons, 3);
    r.s.rausgefallen(1);  // a player's fall costs a balloon
    EXPECT_EQ(r.s.battle_stand(1)->ballons, 2);
    // After the fall two balloons are left. The first hit leaves one, the second none, which
    // decides the battle, so the third no longer adds to the bot's treffer. The test never calls
    // takt here.
    for (int i = 0; i < 3; ++i) {
        r.spieler->take_hit(r.bot);  // the bot's hits land on the player's server car
        r.world.seconds(3.0);
    }
    ASSERT_TRUE(r.ende);
    EXPECT_EQ(r.ende->info.titel, "BOT GEWINNT!");
    EXPECT_TRUE(r.s.raus(1));
    EXPECT_FALSE(r.spieler->is_visible());
    EXPECT_EQ(r.s.battle_stand(-1)->treffer, 2) << "the third hit came after the battle was decided";
}

TEST(ItemsServer, CleanupFreesRowsAndProjectiles) {
    Raum r;
    r.s.reihen_aufstellen({Transform3D(Basis(1.0), Vec3(0, 0, -10))});
    // The bot has no client to report its shots, so its fired signal makes the server create the
    // projectile. The empty list below means that no player projectiles are mixed into the count.
    r.bot->fired.emit();
    EXPECT_EQ(r.s.objekte_zustand({}).size(), 1u);
    r.s.aufraeumen();
    r.world.step();
    EXPECT_TRUE(r.s.reihen().empty());
    EXPECT_TRUE(r.s.objekte_zustand({}).empty());
    EXPECT_EQ(r.wurzel->get_child_count(), 0);
}

TEST(ItemsServer, EruptionSeedsGoOutDuringTheRaceAndTheClientRepeatsThem) {
    Raum r;
    auto* krater = r.wurzel->add_child(std::make_unique<CraterArena>());
    r.s.arena = krater;
    r.phase = "countdown";
    r.s.battle_vorbereiten("points", false);
    // The eruption itself succeeds during the countdown; only its message is held back.
    ASSERT_TRUE(krater->erupt_seeded(int64_t(11)));
    EXPECT_EQ(r.anzahl("ausbruch"), 0) << "not before the start";
    r.phase = "rennen";
    // The first eruption must be past its warning, because a crater that still warns refuses the
    // next one.
    r.world.seconds(krater->warning_time + 0.5);
    ASSERT_TRUE(krater->erupt_seeded(int64_t(77)));
    ASSERT_EQ(r.anzahl("ausbruch"), 1);
    const auto a = Nachrichten::lies_ausbruch(r.gesendet.back());
    ASSERT_TRUE(a);
    EXPECT_EQ(a->seed, 77);
    EXPECT_FALSE(krater->hit_filter(r.spieler)) << "players are hit on their own screens";
    EXPECT_TRUE(krater->hit_filter(r.bot));

    // A client's passive crater erupts where the server's did; seeds that are no whole number in
    // range, or come while the last eruption still warns, are ignored.
    auto neu = std::make_unique<CraterArena>();
    // The crater is made passive before it enters the tree. It hangs under the root and not under
    // wurzel, so the server is not told of it.
    neu->net_passive = true;
    CraterArena* passiv = r.world.tree.get_root()->add_child(std::move(neu));
    ItemsKlient k;
    k.arena = passiv;
    EXPECT_FALSE(k.ausbruch(Variant(3.5)));
    EXPECT_FALSE(k.ausbruch(Variant(int64_t(-4))));
    EXPECT_FALSE(k.ausbruch(Variant("77")));
    EXPECT_TRUE(k.ausbruch(Variant(a->seed)));
    // Only the seed travels, so both craters must work out the same spots from it. The server's
    // last eruption is the one with seed 77, as it replaced the one with 11.
    EXPECT_EQ(passiv->last_eruption().spots, krater->last_eruption().spots);
    EXPECT_FALSE(k.ausbruch(Variant(int64_t(5)))) << "still warning";
}
