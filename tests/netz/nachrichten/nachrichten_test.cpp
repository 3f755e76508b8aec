/*
 * Checks the builders and readers of the game's network messages, each message being a list with
 * its tag first. Round trips send a built message through the real datagram bytes and compare what
 * the reader returns. Other tests damage single elements to fix which faults drop a message, which
 * are replaced by defaults and which cost just one entry. The last test runs a SnapSender against
 * a SnapEmpfang: the receiver confirms a tick, and the sender then sends differences against that
 * snapshot. The helpers at the top supply valid samples, which the damaged cases depend on.
 */
#include "netz/nachrichten.h"

#include "core/game/game.h"
#include "core/roster/vehicles.h"
#include "engine/net/wire_codec.h"
#include "netz/kern/protokoll.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace N = Nachrichten;

namespace {

// A message as the other end receives it: through the datagram bytes and back.
VariantArray reise(const VariantArray& n) {
    // A message that can't be encoded shows up as an empty byte list. The failure is recorded here
    // with the message's text, and the caller's own checks then run on whatever decoding yields.
    std::vector<uint8_t> bytes = Protokoll::kodieren(n);
    EXPECT_FALSE(bytes.empty()) << Variant(n).to_text();
    return Protokoll::dekodieren(bytes);
}

// Unlocks as they travel in the ready message and in the room state. The room state reader insists
// on a dictionary here and drops the message if it finds a list.
Dictionary freischaltungen() {
    Dictionary d;
    d.set("welten", VariantArray{true, true, false, false});
    d.set("tuning", 2);
    d.set("profi", false);
    d.set("sonder", true);
    d.set("zweite", false);
    d.set("gold", false);
    d.set("fahrzeuge", VariantArray{"racecar"});
    return d;
}

// A valid input message with each part of the pose filled. The table of malformed messages changes
// one element of it at a time, so an invalid value here would make those cases fail for the wrong
// reason.
N::Ein ein_beispiel() {
    N::Ein e;
    e.eingaben = {{7, 1.0, -0.5, N::FLAG_DRIFT}, {8, 0.5, 0.25, N::FLAG_FEUER | N::FLAG_RUECKWAERTS}};
    e.pose.sequenz = 8;
    e.pose.position = Vec3(10, 1, -3);
    e.pose.geschwindigkeit = Vec3(0, 0, 20);
    e.pose.drehung = Quat(1, 0, 0, 0);
    e.pose.blick = {0.3, 1.0, -1.0};
    e.pose.ping = 42.5;
    // Items and uses run in parallel, so both lists need the same length: rocket goes with 1 and
    // turbo5 with 2.
    e.pose.inventar = {{"rocket", "turbo5"}, {1, 2}, 1};
    e.pose.projektile = {{3, "rocket", Vec3(1, 2, 3), Quat(1, 0, 0, 0)}};
    e.pose.start_tick = 1200;
    return e;
}

// A car entry that reads without fault. The sign of the id decides about the inventory, so using
// -3 and 2 together covers an entry without one and an entry with one.
N::AutoEintrag auto_beispiel(int id) {
    N::AutoEintrag a;
    a.id = id;
    a.startplatz = 2;
    a.position = Vec3(1, 2, 3);
    a.geschwindigkeit = Vec3(0, 0, 5);
    a.drehung = Quat(1, 0, 0, 0);
    a.runden = 1;
    a.platz = 3;
    a.steuerung = {1.0, 0.2, 0.0, 30.0, 1.5, 12.0, 0.7};
    if (id > 0) a.inventar = N::Inventar{{"bomb"}, {1}, 0};
    return a;
}

// Works on its own copy, so the caller's message stays intact for the next case. An index past the
// end changes nothing and raises no error, which would leave a damaged case undamaged.
VariantArray mit(VariantArray n, size_t i, Variant wert) {
    if (i < n.size()) n[i] = std::move(wert);
    return n;
}
// Replaces element j of the nested list at element i.
VariantArray innen(VariantArray n, size_t i, size_t j, Variant wert) {
    // The nested list is copied out, changed and put back. Unlike mit, nothing is checked: i must
    // name a list and j must lie inside it.
    VariantArray inner = n[i].as_array();
    inner[j] = std::move(wert);
    n[i] = inner;
    return n;
}
// The message must not be empty, as pop_back on an empty list is undefined.
VariantArray kuerzer(VariantArray n) {
    n.pop_back();
    return n;
}

}  // namespace

TEST(RaumNachrichten, EveryBuilderIsReadBackUnchanged) {
    EXPECT_EQ(N::tag(reise(N::start())), "start");
    EXPECT_TRUE(N::lies_start(reise(N::start())));
    EXPECT_TRUE(N::lies_weiter(reise(N::weiter())));
    EXPECT_TRUE(N::lies_rausgefallen(reise(N::rausgefallen())));
    // A reader must refuse a message that is well formed but carries another tag; these signals
    // differ in nothing else.
    EXPECT_FALSE(N::lies_start(N::weiter()));

    auto b = N::lies_bereit(reise(N::bereit(freischaltungen())));
    // Stops the test before the nested optional is dereferenced, which would be undefined if
    // either level were empty.
    ASSERT_TRUE(b && b->freischaltungen);
    EXPECT_EQ(b->freischaltungen->get("tuning", 0), Variant(2));

    N::Wahl w{"police", "probierboxen", {"motor", "getriebe"}, "zweite"};
    auto w2 = N::lies_wahl(reise(N::wahl(w)));
    ASSERT_TRUE(w2);
    EXPECT_EQ(w2->fahrzeug, "police");
    EXPECT_EQ(w2->spezial, "probierboxen");
    EXPECT_EQ(w2->tuning, w.tuning);
    EXPECT_EQ(w2->lack, "zweite");

    N::Einstellungen e;
    e.strecke = 5;
    e.rueckwaerts = true;
    e.gegner = 3;
    e.staerke = 2;
    e.art = "gp";
    e.welt = 2;
    e.waffen = true;
    e.arena = 1;
    e.battle_art = "points";
    e.teams = true;
    VariantArray en = N::einstellungen(e);
    // The tag plus ten settings. The reader also takes shorter lists, so a builder that dropped
    // trailing fields would go unnoticed in some of the checks below.
    EXPECT_EQ(en.size(), 11u);
    auto e2 = N::lies_einstellungen(reise(en));
    ASSERT_TRUE(e2);
    EXPECT_EQ(e2->strecke, 5);
    EXPECT_TRUE(e2->rueckwaerts);
    EXPECT_EQ(e2->gegner, 3);
    EXPECT_EQ(e2->staerke, 2);
    EXPECT_EQ(e2->art, "gp");
    EXPECT_EQ(e2->welt, 2);
    EXPECT_TRUE(e2->waffen);
    EXPECT_EQ(e2->arena, 1);
    EXPECT_EQ(e2->battle_art, "points");
    EXPECT_TRUE(e2->teams);

    auto ein = N::lies_ein(reise(N::ein(ein_beispiel())));
    ASSERT_TRUE(ein);
    ASSERT_EQ(ein->eingaben.size(), 2u);
    // Both bits must survive together, which a reader that kept one flag per input would fail.
    EXPECT_EQ(ein->eingaben[1].flags, N::FLAG_FEUER | N::FLAG_RUECKWAERTS);
    EXPECT_DOUBLE_EQ(ein->eingaben[0].lenkung, -0.5);
    EXPECT_EQ(ein->pose.start_tick, 1200);
    EXPECT_EQ(ein->pose.inventar.items, (std::vector<std::string>{"rocket", "turbo5"}));
    ASSERT_EQ(ein->pose.projektile.size(), 1u);
    EXPECT_EQ(ein->pose.projektile[0].nummer, 3);
    EXPECT_NEAR(ein->pose.position.z, -3.0, 1e-6);

    // The first argument refers to car 4, the second is a plain truth value. On the wire a car
    // reference is a small list, "auto" followed by the id, so other lists are refused as
    // arguments.
    N::Wirk wk{-2, "take_hit", {{true, 4, {}}, {false, 0, true}}};
    auto wk2 = N::lies_wirk(reise(N::wirk(wk)));
    ASSERT_TRUE(wk2);
    EXPECT_EQ(wk2->ziel, -2);
    ASSERT_EQ(wk2->argumente.size(), 2u);
    EXPECT_TRUE(wk2->argumente[0].ist_auto);
    EXPECT_EQ(wk2->argumente[0].auto_id, 4);
    EXPECT_EQ(wk2->argumente[1].wert, Variant(true));

    auto kh = N::lies_kapsel_hol(reise(N::kapsel_hol({2, 4})));
    ASSERT_TRUE(kh);
    EXPECT_EQ(kh->reihe, 2);
    EXPECT_EQ(kh->box, 4);

    auto kn = N::lies_knall(reise(N::knall({Vec3(1, 2, 3), 1.5, 7})));
    // The sender is optional in this message, hence the check of the inner value before it is
    // dereferenced.
    ASSERT_TRUE(kn && kn->von);
    EXPECT_EQ(*kn->von, 7);
    // Towards the server the message holds the tag and the key. The relayed form uses the same tag
    // but adds who did it, so each direction needs its own reader.
    EXPECT_EQ(N::spezial_an_server("wheelie").size(), 2u);
    EXPECT_EQ(N::lies_spezial_an_server(reise(N::spezial_an_server("wheelie"))), "wheelie");
    auto sp = N::lies_spezial(reise(N::spezial({3, "wheelie"})));
    ASSERT_TRUE(sp);
    EXPECT_EQ(sp->von, 3);
    // An absent sender has to come back as absent and not as id 0.
    auto hw = N::lies_hindernis_weg(reise(N::hindernis_weg({"oelspur", Vec3(4, 0, 4), std::nullopt})));
    ASSERT_TRUE(hw);
    EXPECT_EQ(hw->art, "oelspur");
    EXPECT_FALSE(hw->von);

    // The seed lies above the 32-bit limit of 4294967295, so cutting it down anywhere on the way
    // would show.
    auto au = N::lies_ausbruch(reise(N::ausbruch({123456789012LL})));
    ASSERT_TRUE(au);
    EXPECT_EQ(au->seed, 123456789012LL);

    // give_item is accepted in this message, while lies_wirk refuses the same method. The two
    // lists of permitted methods must not be merged.
    N::Wirkung wg{5, "give_item", {{false, 0, "rocket"}}, 0};
    auto wg2 = N::lies_wirkung(reise(N::wirkung(wg)));
    ASSERT_TRUE(wg2);
    EXPECT_EQ(wg2->methode, "give_item");
    EXPECT_EQ(wg2->herkunft, 0);

    N::KapselReihe reihe;
    // The two flags are given opposite values so that swapping them would be noticed.
    reihe[3] = {false, true};
    auto ks = N::lies_kapseln(reise(N::kapseln({reihe, N::KapselReihe{}})));
    ASSERT_TRUE(ks);
    ASSERT_EQ(ks->size(), 2u);
    EXPECT_FALSE((*ks)[0][3].sichtbar);
    EXPECT_TRUE((*ks)[0][3].falle);
    auto k1 = N::lies_kapsel(reise(N::kapsel({1, 3, {true, false}})));
    ASSERT_TRUE(k1);
    EXPECT_EQ(k1->box, 3);
}

TEST(RaumNachrichten, RoomStateSnapshotAndResultsTravelWhole) {
    N::Zustand z;
    z.phase = "lobby";
    z.start_tick = 4000;  // the last race's start is still carried in the lobby
    z.runden = 3;
    z.einstellungen.gp_runde = -1;
    z.einstellungen.battle_ende = 9000;
    z.teilnehmer = {{-1, "Bruno", "police", "standard", {}, true, false, true},
                    {1, "Anna", "racecar", "gold", {"motor"}, false, false, false}};
    z.freischaltungen = freischaltungen();
    z.vorschau = {{"Bruno", "police", "standard"}};
    VariantArray zn = N::zustand(z);
    ASSERT_EQ(zn.size(), 8u);
    // The settings nested in the room state hold 14 values, against 11 elements in the settings
    // message, and their positions differ: weapons stand at index 9 here and at index 7 there.
    EXPECT_EQ(zn[4].as_array().size(), 14u);
    auto z2 = N::lies_zustand(reise(zn));
    ASSERT_TRUE(z2);
    EXPECT_EQ(z2->start_tick, 4000);
    EXPECT_EQ(z2->einstellungen.battle_ende, 9000);
    ASSERT_EQ(z2->teilnehmer.size(), 2u);
    EXPECT_EQ(z2->teilnehmer[1].tuning, (std::vector<std::string>{"motor"}));
    EXPECT_TRUE(z2->teilnehmer[0].bot);

    N::Snap s;
    s.tick = 77;
    s.autos = {auto_beispiel(-3), auto_beispiel(2)};
    // Battle standing is set on the first car and inventory exists on the second, so each optional
    // part is tested on a car that lacks the other.
    s.autos[0].battle = N::BattleStand{2, 0, 1, false, 1};
    s.teile = {{Vec3(0, 5, 0), Quat(1, 0, 0, 0)}};
    // The second id packs two numbers: -(2 * 100 + 5 + 1) = -206, with the 2 repeated in the last
    // field. Since projectile numbers stay below 100, pairs can't collide: (2, 99) gives -300 and
    // (3, 0) gives -301. The minus sign keeps them apart from positive ids such as 1.
    s.objekte = {{1, "bomb", Vec3(0), Quat(1, 0, 0, 0), 0}, {-(2 * 100 + 5 + 1), "rocket", Vec3(1), Quat(1, 0, 0, 0), 2}};
    s.kreuzungen = {{1.234, -1.0, 2.005}};
    auto s2 = N::lies_snap(reise(N::snap(s)));
    ASSERT_TRUE(s2);
    ASSERT_EQ(s2->autos.size(), 2u);
    EXPECT_FALSE(s2->autos[0].inventar);
    ASSERT_TRUE(s2->autos[1].inventar);
    ASSERT_TRUE(s2->autos[0].battle);
    EXPECT_EQ(s2->autos[0].battle->team, 1);
    EXPECT_EQ(s2->objekte[1].id, -206);
    // Crossing values are rounded to two decimals, so 1.234 arrives as 1.23.
    EXPECT_DOUBLE_EQ(s2->kreuzungen[0].quer, 1.23);
    EXPECT_DOUBLE_EQ(s2->kreuzungen[0].richtung, -1.0);
    // A snapshot may end after its cars.
    auto kurz = N::lies_snap(VariantArray{"snap", 5, VariantArray{}});
    ASSERT_TRUE(kurz);
    // Lists missing at the end are read as empty; a list that is present but of the wrong kind
    // drops the snapshot instead.
    EXPECT_TRUE(kurz->teile.empty() && kurz->objekte.empty() && kurz->kreuzungen.empty());

    N::Ergebnis rennen;
    rennen.zeilen = {{1, "Anna", 95.5, false, 15, false}, {-1, "Bruno", -1.0, true, 12, true}};
    rennen.gp = N::GpInfo{0, 4, 1, {{1, "Anna", 15, false}}, false};
    VariantArray rn = N::ergebnis(rennen);
    // A race result ends after the cup record at index 2; the battle record is appended only when
    // there is one.
    EXPECT_EQ(rn.size(), 3u);
    auto r2 = N::lies_ergebnis(reise(rn));
    ASSERT_TRUE(r2 && r2->gp);
    EXPECT_FALSE(r2->battle);
    EXPECT_EQ(r2->gp->rennen, 4);
    EXPECT_TRUE(r2->zeilen[1].geschaetzt);

    N::Ergebnis kampf;
    kampf.zeilen = {{1, "Anna", -1.0, false, 0, false}};
    kampf.battle = N::BattleInfo{"balloons", true, "TEAM BLAU GEWINNT!", {{1, "Anna", 1, 2, 3, 0, false, "racecar"}}, 0};
    VariantArray kn = N::ergebnis(kampf);
    ASSERT_EQ(kn.size(), 4u);
    // Without a cup an empty dictionary holds index 2, so that the battle stays at index 3. The
    // reader turns that empty dictionary back into an absent cup.
    EXPECT_TRUE(kn[2].as_dictionary().empty());
    auto k2 = N::lies_ergebnis(reise(kn));
    ASSERT_TRUE(k2 && k2->battle);
    EXPECT_FALSE(k2->gp);
    EXPECT_EQ(k2->battle->titel, "TEAM BLAU GEWINNT!");
    EXPECT_EQ(k2->battle->eintraege[0].fahrzeug, "racecar");
}

// A room state goes reliably and only when something changed: a bad field costs that field, not
// the phase change it carries. An unreadable player entry is left out, unreadable settings leave
// the receiver's in force; a snapshot with one bad car is still dropped whole (the table below).
TEST(RaumNachrichten, RoomStateKeepsWhatReadsAndLeavesOutWhatDoesNot) {
    // Starts from a state that reads whole, then damages the player list and the preview together,
    // and after that the settings on their own.
    N::Zustand z;
    z.phase = "countdown";
    z.start_tick = 700;
    z.einstellungen.arena = 2;
    z.einstellungen.waffen = true;
    z.teilnehmer = {{1, "Anna", "racecar", "standard", {}, false, true, true},
                    {2, "Ben", "police", "standard", {}, false, true, true}};
    z.freischaltungen = freischaltungen();
    z.vorschau = {{"Bruno", "police", "standard"}, {"Carla", "racecar", "standard"}};
    VariantArray n = N::zustand(z);
    VariantArray spieler = n[5].as_array();
    spieler[1] = VariantArray{2, "Ben"};  // cut short
    // This entry has its full length and fails on the name alone, so both reasons for leaving out
    // an entry are covered: too short and wrong kind.
    spieler.push_back(VariantArray{3, 4.5, "racecar", "standard", VariantArray{}, false, true, true});  // name no text
    VariantArray vorschau = n[7].as_array();
    vorschau[0] = VariantArray{"Bruno", 7, "standard"};
    // mit returns a changed copy, so the calls nest and n itself stays whole for the settings
    // cases further down.
    auto a = N::lies_zustand(mit(mit(n, 5, spieler), 7, vorschau));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->phase, "countdown");
    EXPECT_EQ(a->start_tick, 700);
    ASSERT_EQ(a->teilnehmer.size(), 1u);
    EXPECT_EQ(a->teilnehmer[0].name, "Anna");
    ASSERT_EQ(a->vorschau.size(), 1u);
    EXPECT_EQ(a->vorschau[0].name, "Carla");
    // This flag tells a receiver whether the settings beside it came from the message. When it is
    // false they are mere defaults and must not replace the ones in force.
    EXPECT_TRUE(a->einstellungen_gelesen);
    EXPECT_EQ(a->einstellungen.arena, 2);
    VariantArray kurz = n[4].as_array();
    kurz.pop_back();
    VariantArray falsch = n[4].as_array();
    falsch[9] = 1;  // weapons no truth value
    // Three faults: one value short, a number where a truth value belongs, and an empty list.
    for (const VariantArray& einst : {kurz, falsch, VariantArray{}}) {
        auto b = N::lies_zustand(mit(n, 4, einst));
        ASSERT_TRUE(b);
        EXPECT_FALSE(b->einstellungen_gelesen);
        // The shortened list still held a valid true for weapons at index 9. Getting false proves
        // that the reader falls back to defaults as a whole and doesn't keep the part it had read.
        EXPECT_FALSE(b->einstellungen.waffen) << "nothing of a bad list is kept";
        EXPECT_EQ(b->phase, "countdown");
        EXPECT_EQ(b->teilnehmer.size(), 2u);
    }
    // Settings that aren't a list at all are treated the same way, although a player list of the
    // wrong kind drops the whole message.
    auto c = N::lies_zustand(mit(n, 4, 5));
    ASSERT_TRUE(c);
    EXPECT_FALSE(c->einstellungen_gelesen);
}

// Each row of the table pairs a reader with a message it has to refuse. Most messages come from
// the valid samples with one change, and the samples themselves are read at the end as a
// counter-check.
TEST(RaumNachrichten, MalformedMessagesAreDropped) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    VariantArray ein = N::ein(ein_beispiel());
    VariantArray pose = ein[2].as_array();
    // Replaces one element of the pose, which sits at index 2 of the message. Counting from 0, the
    // position is element 1, the rotation 3, the ping 6, the inventory 7 and the start tick 9.
    auto mit_pose = [&](size_t i, Variant v) { return innen(ein, 2, i, std::move(v)); };
    // Grown below by repeating its first entry until it holds MAX_EINGABEN + 1. The entries stay
    // valid, so the count alone is at fault.
    VariantArray zu_viele = ein[1].as_array();
    while (zu_viele.size() <= N::MAX_EINGABEN) zu_viele.push_back(zu_viele[0]);
    // Four items with four uses: the lengths agree, so the row tests the limit on items and not
    // the mismatch covered by the next list.
    VariantArray inv_lang = pose[7].as_array();
    inv_lang[0] = VariantArray{"rocket", "rocket", "rocket", "rocket"};
    inv_lang[1] = VariantArray{1, 1, 1, 1};
    VariantArray inv_ungleich = pose[7].as_array();
    inv_ungleich[1] = VariantArray{1};

    N::Snap s;
    s.tick = 1;
    s.autos = {auto_beispiel(1)};
    VariantArray snap = N::snap(s);
    // A whole car entry, whose mask announces the values that follow. Cutting off the last value
    // leaves the mask promising more than the entry holds.
    VariantArray auto_e = snap[2].as_array()[0].as_array();
    // A car entry of one field: [id, mask, value].
    auto auto_feld = [&](int bit, Variant v) {
        // The mask has a single bit set, so the one value belongs to that field; bit 9 gives mask
        // 512. The shift is done in 64 bits because bit 31 would not fit a 32-bit int as a
        // positive number.
        return mit(snap, 2, VariantArray{VariantArray{1, int64_t(1) << bit, std::move(v)}});
    };
    // A full field of cars reads; one more than a race holds does not.
    VariantArray volles_feld, zu_viele_autos;
    while (volles_feld.size() < size_t(Game::MAX_DRIVERS)) volles_feld.push_back(auto_e);
    // Copied at exactly MAX_DRIVERS entries, then extended by one, so the two lists sit on either
    // side of the limit.
    zu_viele_autos = volles_feld;
    zu_viele_autos.push_back(auto_e);

    N::Zustand z;
    z.freischaltungen = freischaltungen();
    VariantArray zustand = N::zustand(z);

    N::Ergebnis kampf;
    // The battle has to be set: without it the built message ends at index 2, mit would leave
    // index 3 alone, and the row with a bad battle record would test an unchanged message.
    kampf.battle = N::BattleInfo{"points", false, "UNENTSCHIEDEN!", {}, -1};
    VariantArray ergebnis = N::ergebnis(kampf);

    using Leser = std::function<bool(const VariantArray&)>;
    // The readers have different return types, a truth value or an optional of some record.
    // Converting to bool keeps just whether reading worked, so one table can hold them all.
    auto L = [](auto f) -> Leser { return [f](const VariantArray& n) { return bool(f(n)); }; };
    struct Fall {
        const char* name;
        Leser leser;
        VariantArray nachricht;
    };
    // Kinds are matched strictly: a tick of 1.0 is no integer, and 1 is no truth value. Numbers
    // must also be finite and in range, so NaN, a box 5 or a grid place 8 drops the message. Car
    // positions in a snapshot travel as integers, which is why 0.5 is refused there. A new row
    // should carry a single fault, or it no longer shows which check caught it.
    const std::vector<Fall> faelle = {
        {"empty", L(N::lies_bereit), {}},
        {"other tag", L(N::lies_wahl), N::bereit({})},
        {"wahl short", L(N::lies_wahl), VariantArray{"wahl", "racecar", "", VariantArray{}}},
        {"wahl vehicle no text", L(N::lies_wahl), VariantArray{"wahl", 5, "", VariantArray{}, "standard"}},
        {"wahl paint no text", L(N::lies_wahl), VariantArray{"wahl", "racecar", "", VariantArray{}, false}},
        {"einstellungen short", L(N::lies_einstellungen), VariantArray{"einstellungen", 1, false, 3}},
        {"einstellungen track real", L(N::lies_einstellungen), VariantArray{"einstellungen", 1.5, false, 3, 1}},
        {"einstellungen backwards no truth", L(N::lies_einstellungen), VariantArray{"einstellungen", 1, 1, 3, 1}},
        {"ein without pose", L(N::lies_ein), kuerzer(kuerzer(ein))},
        {"ein confirmed tick real", L(N::lies_ein), mit(ein, 3, 1.0)},
        {"ein confirmed tick below -1", L(N::lies_ein), mit(ein, 3, -2)},
        {"ein too many inputs", L(N::lies_ein), mit(ein, 1, zu_viele)},
        {"ein input NaN", L(N::lies_ein), mit(ein, 1, VariantArray{VariantArray{1, nan, 0.0, 0}})},
        {"ein input flags out of range", L(N::lies_ein), mit(ein, 1, VariantArray{VariantArray{1, 0.0, 0.0, 64}})},
        {"ein pose short", L(N::lies_ein), mit(ein, 2, kuerzer(pose))},
        {"ein position NaN", L(N::lies_ein), mit_pose(1, Vec3(nan, 0, 0))},
        {"ein position no vector", L(N::lies_ein), mit_pose(1, 3.0)},
        {"ein velocity infinite", L(N::lies_ein), mit_pose(2, Vec3(0, inf, 0))},
        {"ein rotation zero", L(N::lies_ein), mit_pose(3, Quat(0, 0, 0, 0))},
        {"ein rotation NaN", L(N::lies_ein), mit_pose(3, Quat(nan, 0, 0, 0))},
        {"ein look short", L(N::lies_ein), mit_pose(4, VariantArray{0.0, 1.0})},
        {"ein ping NaN", L(N::lies_ein), mit_pose(6, nan)},
        {"ein inventory four items", L(N::lies_ein), mit_pose(7, inv_lang)},
        {"ein inventory uses mismatch", L(N::lies_ein), mit_pose(7, inv_ungleich)},
        {"ein projectile kind", L(N::lies_ein), mit_pose(8, VariantArray{VariantArray{1, "cow", Vec3(0), Quat(1, 0, 0, 0)}})},
        {"ein projectile number", L(N::lies_ein), mit_pose(8, VariantArray{VariantArray{100, "bomb", Vec3(0), Quat(1, 0, 0, 0)}})},
        {"ein start tick real", L(N::lies_ein), mit_pose(9, 1.0)},
        {"wirk give_item", L(N::lies_wirk), VariantArray{"wirk", 2, "give_item", VariantArray{"rocket"}}},
        {"wirk unknown method", L(N::lies_wirk), VariantArray{"wirk", 2, "explode_all", VariantArray{}}},
        {"wirk record argument", L(N::lies_wirk), VariantArray{"wirk", 2, "slip", VariantArray{Dictionary{}}}},
        {"wirk other list", L(N::lies_wirk), VariantArray{"wirk", 2, "slip", VariantArray{VariantArray{1, 2}}}},
        {"wirk five arguments", L(N::lies_wirk), VariantArray{"wirk", 2, "slip", VariantArray{1, 2, 3, 4, 5}}},
        {"wirk duration NaN", L(N::lies_wirk), VariantArray{"wirk", 2, "slip", VariantArray{nan}}},
        {"wirk car ref id real", L(N::lies_wirk), VariantArray{"wirk", 2, "take_hit", VariantArray{VariantArray{"auto", 1.0}}}},
        {"kapsel_hol box 5", L(N::lies_kapsel_hol), VariantArray{"kapsel_hol", 0, 5}},
        {"kapsel_hol row negative", L(N::lies_kapsel_hol), VariantArray{"kapsel_hol", -1, 0}},
        {"knall short", L(N::lies_knall), VariantArray{"knall", Vec3(0)}},
        {"knall position no vector", L(N::lies_knall), VariantArray{"knall", 1.0, 1.0}},
        {"knall intensity infinite", L(N::lies_knall), VariantArray{"knall", Vec3(0), inf}},
        {"knall sender no number", L(N::lies_knall), VariantArray{"knall", Vec3(0), 1.0, "x"}},
        {"spezial unknown key", L(N::lies_spezial_an_server), VariantArray{"spezial", "laser"}},
        {"spezial relay short", L(N::lies_spezial), VariantArray{"spezial", "wheelie"}},
        {"hindernis_weg position", L(N::lies_hindernis_weg), VariantArray{"hindernis_weg", "oelspur", 1.0}},
        {"hindernis_weg empty kind", L(N::lies_hindernis_weg), VariantArray{"hindernis_weg", "", Vec3(0)}},
        {"zustand short", L(N::lies_zustand), kuerzer(zustand)},
        {"zustand unknown phase", L(N::lies_zustand), mit(zustand, 1, "pause")},
        {"zustand unlocks no record", L(N::lies_zustand), mit(zustand, 6, VariantArray{})},
        {"zustand participants no list", L(N::lies_zustand), mit(zustand, 5, 3)},
        {"snap tick real", L(N::lies_snap), mit(snap, 1, 1.0)},
        {"snap car one value short", L(N::lies_snap), mit(snap, 2, VariantArray{kuerzer(auto_e)})},
        {"snap too many cars", L(N::lies_snap), mit(snap, 2, zu_viele_autos)},
        {"snap car position real", L(N::lies_snap), auto_feld(0, 0.5)},
        {"snap car position NaN", L(N::lies_snap), auto_feld(0, nan)},
        {"snap car position out of range", L(N::lies_snap), auto_feld(1, int64_t(2'000'000'000'000))},
        {"snap car rotation zero", L(N::lies_snap), auto_feld(9, -1000)},
        {"snap car rotation not unit", L(N::lies_snap), auto_feld(9, -100)},
        {"snap car finish time NaN", L(N::lies_snap), auto_feld(24, nan)},
        {"snap car grid place 8", L(N::lies_snap), auto_feld(21, 8)},
        {"snap car field beyond the last", L(N::lies_snap), auto_feld(31, 0)},
        {"snap car inventory no list", L(N::lies_snap), auto_feld(29, 5)},
        {"snap car battle short", L(N::lies_snap), auto_feld(30, VariantArray{1, 2})},
        {"snap delta without its basis", L(N::lies_snap), mit(snap, 6, 0)},
        {"snap parts no list", L(N::lies_snap), mit(snap, 3, 5)},
        {"snap object kind", L(N::lies_snap), mit(snap, 4, VariantArray{VariantArray{1, 1, "cow"}})},
        {"snap object without kind", L(N::lies_snap), mit(snap, 4, VariantArray{VariantArray{1, 0}})},
        {"snap crossing NaN", L(N::lies_snap), mit(snap, 5, VariantArray{VariantArray{nan, 1.0, 0.0}})},
        {"ergebnis no record", L(N::lies_ergebnis), mit(ergebnis, 2, VariantArray{})},
        {"ergebnis battle no record", L(N::lies_ergebnis), mit(ergebnis, 3, VariantArray{})},
        {"ergebnis row short", L(N::lies_ergebnis), mit(ergebnis, 1, VariantArray{VariantArray{1, "A", 1.0}})},
        {"ergebnis time NaN", L(N::lies_ergebnis),
         mit(ergebnis, 1, VariantArray{VariantArray{1, "A", nan, false, 0, false}})},
        {"wirkung unknown method", L(N::lies_wirkung), VariantArray{"wirkung", 1, "fly", VariantArray{}, 0}},
        {"wirkung no origin", L(N::lies_wirkung), VariantArray{"wirkung", 1, "slip", VariantArray{1.0}}},
        {"kapseln four boxes", L(N::lies_kapseln),
         VariantArray{"kapseln", VariantArray{VariantArray{VariantArray{true, false}, VariantArray{true, false},
                                                           VariantArray{true, false}, VariantArray{true, false}}}}},
        {"kapsel box -1", L(N::lies_kapsel), VariantArray{"kapsel", 0, -1, true, false}},
        {"kapsel shown no truth", L(N::lies_kapsel), VariantArray{"kapsel", 0, 1, 1, false}},
        {"ausbruch seed real", L(N::lies_ausbruch), VariantArray{"ausbruch", 1.5}},
        {"start other tag", L(N::lies_start), VariantArray{"weiter"}},
    };
    // A non-fatal check, so one wrongly accepted row doesn't hide the ones after it.
    for (const Fall& f : faelle) EXPECT_FALSE(f.leser(f.nachricht)) << f.name;
    // The unchanged messages of the table pass, so each case fails on its one fault.
    EXPECT_TRUE(N::lies_ein(ein));
    EXPECT_TRUE(N::lies_snap(snap));
    // The full field repeats a single entry, so this also shows that the reader limits the count
    // but doesn't object to repeated ids.
    EXPECT_TRUE(N::lies_snap(mit(snap, 2, volles_feld)));
    EXPECT_TRUE(N::lies_zustand(zustand));
    EXPECT_TRUE(N::lies_ergebnis(ergebnis));
}

// In a vehicle choice the special and the tuning parts are filtered, while a vehicle or paint that
// isn't text drops the message.
TEST(RaumNachrichten, ChoiceKeepsOnlyKnownSpecialsAndTuningParts) {
    struct Fall {
        Variant spezial;
        std::string erwartet;
    } faelle[] = {
        {"probierboxen", "probierboxen"},
        {"", ""},
        {"x123456789012345678901234567890", ""},  // never a special, however it is cut
        {"probierboxen_und_mehr", ""},
        {5, ""},
    };
    for (const Fall& f : faelle) {
        // An unknown special and one of the wrong kind both end as an empty text. The match is on
        // the whole key, so probierboxen_und_mehr gets no credit for its beginning.
        auto w = N::lies_wahl(VariantArray{"wahl", "police", f.spezial, VariantArray{}, "standard"});
        ASSERT_TRUE(w);
        EXPECT_EQ(w->spezial, f.erwartet) << f.spezial.to_text();
    }
    auto w = N::lies_wahl(VariantArray{"wahl", "police", "laser", VariantArray{"motor", 3, "fluegel", "motor"}, "gold"});
    ASSERT_TRUE(w);
    // The number and the unknown part are gone, but the repeated motor stays. Code that uses this
    // list can't assume its entries are unique.
    EXPECT_EQ(w->tuning, (std::vector<std::string>{"motor", "motor"}));
    // The vehicle's own special stands in for an unknown key.
    EXPECT_EQ(N::spezial_von(*w), Vehicles::find("police").special);
    // The comparison above would also hold if both sides were empty; this rules that out.
    EXPECT_FALSE(N::spezial_von(*w).empty());
    auto ohne_liste = N::lies_wahl(VariantArray{"wahl", "police", "", "motor", "standard"});
    ASSERT_TRUE(ohne_liste);
    // A text where the parts list belongs counts as no parts, even though motor would be a valid
    // part inside a list.
    EXPECT_TRUE(ohne_liste->tuning.empty());
}

TEST(RaumNachrichten, ShortSettingsResetLaterKeysAndValuesAreBounded) {
    // Out-of-range values are treated in two ways: the unknown track 99 falls back to 0, while 12
    // opponents are cut to 7 and strength -4 is raised to 0. Five elements are enough, and the
    // settings after them take their defaults.
    auto e = N::lies_einstellungen(VariantArray{"einstellungen", 99, true, 12, -4});
    ASSERT_TRUE(e);
    EXPECT_EQ(e->strecke, 0);
    EXPECT_EQ(e->gegner, 7);
    EXPECT_EQ(e->staerke, 0);
    EXPECT_EQ(e->art, "rennen");
    EXPECT_FALSE(e->waffen);
    EXPECT_EQ(e->battle_art, "balloons");
    // Game kind and world count only from seven elements on.
    auto sechs = N::lies_einstellungen(VariantArray{"einstellungen", 1, false, 2, 1, "gp"});
    ASSERT_TRUE(sechs);
    // Six elements bring the game kind without its world, so the "gp" is ignored and the default
    // stands.
    EXPECT_EQ(sechs->art, "rennen");
    // Each late field is pushed past its limit: world 9 becomes 3 and arena 99 becomes 2. "POINTS"
    // is not matched to "points" and falls back to balloons, so the comparison depends on case.
    auto voll = N::lies_einstellungen(VariantArray{"einstellungen", 15, false, 0, 2, "battle", 9, false, 99, "POINTS", true});
    ASSERT_TRUE(voll);
    EXPECT_EQ(voll->strecke, 15);
    EXPECT_EQ(voll->art, "battle");
    EXPECT_EQ(voll->welt, 3);
    EXPECT_TRUE(voll->waffen);  // a battle always has items
    EXPECT_EQ(voll->arena, 2);
    EXPECT_EQ(voll->battle_art, "balloons");
    EXPECT_TRUE(voll->teams);
    auto fremd = N::lies_einstellungen(VariantArray{"einstellungen", -1, false, 0, 1, "drag", 0});
    ASSERT_TRUE(fremd);
    // A negative track ends at 0 too, and an unknown game kind becomes a plain race instead of
    // dropping the message.
    EXPECT_EQ(fremd->strecke, 0);
    EXPECT_EQ(fremd->art, "rennen");
}

// Snapshots told against what the receiver confirmed: quantised to what a client can see, only
// the changed fields travel, and a snapshot whose basis the receiver lacks is dropped.
TEST(RaumNachrichten, SnapshotsTravelAgainstTheConfirmedBasis) {
    N::Snap s;
    s.tick = 100;
    s.autos = {auto_beispiel(-3), auto_beispiel(2)};
    // These values sit between the steps of the wire format. Positions keep three decimals, so
    // 12.3456 arrives as 12.346 and -0.0004 as 0. Velocities keep two, so 29.994 becomes 29.99 and
    // -0.126 becomes -0.13.
    s.autos[0].position = Vec3(12.3456, -0.0004, 1000.0);
    s.autos[0].geschwindigkeit = Vec3(29.994, 0.0, -0.126);
    s.autos[0].steuerung = {1.0, -0.25, 1.0, 31.5, 0.8, 12.3456, 2.5};
    s.teile = {{Vec3(0, 5, 0), Quat(1, 0, 0, 0)}};
    s.objekte = {{1, "bomb", Vec3(0), Quat(1, 0, 0, 0), 0}};

    auto voll = N::lies_snap(reise(N::snap(s)));
    ASSERT_TRUE(voll);
    const N::AutoEintrag& a = voll->autos[0];
    EXPECT_DOUBLE_EQ(a.position.x, 12.346);
    EXPECT_DOUBLE_EQ(a.position.y, 0.0);
    EXPECT_DOUBLE_EQ(a.geschwindigkeit.x, 29.99);
    EXPECT_DOUBLE_EQ(a.geschwindigkeit.z, -0.13);
    EXPECT_DOUBLE_EQ(a.steuerung[5], 12.346);
    // The sample never sets a finish time, and its default of -1 must pass through rounding
    // unchanged.
    EXPECT_DOUBLE_EQ(a.zielzeit, -1.0);
    // A quaternion and its negative describe the same rotation, so the absolute value of the dot
    // product is compared with 1.
    EXPECT_NEAR(std::abs(glm::dot(a.drehung, glm::normalize(s.autos[0].drehung))), 1.0, 1e-5);

    // The pair under test keeps state on both sides: the sender holds snapshots it has built, and
    // the receiver holds those it has read. They are joined by the confirmed tick alone, which is
    // carried back by hand here.
    N::SnapSender sender;
    N::SnapEmpfang empfang;
    auto senden = [&](const N::Snap& x) { return reise(sender.bauen(x)); };
    // Nothing confirmed yet: whole entries.
    VariantArray erste = senden(s);
    // A basis tick of -1 marks a snapshot that can be read without any earlier one.
    EXPECT_EQ(N::snap_basis_tick(erste), -1);
    ASSERT_TRUE(empfang.lesen(erste));
    EXPECT_EQ(empfang.bestaetigung(), 100);
    // From here on the sender may leave out whatever equals snapshot 100. Without this call it
    // would go on sending whole entries.
    sender.bestaetigt(empfang.bestaetigung());

    N::Snap weiter = s;
    // The tick has to rise, because the receiver takes an older one as the start of a new series.
    weiter.tick = 102;
    weiter.autos[0].position.x += 1.0;
    weiter.autos[1].runden = 2;
    weiter.autos.push_back(auto_beispiel(-5));  // a car the basis lacks comes whole
    VariantArray zweite = senden(weiter);
    EXPECT_EQ(N::snap_basis_tick(zweite), 100);
    // The difference must take less than six tenths of the full size, written as a product to stay
    // in whole numbers. It has to hold even with a complete new car in the message.
    EXPECT_LT(WireCodec::encode(Variant(zweite)).size() * 10, WireCodec::encode(Variant(N::snap(weiter))).size() * 6);
    // An unchanged part and an unchanged object are their mask alone.
    EXPECT_EQ(zweite[3].as_array()[0].as_array().size(), 1u);
    // Objects keep their id in front of the mask, hence two elements here against one for a part.
    EXPECT_EQ(zweite[4].as_array()[0].as_array().size(), 2u);
    auto gelesen = empfang.lesen(zweite);
    ASSERT_TRUE(gelesen);
    // The comparison is with the same snapshot sent whole, not with weiter itself, whose values
    // are unrounded. Both routes must give exactly equal numbers, otherwise a car would jump
    // whenever the sender changes between them.
    auto vergleich = N::lies_snap(N::snap(weiter));
    ASSERT_EQ(gelesen->autos.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(gelesen->autos[i].position, vergleich->autos[i].position) << i;
        EXPECT_EQ(gelesen->autos[i].drehung, vergleich->autos[i].drehung) << i;
        EXPECT_EQ(gelesen->autos[i].runden, vergleich->autos[i].runden) << i;
        EXPECT_EQ(gelesen->autos[i].steuerung, vergleich->autos[i].steuerung) << i;
        // Compares whether an inventory is there, not what it holds.
        EXPECT_EQ(bool(gelesen->autos[i].inventar), bool(vergleich->autos[i].inventar)) << i;
    }
    EXPECT_EQ(gelesen->teile[0].position, vergleich->teile[0].position);
    EXPECT_EQ(gelesen->objekte[0].art, "bomb");

    // A receiver without that basis drops the snapshot instead of guessing, and so does the
    // plain reader; it keeps confirming what it has.
    N::SnapEmpfang neu;
    EXPECT_FALSE(neu.lesen(zweite));
    // A failed read must leave the confirmation alone. Reporting 102 here would let the sender
    // build on a snapshot this receiver never held.
    EXPECT_EQ(neu.bestaetigung(), -1);
    EXPECT_FALSE(N::lies_snap(zweite));
    // A basis as new as the snapshot itself is no basis.
    EXPECT_FALSE(N::lies_snap_gegen(mit(zweite, 6, 102), nullptr, nullptr));

    // An older tick starts a new series (another room's clock): the old bases are gone with it.
    N::Snap anders = s;
    // Tick 10 follows 102, so the receiver forgets the earlier snapshots and confirms 10 from now
    // on.
    anders.tick = 10;
    ASSERT_TRUE(empfang.lesen(reise(N::snap(anders))));
    EXPECT_EQ(empfang.bestaetigung(), 10);
    // At tick 102 this message is newer than 10, so it isn't refused for its age but because its
    // basis 100 is gone.
    EXPECT_FALSE(empfang.lesen(zweite));

    // A confirmation the sender no longer holds (or never sent) gives whole entries again.
    N::SnapSender vergessen;
    // Tick 5000 was never built by this sender. The confirmation is accepted without complaint and
    // simply finds no basis.
    vergessen.bestaetigt(5000);
    EXPECT_EQ(N::snap_basis_tick(vergessen.bauen(weiter)), -1);
    // The confirmation still stands at 100 while newer snapshots are built. After BEHALTEN + 1 of
    // them, snapshot 100 has been pushed out, and the sender must return to whole entries instead
    // of naming a basis it can't compare with.
    for (int i = 0; i < int(N::SnapSender::BEHALTEN) + 1; ++i) {
        weiter.tick += 2;
        sender.bauen(weiter);
    }
    EXPECT_EQ(N::snap_basis_tick(sender.bauen(weiter)), -1);
}
