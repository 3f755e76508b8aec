// The server's item draw and the client's wait for the server's word on a touched box.
#include "netz/kisten_online.h"

#include "items/item_odds.h"

#include <gtest/gtest.h>

TEST(KistenOnline, PlaceGapAndLeadFromTheField) {
    // The list holds the progress of the whole field, the second value the car's own. Only 600 is
    // ahead of 300, so the place is 2. The gap to 600 and the lead over 0 are both 300 and come
    // out as 10.0; the tied car does not make the lead zero.
    const KistenOnline::Platz p = KistenOnline::platz_im_feld({300.0, 600.0, 300.0, 0.0}, 300.0);
    EXPECT_EQ(p.platz, 2) << "ties take the place of the first car with equal progress";
    EXPECT_EQ(p.anzahl, 4);
    EXPECT_DOUBLE_EQ(p.abstand, 10.0);
    EXPECT_DOUBLE_EQ(p.vorsprung, 10.0);
    const KistenOnline::Platz allein = KistenOnline::platz_im_feld({}, 120.0);
    EXPECT_EQ(allein.platz, 1);
    EXPECT_DOUBLE_EQ(allein.abstand, 0.0);
    EXPECT_DOUBLE_EQ(allein.vorsprung, 0.0);
    // The NAN entry is dropped, which leaves one car, and an infinite own progress must still give
    // a finite gap.
    const KistenOnline::Platz kaputt = KistenOnline::platz_im_feld({NAN, 50.0}, INFINITY);
    EXPECT_EQ(kaputt.anzahl, 1);
    EXPECT_TRUE(std::isfinite(kaputt.abstand));
}

TEST(KistenOnline, DroneFreeOnlyAfterItsPause) {
    // The pause is taken from ItemOdds with the same last two arguments as the calls below, so the
    // checks one second either side of it survive a change of tuning.
    const double pause = ItemOdds::drone_pause(0.0, 1);
    EXPECT_TRUE(KistenOnline::drohne_frei(false, INFINITY, 0.0, 1)) << "the room's first drone";
    EXPECT_FALSE(KistenOnline::drohne_frei(false, pause - 1.0, 0.0, 1));
    EXPECT_TRUE(KistenOnline::drohne_frei(false, pause + 1.0, 0.0, 1));
    EXPECT_FALSE(KistenOnline::drohne_frei(true, INFINITY, 0.0, 1)) << "one alive";
}

TEST(KistenOnline, DrawsUseTheSpecialsTableAndNeverAMissingRow) {
    const ItemWeights arena = KistenOnline::battle_gewichte("hupkonzert", "");
    EXPECT_DOUBLE_EQ(arena.get("rocket"), 1.3);
    EXPECT_DOUBLE_EQ(arena.get("flames"), 0.8);
    EXPECT_GT(arena.get("hupkonzert"), 0.0);
    EXPECT_FALSE(KistenOnline::battle_gewichte("turbo", "").has("turbo")) << "barred from battles";
    for (const std::string spezial : {"", "gibtsnicht"}) {
        // Four rows are the plain arena table, so an unknown special adds none.
        EXPECT_EQ(KistenOnline::battle_gewichte(spezial, "").size(), 4u);
        const ItemWeights w = KistenOnline::renn_gewichte(spezial, "", KistenOnline::Platz{3, 6, 4.0, 1.0}, true, 1);
        EXPECT_FALSE(w.has(spezial));
        EXPECT_FALSE(w.empty());
    }
    const ItemWeights mit = KistenOnline::renn_gewichte("blitzer", "", KistenOnline::Platz{6, 6, 20.0, 1.0}, false, 1);
    EXPECT_GT(mit.get("blitzer"), 0.0);
    EXPECT_DOUBLE_EQ(mit.get("drohne"), 0.0) << "no drone while none is free";
}

TEST(KistenOnline, ParcelServiceDrawsTwiceNowAndThen) {
    // The fixed seed makes every run the same. Both draws in the loop share this generator, so
    // adding or reordering draws changes the count; the bounds of 100 and 220 in 400 leave room
    // for that.
    Rng rng(7);
    const ItemWeights w = KistenOnline::arena_gewichte();
    int zwei = 0;
    for (int i = 0; i < 400; ++i) {
        const auto einer = KistenOnline::ziehen(w, "", rng);
        ASSERT_EQ(einer.size(), 1u);
        zwei += KistenOnline::ziehen(w, "paketdienst", rng).size() == 2;
    }
    EXPECT_GT(zwei, 100);
    EXPECT_LT(zwei, 220);
    EXPECT_TRUE(KistenOnline::ziehen(ItemWeights{}, "paketdienst", rng).empty()) << "an empty draw gives nothing";
}

TEST(KapselWache, ARefusedBoxShowsAgainAfterAWhile) {
    KapselWache w;
    // The arguments are row, box, trap flag and time. This box has waited 1.0 s at 11.0, which is
    // too short, and 1.6 s at 11.6, which is enough.
    w.beruehrt(2, 4, true, 10.0);
    w.beruehrt(0, 1, false, 10.2);
    EXPECT_TRUE(w.faellig(11.0).empty());
    w.gehoert(0, 1);  // the server took box 1 of row 0 for us
    const auto zurueck = w.faellig(11.6);
    ASSERT_EQ(zurueck.size(), 1u);
    EXPECT_EQ(zurueck[0].reihe, 2);
    EXPECT_EQ(zurueck[0].box, 4);
    // The trap flag comes back with the box, so the caller can show it again as the same kind.
    EXPECT_TRUE(zurueck[0].falle);
    EXPECT_TRUE(w.faellig(20.0).empty()) << "handed out once";
    w.beruehrt(1, 1, false, 30.0);
    w.alle_gehoert();
    EXPECT_FALSE(w.wartet());
}
