/*
 * Damages seed inputs with draws from one seeded generator and reads the options and seed files
 * the fuzz tools start from. Byte damage and JSON damage both draw from the same state, so adding,
 * dropping or reordering a single draw changes every later input of that run. Options are parsed
 * first, since reading the seeds walks the paths that parsing collected.
 */
#include "tools/fuzz/mutator.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

using json = nlohmann::json;

// The multiplied value is only handed out; the state keeps the shifted one. A state of zero would
// stay zero for good, which is why the constructor adds 1 and seed 0 starts at state 1.
uint64_t Mutator::next() {
    // xorshift64*: small, fast and the same on every machine.
    _state ^= _state >> 12;
    _state ^= _state << 25;
    _state ^= _state >> 27;
    return _state * 0x2545F4914F6CDD1Dull;
}

void Mutator::damage_bytes(std::string& data, int rounds) {
    static const uint32_t INTERESTING[] = {0, 1, 0x7f, 0x80, 0xff, 0x7fff, 0xffff, 0x7fffffff, 0x80000000u, 0xffffffffu,
                                           0x40000000, 0x10000};
    for (int r = 0; r < rounds; ++r) {
        if (data.empty()) {
            data.push_back(char(next()));
            continue;
        }
        size_t at = below(data.size());
        switch (below(7)) {
            case 0: data[at] = char(data[at] ^ char(1u << below(8))); break;
            case 1: data[at] = char(next()); break;
            case 2: {
                uint32_t v = INTERESTING[below(sizeof(INTERESTING) / sizeof(INTERESTING[0]))];
                // Near the end only the bytes that fit are overwritten, so the length stays the
                // same: at offset 8 of 10 bytes, n is 2.
                size_t n = std::min<size_t>(4, data.size() - at);
                std::memcpy(&data[at], &v, n);
                break;
            }
            // The offset is below the size, so at least one byte is left and the cut ends at the
            // last byte at the latest. With 10 bytes and offset 8, below(2) gives 0 or 1 and one
            // or two bytes go.
            case 3: data.erase(at, 1 + below(std::min<size_t>(64, data.size() - at))); break;
            case 4: data.insert(at, 1 + below(16), char(next())); break;
            case 5: {
                size_t n = 1 + below(std::min<size_t>(256, data.size() - at));
                data.insert(at, data.substr(at, n));
                break;
            }
            // Offset 0 empties the data; a following round then starts again from one random byte.
            default: data.resize(at); break;  // cut short
        }
    }
}

json Mutator::hostile_value(const json& old) {
    static const double NUMBERS[] = {0,   -1,   1,    1e9, -1e9,  1e5,      -1e5,         1e-9, 4294967297.0,
                                     0.5, 1e300, -0.0, 65, 16384, 9.0e15, 2147483648.0, 3.5,  -50};
    switch (below(12)) {
        case 0:
        case 1:
        case 2: return NUMBERS[below(sizeof(NUMBERS) / sizeof(NUMBERS[0]))];
        case 3: return json::array({NUMBERS[below(6)], NUMBERS[below(sizeof(NUMBERS) / sizeof(NUMBERS[0]))]});
        case 4: {
            // A long list of copies: what a list setting costs per entry.
            json a = json::array();
            size_t n = 1 + below(chance(20) ? 6000 : 300);
            // Copying an entry of the old list keeps its shape, so the long list can pass a
            // reader's type checks and reach the per-entry work.
            json element = old.is_array() && !old.empty() ? old[below(old.size())] : json(NUMBERS[below(6)]);
            for (size_t i = 0; i < n; ++i) a.push_back(element);
            return a;
        }
        case 5: return json::array({json::array({0, NUMBERS[below(sizeof(NUMBERS) / sizeof(NUMBERS[0]))]})});
        case 6: return std::string(below(3) ? "" : std::string(1 + below(300), char('a' + below(26))));
        case 7: return nullptr;
        case 8: return bool(below(2));
        case 9: return json::object();
        case 10: return int64_t(next());
        default: {
            // A 2 becomes anything from 2 to 2000 with either sign, stored as a real even when it
            // was a whole number.
            if (old.is_number()) return old.get<double>() * double(1 + below(1000)) * (below(2) ? 1 : -1);
            return json::array();
        }
    }
}

void Mutator::damage_json(nlohmann::json& doc, int rounds) {
    for (int r = 0; r < rounds; ++r) {
        // Every value of the document, then one of them is changed.
        std::vector<json*> all;
        // Collected afresh each round, because the previous change may have moved or freed the
        // values the pointers named. The bound is tested before each value is taken, so no more
        // than 200000 are gathered.
        std::vector<json*> stack{&doc};
        while (!stack.empty() && all.size() < 200000) {
            json* v = stack.back();
            stack.pop_back();
            all.push_back(v);
            if (v->is_object() || v->is_array())
                for (auto& c : *v) stack.push_back(&c);
        }
        if (all.empty()) return;
        json* target = all[below(all.size())];
        switch (below(6)) {
            case 0:
                // A target that does not suit its case falls through: an object without keys or a
                // plain number ends in the graft, so for a number three of the six draws graft and
                // three put in a hostile value.
                if (target->is_object() && !target->empty()) {
                    auto it = target->begin();
                    std::advance(it, std::ptrdiff_t(below(target->size())));
                    target->erase(it);
                    break;
                }
                [[fallthrough]];
            case 1:
                if (target->is_array() && !target->empty()) {
                    // Repeat an element: lists grow, sibling names clash.
                    json e = (*target)[below(target->size())];
                    size_t n = 1 + below(chance(10) ? 2000 : 8);
                    for (size_t i = 0; i < n; ++i) target->push_back(e);
                    break;
                }
                [[fallthrough]];
            // The subtree is copied out first, since it may contain the target or lie inside it.
            case 2: {
                // Graft a copy of another subtree here (deep or recursive-looking shapes).
                json copy = *all[below(all.size())];
                *target = std::move(copy);
                break;
            }
            default: *target = hostile_value(*target); break;
        }
    }
}

bool read_file(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

namespace {

bool value_of(const std::string& arg, const char* name, std::string& out) {
    std::string prefix = std::string("--") + name + "=";
    if (arg.rfind(prefix, 0) != 0) return false;
    out = arg.substr(prefix.size());
    return true;
}

template <class T>
bool number(const std::string& text, T& out) {
    // The whole text must be used up: "12" passes, while "12x" and an empty text fail.
    auto res = std::from_chars(text.data(), text.data() + text.size(), out);
    return res.ec == std::errc() && res.ptr == text.data() + text.size();
}

}  // namespace

bool FuzzOptions::parse(int argc, char** argv, const char* usage, bool seeds_needed) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i], v;
        bool ok = true;
        if (value_of(a, "seed", v)) ok = number(v, seed);
        else if (value_of(a, "runs", v)) ok = number(v, runs) && runs >= 0;
        else if (value_of(a, "first", v)) ok = number(v, first) && first >= 0;
        else if (value_of(a, "seconds", v)) ok = number(v, seconds) && seconds >= 0;
        else if (value_of(a, "keep", v)) keep = v;
        else if (a == "--verbose") verbose = true;
        else if (a == "--help" || a == "-h") ok = false;
        else if (a.rfind("--", 0) == 0) ok = false;
        else seeds.push_back(a);
        // A request for help takes the same way out as a bad argument: usage on stderr, then
        // false.
        if (!ok) {
            std::fprintf(stderr, "%s\n", usage);
            return false;
        }
    }
    if (seeds.empty() && seeds_needed) {
        std::fprintf(stderr, "%s\n", usage);
        return false;
    }
    return true;
}

bool FuzzOptions::read_seeds(std::vector<std::string>& out) const {
    for (const std::string& path : seeds) {
        std::string bytes;
        // The first unreadable file ends the reading; contents read before it stay in the output
        // list.
        if (!read_file(path, bytes)) {
            std::fprintf(stderr, "%s lässt sich nicht lesen\n", path.c_str());
            return false;
        }
        out.push_back(std::move(bytes));
    }
    return true;
}
