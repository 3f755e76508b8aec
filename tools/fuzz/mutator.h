#pragma once
// Deterministic mutations of seed files for the fuzz tools: the same seed number always gives the
// same sequence of inputs, so a finding can be replayed with --seed and --runs.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

class Mutator {
public:
    explicit Mutator(uint64_t seed) : _state(seed * 0x9E3779B97F4A7C15ull + 1) {}

    uint64_t next();
    size_t below(size_t n) { return n ? size_t(next() % n) : 0; }
    bool chance(int percent) { return int(below(100)) < percent; }

    // Byte-level damage: flips, hostile integers, cuts, repeats.
    void damage_bytes(std::string& data, int rounds);
    // Structure-aware damage of a JSON document: hostile numbers, huge lists and spans, removed
    // keys, swapped types, copied subtrees.
    void damage_json(nlohmann::json& doc, int rounds);

private:
    uint64_t _state;
    nlohmann::json hostile_value(const nlohmann::json& old);
};

// The run options every fuzz tool takes.
struct FuzzOptions {
    uint64_t seed = 1;
    long first = 0;          // index of the first input (replays one finding: --first=N --runs=1)
    long runs = 1000;        // inputs to try (0: until the time is up)
    double seconds = 0.0;    // stop after this long (0: no limit)
    bool verbose = false;
    std::vector<std::string> seeds;  // seed files
    std::string keep;        // folder to write each input to before it is tried (for replay)

    // Reads --seed=, --first=, --runs=, --seconds=, --keep=, --verbose and the seed files; false on a bad argument
    // (and when no seed file is named, unless the tool has seeds of its own).
    bool parse(int argc, char** argv, const char* usage, bool seeds_needed = true);
    // The contents of the seed files; false (said on stderr) when one cannot be read.
    bool read_seeds(std::vector<std::string>& out) const;
};

bool read_file(const std::string& path, std::string& out);
