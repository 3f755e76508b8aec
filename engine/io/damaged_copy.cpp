/*
 * Sets a damaged file aside next to the original and reports where it went. A regular file is
 * hashed and copied under a name built from that hash, so the same content leads to the same name
 * and an existing copy can be recognised; older copies are pruned only after a new one is made.
 * Anything that cannot be hashed is renamed instead, which takes it away from its old path.
 */
#include "engine/io/damaged_copy.h"

#include "engine/core/date_time.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// FNV-1a over the whole file, read in blocks: a huge damaged file costs time, never memory.
bool hash_file(const fs::path& p, uint64_t& out) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    uint64_t h = 1469598103934665603ull;
    std::vector<char> block(1 << 16);
    while (in) {
        in.read(block.data(), std::streamsize(block.size()));
        // The last block is usually short and ends the stream, but gcount still tells how many
        // bytes to hash.
        std::streamsize n = in.gcount();
        for (std::streamsize i = 0; i < n; ++i) {
            h ^= (unsigned char)block[size_t(i)];
            h *= 1099511628211ull;
        }
    }
    if (in.bad()) return false;
    out = h;
    return true;
}

std::string stem_of(const fs::path& p) {
    std::string base = p.filename().string();
    if (base.size() >= 4 && base.compare(base.size() - 4, 4, ".cfg") == 0) base.resize(base.size() - 4);
    return base;
}

// Drops the oldest copies beyond the bound; `keep` itself always stays.
void prune(const fs::path& dir, const std::string& prefix, const fs::path& keep) {
    std::error_code ec;
    std::vector<std::pair<fs::file_time_type, fs::path>> copies;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) != 0 || name.size() < 4 || name.compare(name.size() - 4, 4, ".cfg") != 0) continue;
        if (!it->is_regular_file(ec) || it->path() == keep) continue;
        copies.emplace_back(it->last_write_time(ec), it->path());
    }
    // `keep` is not in the list, so it takes one of the five places. With seven others, 7 - 4 = 3
    // are dropped.
    if (int(copies.size()) < DamagedCopy::MAX_KEPT) return;
    std::sort(copies.begin(), copies.end());
    size_t drop = copies.size() - size_t(DamagedCopy::MAX_KEPT - 1);
    for (size_t i = 0; i < drop; ++i) fs::remove(copies[i].second, ec);
}

}  // namespace

DamagedCopy::Result DamagedCopy::keep(const std::string& path, const std::string& tag) {
    Result r;
    fs::path p(path);
    fs::path dir = p.parent_path().empty() ? fs::path(".") : p.parent_path();
    std::string prefix = stem_of(p) + "_" + tag + "_";
    std::error_code ec;
    uint64_t h = 0;
    if (fs::is_regular_file(p, ec) && hash_file(p, h)) {
        char hex[24];
        std::snprintf(hex, sizeof(hex), "%016llx", (unsigned long long)h);
        fs::path copy = dir / (prefix + hex + ".cfg");
        // Filled in even if the copying then fails; `kept` tells whether the copy exists.
        r.path = copy.string();
        // A size mismatch means the earlier copy is incomplete or changed, so it is written again.
        if (fs::is_regular_file(copy, ec) && fs::file_size(copy, ec) == fs::file_size(p, ec)) {
            r.kept = r.earlier = true;
            return r;
        }
        r.kept = fs::copy_file(p, copy, fs::copy_options::overwrite_existing, ec);
        if (r.kept) prune(dir, prefix, copy);
        return r;
    }
    // Not a readable file: move it out of the way under a time stamp.
    DateTime t = DateTime::now();
    char stamp[48];
    std::snprintf(stamp, sizeof(stamp), "%04d-%02d-%02dT%02d-%02d-%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
    // Without the ".cfg" ending, prune never matches these entries, and they do not count towards
    // the bound.
    fs::path moved = dir / (prefix + stamp);
    // Two moves within one second would share a stamp; the second gets "-2".
    for (int n = 2; fs::exists(moved, ec) && n < 1000; ++n) moved = dir / (prefix + stamp + "-" + std::to_string(n));
    ec.clear();
    fs::rename(p, moved, ec);
    r.kept = !ec;
    r.path = moved.string();
    return r;
}
