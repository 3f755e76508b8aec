// The tools' shared command-line reader: values, switches, words, help and the refusals.
#include "tools/options/tool_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The number presets lie outside the ranges that `parse` registers (-1 for laps from 1 to 50, 0
// for sizes from 16), so a target the parser never wrote can be told from a parsed one.
struct Parsed {
    ToolOptions::Outcome outcome = ToolOptions::Outcome::RUN;
    std::string text = "vorher";
    bool on = false;
    int whole = -1, width = 0, height = 0;
    double real = -1.0;
    std::vector<std::string> words;
};

// The options write through pointers into `p`, so `p` has to outlive the parser's run; both are
// local and the filled result is returned afterwards.
Parsed parse(std::vector<const char*> args) {
    Parsed p;
    ToolOptions o("probe", "Aufruf: probe\n");
    o.text("name", &p.text);
    o.flag("on", &p.on);
    // The %s is replaced by the refused value. The message for seconds has none, and there the
    // value is appended in quotes.
    o.whole("laps", 1, 50, &p.whole, "ungültige Rundenzahl '%s'");
    o.real("seconds", 0.0, 100.0, &p.real, "ungültige Sekundenzahl");
    o.size("size", 16, 8192, &p.width, &p.height);
    o.words(&p.words, 1);
    // Stands in for argv[0]. Size and data are taken only after the insert, which may move the
    // array.
    args.insert(args.begin(), "probe");
    p.outcome = o.parse(int(args.size()), args.data());
    return p;
}

}  // namespace

TEST(ToolOptions, ReadsEveryKindOfOption) {
    // 50 is the upper limit itself and must pass; an empty value after the equals sign is valid
    // for text.
    Parsed p = parse({"scenes/tracks/mond", "--name=", "--on", "--laps=50", "--seconds=2.5", "--size=1280x720"});
    ASSERT_EQ(p.outcome, ToolOptions::Outcome::RUN);
    EXPECT_EQ(p.text, "");
    EXPECT_TRUE(p.on);
    EXPECT_EQ(p.whole, 50);
    EXPECT_DOUBLE_EQ(p.real, 2.5);
    EXPECT_EQ(p.width, 1280);
    EXPECT_EQ(p.height, 720);
    EXPECT_EQ(p.words, std::vector<std::string>{"scenes/tracks/mond"});
    // The later of two values wins; nothing given keeps the defaults.
    EXPECT_EQ(parse({"--name=a", "--name=b=c"}).text, "b=c");
    Parsed none = parse({});
    EXPECT_EQ(none.outcome, ToolOptions::Outcome::RUN);
    EXPECT_EQ(none.text, "vorher");
    EXPECT_FALSE(none.on);
}

TEST(ToolOptions, HelpAnswersWithoutError) {
    for (const char* help : {"--help", "-h"}) {
        testing::internal::CaptureStdout();
        // Help ends the reading: the unknown option behind it must not turn the outcome into a
        // failure.
        Parsed p = parse({"--laps=3", help, "--gibtsnicht"});
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(p.outcome, ToolOptions::Outcome::HELP) << help;
        EXPECT_EQ(printed, "Aufruf: probe\n");
        EXPECT_EQ(ToolOptions::exit_code(p.outcome), 0);
    }
}

TEST(ToolOptions, RefusesWhatItDoesNotKnowOrCannotRead) {
    // Each entry breaks one rule. 0 and 51 sit just outside 1 to 50, the leading blank and plus
    // sign would pass strtol, the twenty nines overflow 64 bits, and 8 is below the smallest width
    // of 16.
    const std::vector<std::vector<const char*>> bad = {
        {"--gibtsnicht"},    {"--laps"},          {"--on=1"},           {"--laps=0"},      {"--laps=51"},
        {"--laps=3x"},       {"--laps="},         {"--laps= 3"},        {"--laps=+3"},     {"--laps=99999999999999999999"},
        {"--seconds=nan"},   {"--seconds=inf"},   {"--seconds=-1"},     {"--seconds=1e9"}, {"--seconds=2,5"},
        {"--size=1280"},     {"--size=1280x"},    {"--size=8x720"},     {"--size=1280x720x2"},
        {"eins", "zwei"},    {"-x"},
    };
    for (const auto& args : bad) {
        testing::internal::CaptureStderr();
        Parsed p = parse(args);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(p.outcome, ToolOptions::Outcome::FAILED) << args[0];
        EXPECT_EQ(ToolOptions::exit_code(p.outcome), 1);
        // rfind from position 0 can match only at the start, so this tests for the prefix.
        EXPECT_EQ(said.rfind("probe: ", 0), 0u) << said;
    }
    testing::internal::CaptureStderr();
    parse({"--laps=7x"});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "probe: ungültige Rundenzahl '7x'\n");
    testing::internal::CaptureStderr();
    parse({"--seconds=x"});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "probe: ungültige Sekundenzahl 'x'\n");
}
