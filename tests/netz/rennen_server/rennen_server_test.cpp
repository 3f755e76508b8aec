// The room server's players, choices and settings in the lobby: who may change what, and how a
// choice is checked against the host's unlocks.
#include "netz/rennen_server.h"

#include "core/game/ai_driver_levels.h"
#include "core/game/unlocks.h"
#include "core/roster/vehicles.h"
#include "netz/kern/raum.h"

#include <gtest/gtest.h>

namespace N = Nachrichten;

namespace {

struct Lobby : ::testing::Test {
    Raum raum;
    RennenServer server;
    void SetUp() override {
        server.raum = &raum;
        raum.host_id = 1;
        server.spieler_dazu(1, 0, "Anna");
        server.spieler_dazu(2, 1, "Ben");
    }
    void host_oeffnet(bool gold, VariantArray fahrzeuge) {
        Dictionary d;
        d.set("gold", gold);
        d.set("fahrzeuge", std::move(fahrzeuge));
        server.nachricht(1, N::bereit(d));
    }
};

// A vehicle that stays locked on a fresh record.
std::string gesperrtes_fahrzeug() {
    for (const VehicleRow& row : Vehicles::LIST)
        if (Unlocks::lockable(row)) return row.id;
    return "";
}

}  // namespace

TEST_F(Lobby, OnlyTheHostChangesSettingsAndOnlyInTheLobby) {
    N::Einstellungen e;
    e.strecke = 4;
    e.gegner = 2;
    server.nachricht(2, N::einstellungen(e));
    EXPECT_EQ(server.einstellungen().strecke, 0) << "not the host";
    server.nachricht(1, VariantArray{"einstellungen", 4, false, 2});
    EXPECT_EQ(server.einstellungen().strecke, 0) << "too short";
    server.nachricht(1, N::einstellungen(e));
    EXPECT_EQ(server.einstellungen().strecke, 4);
    EXPECT_EQ(server.einstellungen().gegner, 2);
    // A short message resets the later keys.
    e.art = "battle";
    server.nachricht(1, N::einstellungen(e));
    EXPECT_TRUE(server.einstellungen().waffen);
    server.nachricht(1, VariantArray{"einstellungen", 4, false, 2, 1});
    EXPECT_EQ(server.einstellungen().art, "rennen");
    EXPECT_FALSE(server.einstellungen().waffen);
    // Strangers are not heard at all.
    server.nachricht(9, N::einstellungen(e));
    EXPECT_EQ(server.einstellungen().art, "rennen");
}

TEST_F(Lobby, ChoicesFollowTheHostsUnlocks) {
    const std::string gesperrt = gesperrtes_fahrzeug();
    ASSERT_FALSE(gesperrt.empty());
    // Ben has every vehicle, the host does not: the host's record decides.
    Dictionary alles;
    alles.set("fahrzeuge", VariantArray{gesperrt});
    alles.set("gold", true);
    server.nachricht(2, N::bereit(alles));
    server.nachricht(2, N::wahl({gesperrt, "", {}, "standard"}));
    EXPECT_FALSE(server.teilnehmer(2)->gewaehlt);
    EXPECT_EQ(server.teilnehmer(2)->wahl.fahrzeug, "racecar");

    server.nachricht(2, N::wahl({"police", "probierboxen", {"motor"}, "gold"}));
    ASSERT_TRUE(server.teilnehmer(2)->gewaehlt);
    EXPECT_EQ(server.teilnehmer(2)->wahl.lack, "standard") << "the host lacks the gold paint";
    EXPECT_EQ(server.teilnehmer(2)->wahl.spezial, "probierboxen");

    host_oeffnet(true, VariantArray{gesperrt});
    server.nachricht(2, N::wahl({gesperrt, "", {}, "gold"}));
    EXPECT_EQ(server.teilnehmer(2)->wahl.fahrzeug, gesperrt);
    EXPECT_EQ(server.teilnehmer(2)->wahl.lack, "gold");
    EXPECT_TRUE(Unlocks::online.empty()) << "the room's unlocks are in force only for the check";

    // Unknown vehicles and malformed choices change nothing.
    server.nachricht(2, N::wahl({"ufo", "", {}, "standard"}));
    server.nachricht(2, VariantArray{"wahl", "police"});
    EXPECT_EQ(server.teilnehmer(2)->wahl.fahrzeug, gesperrt);
}

TEST_F(Lobby, RoomStateListsPlayersBySeatWithTheHostsUnlocks) {
    server.spieler_dazu(3, 2, "Cem");
    host_oeffnet(false, VariantArray{});
    const N::Zustand z = server.zustand();
    EXPECT_EQ(z.phase, "lobby");
    EXPECT_EQ(z.runden, 3);
    ASSERT_EQ(z.teilnehmer.size(), 3u);
    EXPECT_EQ(z.teilnehmer[0].name, "Anna");
    EXPECT_EQ(z.teilnehmer[2].name, "Cem");
    EXPECT_FALSE(z.teilnehmer[1].gewaehlt);
    EXPECT_EQ(z.einstellungen.gp_runde, -1);
    EXPECT_TRUE(N::lies_zustand(N::zustand(z)));
    EXPECT_EQ(server.menschen(), 3);
    // When the host leaves, the state sent for it carries the default unlocks.
    server.spieler_weg(1);
    EXPECT_EQ(server.freischaltungen(), Unlocks::clean_state(Variant()));
    EXPECT_EQ(server.menschen(), 2);
}

TEST_F(Lobby, ComputerDriversStayUntilTheDifficultyChanges) {
    const N::Zustand erst = server.zustand();
    ASSERT_EQ(erst.vorschau.size(), 7u);
    for (const RennenServer::Computer& c : server.computer_liste()) {
        EXPECT_FALSE(c.name.empty());
        EXPECT_TRUE(c.wahl.spezial.empty());
        EXPECT_EQ(Vehicles::find(c.wahl.fahrzeug).id, c.wahl.fahrzeug);
    }
    const N::Zustand wieder = server.zustand();
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(wieder.vorschau[i].name, erst.vorschau[i].name);
        EXPECT_EQ(wieder.vorschau[i].fahrzeug, erst.vorschau[i].fahrzeug);
        EXPECT_EQ(wieder.vorschau[i].lack, erst.vorschau[i].lack);
    }
    N::Einstellungen e;
    e.staerke = 2;
    server.nachricht(1, N::einstellungen(e));
    // Made anew for the new difficulty: the hardest bots drive only the fastest vehicles.
    for (const RennenServer::Computer& c : server.computer_liste())
        EXPECT_GE(Vehicles::find(c.wahl.fahrzeug).speed, AiDriverLevels::MIN_VEHICLE_SPEED[2]) << c.wahl.fahrzeug;
}
