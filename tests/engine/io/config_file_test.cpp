/*
 * Exercises the config store through text and through real files: round trips, edits, broken
 * input, failed saves, kept comments and a very large store. What one ConfigFile writes with save
 * or to_text is read back by a second one, so writer and parser are checked against each other.
 * Warnings go to stderr, which is captured around the calls that provoke them. Files live in a
 * TempFolder, whose destructor removes them.
 */
#include "engine/io/config_file.h"
#include "engine/io/files.h"

#include "io_test_util.h"

#include <fstream>
#include <gtest/gtest.h>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

void write_raw(const std::string& path, const std::string& bytes) {
    // The stream is a temporary, so the file is flushed and closed when the statement ends and can
    // be read at once. Binary mode keeps the bytes as given.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string read_raw(const std::string& path) {
    // The result code is dropped, so a failed read shows up as empty text in the comparison. The
    // bound of 1 MiB leaves room for the 64 KiB value that FailedSaveLeavesTheOldFile tries to
    // write.
    std::string out;
    Files::read_all(path, out, 1 << 20);
    return out;
}

}  // namespace

TEST(ConfigFile, RoundTrip) {
    TempFolder tmp;
    ConfigFile c;
    Dictionary d;
    d.set("schlüssel", VariantArray{1, 2.5, "drei"});
    c.set_value("online", "adresse", "spiel.example.org:7777");
    // An unclosed quote ends with its line when read, so the writer has to escape the line break
    // as well as the quotes.
    c.set_value("online", "name", "Jörg \"Blitz\" Müller\n");
    c.set_value("audio", "master", 0.8);
    c.set_value("audio", "stumm", false);
    c.set_value("rekorde", "strecke_3", d);
    c.set_value("rekorde", "farbe", Color(1, 0.5f, 0.25f, 1));
    c.set_value("rekorde", "ort", Vec3(1, -2, 3.5));
    c.set_value("", "version", 2);
    ASSERT_TRUE(c.save(tmp / "a.cfg"));

    ConfigFile back;
    ASSERT_EQ(back.load(tmp / "a.cfg"), ConfigFile::LoadResult::OK);
    // The nameless section is written first, before any header.
    EXPECT_EQ(back.get_sections(), (std::vector<std::string>{"", "online", "audio", "rekorde"}));
    for (const std::string& s : c.get_sections())
        for (const std::string& k : c.get_section_keys(s)) EXPECT_EQ(back.get_value(s, k), c.get_value(s, k)) << s << "/" << k;
    // Exact equality: the written text must carry enough digits to give back the same double.
    EXPECT_EQ(back.get_value("audio", "master").as_real(), 0.8);
    // Equal text after a reload means that loading and saving again does not change the file.
    EXPECT_EQ(back.to_text(), c.to_text());
    // The fallback comes back both for a missing key in a known section and for a missing section.
    EXPECT_EQ(back.get_value("audio", "fehlt", 7), Variant(7));
    EXPECT_EQ(back.get_value("fehlt", "x", "d"), Variant("d"));
}

TEST(ConfigFile, EditingKeysAndSections) {
    ConfigFile c;
    c.set_value("a", "x", 1);
    c.set_value("a", "y", 2);
    EXPECT_TRUE(c.has_section_key("a", "x"));
    c.set_value("a", "x", Variant());  // nil erases
    EXPECT_FALSE(c.has_section_key("a", "x"));
    c.erase_section_key("a", "y");
    EXPECT_FALSE(c.has_section("a"));  // emptied sections go
    c.set_value("b", "k", 1);
    c.erase_section("b");
    EXPECT_TRUE(c.get_sections().empty());
    // Names that would not read back are refused rather than written broken.
    testing::internal::CaptureStderr();
    c.set_value("s", "bad=key", 1);
    c.set_value("s", " padded", 1);
    c.set_value("bad]", "k", 1);
    c.set_value("s", "line\nbreak", 1);
    testing::internal::GetCapturedStderr();
    // A refused call must not leave an empty section behind either, so neither "s" nor "bad]"
    // exists.
    EXPECT_TRUE(c.get_sections().empty());
}

TEST(ConfigFile, BrokenLinesAreSkipped) {
    const std::string text =
        "; comment\n"
        "# another\n"
        "top = 1\n"
        "[spiel]\r\n"
        "gut = \"ja\"\r\n"
        "kaputt = \"offen\n"
        "ohne_gleich\n"
        "= 5\n"
        "zahl = 12abc\n"
        "tief = " + std::string(100, '[') + std::string(100, ']') + "\n"
        "liste = [1, 2]   \n"
        "[halb\n"
        "verloren = 1\n"
        "[weiter]\n"
        "x = Vector2(1, 2)\n"
        "lang = \"" + std::string(ConfigFile::MAX_LINE_BYTES, 'a') + "\"\n"
        "ende = true";  // no final newline
    ConfigFile c;
    int skipped = -1;
    testing::internal::CaptureStderr();
    // Skipped lines do not fail the parse; only text in which nothing at all can be used is
    // refused, as UnreadableFiles shows.
    ASSERT_TRUE(c.parse(text, &skipped));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(skipped, 8);
    // Lines count from 1 and include comments, so 6 is the line of "kaputt".
    EXPECT_NE(err.find(":6:"), std::string::npos) << err;  // the warning names the line
    EXPECT_EQ(c.get_value("", "top"), Variant(1));
    EXPECT_EQ(c.get_value("spiel", "gut"), Variant("ja"));
    EXPECT_EQ(c.get_value("spiel", "liste"), Variant(VariantArray{1, 2}));
    EXPECT_FALSE(c.has_section_key("spiel", "kaputt"));
    EXPECT_FALSE(c.has_section_key("spiel", "verloren"));  // not moved into the section before it
    EXPECT_EQ(c.get_value("weiter", "x"), Variant(Vec2(1, 2)));
    EXPECT_EQ(c.get_value("weiter", "ende"), Variant(true));
    EXPECT_FALSE(c.has_section_key("weiter", "lang"));
}

TEST(ConfigFile, UnreadableFiles) {
    TempFolder tmp;
    struct Case {
        const char* name;
        std::string bytes;
    };
    std::string random;
    uint32_t x = 12345;
    // Unsigned arithmetic wraps, so the bytes are the same on every run. The top byte is taken
    // because the low bits of such a generator repeat after a short period.
    for (int i = 0; i < 4096; ++i) random += char((x = x * 1103515245u + 12345u) >> 24);
    // The NUL case passes its length of 12, because a string built from the bare literal would end
    // at the NUL. In the UTF-8 case 0xC3 announces a second byte that 0x28 cannot be. The
    // oversized file is one byte past the limit and holds only line breaks, so nothing but its
    // size speaks against it.
    const Case cases[] = {
        {"random bytes", random},
        {"nul byte", std::string("[a]\nk = 1\n\0\n", 12)},
        {"broken utf-8", "[a]\nk = \"\xC3\x28\"\n"},
        {"nothing parses", "das ist\nkeine\neinstellungsdatei\n"},
        {"oversized", std::string(ConfigFile::MAX_FILE_BYTES + 1, '\n')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_raw(tmp / "x.cfg", c.bytes);
        ConfigFile cfg;
        cfg.set_value("vorher", "bleibt", 1);
        testing::internal::CaptureStderr();
        EXPECT_EQ(cfg.load(tmp / "x.cfg"), ConfigFile::LoadResult::UNREADABLE);
        EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
        EXPECT_TRUE(cfg.has_section_key("vorher", "bleibt"));  // a failed load changes nothing
    }
    ConfigFile cfg;
    // A missing file has its own result, so a caller can tell a first start from a damaged file.
    EXPECT_EQ(cfg.load(tmp / "fehlt.cfg"), ConfigFile::LoadResult::MISSING);
    write_raw(tmp / "leer.cfg", "");
    // An empty file is valid and must not be confused with one in which nothing parses.
    EXPECT_EQ(cfg.load(tmp / "leer.cfg"), ConfigFile::LoadResult::OK);
    // The byte order mark has to be dropped before the first line is read, or "[a]" would not
    // start its line and its key would be lost.
    write_raw(tmp / "bom.cfg", "\xEF\xBB\xBF[a]\nk = 1\n");
    EXPECT_EQ(cfg.load(tmp / "bom.cfg"), ConfigFile::LoadResult::OK);
    EXPECT_EQ(cfg.get_value("a", "k"), Variant(1));
}

TEST(ConfigFile, FailedSaveLeavesTheOldFile) {
    TempFolder tmp;
    ConfigFile c;
    c.set_value("a", "k", 1);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(c.save(tmp / "fehlt/x.cfg"));  // no such folder
    ASSERT_TRUE(c.save(tmp / "x.cfg"));
    const std::string before = read_raw(tmp / "x.cfg");

    // A full disk: the file size limit makes the write fail half-way.
    c.set_value("a", "k", std::string(64 * 1024, 'x'));
    struct rlimit old_limit {};
    ::getrlimit(RLIMIT_FSIZE, &old_limit);
    struct rlimit small = old_limit;
    // Only the soft limit goes down; a process without privileges could not raise the hard limit
    // again. At 4096 bytes the 64 KiB value cannot be written in full.
    small.rlim_cur = 4096;
    // Writing past the limit raises SIGXFSZ, which by default ends the process. Once it is
    // ignored, the write returns an error that save can handle.
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &small);
    // The limit holds for the whole process, so the result is only stored here and checked after
    // limit and handler are restored.
    bool saved = c.save(tmp / "x.cfg");
    ::setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_FALSE(saved);
    EXPECT_EQ(read_raw(tmp / "x.cfg"), before);

    // A folder that refuses new files (root is not refused, so only checked for others).
    if (::geteuid() != 0) {
        ::chmod(tmp.path().c_str(), 0500);
        // The old file itself is still writable; the save fails because it needs to create a new
        // file in the folder.
        EXPECT_FALSE(c.save(tmp / "x.cfg"));
        ::chmod(tmp.path().c_str(), 0700);
        EXPECT_EQ(read_raw(tmp / "x.cfg"), before);
    }
    testing::internal::GetCapturedStderr();

    ConfigFile back;
    ASSERT_EQ(back.load(tmp / "x.cfg"), ConfigFile::LoadResult::OK);
    // The object in memory still holds the long text, while the file keeps the value of the one
    // save that succeeded.
    EXPECT_EQ(back.get_value("a", "k"), Variant(1));
    int entries = 0;  // no temporary file left behind
    for (auto& e : std::filesystem::directory_iterator(tmp.path())) (void)e, ++entries;
    EXPECT_EQ(entries, 1);
}

// Comments stay with the header or key below them when a file is read and written back.
TEST(ConfigFile, CommentsSurviveARewrite) {
    ConfigFile c;
    ASSERT_TRUE(c.parse("; oben\nversion = 1\n\n# Lautstärken\n[audio]\n; laut genug\nMaster = 0.8\nMotoren = 0.5\n"
                        "\n[touch]\nauto_gas = false\n; am Ende\n"));
    c.set_value("audio", "Motoren", 0.25);
    c.set_value("bindings", "key_gas", VariantArray{87});
    // "; am Ende" has no header or key below it, so it belongs to the end of the file: it outlives
    // the erased section, and the new "bindings" section is written before it.
    c.erase_section("touch");
    EXPECT_EQ(c.to_text(),
              "; oben\nversion = 1\n\n# Lautstärken\n[audio]\n; laut genug\nMaster = 0.8\nMotoren = 0.25\n\n"
              "[bindings]\nkey_gas = [87]\n\n; am Ende\n");
    ConfigFile back;
    ASSERT_TRUE(back.parse(c.to_text()));
    EXPECT_EQ(back.to_text(), c.to_text());
}

// A store of many sections (a records file of many boards) is read, searched and emptied in linear
// time; a search per section would take minutes here.
TEST(ConfigFile, ManySectionsStayCheap) {
    std::string text;
    const int n = 200000;
    for (int i = 0; i < n; ++i) text += "[s" + std::to_string(i) + "]\nk = " + std::to_string(i) + "\n";
    ASSERT_LT(text.size(), ConfigFile::MAX_FILE_BYTES);
    ConfigFile c;
    ASSERT_TRUE(c.parse(text));
    EXPECT_EQ(c.get_value("s123456", "k"), Variant(123456));
    // A copy of the names, because the loops below erase sections while walking through it.
    std::vector<std::string> sections = c.get_sections();
    ASSERT_EQ(sections.size(), size_t(n));
    // Even positions go first, so the lookups that follow run on a store with every second section
    // gone; the odd ones then empty it.
    for (int i = 0; i < n; i += 2) c.erase_section(sections[size_t(i)]);
    EXPECT_FALSE(c.has_section("s0"));
    EXPECT_EQ(c.get_value("s199999", "k"), Variant(199999));
    for (int i = 1; i < n; i += 2) c.erase_section(sections[size_t(i)]);
    EXPECT_TRUE(c.get_sections().empty());
    EXPECT_EQ(c.to_text(), "");
}
