// The connect screen: reading a typed address, the code field, the pending room action,
// online.cfg, the room's game client and the way back.
#include "netz/online.h"

#include "engine/io/config_file.h"
#include "engine/render/image.h"
#include "engine/render/image_texture.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/line_edit.h"
#include "netz/kern/protokoll.h"
#include "netz/kern/spiele.h"
#include "netz/kern/verbindung.h"
#include "netz/spielarten.h"
#include "netz/ui.h"
#include "tests/menus/menu_scene_fixture.h"
#include "tests/netz/server/server_prozess.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>
#include <fstream>

// Runs typed addresses through ziel_lesen. Spaces around the text are dropped, a port is split off
// only after a single colon or after a closing bracket, and 7777 is used when none is given. The
// rows around 0, 1, 65535 and 65536 hold the limits of the port range.
TEST(OnlineZiel, AddressesAndPorts) {
    // port counts only in rows without an error; in the others the number is not compared, while
    // the address is compared in every row.
    struct Fall {
        std::string text, adresse;
        int port;
        bool fehler;
    };
    const std::vector<Fall> faelle = {
        {"server.example", "server.example", 7777, false},
        {"  10.0.0.5  ", "10.0.0.5", 7777, false},
        {"10.0.0.5:9000", "10.0.0.5", 9000, false},
        {"name.example:1", "name.example", 1, false},
        {"[::1]:9000", "::1", 9000, false},
        {"[fe80::1]", "fe80::1", 7777, false},
        {"fe80::1", "fe80::1", 7777, false},  // several colons: no port taken off
        {":7000", "", 7777, true},
        {"", "", 7777, true},
        {"   ", "", 7777, true},
        {"10.0.0.5:0", "10.0.0.5", -1, true},
        {"10.0.0.5:65536", "10.0.0.5", -1, true},
        {"10.0.0.5:65535", "10.0.0.5", 65535, false},
        {"10.0.0.5:", "10.0.0.5", -1, true},
        {"10.0.0.5:80x", "10.0.0.5", -1, true},
        {"10.0.0.5:-5", "10.0.0.5", -1, true},
        {"[::1]:999999", "::1", -1, true},
    };
    for (const Fall& f : faelle) {
        const Online::Ziel z = Online::ziel_lesen(f.text);
        EXPECT_EQ(z.adresse, f.adresse) << f.text;
        EXPECT_EQ(!z.fehler.empty(), f.fehler) << f.text;
        if (!f.fehler) {
            EXPECT_EQ(z.port, f.port) << f.text;
        }
    }
    // An empty address is reported as such even when a valid port follows it. A port out of range
    // names the range instead.
    EXPECT_EQ(Online::ziel_lesen(":7000").fehler, "Bitte eine Serveradresse eingeben.");
    EXPECT_NE(Online::ziel_lesen("a:70000").fehler.find("1 bis 65535"), std::string::npos);
}

namespace {

// Opens the connect screen as the current scene and keeps a pointer to it. Tests act through its
// fields, buttons and signals and read the result from status, vorhaben (the action waiting for a
// connection, with its room code), spiel and the settings file.
class Verbinden : public MenuSceneTest {
protected:
    Online* screen = nullptr;
    void oeffnen(const std::vector<std::string>& argumente = {}) {
        // Entered before the screen exists, because the screen looks a room's game up by name when
        // room information arrives.
        Spielarten::eintragen();  // the race client, as the game enters it at start-up
        auto o = std::make_unique<Online>();
        std::vector<std::string> a = {"quimo", "--"};
        a.insert(a.end(), argumente.begin(), argumente.end());
        // A key nobody reads keeps the screen from reading the test's own command line.
        a.push_back("--test");
        o->optionen = Optionen::aus_argumenten(a);
        // The tree takes the screen over, and the change is complete after end_of_frame. Only then
        // can the current scene be fetched.
        tree->change_scene_to_node(std::move(o));
        tree->end_of_frame();
        screen = dynamic_cast<Online*>(tree->get_current_scene());
        ASSERT_TRUE(screen);
        frame();
    }
    // The path the screen itself uses, so the tests look at the very file it reads and writes.
    std::string cfg_pfad() const { return Online::datei_pfad(); }
};

}  // namespace

// Types the code in steps and emits text_changed by hand after each. The address is local and this
// test starts no server, so the wish to join stays pending and can be read.
TEST_F(Verbinden, CodeFieldUpperCasesAndJoinsAtFourSymbols) {
    oeffnen({"--adresse=127.0.0.1:" + std::to_string(freier_udp_port())});
    LineEdit* code = screen->code_feld();
    code->grab_focus();
    code->insert_text_at_caret("ab");
    code->text_changed.emit(code->get_text());
    EXPECT_EQ(code->get_text(), "AB");
    // Writing the upper-case text back must keep the caret at the end. At column 0 the next letter
    // would land in front, giving CAB instead of ABC.
    EXPECT_EQ(code->get_caret_column(), 2);
    // Two symbols are not a code yet; the fourth one starts the joining without a button.
    EXPECT_FALSE(screen->vorhaben());
    code->insert_text_at_caret("c");
    code->text_changed.emit(code->get_text());
    code->insert_text_at_caret("d");
    code->text_changed.emit(code->get_text());
    EXPECT_EQ(code->get_text(), "ABCD");
    ASSERT_TRUE(screen->vorhaben());
    EXPECT_EQ(screen->vorhaben()->first, "beitreten");
    EXPECT_EQ(screen->vorhaben()->second, "ABCD");
    EXPECT_EQ(screen->status(), "Verbinde mit dem Server …");
}

// Measures against four W, a wide letter, in the field's own font and size, so a code of wide
// letters fits without scrolling while the field is still empty.
TEST_F(Verbinden, CodeFieldIsAlwaysFourSymbolsWide) {
    oeffnen({"--adresse=127.0.0.1:" + std::to_string(freier_udp_port())});
    LineEdit* code = screen->code_feld();
    auto font = code->get_theme_font();
    ASSERT_TRUE(font);
    const double vier = font->get_string_size("WWWW", code->get_theme_font_size()).x;
    EXPECT_EQ(code->get_minimum_chars(), 4);
    EXPECT_GE(code->get_combined_minimum_size().x, vier);
}

// Each press fails at a different check: three symbols instead of four, no address in front of the
// port, and a port above 65535. All of them come before the settings are saved, so the absence of
// the file shows that no attempt was made.
TEST_F(Verbinden, ShortCodeAndEmptyAddressStopBeforeConnecting) {
    oeffnen();
    screen->code_feld()->set_text("AB3");
    screen->mitspielen_knopf()->pressed.emit();
    EXPECT_EQ(screen->status(), "Bitte den 4-stelligen Raumcode eingeben.");
    EXPECT_FALSE(screen->vorhaben());
    EXPECT_FALSE(std::filesystem::exists(cfg_pfad())) << "no attempt, nothing saved";

    screen->adress_feld()->set_text(":7000");
    screen->eroeffnen_knopf()->pressed.emit();
    EXPECT_EQ(screen->status(), "Bitte eine Serveradresse eingeben.");
    EXPECT_FALSE(std::filesystem::exists(cfg_pfad()));

    // ziel_lesen still returns the address here, so the screen has to look at the error and not
    // just at an empty address.
    screen->adress_feld()->set_text("10.1.1.1:99999");
    screen->eroeffnen_knopf()->pressed.emit();
    EXPECT_NE(screen->status().find("Ungültiger Port"), std::string::npos) << screen->status();
}

// ziel_lesen accepts this text and splits it into ::1 and 7777. The refusal comes later, when
// connecting, which is why the wish is already stored.
TEST_F(Verbinden, IPv6IsRefusedInGerman) {
    oeffnen();
    screen->adress_feld()->set_text("[::1]:7777");
    screen->eroeffnen_knopf()->pressed.emit();
    EXPECT_NE(screen->status().find("IPv6-Adressen werden nicht unterstützt"), std::string::npos) << screen->status();
    // The wish stays for the next attempt.
    ASSERT_TRUE(screen->vorhaben());
    EXPECT_EQ(screen->vorhaben()->first, "erstellen");
}

// There is one pending action at a time: the later press replaces the earlier one instead of
// queueing behind it, so a late connection does not open a room and then join another.
TEST_F(Verbinden, PendingActionIsReplacedByTheNextPress) {
    oeffnen({"--adresse=127.0.0.1:" + std::to_string(freier_udp_port())});
    screen->eroeffnen_knopf()->pressed.emit();
    ASSERT_TRUE(screen->vorhaben());
    EXPECT_EQ(screen->vorhaben()->first, "erstellen");
    // Opening a room without a given code leaves the second part empty.
    EXPECT_EQ(screen->vorhaben()->second, "");
    screen->code_feld()->set_text("wxyz");
    screen->mitspielen_knopf()->pressed.emit();
    ASSERT_TRUE(screen->vorhaben());
    EXPECT_EQ(screen->vorhaben()->first, "beitreten");
    // Still lower case: setting the text from code does not go through the upper-casing that
    // text_changed triggers, and the button passes the field on as it is.
    EXPECT_EQ(screen->vorhaben()->second, "wxyz");
}

// A file written beforehand fills the fields when the screen opens, and pressing a button writes
// it back. The write happens with the attempt, before any connection stands, as no server is
// started here.
TEST_F(Verbinden, SettingsFileIsReadAndWrittenAtEveryAttempt) {
    {
        ConfigFile alt;
        alt.set_value("online", "adresse", "10.9.8.7:7001");
        alt.set_value("online", "name", "Jörg");
        // A key the screen does not use, to see whether it survives the next write.
        alt.set_value("online", "sonst", 5);
        // The folder may not exist yet, since nothing has opened the screen before.
        std::filesystem::create_directories(std::filesystem::path(cfg_pfad()).parent_path());
        ASSERT_TRUE(alt.save(cfg_pfad()));
    }
    oeffnen();
    EXPECT_EQ(screen->adress_feld()->get_text(), "10.9.8.7:7001");
    EXPECT_EQ(screen->name_feld()->get_text(), "Jörg");
    const int port = freier_udp_port();
    // Spaces around address and name are cut off before saving.
    screen->adress_feld()->set_text("  127.0.0.1:" + std::to_string(port) + "  ");
    screen->name_feld()->set_text(" Anna ");
    screen->eroeffnen_knopf()->pressed.emit();
    ConfigFile neu;
    ASSERT_EQ(neu.load(cfg_pfad()), ConfigFile::LoadResult::OK);
    EXPECT_EQ(neu.get_value("online", "adresse").as_string(), "127.0.0.1:" + std::to_string(port));
    EXPECT_EQ(neu.get_value("online", "name").as_string(), "Anna");
    EXPECT_FALSE(neu.has_section_key("online", "sonst")) << "written anew with the two keys";
}

// --erstellen connects on opening, without a press. An address and a name given as options fill
// the screen for this run but must not replace what a player has saved.
TEST_F(Verbinden, TestOptionsLeaveTheSettingsFileAlone) {
    oeffnen({"--adresse=127.0.0.1:" + std::to_string(freier_udp_port()), "--erstellen=abcd", "--name=Test"});
    ASSERT_TRUE(screen->vorhaben()) << "connects at once";
    EXPECT_EQ(screen->vorhaben()->second, "abcd");
    EXPECT_EQ(screen->status(), "Verbinde mit dem Server …");
    EXPECT_EQ(screen->name_feld()->get_text(), "Test");
    EXPECT_FALSE(std::filesystem::exists(cfg_pfad()));
}

// The address line is whole, the name has no closing quote and the last line no equals sign. The
// address read before the damage still fills the field, and the damaged text is kept under another
// name before the file is written anew.
TEST_F(Verbinden, DamagedSettingsFileIsKeptAside) {
    std::filesystem::create_directories(std::filesystem::path(cfg_pfad()).parent_path());
    {
        // The block closes the stream, so the text is on disk before the screen reads it.
        std::ofstream f(cfg_pfad());
        f << "[online]\nadresse = \"10.0.0.1\"\nname = \"Ka\nkaputt ohne Gleichheitszeichen\n";
    }
    oeffnen();
    EXPECT_EQ(screen->adress_feld()->get_text(), "10.0.0.1") << "what could be read counts";
    screen->adress_feld()->set_text("127.0.0.1:" + std::to_string(freier_udp_port()));
    screen->eroeffnen_knopf()->pressed.emit();
    int kopien = 0;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(cfg_pfad()).parent_path()))
        if (e.path().filename().string().rfind("online_unlesbar_", 0) == 0) ++kopien;
    // Opening and saving both deal with the damaged file, yet together they leave one copy.
    EXPECT_EQ(kopien, 1);
    ConfigFile neu;
    // The new file loads without an error, so the damage was not carried over.
    EXPECT_EQ(neu.load(cfg_pfad()), ConfigFile::LoadResult::OK);
}

// Room information is emitted by hand on the connection. With a known game it creates that game's
// client and hides the menu; an empty dictionary, or the loss of the connection, takes the client
// away and shows the menu again.
TEST_F(Verbinden, RoomInfoHostsTheGameClientAndAnEmptyOneEndsIt) {
    // A bare SpielClient is enough, as the test looks only at how the screen holds it.
    Spiele::eintragen("probe", SpielTyp{"Probe", 8, nullptr, [] { return std::make_unique<SpielClient>(); }});
    oeffnen();
    Dictionary info;
    info.set("code", "QWER");
    info.set("spiel", "probe");
    info.set("host", 1);
    screen->verbindung()->raum_geaendert.emit(info);
    ASSERT_TRUE(screen->spiel());
    EXPECT_EQ(screen->spiel()->get_name(), "Spiel");
    EXPECT_FALSE(screen->menue()->is_visible());
    // The room's own button ("Raum verlassen") has the keys when the room ends.
    auto* layer = screen->spiel()->create_child<CanvasLayer>("Raumknopf", 2);
    // The focused button goes away together with the room. Without a new focus in the menu, the
    // keyboard would have nothing to start from.
    layer->create_child<Button>("Raum verlassen")->grab_focus();
    frame();
    screen->verbindung()->raum_geaendert.emit(Dictionary());
    // The checks wait a frame, so the room's nodes and their focus are gone by then.
    frame();
    EXPECT_FALSE(screen->spiel());
    EXPECT_TRUE(screen->menue()->is_visible());
    EXPECT_EQ(screen->status(), "Raum verlassen.");
    EXPECT_EQ(focus(), screen->eroeffnen_knopf()) << "arrows and Tab work again at once";

    // An unknown name creates no client and leaves the screen in the menu, with the name in the
    // message.
    info.set("spiel", "schach");
    screen->verbindung()->raum_geaendert.emit(info);
    EXPECT_FALSE(screen->spiel());
    EXPECT_EQ(screen->status(), "Dieses Spiel kennt das Gerät nicht: schach");

    info.set("spiel", "probe");
    screen->verbindung()->raum_geaendert.emit(info);
    ASSERT_TRUE(screen->spiel());
    // A lost connection ends the room in the same way, but its own text stands in the status
    // instead of the usual one for leaving.
    screen->verbindung()->getrennt.emit("Verbindung zum Server verloren.");
    frame();
    EXPECT_FALSE(screen->spiel());
    EXPECT_EQ(screen->status(), "Verbindung zum Server verloren.");
}

// Escape is pressed with no room open, so it leaves the screen altogether. The path is read a
// frame after the key.
TEST_F(Verbinden, EscapeGoesBackToTheMainMenu) {
    probe_scene(Online::MENU_SCENE);
    oeffnen();
    key(KEY_ESCAPE);
    frame();
    EXPECT_EQ(scene_path(), Online::MENU_SCENE);
}

// Runs against a real server. The first press connects and opens a room; leaving ends only the
// room, and the second press uses the connection that is still there.
TEST_F(Verbinden, TheConnectionOutlivesTheRoom) {
    ServerProzess server;
    ASSERT_TRUE(server.laeuft()) << server.ausgabe();
    oeffnen({"--adresse=127.0.0.1:" + std::to_string(server.port())});
    // Runs frames until the condition holds, at most 500 with 5 ms between them, so it gives up
    // after 2.5 seconds or a little more. The frames are needed: the connection gets on only while
    // the screen is processed. The condition is asked once more at the end, so success in the last
    // frame counts.
    auto bis = [&](const std::function<bool()>& fertig) {
        for (int i = 0; i < 500 && !fertig(); ++i) {
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return fertig();
    };
    screen->eroeffnen_knopf()->pressed.emit();
    ASSERT_TRUE(bis([&] { return screen->spiel() != nullptr; })) << screen->status() << server.ausgabe();
    EXPECT_FALSE(screen->vorhaben()) << "run once the connection stood";
    EXPECT_EQ(screen->status(), "Verbunden.");
    // The game client only asks to leave; the screen then takes it down, which can need several
    // frames.
    screen->spiel()->verlassen_gewuenscht.emit();
    ASSERT_TRUE(bis([&] { return screen->spiel() == nullptr; }));
    EXPECT_EQ(screen->status(), "Raum verlassen.");
    EXPECT_TRUE(screen->menue()->is_visible());
    ASSERT_TRUE(screen->verbindung()->ist_verbunden());
    // The next room opens without a new connection.
    screen->eroeffnen_knopf()->pressed.emit();
    // The status does not return to the connecting text, the first sign that no new connection is
    // being made.
    EXPECT_EQ(screen->status(), "Raum verlassen.");
    ASSERT_TRUE(bis([&] { return screen->spiel() != nullptr; }));
    EXPECT_NE(server.ausgabe().find("Verbunden: #1"), std::string::npos);
    // The server numbers its connections in its output; a second number would mean the screen had
    // connected again.
    EXPECT_EQ(server.ausgabe().find("Verbunden: #2"), std::string::npos) << server.ausgabe();
}

// Sets all test timers at once and moves the clock by fixed steps. The pictures come in order of
// time, not of option: 0.25 from the list, 0.5 from the single picture, then 1 from the list.
TEST_F(Verbinden, PicturesAndQuitOnTheTestTimer) {
    std::vector<std::string> bilder;
    // Takes the place of the real screenshot: it notes the path and reports success at once, so no
    // picture is written.
    Online::bildschirmfoto = [&](const std::string& pfad, Online::Fertig fertig) {
        bilder.push_back(pfad);
        fertig(true, "");
    };
    // The empty entry and the x in the list are skipped without stopping the rest. The file names
    // follow the times, as in 0.25.png and 1.png.
    oeffnen({"--bild=/tmp/eins.png", "--bild_nach=0.5", "--bilder=/tmp/reihe", "--bilder_nach=0.25,,1,x", "--beenden_nach=1.2"});
    // Eleven steps of 0.1 make 1.1 seconds, past the last picture but short of the quit at 1.2;
    // the single step further down crosses it.
    for (int i = 0; i < 11; ++i) frame(0.1);
    // The hook is static and its lambda refers to the local list, so it has to be cleared before
    // this test ends.
    Online::bildschirmfoto = nullptr;
    EXPECT_EQ(bilder, (std::vector<std::string>{"/tmp/reihe/0.25.png", "/tmp/eins.png", "/tmp/reihe/1.png"}));
    EXPECT_FALSE(tree->is_quit_requested());
    frame(0.1);
    EXPECT_TRUE(tree->is_quit_requested());
}

// The render step of the build tolerates a failed race (the screens then fall back), so a lost
// picture shows here: each of the screens' pictures is there under the name they look for,
// decodes, is 16:9 and large enough for a 1080p screen (backgrounds) or a card.
TEST(OnlineBilder, EveryPictureIsGeneratedUnderItsName) {
    struct Fall {
        std::string name, fallback;
        int min_breite;
    };
    // The last row names a picture that does not exist, so its path has to come from the fallback.
    // The others have no fallback and fail on an empty path.
    const std::vector<Fall> faelle = {
        {"online_start", "", 1920}, {"online_warteraum", "", 1920}, {"online_eroeffnen", "", 800},
        {"online_mitspielen", "", 800}, {"gibt_es_nicht", "menu_hintergrund", 1920},
    };
    for (const Fall& f : faelle) {
        const std::string pfad = UI::bild_pfad(f.name, f.fallback);
        ASSERT_FALSE(pfad.empty()) << f.name;
        auto bild = Image::load_from_file(pfad);
        ASSERT_TRUE(bild) << pfad;
        EXPECT_GE(bild->get_width(), f.min_breite) << pfad;
        // Multiplied crosswise to stay in whole numbers: 1920 x 9 and 1080 x 16 are both 17280. A
        // division would round and let near misses through.
        EXPECT_EQ(bild->get_width() * 9, bild->get_height() * 16) << pfad;
        EXPECT_LT(std::filesystem::file_size(pfad), 600u * 1024u) << pfad << ": stored as JPEG";
    }
    EXPECT_EQ(std::filesystem::path(UI::bild_pfad("gibt_es_nicht", "menu_hintergrund")).filename(), "menu_hintergrund.jpg");
}

// Reaches into the screen by node path, so renaming a node on the way fails here. The background
// must hold an ImageTexture, as a mere check for a texture would also accept the gradient.
TEST_F(Verbinden, BackgroundAndCardsShowTheirPictures) {
    oeffnen();
    auto* hintergrund = screen->get_node_as<TextureRect>("Menue/Wurzel/Hintergrund");
    ASSERT_TRUE(hintergrund);
    EXPECT_TRUE(std::dynamic_pointer_cast<ImageTexture>(hintergrund->get_texture())) << "a picture, not the gradient";
    // Each picture name is also the name of its card's node. Only the presence of the picture node
    // is checked here.
    for (const char* karte : {"online_eroeffnen", "online_mitspielen"})
        EXPECT_TRUE(screen->get_node_or_null(std::string("Menue/Wurzel/Mitte/Spalte/Karten/") + karte + "/Spalte/Bild"))
            << karte;
}
