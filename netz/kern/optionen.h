#pragma once
// Command-line options of the online subsystem: `--key=wert` gives a text, `--schalter` gives true.
// Read once per consumer and never changed afterwards.
#include "engine/core/variant.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class Optionen {
public:
    // Reads the process's command line (as stored by CommandLine) each time it is called.
    static Optionen lesen();
    // The same reading over a given argument list (platform arguments, then user arguments).
    static Optionen aus_argumenten(const std::vector<std::string>& argumente);
    // True when the user arguments contain exactly `--<name>`; "--name=..." does not count.
    static bool hat_benutzer_schalter(const std::string& name);

    bool has(const std::string& key) const { return _werte.has(key); }
    // A word reads as 0, a bare switch as 1. A number with something after it
    // ("12abc", "7777.9" as a whole number) is refused with a warning: the fallback holds.
    int64_t get_int(const std::string& key, int64_t fallback) const;
    double get_real(const std::string& key, double fallback) const;
    // The value when it is exactly a whole number given with "="; none for a switch or any other text.
    std::optional<int64_t> ganzzahl(const std::string& key) const;
    // A bare switch reads as "true".
    std::string get_text(const std::string& key, const std::string& fallback) const;
    // Key -> text, or true for a bare switch.
    const Dictionary& werte() const { return _werte; }

private:
    Dictionary _werte;
};
