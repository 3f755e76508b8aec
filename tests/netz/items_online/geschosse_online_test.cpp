// Projectiles online: the snapshot ids, the server's registry and its clean-up, and the client's
// mirrors following the snapshots and vanishing with their objects.
#include "netz/geschosse_online.h"

#include "engine/scene/scene_tree.h"
#include "items/rocket.h"

#include <gtest/gtest.h>

namespace {

struct Welt {
    SceneTree tree;
    Node3D* welt = nullptr;
    Welt() { welt = tree.get_root()->create_child<Node3D>("Welt"); }
    void frame() { tree.end_of_frame(); }
};

Nachrichten::Objekt objekt(int id, const std::string& art, Vec3 ort, int besitzer = 0) {
    return {id, art, ort, Quat(1, 0, 0, 0), besitzer};
}

}  // namespace

TEST(GeschosseOnline, PlayerNumbersBecomeNegativeIds) {
    EXPECT_EQ(GeschosseOnline::objekt_id(1, 0), -101);
    EXPECT_EQ(GeschosseOnline::objekt_id(1, 99), -200);
    EXPECT_EQ(GeschosseOnline::objekt_id(2, 0), -201);
    EXPECT_EQ(GeschosseOnline::objekt_id(7, 99), -(7 * 100 + 100));
    EXPECT_EQ(GeschosseOnline::objekt_id(7, 100), -(7 * 100 + 1)) << "numbers wrap at 100";
    EXPECT_EQ(GeschosseOnline::objekt_id(7, 101), -(7 * 100 + 2));
    EXPECT_EQ(GeschosseOnline::naechste_nummer(99), 0);
    EXPECT_EQ(GeschosseOnline::naechste_nummer(0), 1);
    EXPECT_FALSE(GeschosseOnline::spiegel_bauen("kanone"));
}

TEST(GeschossRegister, ServerAndPlayerProjectilesInTheSnapshot) {
    Welt w;
    GeschossRegister reg;
    Node3D* rakete = w.welt->create_child<Node3D>("Rakete");
    rakete->set_global_position(Vec3(1, 2, 3));
    Node3D* bombe = w.welt->create_child<Node3D>("Bombe");
    EXPECT_EQ(reg.anmelden(rakete, "rocket"), 1);
    EXPECT_EQ(reg.anmelden(bombe, "bomb"), 2);
    std::vector<Nachrichten::Projektil> viele;
    for (int i = 0; i < 13; ++i) viele.push_back({i, "rocket", Vec3(i, 0, 0), Quat(1, 0, 0, 0)});
    auto z = reg.zustand({{3, viele}});
    ASSERT_EQ(z.size(), 2u + 12u) << "12 of a player's 13 projectiles";
    EXPECT_EQ(z[0].id, 1);
    EXPECT_EQ(z[0].position, Vec3(1, 2, 3));
    EXPECT_EQ(z[0].besitzer, 0);
    EXPECT_EQ(z[2].id, -301);
    EXPECT_EQ(z[2].besitzer, 3);
    // A projectile that is gone leaves the list; ids are never given twice.
    bombe->queue_free();
    w.frame();
    EXPECT_EQ(reg.zustand({}).size(), 1u);
    Node3D* drohne = w.welt->create_child<Node3D>("Drohne");
    EXPECT_EQ(reg.anmelden(drohne, "drone"), 3);
    reg.aufraeumen();
    w.frame();
    EXPECT_EQ(w.welt->get_child_count(), 0);
    EXPECT_EQ(reg.anzahl(), 0u);
    EXPECT_EQ(reg.naechstes(), 4);
}

TEST(SpiegelTabelle, MirrorsFollowTheSnapshotsAndVanishWithTheirObjects) {
    Welt w;
    SpiegelTabelle s;
    int starts = 0;
    s.rakete_gesehen = [&](const Vec3&) { ++starts; };
    const std::vector<Nachrichten::Objekt> a = {objekt(1, "rocket", Vec3(0, 0, 0)), objekt(-201, "bomb", Vec3(5, 0, 0), 2),
                                                objekt(-101, "rocket", Vec3(9, 0, 0), 1), objekt(4, "kanone", Vec3(0))};
    const std::vector<Nachrichten::Objekt> b = {objekt(1, "rocket", Vec3(0, 0, -10)), objekt(-201, "bomb", Vec3(5, 0, 0), 2)};
    // Own id 1: the own rocket is the real one; the unknown kind makes no mirror.
    s.bewegen({100, &a}, {110, &b}, 105.0, 0.0, 1, w.welt);
    EXPECT_EQ(s.anzahl(), 2u);
    EXPECT_EQ(starts, 1);
    ASSERT_TRUE(s.spiegel(1));
    EXPECT_NEAR(s.spiegel(1)->get_global_position().z, -5.0, 1e-9) << "half way";
    EXPECT_TRUE(dynamic_cast<Rocket*>(s.spiegel(1)));
    EXPECT_FALSE(s.spiegel(-101));
    // Carried forward by the lead: 10 m in 10 ticks is 60 m/s.
    s.bewegen({100, &a}, {110, &b}, 105.0, 0.1, 1, w.welt);
    EXPECT_NEAR(s.spiegel(1)->get_global_position().z, -11.0, 1e-9);
    // Without a next record no lead and no interpolation.
    s.bewegen({110, &b}, {0, nullptr}, 115.0, 0.1, 1, w.welt);
    EXPECT_NEAR(s.spiegel(1)->get_global_position().z, -10.0, 1e-9);
    EXPECT_EQ(starts, 1) << "no second launch sound";
    // A record without an object list moves nothing and frees nothing.
    s.bewegen({120, nullptr}, {0, nullptr}, 120.0, 0.0, 1, w.welt);
    EXPECT_EQ(s.anzahl(), 2u);
    // The rocket leaves the record: its mirror goes at once.
    const std::vector<Nachrichten::Objekt> c = {objekt(-201, "bomb", Vec3(5, 0, 0), 2)};
    s.bewegen({130, &c}, {0, nullptr}, 130.0, 0.0, 1, w.welt);
    w.frame();
    EXPECT_EQ(s.anzahl(), 1u);
    EXPECT_EQ(w.welt->get_child_count(), 1);
    s.leeren();
    w.frame();
    EXPECT_EQ(w.welt->get_child_count(), 0);
}
