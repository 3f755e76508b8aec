// The server's checks on clients' item reports: every forged report refused, the honest ones
// passing, and no sender or target getting more per second than real items give.
#include "netz/relais.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using Nachrichten::Argument;
using Nachrichten::Wirk;
using U = Relais::Urteil;

Argument zahl(double x) { return {false, 0, Variant(x)}; }
Argument wahr(bool b) { return {false, 0, Variant(b)}; }
Argument vek(Vec3 v) { return {false, 0, Variant(v)}; }
Argument autoref(int id) { return {true, id, Variant()}; }

struct Feld {
    // Player 1 and 2 side by side, player 3 far away, bot -1 next to player 1.
    std::map<int64_t, Vec3> orte = {{1, Vec3(0, 0, 0)}, {2, Vec3(8, 0, 0)}, {3, Vec3(600, 0, 0)}, {-1, Vec3(0, 0, 10)}};
    Relais relais;
    Relais::Ort ort = [this](int64_t id) -> std::optional<Vec3> {
        auto it = orte.find(id);
        if (it == orte.end()) return std::nullopt;
        return it->second;
    };
    U wirk(int64_t von, int ziel, const std::string& m, std::vector<Argument> a, double t = 10.0) {
        return relais.wirk(von, Wirk{ziel, m, std::move(a)}, ort, t);
    }
};

}  // namespace

TEST(Relais, ArgumentsAreBoundToWhatTheItemsUse) {
    struct Fall {
        const char* methode;
        std::vector<Argument> args;
        U urteil;
    };
    const std::vector<Fall> faelle = {
        {"slow_down", {zahl(2.5)}, U::ok},
        {"slow_down", {zahl(1e9)}, U::grenze},
        {"slow_down", {zahl(-1)}, U::grenze},
        {"slow_down", {}, U::form},
        {"slow_down", {wahr(true)}, U::form},
        {"slip", {zahl(0.9)}, U::ok},
        {"slip", {zahl(5)}, U::grenze},
        {"push_away", {vek(Vec3(1, 0, 0)), zahl(16)}, U::ok},
        {"push_away", {vek(Vec3(1, 0, 0)), zahl(1e6)}, U::grenze},
        {"push_away", {vek(Vec3(1000, 0, 0)), zahl(5)}, U::grenze},
        {"push_away", {vek(Vec3(0, 0, 0)), zahl(5)}, U::grenze},
        {"push_away", {zahl(1), zahl(5)}, U::form},
        {"start_boost", {zahl(3.5), wahr(true)}, U::ok},
        {"start_boost", {zahl(1.2)}, U::ok},
        {"start_boost", {zahl(60)}, U::grenze},
        {"take_hit", {autoref(0), wahr(false)}, U::ok},
        {"take_hit", {zahl(3), wahr(false)}, U::form},
        {"take_hit", {autoref(0), wahr(false), wahr(true)}, U::form},
        {"give_shield", {}, U::ok},
        {"give_shield", {zahl(1)}, U::form},
        {"give_item", {}, U::form},
        {"teleport", {}, U::form},
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(Relais::argumente_pruefen(f.methode, f.args), f.urteil) << f.methode << " with " << f.args.size();
}

TEST(Relais, OwnCarReportsPass) {
    Feld f;
    // A trap, a crossing or a rock hit the own car: no attacker.
    EXPECT_EQ(f.wirk(1, 1, "take_hit", {autoref(0), wahr(false)}), U::ok);
    EXPECT_EQ(f.wirk(2, 2, "start_boost", {zahl(3.5), wahr(true)}), U::ok);
    EXPECT_EQ(f.wirk(2, 2, "start_wheelie", {}), U::ok);
    EXPECT_EQ(f.wirk(2, 2, "slip", {zahl(0.7)}), U::ok);  // another car's sand on the own car
}

TEST(Relais, PowersOnlyForTheOwnCarAndOnlyFromHandedOutItems) {
    Feld f;
    EXPECT_EQ(f.wirk(1, 1, "give_shield", {}), U::ohne_item);
    EXPECT_EQ(f.wirk(1, 1, "give_flames", {}), U::ohne_item);
    f.relais.item_gegeben(1, "shield");
    EXPECT_EQ(f.wirk(1, 2, "give_shield", {}), U::nur_selbst);
    EXPECT_EQ(f.wirk(1, 1, "give_shield", {}), U::ok);
    EXPECT_EQ(f.wirk(1, 1, "give_shield", {}, 20.0), U::ohne_item) << "one item, one shield";
    EXPECT_EQ(f.wirk(1, 2, "spring_jump", {}), U::nur_selbst);
    EXPECT_EQ(f.wirk(1, 2, "start_boost", {zahl(1.0)}), U::nur_selbst);
}

TEST(Relais, HitsAreCreditedOnlyToTheSender) {
    Feld f;
    f.relais.pose_gemeldet(1, true, {}, 10.0);  // a rocket in flight
    EXPECT_EQ(f.wirk(1, 2, "take_hit", {autoref(1), wahr(true)}), U::ok);
    EXPECT_EQ(f.wirk(1, -1, "take_hit", {autoref(2), wahr(true)}), U::angreifer) << "credited to another player";
    EXPECT_EQ(f.wirk(1, -1, "take_hit", {autoref(0), wahr(true)}), U::angreifer) << "nobody's hit on another car";
    EXPECT_EQ(f.wirk(1, 1, "take_hit", {autoref(1), wahr(true)}), U::angreifer) << "a hit on itself by itself";
}

TEST(Relais, NoCauseNoEffectOnOthers) {
    Feld f;
    // Far away and nothing in flight: refused at once.
    EXPECT_EQ(f.wirk(1, 3, "take_hit", {autoref(1), wahr(false)}), U::ohne_ursache);
    EXPECT_EQ(f.wirk(1, 3, "slow_down", {zahl(2.0)}), U::ohne_ursache);
    // Near without a known cause: a couple pass (a point-blank rocket), a stream does not.
    int durch = 0;
    for (int i = 0; i < 10; ++i) durch += f.wirk(1, 2, "take_hit", {autoref(1), wahr(false)}, 10.0 + i * 0.1) == U::ok;
    EXPECT_LE(durch, 2);
    // With a projectile in flight even the far car can be hit.
    f.relais.pose_gemeldet(1, true, {}, 20.0);
    EXPECT_EQ(f.wirk(1, 3, "take_hit", {autoref(1), wahr(true)}, 20.5), U::ok);
    EXPECT_EQ(f.wirk(1, 3, "take_hit", {autoref(1), wahr(true)}, 23.0), U::ohne_ursache) << "the projectile is long gone";
}

TEST(Relais, ALaunchFromTheInventoryIsACause) {
    Feld f;
    Nachrichten::Inventar mit{{"rocket"}, {1}, 0}, ohne{};
    f.relais.pose_gemeldet(1, false, mit, 30.0);
    f.relais.pose_gemeldet(1, false, ohne, 30.1);
    EXPECT_EQ(f.wirk(1, 3, "take_hit", {autoref(1), wahr(true)}, 30.2), U::ok);
}

TEST(Relais, SpecialsAreTheOwnAndCauseEffectsNearby) {
    Feld f;
    EXPECT_FALSE(f.relais.spezial(1, "hupkonzert", "hupkonzert", Vec3(0), 40.0)) << "never handed out";
    f.relais.item_gegeben(1, "hupkonzert");
    EXPECT_FALSE(f.relais.spezial(1, "blitzer", "hupkonzert", Vec3(0), 40.0)) << "another car's special";
    EXPECT_FALSE(f.relais.spezial(1, "gibtsnicht", "gibtsnicht", Vec3(0), 40.0));
    EXPECT_TRUE(f.relais.spezial(1, "hupkonzert", "hupkonzert", Vec3(0), 40.0));
    EXPECT_EQ(f.wirk(1, 2, "push_away", {vek(Vec3(1, 0, 0)), zahl(16)}, 40.0), U::ok);
    EXPECT_EQ(f.wirk(1, 3, "push_away", {vek(Vec3(1, 0, 0)), zahl(16)}, 40.0), U::ohne_ursache) << "600 m away";
    int spaeter = 0;  // long over: only the small allowance for reports without a cause
    for (int i = 0; i < 6; ++i) spaeter += f.wirk(1, 2, "push_away", {vek(Vec3(1, 0, 0)), zahl(16)}, 60.0 + i) == U::ok;
    EXPECT_LE(spaeter, 3);
}

TEST(Relais, DroppedHazardsActWhereTheyLie) {
    Feld f;
    f.relais.item_gegeben(1, "oelspur");
    ASSERT_TRUE(f.relais.spezial(1, "oelspur", "oelspur", Vec3(600, 0, 5), 50.0));
    // Player 3 drives over the oil later, far from its owner.
    EXPECT_EQ(f.wirk(1, 3, "slip", {zahl(0.9)}, 55.0), U::ok);
    EXPECT_EQ(f.wirk(1, 3, "slip", {zahl(0.9)}, 70.0), U::ohne_ursache) << "the oil is gone after its life";
}

TEST(Relais, RatePerTargetAndPerSender) {
    Feld f;
    f.relais.pose_gemeldet(1, true, {}, 10.0);
    // Ten hits on one car in a second: a few pass, not ten.
    int durch = 0;
    for (int i = 0; i < 10; ++i) durch += f.wirk(1, 2, "take_hit", {autoref(1), wahr(true)}, 10.0 + i * 0.05) == U::ok;
    EXPECT_LE(durch, 3);
    // Water cannon every tick for a second: slowed and pushed all along.
    Feld w;
    w.relais.item_gegeben(1, "wasserwerfer");
    ASSERT_TRUE(w.relais.spezial(1, "wasserwerfer", "wasserwerfer", Vec3(0), 10.0));
    int nass = 0;
    for (int i = 0; i < 60; ++i) {
        const double t = 10.0 + i / 60.0;
        nass += w.wirk(1, 2, "put_out_flames", {}, t) == U::ok && w.wirk(1, 2, "slow_down", {zahl(0.4)}, t) == U::ok &&
                w.wirk(1, 2, "push_away", {vek(Vec3(0, 0, -1)), zahl(22.0 / 60.0)}, t) == U::ok;
    }
    EXPECT_EQ(nass, 60);
    // A flood of slow-downs is cut.
    int bremsen = 0;
    for (int i = 0; i < 60; ++i) bremsen += w.wirk(1, 2, "slow_down", {zahl(2.5)}, 12.0 + i / 600.0) == U::ok;
    EXPECT_LT(bremsen, 20);
}

TEST(Relais, TenForgedHitsDoNotWinAPointsBattle) {
    // A client forging hits next to an enemy with nothing of its own in flight.
    Feld f;
    int landed = 0;
    for (int i = 0; i < 100; ++i) landed += f.wirk(1, 2, "take_hit", {autoref(1), wahr(false)}, 10.0 + i * 0.5) == U::ok;
    EXPECT_LT(landed, 13) << "in 50 s of forging";
}

TEST(Relais, ExplosionsSpecialsAndHazardsChecked) {
    Feld f;
    Nachrichten::Knall k{Vec3(1, 2, 3), 99.0, {}};
    EXPECT_TRUE(f.relais.knall(1, k, 10.0));
    EXPECT_DOUBLE_EQ(k.staerke, Nachrichten::KNALL_MAX);
    Nachrichten::Knall weit{Vec3(1e9, 0, 0), 1.0, {}};
    EXPECT_FALSE(f.relais.knall(1, weit, 10.0));
    int knalle = 0;
    for (int i = 0; i < 100; ++i) {
        Nachrichten::Knall n{Vec3(0), 1.0, {}};
        knalle += f.relais.knall(2, n, 10.0);
    }
    EXPECT_LE(knalle, 10);
    EXPECT_TRUE(f.relais.hindernis_weg(1, {"heuballen", Vec3(0), {}}, 10.0));
    EXPECT_FALSE(f.relais.hindernis_weg(1, {"rocket", Vec3(0), {}}, 10.0));
    int weg = 0;
    for (int i = 0; i < 100; ++i) weg += f.relais.hindernis_weg(2, {"qualm", Vec3(0), {}}, 10.0);
    EXPECT_LE(weg, 8);
    f.relais.item_gegeben(1, "probierboxen");  // three boxes to drop
    int boxen = 0;
    for (int i = 0; i < 5; ++i) boxen += f.relais.spezial(1, "probierboxen", "probierboxen", Vec3(0), 10.0 + i * 2.0);
    EXPECT_EQ(boxen, 3);
}

TEST(Relais, ANewRaceForgetsEverything) {
    Feld f;
    f.relais.item_gegeben(1, "flames");
    f.relais.zuruecksetzen();
    EXPECT_EQ(f.wirk(1, 1, "give_flames", {}), U::ohne_item);
    EXPECT_EQ(f.wirk(1, 9, "take_hit", {autoref(0), wahr(false)}), U::form) << "no such car";
}
