#pragma once
// Made-up names of the AI drivers; one field of opponents never shows a name twice while the table lasts.
#include <array>
#include <string>
#include <vector>

class Rng;

class AiNames {
public:
    static const std::array<std::string, 30> NAMES;

    // `count` names from a copy of the table shuffled with the caller's generator; beyond 30 the
    // same order repeats.
    static std::vector<std::string> pick(int count, Rng& rng);
};
