#pragma once
// The items a car carries: at most MAX_ITEMS, each with its uses left, the moment its roll in the
// display ends and the moment it may be used, and the selected one. Times are on ArcadeCar::now.
#include "engine/core/variant.h"
#include "vehicle/car_constants.h"

#include <string>
#include <vector>

class CarInventory : public CarConstants {
public:
    std::vector<std::string> items;
    std::vector<int> uses;
    std::vector<double> roll;    // end of the roll, 0 once it has ended
    std::vector<double> usable;  // earliest use
    int selected = 0;

    bool full() const { return int(items.size()) >= MAX_ITEMS; }
    // Adds an item at time `now`; an autopilot waits `extra_wait` more before using it.
    void give(const std::string& kind, double now, double extra_wait);
    bool has(const std::string& kind, double now) const;
    bool select(const std::string& kind, double now);
    // Steps the selection on; false with fewer than two items.
    bool next();
    bool rolling(int index) const;
    // Uses one of the selected item if it may be used at `now`: its kind, or "" for none.
    std::string take(double now);
    // Ends the rolls that are due; returns how many ended.
    int end_rolls(double now);

    // [kinds, uses, selected] for the network.
    VariantArray net_list() const;
    // Takes over a list from the network; false (nothing changed) unless it is well formed.
    // An item kept in its place keeps its roll and wait.
    bool take_over(const VariantArray& data);
};
