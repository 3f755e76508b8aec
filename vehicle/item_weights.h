#pragma once
// The weights of one item draw: item key to weight, kept in the order the keys were first set,
// because that order decides which key a given roll lands on.
#include <string>
#include <utility>
#include <vector>

class ItemWeights {
public:
    using Entry = std::pair<std::string, double>;

    ItemWeights() = default;
    ItemWeights(std::initializer_list<Entry> entries) {
        for (const Entry& e : entries) set(e.first, e.second);
    }

    // A new key goes to the end; a known key keeps its place and takes the new weight.
    void set(const std::string& key, double weight) {
        for (Entry& e : _entries)
            if (e.first == key) {
                e.second = weight;
                return;
            }
        _entries.emplace_back(key, weight);
    }
    bool has(const std::string& key) const {
        for (const Entry& e : _entries)
            if (e.first == key) return true;
        return false;
    }
    // 0 for a key that is not there.
    double get(const std::string& key) const {
        for (const Entry& e : _entries)
            if (e.first == key) return e.second;
        return 0.0;
    }
    size_t size() const { return _entries.size(); }
    bool empty() const { return _entries.empty(); }
    std::vector<Entry>::const_iterator begin() const { return _entries.begin(); }
    std::vector<Entry>::const_iterator end() const { return _entries.end(); }
    const Entry& operator[](size_t i) const { return _entries[i]; }

private:
    std::vector<Entry> _entries;
};
