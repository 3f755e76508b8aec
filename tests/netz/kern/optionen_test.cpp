/*
 * Checks how command-line arguments turn into named options, and how those read as whole number,
 * real, text or bare switch. Tests either put arguments into the process-wide CommandLine and read
 * them with Optionen::lesen, or hand a list straight to aus_argumenten. The lenient getters take a
 * fallback, ganzzahl gives nothing unless the text is a proper whole number, and
 * hat_benutzer_schalter looks at the command line itself. Because CommandLine is shared, tests
 * that use it must set it before reading.
 */
#include "netz/kern/optionen.h"

#include "engine/core/command_line.h"

#include <gtest/gtest.h>

namespace {

// One row is read with the fallbacks 99 and "-". A row with present true and as_int 99 therefore
// means the key exists but its number was refused.
struct Fall {
    const char* name;
    std::vector<std::string> args;  // the command line after the program name
    const char* key;
    bool present;
    int64_t as_int;
    std::string as_text;
};

class OptionenTest : public testing::Test {
protected:
    // The arguments outlive a single test, so they are cleared here; otherwise the next test could
    // read leftovers.
    void TearDown() override { CommandLine::set_arguments({}); }
};

}  // namespace

TEST_F(OptionenTest, ReadingCases) {
    // Two kinds of bad number differ: "abc" has no digits and reads as 0, while "12abc" starts
    // well and then breaks off, so it is refused and gives the fallback 99. The text reading
    // returns the raw value in both cases, blanks included.
    const Fall faelle[] = {
        {"port as number", {"--port=7000"}, "port", true, 7000, "7000"},
        {"port as bare switch reads as 1", {"--port"}, "port", true, 1, "true"},
        {"two equals signs keep the rest", {"--adresse=a=b=c"}, "adresse", true, 0, "a=b=c"},
        {"equals with nothing after it is the empty text", {"--name="}, "name", true, 0, ""},
        {"later value wins", {"--port=1", "--port=2"}, "port", true, 2, "2"},
        {"later switch replaces a value", {"--erstellen=abcd", "--erstellen"}, "erstellen", true, 1, "true"},
        {"single dash is ignored", {"-port=5"}, "port", false, 99, "-"},
        {"plain words are ignored", {"port=5"}, "port", false, 99, "-"},
        {"lone separator is skipped", {"--", "--gegner=3"}, "gegner", true, 3, "3"},
        {"platform args count as well", {"--strecke=4", "--", "--gegner=3"}, "strecke", true, 4, "4"},
        {"text without digits is 0", {"--port=abc"}, "port", true, 0, "abc"},
        {"number with trailing garbage is refused", {"--port=12abc"}, "port", true, 99, "12abc"},
        {"real where a whole number belongs is refused", {"--port=7777.9"}, "port", true, 99, "7777.9"},
        {"surrounding blanks are fine", {"--gegner= 3 "}, "gegner", true, 3, " 3 "},
        {"negative number", {"--staerke=-2"}, "staerke", true, -2, "-2"},
        {"huge number saturates", {"--port=999999999999999999999"}, "port", true, INT64_MAX, "999999999999999999999"},
        {"case is kept", {"--erstellen=ab1c"}, "erstellen", true, 0, "ab1c"},
        {"umlauts pass", {"--name=Jürgen"}, "name", true, 0, "Jürgen"},
        {"missing key gives the default", {"--x"}, "port", false, 99, "-"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        CommandLine::set_arguments(f.args);
        Optionen o = Optionen::lesen();
        EXPECT_EQ(o.has(f.key), f.present);
        EXPECT_EQ(o.get_int(f.key, 99), f.as_int);
        EXPECT_EQ(o.get_text(f.key, "-"), f.as_text);
    }
}

TEST_F(OptionenTest, RealsAndSwitches) {
    // 1e999 is too large for a double and becomes infinite. It then reads as 0, not as the
    // fallback 5, just like the plain word x.
    Optionen o = Optionen::aus_argumenten({"--verlust=12.5", "--bild_nach", "--beenden_nach=x", "--w=1e999", "--gp"});
    EXPECT_DOUBLE_EQ(o.get_real("verlust", 0), 12.5);
    EXPECT_DOUBLE_EQ(o.get_real("bild_nach", 8), 1.0);  // a bare switch counts as 1
    EXPECT_DOUBLE_EQ(o.get_real("beenden_nach", 5), 0.0);
    EXPECT_DOUBLE_EQ(o.get_real("w", 5), 0.0);  // not finite: no digits worth reading
    EXPECT_DOUBLE_EQ(o.get_real("fehlt", 8), 8.0);
    Optionen garbage = Optionen::aus_argumenten({"--verlust=12.5%", "--bild_nach=3s"});
    EXPECT_DOUBLE_EQ(garbage.get_real("verlust", 0), 0.0);  // refused: the fallback holds
    // This is the telling half of the pair: 8 can only be the fallback, whereas the 0 above would
    // also come from reading no digits.
    EXPECT_DOUBLE_EQ(garbage.get_real("bild_nach", 8), 8.0);
    EXPECT_TRUE(o.has("gp"));
    // A bare switch is stored as a truth value; the text "true" and the number 1 arise when it is
    // read.
    EXPECT_TRUE(o.werte().get("gp", false).is_bool());
    // Values that don't read as numbers still count as entries: x and 1e999 are among the five.
    EXPECT_EQ(o.werte().size(), 5u);
}

TEST_F(OptionenTest, DirectSwitchesNeedTheExactUserArgument) {
    struct Fall {
        std::vector<std::string> args;
        bool server;
    };
    // With a separator present, just the arguments after it count; without one, all do. The match
    // is on the whole argument, so a value, a single dash or a longer name fails.
    const Fall faelle[] = {
        {{"--server"}, true},
        {{"--port=7000", "--server"}, true},
        {{"--", "--server"}, true},
        {{"--server", "--"}, false},  // before the separator it is the platform's
        {{"--server=1"}, false},
        {{"--server=true"}, false},
        {{"-server"}, false},
        {{"--servers"}, false},
        {{}, false},
    };
    for (const Fall& f : faelle) {
        CommandLine::set_arguments(f.args);
        // The row has no name, so a failure prints its arguments instead.
        EXPECT_EQ(Optionen::hat_benutzer_schalter("server"), f.server) << testing::PrintToString(f.args);
    }
    CommandLine::set_arguments({"--port=1", "--", "--ki_protokoll"});
    EXPECT_TRUE(Optionen::hat_benutzer_schalter("ki_protokoll"));
    EXPECT_FALSE(Optionen::hat_benutzer_schalter("server"));
    // The option set still sees a server switch before the separator; only the start-up check ignores it.
    CommandLine::set_arguments({"--server", "--"});
    EXPECT_TRUE(Optionen::lesen().has("server"));
}

// ganzzahl is stricter than get_int: the bare switch b would read as 1 there but gives nothing
// here, and so do the empty text and 1e3.
TEST_F(OptionenTest, StrictWholeNumber) {
    Optionen o = Optionen::aus_argumenten({"--a=7777", "--b", "--c=12abc", "--d=", "--e=-3", "--f=1e3"});
    EXPECT_EQ(o.ganzzahl("a"), std::optional<int64_t>(7777));
    EXPECT_EQ(o.ganzzahl("e"), std::optional<int64_t>(-3));
    for (const char* k : {"b", "c", "d", "f", "fehlt"}) EXPECT_FALSE(o.ganzzahl(k).has_value()) << k;
}

TEST_F(OptionenTest, ReadsTheCommandLineEachTime) {
    CommandLine::set_arguments({"--port=1"});
    Optionen a = Optionen::lesen();
    CommandLine::set_arguments({"--port=2"});
    EXPECT_EQ(a.get_int("port", 0), 1);  // a set never changes afterwards
    EXPECT_EQ(Optionen::lesen().get_int("port", 0), 2);
}
