// Every file the game reads at start, damaged in every way a disk or a hand edit manages: each
// reader says so on stderr, keeps going with what it could read (or its defaults), and never loses
// the bytes on disk.
#include "core/game/highscores.h"
#include "engine/io/config_file.h"
#include "settings_fixture.h"

#include <cmath>
#include <functional>
#include <memory>

namespace fs = std::filesystem;

namespace {

// One reader of one file: what a sound file holds for it, the same keys with wrong kinds and
// absurd numbers, how it reads, how it looks after reading the sound file or nothing usable, and
// one change it writes back.
struct Reader {
    const char* name;
    const char* file;
    // Has to end with a line break, as several damages append their own lines to it.
    std::string good;
    std::string wrong_kinds;
    // Has to run before the three functions below, which look at or change the state it loads.
    std::function<void()> read;
    std::function<bool()> has_good;
    std::function<bool()> has_defaults;
    std::function<void()> write;
};

// GOOD means the sound entries are still read despite the damage; DEFAULTS means nothing from the
// file is used.
enum class Outcome { GOOD, DEFAULTS };

// A damage done to a sound file, and what the reader must make of it.
struct Damage {
    const char* name;
    std::function<std::string(const std::string&)> apply;
    Outcome outcome;
    // Whether reading must write to stderr. It is checked both ways, so harmless variants have to
    // stay silent.
    bool reported;
};

const std::vector<Damage>& damages() {
    // Damage confined to one line or entry leaves the rest readable. A broken UTF-8 character,
    // binary data or too large a file costs the whole content. Strings with NUL bytes are given an
    // explicit length, as they would otherwise end at the first NUL.
    static const std::vector<Damage> table = {
        {"leer", [](const std::string&) { return std::string(); }, Outcome::DEFAULTS, false},
        {"BOM und CRLF",
         [](const std::string& g) {
             // The UTF-8 byte order mark; together with the CRLF line ends it must read like the
             // plain file, without a report.
             std::string out = "\xEF\xBB\xBF";
             for (char c : g) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
             return out;
         },
         Outcome::GOOD, false},
        {"in der letzten Zeile abgeschnitten", [](const std::string& g) { return g + "[rest]\nliste = [1, 2"; },
         Outcome::GOOD, true},
        {"mitten im Zeichen abgeschnitten", [](const std::string& g) { return g + "[rest]\nname = \"M\xC3"; },
         Outcome::DEFAULTS, true},
        {"Abschnitt ohne Klammer", [](const std::string& g) { return "[audio\nMaster = 0.1\n" + g; }, Outcome::GOOD,
         true},
        {"Zeile ohne Gleichheitszeichen", [](const std::string& g) { return g + "nur ein paar Wörter\n"; },
         Outcome::GOOD, true},
        {"überlange Zeile",
         [](const std::string& g) {
             // The value alone is 10 bytes over the line limit, so this line is dropped and the
             // entries before it stay.
             return g + "[rest]\nlang = \"" + std::string(ConfigFile::MAX_LINE_BYTES + 10, 'a') + "\"\n";
         },
         Outcome::GOOD, true},
        {"tief verschachtelt",
         [](const std::string& g) { return g + "[rest]\ntief = " + std::string(5000, '[') + std::string(5000, ']') + "\n"; },
         Outcome::GOOD, true},
        {"übergroß",
         [](const std::string& g) {
             // Adds comment lines until the text just passes the file limit. Each line is valid,
             // so the size is the one thing wrong.
             std::string out = g;
             while (out.size() <= ConfigFile::MAX_FILE_BYTES) out += "; Füllzeile\n";
             return out;
         },
         Outcome::DEFAULTS, true},
        {"Binärdaten mittendrin",
         [](const std::string& g) { return g.substr(0, g.size() / 2) + std::string("\x00\x01\xff", 3) + g.substr(g.size() / 2); },
         Outcome::DEFAULTS, true},
        {"nur Binärdaten", [](const std::string&) { return std::string("\x7f" "ELF\x02\x01\x00\x00\xfe\xff", 10); },
         Outcome::DEFAULTS, true},
        {"kein einziger lesbarer Eintrag", [](const std::string&) { return std::string("hallo\nwelt = \n"); },
         Outcome::DEFAULTS, true},
    };
    return table;
}

// Binary mode keeps line ends and the byte order mark as they are, so comparisons are byte for
// byte. A file that cannot be opened gives an empty string.
std::string read_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void write_bytes(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// Files in `dir` other than `except` whose bytes are `bytes`.
int copies_of(const std::string& dir, const fs::path& except, const std::string& bytes) {
    // Compares contents and not names, so the test does not depend on how a backup is called.
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path() != except && read_bytes(e.path()) == bytes) ++n;
    return n;
}

class StoredFilesTest : public SettingsFixture {
protected:
    void SetUp() override {
        // Has to come first, as `dir` is empty until the base class has created the directory.
        SettingsFixture::SetUp();
        records.path = dir + "/" + Highscores::FILE_NAME;
        dev = dir + "/entwickler.cfg";
    }

    // The functions in each Reader capture `this` and work on the fixture's members, so the list
    // must not outlive the test.
    std::vector<Reader> readers() {
        // Shared by the Controls and Touch readers; each checks its own sections.
        const std::string settings_good =
            "[controls]\nrumble = 0.25\n[bindings]\nkey_fire = [70]\npad_fire = [3]\n[touch]\nauto_gas = true\n"
            "steer_sensitivity = 0.3\n";
        // The syntax is valid, so these lines get past the parser and each reader has to reject
        // the values itself: a string where a list belongs, a list where a number belongs, numbers
        // far out of range.
        const std::string settings_wrong =
            "[controls]\nrumble = 1e308\n[bindings]\nkey_fire = \"F\"\npad_fire = [1e300]\naxis_fire = [-1, 0]\n"
            "[touch]\nauto_gas = \"ja\"\nsteer_sensitivity = [0.3]\n";
        Reader ctl{"Steuerung", "settings.cfg", settings_good, settings_wrong,
                   [this] {
                       // A new object for each read, since a service may keep its earlier value
                       // when an entry is rejected. Reused, it could still hold 0.25 from the
                       // sound file.
                       fresh_controls = std::make_unique<Controls>(input, touch);
                       fresh_controls->path = settings;
                       fresh_controls->start();
                   },
                   [this] {
                       // Hides the fixture's own `controls`, which this test never starts.
                       Controls& controls = *fresh_controls;
                       return controls.rumble_strength == 0.25 &&
                              controls.KEYS[Controls::KEYBOARD]["fire"] == std::vector<int>{70} &&
                              controls.PAD_BUTTONS.at("fire") == std::vector<int>{3};
                   },
                   [this] {
                       Controls& controls = *fresh_controls;
                       return controls.rumble_strength == Controls::DEFAULT_RUMBLE &&
                              controls.KEYS[Controls::KEYBOARD] == Controls::DEFAULT_KEYS &&
                              controls.PAD_BUTTONS == Controls::DEFAULT_PAD_BUTTONS &&
                              controls.PAD_AXES == Controls::DEFAULT_PAD_AXES;
                   },
                   [this] {
                       fresh_controls->set_rumble_strength(0.5);
                   }};
        Reader tch{"Touch", "settings.cfg", settings_good, settings_wrong,
                   [this] {
                       // New for the same reason as the Controls above.
                       fresh_touch = std::make_unique<TouchInput>(input);
                       fresh_touch->path = settings;
                       fresh_touch->start();
                   },
                   [this] { return fresh_touch->auto_gas() && fresh_touch->steer_sensitivity() == 0.3; },
                   [this] {
                       return fresh_touch->auto_gas() == TouchInput::DEFAULT_AUTO_GAS &&
                              fresh_touch->steer_sensitivity() == TouchInput::DEFAULT_STEER_SENSITIVITY;
                   },
                   [this] { fresh_touch->set_auto_gas(false); }};
        // Unlike the two services, one Highscores object serves each run. Cases that expect
        // defaults follow cases that loaded a record, so start() has to drop what it held before.
        Reader rec{"Rekorde", Highscores::FILE_NAME,
                   "[mond]\nlap = [{\"name\": \"Anna\", \"time\": 40.5, \"date\": \"2026-01-02\", \"id\": 7}]\n"
                   "[geschafft]\nmond = true\n[medaillen]\nmond = 2\n[names]\nplayer1 = \"Anna\"\n",
                   "[mond]\nlap = [{\"name\": [1], \"time\": 1e300}, {\"time\": -4.0}, {\"time\": 0.0}, \"schnell\"]\n"
                   "race = {\"time\": 3}\n[geschafft]\nmond = \"ja\"\n[medaillen]\nmond = -1e300\n"
                   "[pokale]\nwelt1 = [1]\nwelt1_stufe0 = 1e30\n[names]\nplayer1 = 17\n",
                   [this] { records.start(); },
                   [this] {
                       auto list = records.entries("mond", "lap");
                       return list.size() == 1 && list[0].time == 40.5 && list[0].name == "Anna" &&
                              records.is_done("mond") && records.medal_of("mond") == 2 && records.last_name(1) == "Anna";
                   },
                   [this] {
                       // Whatever is left must still show as times a player could have driven.
                       for (const char* kind : {"lap", "race"})
                           for (const TimeEntry& e : records.entries("mond", kind))
                               if (!(e.time > 0.0) || Highscores::format_time(e.time).find('-') != std::string::npos)
                                   return false;
                       // The loop above lets odd times pass as long as they are positive and print
                       // without a minus sign; its negated comparison also catches NaN. Flags,
                       // medals and cups must fall back to nothing, and the name to the standard
                       // one.
                       return !records.is_done("mond") && records.medal_of("mond") == 0 && records.cup_of(1, 0) == 0 &&
                              records.best_cup(1) == 0 && records.last_name(1) == "Spieler 1";
                   },
                   [this] { records.mark_done("burg"); }};
        // The developer switch is read with the settings reader at start and written whole.
        Reader dvl{"Entwickler", "entwickler.cfg", "[entwickler]\nalles_offen = true\n",
                   "[entwickler]\nalles_offen = \"ja\"\n",
                   [this] {
                       // Starts from an empty ConfigFile, so `alles_offen` from an earlier run
                       // cannot show through after a failed load.
                       dev_file = ConfigFile();
                       dev_file.load(dev);
                   },
                   [this] { return dev_file.get_value("entwickler", "alles_offen", false).as_bool(); },
                   [this] { return !dev_file.get_value("entwickler", "alles_offen", false).as_bool(); },
                   [this] {}};
        return {ctl, tch, rec, dvl};
    }

    // Null until the matching read() has run. Both are declared after the base class members and
    // so are destroyed before the input and touch they use.
    std::unique_ptr<Controls> fresh_controls;
    std::unique_ptr<TouchInput> fresh_touch;
    std::string dev;
    Highscores records;
    ConfigFile dev_file;
};

}  // namespace

TEST_F(StoredFilesTest, DamagedFilesAreReportedAndNeverLost) {
    // Runs each of the 4 readers against each of the 12 damages in a single fixture, so the trace
    // is needed to tell which pair failed.
    for (const Reader& r : readers()) {
        for (const Damage& d : damages()) {
            SCOPED_TRACE(std::string(r.name) + ": " + d.name);
            const fs::path path = fs::path(dir) / r.file;
            // Clears the file and any backup of the run before, which copies_of() could otherwise
            // count.
            for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
            const std::string bytes = d.apply(r.good);
            write_bytes(path, bytes);

            ::testing::internal::CaptureStderr();
            r.read();
            const std::string said = ::testing::internal::GetCapturedStderr();
            // Fails on a missing report and on a needless one alike.
            EXPECT_EQ(!said.empty(), d.reported) << said;
            if (d.outcome == Outcome::GOOD) EXPECT_TRUE(r.has_good());
            else EXPECT_TRUE(r.has_defaults());
            // Reading alone must leave the file untouched, however damaged it is.
            EXPECT_EQ(read_bytes(path), bytes);

            // A change written back never takes the damaged bytes with it.
            ::testing::internal::CaptureStderr();
            r.write();
            ::testing::internal::GetCapturedStderr();
            if (d.reported) {
                // Either the file still has its damaged bytes, as with the developer file whose
                // write does nothing, or exactly one other file holds them. Unreported variants
                // such as the empty file need no copy.
                EXPECT_TRUE(read_bytes(path) == bytes || copies_of(dir, path, bytes) == 1);
            }
        }
    }
}

TEST_F(StoredFilesTest, WrongKindsAndAbsurdNumbersKeepTheDefaults) {
    for (const Reader& r : readers()) {
        SCOPED_TRACE(r.name);
        for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
        write_bytes(fs::path(dir) / r.file, r.wrong_kinds);
        ::testing::internal::CaptureStderr();
        // Here stderr is captured only to keep it out of the test output; whether a reader reports
        // wrong kinds is left open.
        r.read();
        ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(r.has_defaults());
        // Rejected values stay in the file as written, so a player can still correct them by hand.
        EXPECT_EQ(read_bytes(fs::path(dir) / r.file), r.wrong_kinds);
    }
}
