/*
 * Keeps the carried items in four parallel vectors, where one index means the same item in each,
 * so adding and removing must touch all four. give adds an item with its two times, end_rolls
 * finishes the display roll, and take uses up the selected item once it is usable. net_list and
 * take_over carry kinds, uses and selection across the network, but not the times.
 */
#include "vehicle/car_inventory.h"

#include "vehicle/specials.h"

#include <algorithm>

// Does not check for room, so ask full() first. The bundles are stored as their effect: "rocket3"
// becomes a "rocket" with three uses, while "turbo5" keeps its name and gets five.
void CarInventory::give(const std::string& kind, double now, double extra_wait) {
    std::string key = kind;
    int count = Specials::uses_of(kind);
    if (kind == "rocket3") {
        key = "rocket";
        count = 3;
    } else if (kind == "turbo5") {
        count = TURBO5_SHOTS;
    }
    double at = now + ROLL_TIME;
    if (extra_wait > 0.0) at += extra_wait;
    items.push_back(key);
    uses.push_back(count);
    roll.push_back(now + ROLL_TIME);
    // The roll in the display ends after ROLL_TIME either way; an extra wait of 0.5 delays only
    // the use, to 1.6 s after `now`.
    usable.push_back(at);
    if (items.size() == 1) selected = 0;
}

bool CarInventory::has(const std::string& kind, double now) const {
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] == kind && now >= usable[i]) return true;
    return false;
}

bool CarInventory::select(const std::string& kind, double now) {
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i] == kind && now >= usable[i]) {
            selected = int(i);
            return true;
        }
    }
    return false;
}

bool CarInventory::next() {
    if (items.size() < 2) return false;
    selected = (selected + 1) % int(items.size());
    return true;
}

// Stays true past the end time until end_rolls has set the entry to 0.
bool CarInventory::rolling(int index) const {
    return index >= 0 && index < int(items.size()) && roll[size_t(index)] > 0.0;
}

std::string CarInventory::take(double now) {
    if (items.empty()) return "";
    if (selected < 0 || selected >= int(items.size())) selected = 0;
    const size_t i = size_t(selected);
    if (now < usable[i]) return "";
    std::string kind = items[i];
    // Only the last use removes the item. The selection then points at the item that moved up, or
    // at the first one if the last place was emptied.
    if (--uses[i] <= 0) {
        items.erase(items.begin() + long(i));
        uses.erase(uses.begin() + long(i));
        roll.erase(roll.begin() + long(i));
        usable.erase(usable.begin() + long(i));
        if (selected >= int(items.size())) selected = 0;
    }
    return kind;
}

int CarInventory::end_rolls(double now) {
    int ended = 0;
    for (double& r : roll) {
        if (r > 0.0 && now >= r) {
            // The zero marks the roll as done, so it is counted once.
            r = 0.0;
            ++ended;
        }
    }
    return ended;
}

VariantArray CarInventory::net_list() const {
    VariantArray kinds, counts;
    for (const std::string& k : items) kinds.push_back(Variant(k));
    for (int u : uses) counts.push_back(Variant(u));
    return {Variant(kinds), Variant(counts), Variant(selected)};
}

// Everything is checked and collected in new vectors before a member changes, so a bad entry at
// the end cannot leave half a list behind.
bool CarInventory::take_over(const VariantArray& data) {
    if (data.size() < 3 || !data[0].is_array() || !data[1].is_array()) return false;
    const VariantArray& kinds = data[0].as_array();
    const VariantArray& counts = data[1].as_array();
    if (kinds.size() > size_t(MAX_ITEMS) || kinds.size() != counts.size()) return false;
    std::vector<std::string> new_items;
    std::vector<int> new_uses;
    for (size_t i = 0; i < kinds.size(); ++i) {
        if (!kinds[i].is_string() || !counts[i].is_number() || ITEM_NAMES.count(kinds[i].as_string()) == 0) return false;
        const int64_t u = counts[i].as_int();
        if (u < 1 || u > TURBO5_SHOTS) return false;
        new_items.push_back(kinds[i].as_string());
        new_uses.push_back(int(u));
    }
    std::vector<double> new_roll(new_items.size(), 0.0), new_usable(new_items.size(), 0.0);
    // Items are compared by place, not searched for. If [rocket, bomb] becomes [bomb], the bomb
    // now stands where the rocket was, so it gets zero times and is usable at once.
    for (size_t i = 0; i < new_items.size() && i < items.size(); ++i) {
        if (items[i] == new_items[i]) {
            new_roll[i] = roll[i];
            new_usable[i] = usable[i];
        }
    }
    items = std::move(new_items);
    uses = std::move(new_uses);
    roll = std::move(new_roll);
    usable = std::move(new_usable);
    const int64_t index = data[2].as_int(0);
    // The empty list is handled apart because std::clamp needs an upper bound that is not below
    // the lower one.
    selected = items.empty() ? 0 : int(std::clamp<int64_t>(index, 0, int64_t(items.size()) - 1));
    return true;
}
