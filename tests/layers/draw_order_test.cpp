// Random draws one at a time: two draws of one generator inside one expression (the arguments of
// a call, the operands of an operator) come in an order C++ leaves to the compiler, so another
// compiler would build another world from the same seed. Reads every source file of the tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The text with comments, string and character literals blanked (newlines kept).
std::string code_only(const std::string& text) {
    std::string out = text;
    size_t i = 0;
    const size_t n = text.size();
    auto blank = [&](size_t from, size_t to) {
        for (size_t k = from; k < to && k < n; ++k)
            if (out[k] != '\n') out[k] = ' ';
    };
    while (i < n) {
        if (text.compare(i, 2, "//") == 0) {
            const size_t end = text.find('\n', i);
            blank(i, end == std::string::npos ? n : end);
            i = end == std::string::npos ? n : end;
        } else if (text.compare(i, 2, "/*") == 0) {
            const size_t end = text.find("*/", i + 2);
            const size_t stop = end == std::string::npos ? n : end + 2;
            blank(i, stop);
            i = stop;
        } else if (text.compare(i, 2, "R\"") == 0) {
            const size_t open = text.find('(', i);
            const std::string close = ")" + text.substr(i + 2, open - i - 2) + "\"";
            const size_t end = open == std::string::npos ? std::string::npos : text.find(close, open);
            const size_t stop = end == std::string::npos ? n : end + close.size();
            blank(i, stop);
            i = stop;
        } else if (text[i] == '"' || (text[i] == '\'' && (i == 0 || !std::isalnum(static_cast<unsigned char>(text[i - 1]))))) {
            const char quote = text[i];
            size_t k = i + 1;
            while (k < n && text[k] != quote && text[k] != '\n') k += text[k] == '\\' ? 2 : 1;
            blank(i, k + 1);
            i = k + 1;
        } else {
            ++i;
        }
    }
    return out;
}

// Pieces of code whose parts C++ evaluates in no fixed order: statements, cut at the points
// that order what comes before and after (&&, ||, ?:, commas between declarators, the end of an
// if's or a loop's condition). Each with where it starts.
std::vector<std::pair<size_t, std::string>> pieces(const std::string& code) {
    std::vector<std::pair<size_t, std::string>> out;
    size_t start = 0;
    int depth = 0;
    int condition = -1;  // the depth that closes the current if/while/switch condition
    auto cut = [&](size_t at, size_t skip) {
        out.push_back({start, code.substr(start, at - start)});
        start = at + skip;
    };
    auto keyword_before = [&](size_t i) {
        size_t k = i;
        while (k > 0 && std::isspace(static_cast<unsigned char>(code[k - 1]))) --k;
        size_t b = k;
        while (b > 0 && (std::isalnum(static_cast<unsigned char>(code[b - 1])) || code[b - 1] == '_')) --b;
        const std::string word = code.substr(b, k - b);
        return word == "if" || word == "while" || word == "switch";
    };
    for (size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        const char next = i + 1 < code.size() ? code[i + 1] : '\0';
        if (c == '(' || c == '[') {
            if (c == '(' && condition < 0 && keyword_before(i)) condition = depth;
            ++depth;
        } else if (c == ')' || c == ']') {
            depth = depth > 0 ? depth - 1 : 0;
            if (c == ')' && depth == condition) {
                condition = -1;
                cut(i, 1);
            }
        } else if (c == ';' || c == '{' || c == '}') {
            cut(i, 1);
            depth = 0;
            condition = -1;
        } else if (c == ',' && depth == 0) {
            cut(i, 1);
        } else if ((c == '&' || c == '|') && next == c) {
            cut(i, 2);
        } else if (c == '?') {
            cut(i, 1);
        } else if (c == ':' && next != ':' && !(i > 0 && code[i - 1] == ':')) {
            cut(i, 1);
        }
    }
    cut(code.size(), 0);
    return out;
}

bool has_draw(const std::string& piece) {
    return piece.find("rand") != std::string::npos || piece.find("distribution") != std::string::npos;
}

// Local helpers that are one draw each (`auto U = [&](double a, double b) { return rng.randf_range(a, b); }`,
// or a function that returns a distribution's draw): their name and generator. The head before
// the `{` is one piece, the body's `return` the next.
std::map<std::string, std::string> draw_helpers(const std::vector<std::pair<size_t, std::string>>& all) {
    static const std::regex HEAD(R"((\w+)\s*(?:=\s*\[[^\]]*\])?\s*\([^()]*\)\s*(?:const\s*)?(?:->\s*\w+\s*)?$)");
    static const std::regex BODY(
        R"(^\s*return\s[^;]*?(?:(\w+)\s*(?:\(\s*\))?\s*(?:\.|->)\s*rand(?:f_range|i_range|f|i)\s*\(|distribution\s*<[^>]*>\s*\([^()]*\)\s*\(\s*(\w+)\s*\)))");
    std::map<std::string, std::string> out;
    for (size_t i = 0; i + 1 < all.size(); ++i) {
        const std::string& body = all[i + 1].second;
        if (!has_draw(body) || body.find("return") == std::string::npos) continue;
        std::smatch head, draw;
        if (!std::regex_search(all[i].second, head, HEAD) || !std::regex_search(body, draw, BODY)) continue;
        const std::string name = head[1].str();
        if (name == "if" || name == "for" || name == "while" || name == "switch" || name == "catch") continue;
        out[name] = draw[1].matched ? draw[1].str() : draw[2].str();
    }
    return out;
}

// Each place in a text where one piece holds two draws of one generator: "line: piece".
std::vector<std::string> unordered_draws(const std::string& text) {
    static const std::regex DRAW(R"((?:(\w+)\s*(?:\(\s*\))?\s*(?:\.|->)\s*)?\b(rand(?:f_range|i_range|f|i))\s*\()");
    static const std::regex CALL(R"(\b(\w+)\s*\()");
    std::vector<std::string> out;
    if (!has_draw(text)) return out;
    const std::string code = code_only(text);
    const std::vector<std::pair<size_t, std::string>> all = pieces(code);
    const std::map<std::string, std::string> helpers = draw_helpers(all);
    for (const auto& [at, piece] : all) {
        if (piece.find('(') == std::string::npos) continue;
        std::map<std::string, int> per_generator;
        if (piece.find("rand") != std::string::npos)
            for (std::sregex_iterator it(piece.begin(), piece.end(), DRAW), end; it != end; ++it)
                ++per_generator[(*it)[1].matched ? (*it)[1].str() : std::string("this")];
        if (!helpers.empty())
            for (std::sregex_iterator it(piece.begin(), piece.end(), CALL), end; it != end; ++it) {
                const auto h = helpers.find((*it)[1].str());
                if (h != helpers.end()) ++per_generator[h->second];
            }
        for (const auto& [generator, count] : per_generator) {
            if (count < 2) continue;
            const size_t first = std::min(piece.find_first_not_of(" \t\n"), piece.size());
            const size_t line = size_t(std::count(code.begin(), code.begin() + long(at + first), '\n')) + 1;
            std::string shown = std::regex_replace(piece.substr(first), std::regex(R"(\s+)"), " ");
            out.push_back(std::to_string(line) + ": " + shown.substr(0, 160));
            break;
        }
    }
    return out;
}

}  // namespace

TEST(DrawOrder, NoExpressionTakesTwoDrawsOfOneGenerator) {
    const fs::path root = QUIMO_SOURCE_DIR;
    ASSERT_TRUE(fs::is_directory(root / "engine")) << root;
    std::string report;
    int files = 0;
    for (const auto& top : fs::directory_iterator(root)) {
        const std::string name = top.path().filename().string();
        if (!top.is_directory() || name.rfind("build", 0) == 0 || name[0] == '.') continue;
        for (const auto& entry : fs::recursive_directory_iterator(top.path())) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            ++files;
            for (const std::string& hit : unordered_draws(text.str()))
                report += fs::relative(entry.path(), root).generic_string() + ":" + hit + "\n";
        }
    }
    EXPECT_GT(files, 100);
    EXPECT_TRUE(report.empty()) << "draw into named locals, one statement each:\n" << report;
}

// The scan catches the forms it is there for and lets the ordered ones pass.
TEST(DrawOrder, CatchesDrawsWhoseOrderTheCompilerPicks) {
    struct Case {
        const char* code;
        bool caught;
    };
    const Case cases[] = {
        {"const Vec3 s(rng.randf_range(1.25, 2.35), rng.randf_range(1.1, 2.3), 1.76);", true},
        {"auto U = [&](double lo, double hi) { return rng.randf_range(lo, hi); };\n"
         "const Vec3 size(U(0.49, 0.95), U(0.4, 0.73), U(0.7, 1.24));",
         true},
        {"patch->set_scale(Vec3(rng.randf_range(0.85, 1.1), 1.0, rng.randf_range(0.85, 1.1)));", true},
        {"return _pick_with(vehicle_id, taken, rng.randf(), rng.randf());", true},
        {"uint64_t x = (uint64_t(randi()) << 32) | randi();", true},
        {"const double lateral = rng.randf_range(11.2, 12.8) + wider * rng.randf_range(0.75, 1.0);", true},
        {"next += Vec3(Rng::chance().randf(), 0, Rng::chance().randf());", true},
        {"double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(gen); }\n"
         "Vec3 at(uniform(-1, 1), uniform(0, 1), 0);",
         true},
        // Ordered: one statement each, declarators, && and ?:, two generators, comments, texts.
        {"const double x = rng.randf();\nconst double y = rng.randf();\nVec3 v(x, y, 0);", false},
        {"const double a = rng.randf_range(0, 1), b = rng.randf_range(0, 2);", false},
        {"if (rng.randf() < 0.5 && rng.randf() < 0.2) hop();", false},
        {"if (rng.randf() < 0.6) hay_roll(n, turn + rng.randf_range(-20.0, 20.0));", false},
        {"while (rng.randf() < 0.6) hop(rng.randf(), rng.randf());", true},
        {"const double v = rng.randf() < 0.5 ? rng.randf() : 0.0;", false},
        {"EXPECT_EQ(a.randi(), b.randi());", false},
        {"// Vec3(rng.randf(), rng.randf(), 0)\nputs(\"rng.randf(), rng.randf()\");", false},
        {"auto U = [&](double lo, double hi) { return rng.randf_range(lo, hi); };\nconst double a = U(0, 1);", false},
    };
    for (const Case& c : cases) EXPECT_EQ(!unordered_draws(c.code).empty(), c.caught) << c.code;
}
