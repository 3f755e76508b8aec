// Replacing the global allocator with malloc/free is what the counter needs; GCC sees a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#include "netz/kern/optionen.h"
#include "netz/kern/verbindung.h"
#include "netz/rennen_client_eigen.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Atomic because any thread may allocate, and initialised at compile time, so allocations made
// before main() are counted properly too.
std::atomic<long> g_anlagen{0};
}

// Counts every allocation of this test program, so the uplink's per-tick cost can be measured.
void* operator new(std::size_t n) {
    ++g_anlagen;
    // malloc(0) may return null, which would look like a lack of memory, so an empty request asks
    // for one byte.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// Memory from the operator new above comes from malloc and has to go back through free, so both
// forms of delete are replaced along with it.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using namespace Eigen;

TEST(RaumUhr, ClockAdvancesFromNewestSnapshotByTimeAndHalfAPing) {
    RaumUhr u;
    // Tick 600 is the oldest one accepted for a start at tick 900, since the limit lies 300 ticks
    // before the start.
    ASSERT_EQ(u.annehmen(600, 900, true, 10.0), RaumUhr::Annahme::ANGENOMMEN);
    // 0.5 s later, 80 ms ping (below the cap of 100 * 1.5 + 30): 600 + 30 + 2.4
    EXPECT_NEAR(u.server_tick_jetzt(10.5, 80.0), 632.4, 1e-9);
}

TEST(RaumUhr, PingCapBoundsALagSpike) {
    RaumUhr u;
    EXPECT_DOUBLE_EQ(u.ping_ms(50.0), 50.0);
    EXPECT_DOUBLE_EQ(u.ping_ms(900.0), 180.0);  // no lobby ping yet: 100 * 1.5 + 30
    u.lobby_ping(0.0);                          // no measurement yet: the old value stays
    EXPECT_DOUBLE_EQ(u.ping_lobby, 100.0);
    u.lobby_ping(40.0);
    EXPECT_DOUBLE_EQ(u.ping_ms(900.0), 90.0);
    ASSERT_EQ(u.annehmen(1000, 1000, true, 0.0), RaumUhr::Annahme::ANGENOMMEN);
    // Half of the capped 90 ms is 45 ms, or 2.7 ticks at 60 per second, hence the factor 0.03. No
    // time has passed since the snapshot, so nothing else is added.
    EXPECT_NEAR(u.server_tick_jetzt(0.0, 5000.0), 1000.0 + 90.0 * 0.03, 1e-9);
}

TEST(RaumUhr, IntakeRules) {
    struct Fall {
        int64_t tick;
        bool ort;
        RaumUhr::Annahme erwartet;
    };
    // One clock runs through all the cases, so their order matters: the second 700 is stale only
    // because the first was accepted.
    RaumUhr u;
    // start tick 1000: snapshots from 700 on belong to this race
    const Fall faelle[] = {
        {800, false, RaumUhr::Annahme::KEIN_ORT},         // no track or arena yet
        {699, true, RaumUhr::Annahme::FRUEHERES_RENNEN},  // before this race's countdown
        {700, true, RaumUhr::Annahme::ANGENOMMEN},
        {700, true, RaumUhr::Annahme::VERALTET},          // repeated
        {704, true, RaumUhr::Annahme::ANGENOMMEN},
        {702, true, RaumUhr::Annahme::VERALTET},          // out of order
        {706, true, RaumUhr::Annahme::ANGENOMMEN},
    };
    double t = 0.0;
    for (const Fall& f : faelle) {
        // The time moves on for refused snapshots as well, so a refusal that still touched
        // empfang_zeit would show up below.
        t += 0.1;
        int64_t vorher = u.neuester_tick;
        double empfang = u.empfang_zeit;
        EXPECT_EQ(u.annehmen(f.tick, 1000, f.ort, t), f.erwartet) << f.tick;
        if (f.erwartet == RaumUhr::Annahme::ANGENOMMEN) {
            EXPECT_EQ(u.neuester_tick, f.tick);
            EXPECT_DOUBLE_EQ(u.empfang_zeit, t);
        } else {
            // A refused snapshot must leave tick and receive time alone, because the estimate is
            // built on that pair.
            EXPECT_EQ(u.neuester_tick, vorher);
            EXPECT_DOUBLE_EQ(u.empfang_zeit, empfang);
        }
    }
}

TEST(Freigabe, ReleasedOnceTheClockReachesTheStartAndNotLockedAgainByAClockFallingBack) {
    Freigabe f;
    // The result means "locked". The clock stands at 899, one tick short of the start.
    EXPECT_TRUE(f.pruefen(false, "countdown", false, 899.0, 900));
    EXPECT_TRUE(f.pruefen(false, "rennen", false, 899.5, 900));  // "rennen" alone does not release
    EXPECT_FALSE(f.gerade_frei);
    EXPECT_FALSE(f.pruefen(false, "rennen", false, 900.0, 900));
    // gerade_frei is true only for the one call that releases the car and is false again on the
    // next.
    EXPECT_TRUE(f.gerade_frei);
    EXPECT_FALSE(f.pruefen(false, "rennen", false, 897.0, 900));  // estimate moved back
    EXPECT_FALSE(f.gerade_frei);
    // Being finished, the result phase and being out lock the car even though the start has
    // already released it.
    EXPECT_TRUE(f.pruefen(true, "rennen", false, 1500.0, 900));  // finished
    EXPECT_TRUE(f.pruefen(false, "ergebnis", false, 1500.0, 900));
    EXPECT_TRUE(f.pruefen(false, "rennen", true, 1500.0, 900));  // out of the battle
    // Forgets the release; otherwise the next race, starting at 1300, would be open at tick 1200.
    f.zuruecksetzen();
    EXPECT_TRUE(f.pruefen(false, "countdown", false, 1200.0, 1300));
}

TEST(Eingaben, LargestMagnitudeWinsEarlierDeviceOnATieButtonsOfAll) {
    GeraeteEingabe tastatur{0.5, -1.0, true, false, false, false, false};
    GeraeteEingabe pad{-0.5, 0.3, false, false, true, true, true};
    // For steering, 1.0 beats 0.3 in magnitude and keeps its sign. Drift comes from the keyboard
    // alone and the other three flags from the pad, so the buttons are joined, not chosen by
    // device.
    Nachrichten::Eingabe e = eingaben_vereinen({tastatur, pad});
    EXPECT_DOUBLE_EQ(e.gas, 0.5);  // equal magnitude: the earlier device
    EXPECT_DOUBLE_EQ(e.lenkung, -1.0);
    EXPECT_EQ(e.flags, Nachrichten::FLAG_DRIFT | Nachrichten::FLAG_FEUER | Nachrichten::FLAG_RUECKWAERTS |
                           Nachrichten::FLAG_WECHSEL);
    GeraeteEingabe nur_zielen{0, 0, false, false, false, true, false};
    EXPECT_EQ(eingaben_vereinen({nur_zielen}).flags, 0);  // aiming back counts only with fire
}

TEST(Testfahrer, PedalsAndButtons) {
    EXPECT_DOUBLE_EQ(testfahrer_pedale(0.5, false).gas, 1.0);
    // Without the second argument the gas is cut somewhere between 0.5 and 0.7; with it, 0.7 still
    // gives full gas.
    EXPECT_DOUBLE_EQ(testfahrer_pedale(0.7, false).gas, 0.4);
    EXPECT_DOUBLE_EQ(testfahrer_pedale(0.7, true).gas, 1.0);
    EXPECT_DOUBLE_EQ(testfahrer_pedale(-0.9, true).gas, 0.5);
    EXPECT_DOUBLE_EQ(testfahrer_pedale(0.2, false).lenkung, 0.5);
    // Steering grows with the first argument, 0.2 giving 0.5, and is limited to the range from -1
    // to 1.
    EXPECT_DOUBLE_EQ(testfahrer_pedale(-2.0, false).lenkung, -1.0);
    EXPECT_EQ(testfahrer_flags(121, false, true, true), Nachrichten::FLAG_DRIFT | Nachrichten::FLAG_FEUER);
    // Ticks 29 and 30 pin the end of the drift phase, and the drift at tick 121 above shows that
    // it comes back later.
    EXPECT_EQ(testfahrer_flags(29, false, true, true), Nachrichten::FLAG_DRIFT);
    EXPECT_EQ(testfahrer_flags(30, false, true, true), 0);
    EXPECT_EQ(testfahrer_flags(2, false, false, false), 0);
    EXPECT_EQ(testfahrer_flags(4, true, false, false), Nachrichten::FLAG_FEUER);
}

TEST(Uplink, FirstMessageCarriesOneInputThenTheLastFiveWithConsecutiveNumbers) {
    Uplink u;
    // Seven ticks go past the window of five: the message of tick 7 carries inputs 3 to 7.
    for (int tick = 1; tick <= 7; ++tick) {
        EXPECT_EQ(u.weiterzaehlen(), tick);
        // Set before the message is built, because nachricht() packs the pose as it stands.
        u.pose().position = Vec3(tick, 0, 0);
        VariantArray m = u.nachricht(1.0, 0.0, 0);
        std::optional<Nachrichten::Ein> ein = Nachrichten::lies_ein(m);
        ASSERT_TRUE(ein) << tick;
        EXPECT_EQ(ein->pose.sequenz, tick);
        ASSERT_EQ(ein->eingaben.size(), size_t(std::min(tick, 5)));
        EXPECT_EQ(ein->eingaben.back().sequenz, tick);
        for (size_t i = 1; i < ein->eingaben.size(); ++i)
            EXPECT_EQ(ein->eingaben[i].sequenz, ein->eingaben[i - 1].sequenz + 1);
    }
    // Restarts the numbering and drops the remembered inputs, so the next message carries a single
    // one again.
    u.zuruecksetzen();
    EXPECT_EQ(u.weiterzaehlen(), 1);
    EXPECT_EQ(Nachrichten::lies_ein(u.nachricht(0, 0, 0))->eingaben.size(), 1u);
}

TEST(Uplink, ATickAllocatesNothingBeyondItsMessage) {
    Uplink u;
    // A filled inventory makes a needless copy of the pose show up as extra allocations.
    u.pose().inventar.items = {"rocket"};
    u.pose().inventar.nutzungen = {2};
    // Ten rounds fill the window of five inputs and let the uplink's buffers reach their final
    // size before anything is measured.
    for (int i = 0; i < 10; ++i) {
        u.weiterzaehlen();
        u.nachricht(0.5, 0.1, 1);
    }
    u.weiterzaehlen();
    // The message alone, built from a copy of the same state.
    Nachrichten::Ein gleich;
    gleich.eingaben = u.gesendet();
    // Repeats by hand what nachricht() does to its window: the oldest input leaves and the current
    // one joins, so five remain.
    gleich.eingaben.erase(gleich.eingaben.begin());
    gleich.eingaben.push_back({u.seq(), 0.5, 0.1, 1});
    gleich.pose = u.pose();
    // The counter covers the whole program, so nothing but the measured call may stand between its
    // two readings.
    long vorher = g_anlagen;
    VariantArray nur = Nachrichten::ein(gleich);
    long nachricht = g_anlagen - vorher;
    vorher = g_anlagen;
    VariantArray m = u.nachricht(0.5, 0.1, 1);
    long tick = g_anlagen - vorher;
    EXPECT_EQ(tick, nachricht);
    // The two counts can only be compared if both calls built the same message.
    EXPECT_EQ(m, nur);
}

TEST(Netzsimulation, OptionsSetDelayAndLossClamped) {
    Verbindung v;
    Eigen::netzsimulation_einstellen(v, Optionen::aus_argumenten({"--verzoegerung=200", "--verlust=5"}));
    EXPECT_EQ(v.verzoegerung_ms, 200);
    EXPECT_DOUBLE_EQ(v.verlust_prozent, 5.0);
    Eigen::netzsimulation_einstellen(v, Optionen::aus_argumenten({"--verzoegerung=-50", "--verlust=250"}));
    EXPECT_EQ(v.verzoegerung_ms, 0);
    EXPECT_DOUBLE_EQ(v.verlust_prozent, 100.0);
    // The connection still holds 100 % loss from the step before, so this shows that a missing
    // option sets the value back to 0.
    Eigen::netzsimulation_einstellen(v, Optionen::aus_argumenten({}));
    EXPECT_EQ(v.verzoegerung_ms, 0);
    EXPECT_DOUBLE_EQ(v.verlust_prozent, 0.0);
}
