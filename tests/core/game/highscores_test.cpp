/*
 * Tests the records store: ranked time lists per board, medals, wins, cups and player names, all
 * kept in one config file. A change made through records() is saved at once, and tests check it
 * either in memory or by letting a second service read the same file. The later tests write
 * damaged or hand-edited text to that file, call start() to load it, and check what survives, what
 * is backed up and what the next save leaves behind. Time formatting and the cutting of UTF-8 text
 * by characters are checked as well.
 */
#include "core/game/highscores.h"

#include "core/text/utf8.h"
#include "engine/io/damaged_copy.h"
#include "shell_fixture.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Stands for a missing time: it never qualifies for a list and is formatted as dashes.
const double INF = std::numeric_limits<double>::infinity();

// Binary mode keeps the bytes as they are, which the byte-for-byte backup comparisons depend on.
std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces the whole file. The stream closes on return, so a start() right after it reads the
// complete text.
void write_file(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

// Looks at the folder itself, not at subfolders, and returns matching directories too; a records
// path that was a directory is found this way after it was moved aside.
std::vector<fs::path> files_with(const fs::path& dir, const std::string& part) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(part) != std::string::npos) out.push_back(e.path());
    return out;
}

}  // namespace

class HighscoresTest : public ShellTest {
protected:
    // Adds n lap times in rising order, 0.25 s apart: ten entries from 60.0 end at 62.25. Ten is
    // also the length at which a list is full.
    void fill(const std::string& board, int n, double first = 60.0) {
        for (int i = 0; i < n; ++i) records().add(board, "lap", "P" + std::to_string(i), first + i * 0.25);
    }
    // A fresh service that reads the same file, as the next run would.
    Highscores reread() {
        Highscores h;
        // The path must be set before start(), which loads the file from there.
        h.path = records().path;
        h.start();
        return h;
    }
};

TEST_F(HighscoresTest, FullListTakesOnlyStrictlyFaster) {
    for (int i = 0; i < 10; ++i) records().add("bauernhof", "lap", "X", 53.0 + i);  // tenth time 62.0
    EXPECT_FALSE(records().qualifies("bauernhof", "lap", 62.0));
    EXPECT_TRUE(records().qualifies("bauernhof", "lap", 61.99));
    // The new time takes rank 10 and pushes out the 62.0, so the list stays at ten entries.
    EXPECT_EQ(records().add("bauernhof", "lap", "Neu", 61.99), 10);
    auto list = records().entries("bauernhof", "lap");
    ASSERT_EQ(list.size(), 10u);
    EXPECT_EQ(list.back().time, 61.99);
    EXPECT_EQ(list.back().name, "Neu");
    EXPECT_FALSE(records().qualifies("bauernhof", "lap", INF));
    // NaN compares false with any number, so it has to be refused explicitly or by a test that
    // fails for it.
    EXPECT_FALSE(records().qualifies("bauernhof", "lap", std::nan("")));
}

TEST_F(HighscoresTest, EqualTimeGoesBehindAndEmptyListTakesAny) {
    EXPECT_TRUE(records().qualifies("mond", "race", 500.0));
    EXPECT_FALSE(records().qualifies("mond", "race", INF));
    EXPECT_EQ(records().add("mond", "race", "A", 70.5), 1);
    EXPECT_EQ(records().add("mond", "race", "B", 70.5), 2);
    // The returned rank is the one at the time of adding. This entry takes rank 1 and moves A and
    // B down to 2 and 3, while their order between themselves stays.
    EXPECT_EQ(records().add("mond", "race", "C", 10.0), 1);
    auto list = records().entries("mond", "race");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].name, "A");
    EXPECT_EQ(list[2].name, "B");
    EXPECT_EQ(list[0].date.size(), 10u);  // YYYY-MM-DD
    EXPECT_EQ(list[0].date[4], '-');
    ASSERT_EQ(records().recent_ids.size(), 3u);
    // recent_ids follows the order of adding, not the rank: the third id belongs to C, which leads
    // the list.
    EXPECT_EQ(records().recent_ids[2], list[0].id);
}

TEST_F(HighscoresTest, ListKeysFollowTheLapCount) {
    // A race list carries the lap count in its key unless the count is 3, as for bauernhof. Race
    // times over different distances therefore never share a list. Lap times do not depend on the
    // count and keep the plain key.
    EXPECT_EQ(Highscores::list_key("level1", "race"), "race_7_runden");
    EXPECT_EQ(Highscores::list_key("level1_rev", "race"), "race_7_runden");
    EXPECT_EQ(Highscores::list_key("level1", "lap"), "lap");
    EXPECT_EQ(Highscores::list_key("wueste", "race"), "race_5_runden");
    EXPECT_EQ(Highscores::list_key("bauernhof_rev", "race"), "race");
    records().add("level1", "race", "A", 100.0);
    EXPECT_TRUE(records().store().has_section_key("level1", "race_7_runden"));
    EXPECT_TRUE(records().entries("level1_rev", "race").empty());  // directions are separate boards
}

TEST_F(HighscoresTest, MedalsWinsAndDone) {
    // Medals, wins and the done mark are stored under the track without its direction, unlike
    // times. A medal won on wueste_rev is therefore the one that wueste has to beat.
    EXPECT_TRUE(records().record_medal("wueste_rev", 2));
    EXPECT_EQ(records().store().get_value("medaillen", "wueste").as_int(), 2);
    // A lower number is the better medal. After a 2, both 3 and another 2 return false and change
    // nothing, while 1 replaces it.
    EXPECT_FALSE(records().record_medal("wueste", 3));
    EXPECT_EQ(records().medal_of("wueste"), 2);
    EXPECT_FALSE(records().record_medal("wueste", 2));
    EXPECT_TRUE(records().record_medal("wueste", 1));
    // Values outside 1 to 3 are refused and leave no trace.
    for (int bad : {0, 4, -1}) EXPECT_FALSE(records().record_medal("mond", bad));
    EXPECT_EQ(records().medal_of("mond"), 0);

    records().record_win("schnee", 2);
    EXPECT_TRUE(records().has_win("schnee_rev", 2));
    EXPECT_TRUE(records().store().get_value("siege", "schnee_stufe2").as_bool());
    EXPECT_FALSE(records().has_win("schnee", 1));

    records().mark_done("burg_rev");
    EXPECT_TRUE(records().is_done("burg"));
    EXPECT_TRUE(records().store().has_section_key("geschafft", "burg"));
}

TEST_F(HighscoresTest, Cups) {
    // The arguments are world, difficulty and place. Place 0 is no cup, so nothing is recorded.
    EXPECT_FALSE(records().record_cup(1, 1, 0));
    EXPECT_TRUE(records().record_cup(1, 0, 2));
    EXPECT_TRUE(records().record_cup(1, 2, 3));
    // The best cup is the lowest place over the difficulties, here the 2 at difficulty 0 against
    // the 3 at difficulty 2.
    EXPECT_EQ(records().best_cup(1), 2);
    EXPECT_FALSE(records().record_cup(1, 0, 2));
    EXPECT_TRUE(records().record_cup(1, 0, 1));
    EXPECT_EQ(records().cup_of(1, 0), 1);
    EXPECT_FALSE(records().has_trophy(2));
    Highscores fresh;
    // This service shares its path with records(), which still holds the earlier cups in memory. A
    // save through records() after this point would overwrite the text written below.
    fresh.path = records().path;
    write_file(fresh.path, "[pokale]\nwelt1 = true\nwelt2_stufe1 = 3\n");
    fresh.start();
    EXPECT_EQ(fresh.best_cup(1), 1);  // older form counts as gold
    // The older entry names no difficulty, so it counts for the world's best cup but not for a
    // single difficulty.
    EXPECT_EQ(fresh.cup_of(1, 0), 0);
    EXPECT_EQ(fresh.best_cup(2), 3);
}

TEST_F(HighscoresTest, FormatTime) {
    // Rounding to hundredths comes before the split into minutes and seconds: 59.996 turns into
    // 60.00 and shows as 1:00.00, not 0:60.00. Minutes run past 59 without hours. A negative time
    // gives dashes even when it would round to zero, as -0.001 does.
    const std::vector<std::pair<double, std::string>> cases = {
        {INF, "–:––.––"}, {0.0, "0:00.00"}, {59.996, "1:00.00"}, {3600.0, "60:00.00"},
        {83.456, "1:23.46"}, {5.0, "0:05.00"}, {754.2, "12:34.20"},
        {-5.0, "–:––.––"}, {-0.001, "–:––.––"}, {1e300, "–:––.––"}, {-INF, "–:––.––"},
    };
    for (const auto& [t, text] : cases) EXPECT_EQ(Highscores::format_time(t), text) << t;
}

TEST_F(HighscoresTest, ResetKeepsABackupAndTheRightSections) {
    records().add("bauernhof", "lap", "A", 50.0);
    records().mark_done("bauernhof");
    records().record_medal("bauernhof", 1);
    records().record_win("bauernhof", 0);
    records().record_cup(0, 0, 1);
    records().remember_name(1, "Ada");
    // Taken after the last change, so it is the exact state that the backup has to hold.
    std::string before = read_file(records().path);

    // With false, the time lists stay while done marks, medals, wins, cups and the recent ids go.
    records().reset(false);
    auto backups = files_with(dir, "highscores_sicherung_");
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(read_file(backups[0]), before);
    // What remains after the prefix is the timestamp and the extension. Colons are not allowed in
    // Windows file names, so the time part uses dashes.
    std::string stamp = backups[0].filename().string().substr(std::string("highscores_sicherung_").size());
    EXPECT_EQ(stamp.size(), std::string("2026-03-01T18-05-09.cfg").size());
    EXPECT_EQ(stamp.find(':'), std::string::npos);
    EXPECT_EQ(records().entries("bauernhof", "lap").size(), 1u);
    EXPECT_FALSE(records().is_done("bauernhof"));
    EXPECT_EQ(records().medal_of("bauernhof"), 0);
    EXPECT_FALSE(records().has_win("bauernhof", 0));
    EXPECT_EQ(records().cup_of(0, 0), 0);
    EXPECT_TRUE(records().recent_ids.empty());

    // With true, the time lists go as well, but player names stay, both in memory and in the file.
    records().reset(true);
    EXPECT_TRUE(records().entries("bauernhof", "lap").empty());
    EXPECT_EQ(records().last_name(1), "Ada");
    EXPECT_EQ(reread().last_name(1), "Ada");
    EXPECT_TRUE(reread().entries("bauernhof", "lap").empty());
}

TEST_F(HighscoresTest, ResetWithoutFileGoesOn) {
    records().path = (dir / "nie_gespeichert.cfg").string();
    records().start();
    // No file has been written at this path, so there is nothing to back up, yet the reset must
    // still save a new store.
    records().reset(true);
    EXPECT_TRUE(fs::exists(records().path));
    EXPECT_TRUE(files_with(dir, "sicherung").empty());
}

TEST_F(HighscoresTest, NamesRoundTripAndAreCutByCharacters) {
    EXPECT_EQ(records().last_name(2), "Spieler 2");
    // These names contain the config syntax itself: quotes, brackets, equals signs, backslashes
    // and line breaks. Without escaping, one of them could end its value early and damage the
    // lines after it. The name with a zero byte is built with an explicit length, because a plain
    // C string would stop at "nul".
    const std::vector<std::string> names = {
        "Jörg Müßig", "\"[names]\" = x", "a\\b\nc\td", "= ] } { \" ,", std::string("nul\0byte", 8), "日本語のなまえ", "",
    };
    for (const std::string& n : names) {
        records().remember_name(1, n);
        EXPECT_EQ(reread().last_name(1), n);
    }
    records().remember_name(1, "Ärger-Öl-Überfluß-Straße");  // 24 characters, many of two bytes
    std::string stored = reread().last_name(1);
    EXPECT_EQ(Utf8::length(stored), Highscores::MAX_NAME_LENGTH);
    // The limit is 16 characters, so the cut falls just before the ß of "Überfluß".
    EXPECT_EQ(stored, "Ärger-Öl-Überflu");
    records().add("mond", "lap", "ÖÖÖÖÖÖÖÖÖÖÖÖÖÖÖÖÖÖÖÖ", 30.0);
    const std::vector<TimeEntry> saved = reread().entries("mond", "lap");
    ASSERT_EQ(saved.size(), 1u) << "the record was not saved";
    // Sixteen Ö take 32 bytes. A cut after 16 bytes would leave only eight of them.
    EXPECT_EQ(saved[0].name, "ÖÖÖÖÖÖÖÖÖÖÖÖÖÖÖÖ");
}

TEST(Utf8, CutNeverSplitsACharacter) {
    EXPECT_EQ(Utf8::cut("äöü", 2), "äö");
    EXPECT_EQ(Utf8::cut("ab", 5), "ab");
    EXPECT_EQ(Utf8::cut("€x", 1), "€");
    EXPECT_EQ(Utf8::cut("😀😀", 1), "😀");
    EXPECT_EQ(Utf8::length("Grüße"), 5u);
    // A broken sequence counts byte by byte and is never extended into what follows.
    EXPECT_EQ(Utf8::length("\xc3z"), 2u);
    EXPECT_EQ(Utf8::cut("\xe2\x82z", 1), "\xe2");
}

TEST_F(HighscoresTest, EverySaveWritesTheWholeStore) {
    records().remember_name(2, "Bo");
    records().record_cup(2, 1, 2);
    // The cup was saved after the name, so finding both shows that the second save did not drop
    // the first entry.
    Highscores next = reread();
    EXPECT_EQ(next.last_name(2), "Bo");
    EXPECT_EQ(next.cup_of(2, 1), 2);
    for (const auto& e : fs::directory_iterator(dir))  // no temporary left behind
        EXPECT_EQ(e.path().filename().string().rfind("highscores", 0), 0u) << e.path();
}

// A damaged records file is kept under a backup name before anything is written over it, and
// every entry that can still be read survives the next save.
TEST_F(HighscoresTest, DamagedFileIsKeptAndNothingGoodIsLost) {
    for (const char* board : {"bauernhof", "mond", "wueste_rev"}) fill(board, 10);
    records().record_medal("mond", 1);
    records().remember_name(1, "Ada");
    const std::string good = read_file(records().path);

    // The flags say what must survive: first_board_kept means the bauernhof list ahead of the
    // damage, name_kept means the sections that follow it.
    struct Damage { const char* what; std::string text; bool first_board_kept; bool name_kept; };
    const size_t mond = good.find("[mond]");
    ASSERT_NE(mond, std::string::npos);
    std::string garbled = good;
    // Overwrites six bytes in place, so the rest of the file keeps its position and only one line
    // becomes unreadable.
    garbled.replace(mond + 12, 6, "@~{\"]]");  // inside the list line of "mond"
    const std::vector<Damage> damages = {
        {"truncated", good.substr(0, mond + 30), true, false},
        {"garbled line", garbled, true, true},
        {"binary", std::string("\x00\xff\xfe garbage \x00", 13), false, false},
        {"nonsense", "das ist keine Datei\n{{{{\n", false, false},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        // Copies from the previous round would break the count of exactly one backup below.
        for (const auto& p : files_with(dir, "unlesbar")) fs::remove(p);
        write_file(records().path, d.text);
        testing::internal::CaptureStderr();
        records().start();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("gesichert"), std::string::npos) << err;

        auto backups = files_with(dir, "highscores_unlesbar_");
        ASSERT_EQ(backups.size(), 1u);
        EXPECT_EQ(read_file(backups[0]), d.text);  // kept byte for byte

        // The next change must not lose what could be read.
        size_t bauernhof = records().entries("bauernhof", "lap").size();
        records().record_win("vulkan", 1);
        Highscores next = reread();
        EXPECT_EQ(next.entries("bauernhof", "lap").size(), bauernhof);
        EXPECT_TRUE(next.has_win("vulkan", 1));
        if (d.first_board_kept) {
            EXPECT_EQ(bauernhof, 10u);  // what stands before the damage is all there
        }
        if (d.name_kept) {
            EXPECT_EQ(next.last_name(1), "Ada");
            EXPECT_EQ(next.medal_of("mond"), 1);
            EXPECT_TRUE(next.entries("mond", "lap").empty());  // only the broken line is gone, and it is in the backup
        }
        write_file(records().path, good);
        records().start();
    }
}

TEST_F(HighscoresTest, MalformedEntriesAreSkipped) {
    // A usable time decides whether an entry survives: 17 is no entry, B has no time and "schnell"
    // is no number, so three of five are dropped. A name of the wrong type does not cost the entry
    // its place, and a missing id reads as 0.
    write_file(records().path,
               "[mond]\nlap = [{\"name\": \"A\", \"time\": 40.0}, 17, {\"name\": \"B\"}, {\"time\": \"schnell\"},"
               " {\"name\": 5, \"time\": 41.5, \"id\": 9}]\n[medaillen]\nmond = 99\nburg = \"gold\"\n");
    records().start();
    auto list = records().entries("mond", "lap");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "A");
    EXPECT_EQ(list[0].id, 0);
    EXPECT_EQ(list[0].date, "");
    EXPECT_EQ(list[1].name, "");
    EXPECT_EQ(list[1].id, 9);
    // Neither 99 nor a text is a valid medal, so both read as none. That is why a 3 can still be
    // recorded for mond below.
    EXPECT_EQ(records().medal_of("mond"), 0);
    EXPECT_EQ(records().medal_of("burg"), 0);
    EXPECT_TRUE(records().record_medal("mond", 3));
}

TEST_F(HighscoresTest, LongHandEditedListIsCutAtTheNextAdd) {
    std::string text = "[mond]\nlap = [";
    // Builds 14 entries from 50.0 to 63.0, four more than a list may hold.
    for (int i = 0; i < 14; ++i) text += std::string(i ? ", " : "") + "{\"name\": \"N\", \"time\": " + std::to_string(50 + i) + ".0}";
    write_file(records().path, text + "]\n");
    records().start();
    EXPECT_EQ(records().entries("mond", "lap").size(), 14u);
    // The tenth entry, 50 + 9 = 59.0, sets the bar even though 14 are loaded, and an equal time
    // does not pass.
    EXPECT_FALSE(records().qualifies("mond", "lap", 59.0));
    EXPECT_EQ(records().add("mond", "lap", "X", 20.0), 1);
    EXPECT_EQ(records().entries("mond", "lap").size(), 10u);
}

TEST_F(HighscoresTest, RecordsPathThatIsNoFileIsMovedAside) {
    // Puts a directory where the file should be. Opening it for writing would fail, so it has to
    // be out of the way before the first save.
    fs::create_directories(records().path);
    write_file(fs::path(records().path) / "inhalt.txt", "bleibt");
    testing::internal::CaptureStderr();
    records().start();
    testing::internal::GetCapturedStderr();
    auto backups = files_with(dir, "highscores_unlesbar_");
    ASSERT_EQ(backups.size(), 1u);
    // The backup is the directory itself with its contents, so the file is read from inside it.
    EXPECT_EQ(read_file(backups[0] / "inhalt.txt"), "bleibt");
    records().remember_name(1, "Ada");
    EXPECT_EQ(reread().last_name(1), "Ada");
}

// A file that stays damaged over many starts is copied once; distinct damage gets its own copy, up
// to a bound; the next save replaces the damaged original.
TEST_F(HighscoresTest, DamagedFileIsCopiedOncePerContent) {
    // The broken line comes before the names section, so reading Ada later shows that loading went
    // on past it.
    const std::string damaged = "[mond]\nlap = [kaputt\n[names]\nplayer1 = \"Ada\"\n";
    write_file(records().path, damaged);
    testing::internal::CaptureStderr();
    // The damaged text stays in place between starts because loading alone does not rewrite it, so
    // each start meets the same content.
    for (int start = 0; start < 4; ++start) records().start();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(files_with(dir, "highscores_unlesbar_").size(), 1u);

    testing::internal::CaptureStderr();
    // Twelve new contents plus the first make 13 different ones, which is more than are kept.
    for (int n = 0; n < 12; ++n) {
        write_file(records().path, damaged + "x" + std::to_string(n) + "\n");
        records().start();
    }
    testing::internal::GetCapturedStderr();
    auto copies = files_with(dir, "highscores_unlesbar_");
    EXPECT_EQ(copies.size(), size_t(DamagedCopy::MAX_KEPT));
    bool newest_kept = false;
    // The last content written, ending in x11, must be among the copies: at the limit an older
    // copy makes way for the new one.
    for (const auto& c : copies) newest_kept |= read_file(c) == damaged + "x11\n";
    EXPECT_TRUE(newest_kept);

    EXPECT_EQ(records().last_name(1), "Ada");
    records().remember_name(2, "Bo");  // the first good save replaces the damaged file
    testing::internal::CaptureStderr();
    Highscores next = reread();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(next.last_name(1), "Ada");
    EXPECT_EQ(next.last_name(2), "Bo");
}
