/*
 * Turns command-line arguments into a table of keys and values and answers typed questions about
 * it. aus_argumenten fills the table, storing a string for an option with "=" and the boolean true
 * for a bare switch, and the getters tell the two forms apart by that type. The local helpers
 * judge whether a text is wholly a number or merely begins like one; from their answers the
 * numeric getters choose between the value, zero and the fallback.
 */
#include "netz/kern/optionen.h"

#include "engine/core/command_line.h"
#include "engine/core/log.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

namespace {

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// "12abc", "-3x", ".5s": a number with something after it, as opposed to a plain word.
bool starts_as_number(std::string_view s) {
    s = trimmed(s);
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) s.remove_prefix(1);
    if (!s.empty() && s.front() == '.') s.remove_prefix(1);
    // One sign and one point may precede the digit, so "-.5s" passes while "-", "." and "abc" do
    // not.
    return !s.empty() && s.front() >= '0' && s.front() <= '9';
}

// A text that is exactly a whole number ("7777", "-3", " 12 "); values beyond the 64-bit range
// saturate. Anything else ("12abc", "7777.9", "") is none.
std::optional<int64_t> whole_number(std::string_view s) {
    s = trimmed(s);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return std::nullopt;
    uint64_t v = 0;
    bool overflow = false;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        unsigned d = unsigned(c - '0');
        // The limit is 2^63, one above the largest int64, so that the smallest negative value
        // still fits. With v = 922337203685477580 a final 8 is accepted, since (2^63 - 8) / 10
        // equals v, and a final 9 sets overflow. The loop runs on afterwards because a later
        // non-digit must still make the text none.
        if (v > (uint64_t(std::numeric_limits<int64_t>::max()) + 1 - d) / 10) overflow = true;
        if (!overflow) v = v * 10 + d;
    }
    if (negative) {
        if (overflow || v > uint64_t(std::numeric_limits<int64_t>::max()) + 1) return std::numeric_limits<int64_t>::min();
        // Negating in unsigned arithmetic stays defined even for v = 2^63, which has no positive
        // int64.
        return int64_t(0 - v);
    }
    if (overflow || v > uint64_t(std::numeric_limits<int64_t>::max())) return std::numeric_limits<int64_t>::max();
    return int64_t(v);
}

// A text that is exactly one finite real ("0.5", "3", "-2.5e1").
std::optional<double> real_number(std::string_view s) {
    s = trimmed(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    // Keeps out "inf" and "nan", which from_chars would parse; "-inf" gets past this test and
    // falls to the isfinite check below.
    if (s.empty() || !(s.front() == '-' || s.front() == '.' || (s.front() >= '0' && s.front() <= '9'))) return std::nullopt;
    double d = 0.0;
    auto res = std::from_chars(s.data(), s.data() + s.size(), d, std::chars_format::general);
    if (res.ec != std::errc() || res.ptr != s.data() + s.size() || !std::isfinite(d)) return std::nullopt;
    return d;
}

void refused(const std::string& key, const std::string& text, const char* kind) {
    log_warn("Option --%s=%s ist keine %s und wird übergangen", key.c_str(), text.c_str(), kind);
}

}  // namespace

Optionen Optionen::aus_argumenten(const std::vector<std::string>& argumente) {
    Optionen o;
    for (const std::string& arg : argumente) {
        if (arg.size() < 2 || arg[0] != '-' || arg[1] != '-') continue;
        std::string rest = arg.substr(2);
        size_t eq = rest.find('=');
        if (eq != std::string::npos) {
            // Only the first "=" splits: "--a=b=c" stores "b=c" under "a".
            o._werte.set(rest.substr(0, eq), Variant(rest.substr(eq + 1)));
        } else if (!rest.empty()) {
            o._werte.set(rest, Variant(true));
        }
    }
    return o;
}

Optionen Optionen::lesen() {
    std::vector<std::string> args = CommandLine::platform_args();
    const auto& user = CommandLine::user_args();
    args.insert(args.end(), user.begin(), user.end());
    return aus_argumenten(args);
}

bool Optionen::hat_benutzer_schalter(const std::string& name) { return CommandLine::has_user_arg("--" + name); }

int64_t Optionen::get_int(const std::string& key, int64_t fallback) const {
    const Variant* v = _werte.find(key);
    if (!v) return fallback;
    if (v->is_bool()) return 1;
    const std::string& text = v->as_string();
    if (auto n = whole_number(text)) return *n;
    // The empty text of "--key=" ends here too and gives 0, not the fallback.
    if (!starts_as_number(text)) return 0;  // a word where a number belongs
    refused(key, text, "ganze Zahl");  // "12abc", "7777.9": never half a number
    return fallback;
}

double Optionen::get_real(const std::string& key, double fallback) const {
    const Variant* v = _werte.find(key);
    if (!v) return fallback;
    if (v->is_bool()) return 1.0;
    const std::string& text = v->as_string();
    if (auto d = real_number(text)) return *d;
    if (!starts_as_number(text)) return 0.0;
    std::string_view t = trimmed(text);
    // real_number also gives none for values outside the range of double. "1e999" becomes infinite
    // here and reads as 0 without a warning; "1e-999" stays finite and is refused, as "1.5x" is.
    // The copy supplies the terminating zero that strtod needs and a string_view lacks.
    if (auto huge = std::strtod(std::string(t).c_str(), nullptr); !std::isfinite(huge)) return 0.0;
    refused(key, text, "Zahl");
    return fallback;
}

// Neither warns nor substitutes a value, so a caller can tell "0" from a word, which get_int
// cannot.
std::optional<int64_t> Optionen::ganzzahl(const std::string& key) const {
    const Variant* v = _werte.find(key);
    if (!v || !v->is_string()) return std::nullopt;
    return whole_number(v->as_string());
}

std::string Optionen::get_text(const std::string& key, const std::string& fallback) const {
    const Variant* v = _werte.find(key);
    if (!v) return fallback;
    if (v->is_bool()) return "true";
    return v->as_string();
}
