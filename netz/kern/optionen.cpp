#include "netz/kern/optionen.h"

#include "engine/core/command_line.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The leading whole number of a text ("7777", "-3", "12abc" -> 12); 0 when it has none.
// Values beyond the 64-bit range saturate.
int64_t text_to_int(std::string_view s) {
    s = trimmed(s);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    uint64_t v = 0;
    bool overflow = false;
    size_t i = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        unsigned d = unsigned(s[i] - '0');
        if (v > (uint64_t(std::numeric_limits<int64_t>::max()) + 1 - d) / 10) overflow = true;
        if (!overflow) v = v * 10 + d;
    }
    if (i == 0) return 0;
    if (negative) {
        if (overflow || v > uint64_t(std::numeric_limits<int64_t>::max()) + 1) return std::numeric_limits<int64_t>::min();
        return int64_t(0 - v);
    }
    if (overflow || v > uint64_t(std::numeric_limits<int64_t>::max())) return std::numeric_limits<int64_t>::max();
    return int64_t(v);
}

// The leading real of a text ("0.5", "3", "-2.5e1x"); 0 when it has none or it is not finite.
double text_to_real(std::string_view s) {
    s = trimmed(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty() || !(s.front() == '-' || s.front() == '.' || (s.front() >= '0' && s.front() <= '9'))) return 0.0;
    double d = 0.0;
    auto res = std::from_chars(s.data(), s.data() + s.size(), d, std::chars_format::general);
    if (res.ec != std::errc() || !std::isfinite(d)) return 0.0;
    return d;
}

}  // namespace

Optionen Optionen::aus_argumenten(const std::vector<std::string>& argumente) {
    Optionen o;
    for (const std::string& arg : argumente) {
        if (arg.size() < 2 || arg[0] != '-' || arg[1] != '-') continue;
        std::string rest = arg.substr(2);
        size_t eq = rest.find('=');
        if (eq != std::string::npos) {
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
    return text_to_int(v->as_string());
}

double Optionen::get_real(const std::string& key, double fallback) const {
    const Variant* v = _werte.find(key);
    if (!v) return fallback;
    if (v->is_bool()) return 1.0;
    return text_to_real(v->as_string());
}

std::string Optionen::get_text(const std::string& key, const std::string& fallback) const {
    const Variant* v = _werte.find(key);
    if (!v) return fallback;
    if (v->is_bool()) return "true";
    return v->as_string();
}
