// The client's item side: effects reported and applied, refused boxes coming back, explosions
// reported only when they are the own, hazards removed by report, and the teardown.
#include "netz/items_klient.h"

#include "behaviour_world.h"
#include "engine/ui/control.h"
#include "items/item_bar.h"
#include "items/item_row.h"
#include "items/rocket.h"
#include "items/special_hazard.h"
#include "vehicle/arcade_car.h"
#include "vehicle/explosion.h"

#include <gtest/gtest.h>

namespace {

// Both cars are real and the client under test is participant 2, with kopie standing for
// participant -1. Messages land in gesendet instead of on a network, and the clock reads zeit, so
// a test moves time by assigning to it. The lambdas hold this, so a Klient must not be copied or
// moved once built.
struct Klient {
    BehaviourWorld world;
    Node3D* welt = nullptr;
    ArcadeCar* mein = nullptr;
    ArcadeCar* kopie = nullptr;
    ItemsKlient k;
    std::vector<VariantArray> gesendet;
    double zeit = 0.0;
    Klient() {
        welt = world.tree.get_root()->create_child<Node3D>("Welt");
        mein = world.add_free_car();
        kopie = world.add_free_car("racecar", Vec3(10, 0, 0));
        // The world runs before senden is set and the cars are connected, so nothing from this
        // phase can end up in gesendet.
        world.seconds(0.2);
        k.eigene_id = 2;
        k.phase = "rennen";
        k.welt = welt;
        k.eigenes_auto = mein;
        k.fremde = {{-1, NodeRef<ArcadeCar>(kopie)}};
        k.senden = [this](const VariantArray& n, bool) { gesendet.push_back(n); };
        k.uhr = [this] { return zeit; };
        k.auto_verbinden(mein, 2);
        k.auto_verbinden(kopie, -1);
    }
    std::vector<std::string> tags() const {
        std::vector<std::string> t;
        for (const VariantArray& n : gesendet) t.push_back(Nachrichten::tag(n));
        return t;
    }
};

}  // namespace

TEST(ItemsKlient, OwnEffectsAreReportedWithCarReferences) {
    Klient c;
    c.kopie->take_hit(c.mein, true);  // the own rocket hit the bot's copy
    ASSERT_EQ(c.gesendet.size(), 1u);
    auto w = Nachrichten::lies_wirk(c.gesendet[0]);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->ziel, -1);
    EXPECT_EQ(w->methode, "take_hit");
    ASSERT_EQ(w->argumente.size(), 2u);
    EXPECT_TRUE(w->argumente[0].ist_auto);
    EXPECT_EQ(w->argumente[0].auto_id, 2);
    // gesendet is not cleared, so the count must stay at the one message from the hit above.
    c.k.phase = "ergebnis";
    c.mein->slip(0.5);
    EXPECT_EQ(c.gesendet.size(), 1u) << "nothing outside the race";
}

TEST(ItemsKlient, RelayedEffectsApplyOnceAndItemsOnlyToTheOwnCar) {
    Klient c;
    // The braces read target, method, arguments and origin. An argument is {is a car, car id,
    // plain value}, so {true, -1, {}} further down names the car -1 as the attacker.
    c.k.wirkung({-1, "give_item", {{false, 0, Variant("rocket")}}, 0});
    EXPECT_TRUE(c.kopie->inventory().items.empty()) << "copies carry no inventory";
    c.k.wirkung({2, "give_item", {{false, 0, Variant("rocket")}}, 0});
    EXPECT_EQ(c.mein->inventory().items.size(), 1u);
    c.k.wirkung({2, "take_hit", {{true, -1, {}}, {false, 0, Variant(false)}}, 0});
    EXPECT_TRUE(c.mein->is_spinning());
    c.k.wirkung({7, "give_shield", {}, 0});  // a car this client does not hold
    // The effects ran on cars that auto_verbinden has connected for reporting. Without a guard
    // around them each relayed effect would go back to the server as a new report.
    EXPECT_TRUE(c.gesendet.empty()) << "relayed effects are never reported again";
}

TEST(ItemsKlient, ARefusedBoxShowsAgain) {
    Klient c;
    auto* reihe = c.welt->create_child<ItemRow>();
    reihe->passive = true;
    reihe->setup(Transform3D(Basis(1.0), Vec3(0, 0, -40)), 3);
    c.k.reihen = {reihe};
    // The trap flag is passed through unchanged, so that hiding the box does not also change its
    // kind.
    reihe->set_box(1, false, reihe->is_trap(1));  // the own car touched it
    // The arguments are box, trap flag and row, while the server's message below starts with row
    // and then box. The wait begins at zeit 0.0: 1.0 is still too early, 1.6 is past the limit.
    c.k.kapsel_beruehrt(1, reihe->is_trap(1), 0);
    ASSERT_FALSE(c.gesendet.empty());
    EXPECT_EQ(Nachrichten::tag(c.gesendet.back()), "kapsel_hol");
    c.zeit = 1.0;
    c.k.takt();
    EXPECT_FALSE(reihe->is_shown(1));
    c.zeit = 1.6;
    c.k.takt();
    EXPECT_TRUE(reihe->is_shown(1)) << "the server never answered";
    // Taken for us: the server's word holds.
    reihe->set_box(2, false, reihe->is_trap(2));
    c.k.kapsel_beruehrt(2, reihe->is_trap(2), 0);
    c.k.kapsel({0, 2, {false, false}});
    c.zeit = 5.0;
    c.k.takt();
    EXPECT_FALSE(reihe->is_shown(2));
    // Box states for another number of rows are kept but not applied.
    Nachrichten::KapselReihe leer{};
    for (auto& b : leer) b.sichtbar = false;
    // Two row states meet one row here, so nothing may be hidden. Box 0 is the witness because no
    // step above touched it.
    c.k.kapseln({leer, leer});
    EXPECT_TRUE(reihe->is_shown(0));
    c.k.kapseln({leer});
    EXPECT_FALSE(reihe->is_shown(0));
}

TEST(ItemsKlient, OnlyOwnExplosionsAreReported) {
    Klient c;
    c.k.knall(Vec3(1, 0, 1), 2.0);  // from another machine
    auto* eigene = c.welt->add_child(std::make_unique<Explosion>());
    eigene->intensity = 1.5;
    eigene->set_global_position(Vec3(3, 0, 0));
    // Every child of welt is offered, so a blast that the relayed knall put there takes the same
    // path as the own one and still must not be reported.
    for (Node* n : c.welt->get_children()) c.k.welt_kind_dazu(n);
    c.k.frame_ende();
    ASSERT_EQ(c.gesendet.size(), 1u);
    auto k = Nachrichten::lies_knall(c.gesendet[0]);
    ASSERT_TRUE(k);
    EXPECT_EQ(k->position, Vec3(3, 0, 0));
    EXPECT_DOUBLE_EQ(k->staerke, 1.5);
}

TEST(ItemsKlient, AReportedRemovalTakesTheNearerHazard) {
    Klient c;
    auto neu = [&](const Vec3& wo) {
        auto* h = c.welt->create_child<SpecialHazard>();
        h->kind = "oelspur";
        h->set_global_position(wo);
        return h;
    };
    // The farther hazard is created first, so simply taking the first match of the right kind
    // would fail the test.
    SpecialHazard* weit = neu(Vec3(0, 0, 4));
    SpecialHazard* nah = neu(Vec3(0, 0, 1));
    c.k.hindernis_weg("oelspur", Vec3(0, 0, 0));
    EXPECT_TRUE(nah->is_queued_for_deletion());
    EXPECT_FALSE(weit->is_queued_for_deletion());
    c.k.hindernis_weg("qualm", Vec3(0, 0, 4));
    // The remaining oil lies at z 4, so this report is 16 m off. The one before it hits the exact
    // spot but names another kind.
    c.k.hindernis_weg("oelspur", Vec3(0, 0, 20));
    EXPECT_FALSE(weit->is_queued_for_deletion()) << "another kind, or more than 6 m away";
    EXPECT_FALSE(c.k.ausbruch(Variant(int64_t(5)))) << "no crater here";
}

TEST(ItemsKlient, OwnRocketGoesUpInThePoseAndTheTeardownClearsAll) {
    Klient c;
    c.k.rakete_los();
    auto z = c.k.geschosse_zustand();
    ASSERT_EQ(z.size(), 1u);
    EXPECT_EQ(z[0].nummer, 1);
    EXPECT_EQ(z[0].art, "rocket");
    c.k.abbauen();
    // Nodes queued for deletion stay in the tree until the frame ends, so one step has to pass
    // before the children are counted.
    c.world.step();
    EXPECT_TRUE(c.k.geschosse_zustand().empty());
    EXPECT_TRUE(c.welt->get_children_as<Rocket>().empty());
}

TEST(ItemsKlient, TheItemBarStandsOnTheHudUntilTheTeardown) {
    Klient c;
    auto* hud = c.world.tree.get_root()->create_child<Control>("HUD");
    c.k.item_leiste_bauen(hud);
    ASSERT_TRUE(c.k.item_leiste());
    EXPECT_TRUE(dynamic_cast<ItemBar*>(c.k.item_leiste()));
    c.k.item_leiste_bauen(hud);  // a new bar replaces the old one
    // Without this step the replaced bar could still be counted beside the new one.
    c.world.step();
    EXPECT_EQ(hud->get_children_as<ItemBar>().size(), 1u);
    c.k.abbauen();
    c.world.step();
    EXPECT_FALSE(c.k.item_leiste());
    EXPECT_TRUE(hud->get_children_as<ItemBar>().empty());
}
